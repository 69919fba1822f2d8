#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "plugins/panel_bridge_plugin/arguments.h"
#include "plugins/panel_bridge_plugin/channel_errors.h"
#include "plugins/panel_bridge_plugin/target_selection.h"
#include "plugins/panel_bridge_plugin/vcp_rotation.h"

#include "platform/windows/text.h"

namespace qelmor::plugins::panel_bridge {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResult;
using platform::windows::Utf16ToUtf8;

namespace {

TargetQuery TargetQueryOf(const Arguments& args) {
    return TargetQuery{args.integer("displayId"), args.integer("vendorId"), args.integer("productId")};
}

// Channel ints are 32-bit; the monitor's 32-bit values keep their bits.
EncodableValue Int32(uint32_t value) {
    return EncodableValue(static_cast<int32_t>(value));
}
EncodableValue Int32(int64_t value) {
    return EncodableValue(static_cast<int32_t>(value));
}

void PutDisplayFields(EncodableMap& map, const DisplayRecord& display) {
    map[EncodableValue("displayId")] = EncodableValue(display.displayId);
    map[EncodableValue("displayName")] = EncodableValue(Utf16ToUtf8(display.displayName));
    map[EncodableValue("deviceName")] = EncodableValue(Utf16ToUtf8(display.deviceName));
}

EncodableMap RotationMap(const DisplayRecord& display, const RotationReading& reading) {
    EncodableMap map;
    PutDisplayFields(map, display);
    map[EncodableValue("vcpCode")] = Int32(reading.vcpCode);
    map[EncodableValue("rawValue")] = Int32(reading.rawValue);
    map[EncodableValue("maximumValue")] = Int32(reading.maximumValue);
    map[EncodableValue("rotation")] = EncodableValue(reading.rotation);
    map[EncodableValue("codeType")] = EncodableValue(reading.codeType);
    return map;
}

EncodableMap FeatureMap(const DisplayRecord& display, const VcpFeatureReading& reading) {
    EncodableMap map;
    PutDisplayFields(map, display);
    map[EncodableValue("vcpCode")] = Int32(reading.vcpCode);
    map[EncodableValue("currentValue")] = Int32(reading.currentValue);
    map[EncodableValue("maximumValue")] = Int32(reading.maximumValue);
    map[EncodableValue("codeType")] = EncodableValue(reading.codeType);
    return map;
}

void DisplayNotFound(MethodResult& result) {
    result.error(errors::kDisplayNotFound, errors::kDisplayNotFoundMessage);
}

} // namespace

void PanelBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar& registrar, WindowsApi& windows) {
    auto channel = std::make_unique<engine::MethodChannel>(registrar.messenger(), kChannelName);
    registrar.addPlugin(std::make_unique<PanelBridgePlugin>(std::move(channel), windows));
}

PanelBridgePlugin::PanelBridgePlugin(std::unique_ptr<engine::MethodChannel> channel, WindowsApi& windows)
    : channel_(std::move(channel)), windows_(windows) {
    // The plug-in owns the channel, so the handler never outlives `this`.
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<MethodResult> result) {
            handleMethodCall(call, *result);
        });
}

PanelBridgePlugin::~PanelBridgePlugin() {
    channel_->clearMethodCallHandler();
}

void PanelBridgePlugin::handleMethodCall(const engine::MethodCall& call, MethodResult& result) {
    const std::string& method = call.method;
    if (method == "getWindowsDisplayInfo") return getWindowsDisplayInfo(result);
    if (method == "getDdcCiRotation") return getDdcCiRotation(call.arguments, result);
    if (method == "getDdcCiVcpFeature") return getDdcCiVcpFeature(call.arguments, result);
    if (method == "setDdcCiVcpFeature") return setDdcCiVcpFeature(call.arguments, result);
    if (method == "setWindowsDisplayRotation") return setWindowsDisplayRotation(call.arguments, result);
    if (method == "setWindowsDisplayScale") return setWindowsDisplayScale(call.arguments, result);
    if (method == "syncWindowsDisplayRotationFromDdcCi")
        return syncWindowsDisplayRotationFromDdcCi(call.arguments, result);
    result.notImplemented();
}

void PanelBridgePlugin::getWindowsDisplayInfo(MethodResult& result) {
    EncodableList displays;
    for (const DisplayRecord& display : EnumerateDisplays(windows_))
        displays.push_back(ToDisplayMap(display));
    result.success(EncodableValue(std::move(displays)));
}

void PanelBridgePlugin::getDdcCiRotation(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const int64_t vcpCode = args.integer("vcpCode").value_or(kDefaultRotationVcpCode);
    const std::vector<DisplayRecord> displays = EnumerateDisplays(windows_);
    const DisplayRecord* target = FindTargetDisplay(displays, TargetQueryOf(args));
    if (target == nullptr) return DisplayNotFound(result);
    const auto reading = ReadDdcCiRotation(windows_, *target, vcpCode);
    if (!reading) return result.error(errors::kDdcCiReadFailed, reading.message());
    result.success(EncodableValue(RotationMap(*target, reading.value())));
}

void PanelBridgePlugin::getDdcCiVcpFeature(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto vcpCode = args.integer("vcpCode");
    if (!vcpCode) return result.error(errors::kBadArgs, errors::kVcpCodeRequired);
    const std::vector<DisplayRecord> displays = EnumerateDisplays(windows_);
    const DisplayRecord* target = FindTargetDisplay(displays, TargetQueryOf(args));
    if (target == nullptr) return DisplayNotFound(result);
    const auto reading = ReadVcpFeature(windows_, *target, *vcpCode);
    if (!reading) return result.error(errors::kDdcCiReadFailed, reading.message());
    result.success(EncodableValue(FeatureMap(*target, reading.value())));
}

void PanelBridgePlugin::setDdcCiVcpFeature(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto vcpCode = args.integer("vcpCode");
    const auto value = args.integer("value");
    if (!vcpCode || !value) return result.error(errors::kBadArgs, errors::kVcpCodeAndValueRequired);
    const std::vector<DisplayRecord> displays = EnumerateDisplays(windows_);
    const DisplayRecord* target = FindTargetDisplay(displays, TargetQueryOf(args));
    if (target == nullptr) return DisplayNotFound(result);
    const Status written = WriteVcpFeature(windows_, *target, *vcpCode, *value);
    if (!written) return result.error(errors::kDdcCiWriteFailed, written.message());
    result.success(EncodableValue(true));
}

void PanelBridgePlugin::setWindowsDisplayRotation(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto displayId = args.integer("displayId");
    const auto rotation = args.integer("rotation");
    if (!displayId || !rotation) return result.error(errors::kBadArgs, errors::kDisplayIdAndRotationRequired);
    const std::vector<DisplayRecord> displays = EnumerateDisplays(windows_);
    const DisplayRecord* target = FindDisplayById(displays, *displayId);
    if (target == nullptr) return DisplayNotFound(result);
    const Status applied = ApplyWindowsRotation(windows_, *target, *rotation);
    if (!applied) return result.error(errors::kRotationFailed, applied.message());
    result.success(EncodableValue(true));
}

void PanelBridgePlugin::setWindowsDisplayScale(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto displayId = args.integer("displayId");
    const auto scalePercent = args.integer("scalePercent");
    if (!displayId || !scalePercent)
        return result.error(errors::kBadArgs, errors::kDisplayIdAndScaleRequired);
    const std::vector<DisplayRecord> displays = EnumerateDisplays(windows_);
    const DisplayRecord* target = FindDisplayById(displays, *displayId);
    if (target == nullptr) return DisplayNotFound(result);
    const Status applied = ApplyDisplayScale(windows_, *target, *scalePercent);
    if (!applied) return result.error(errors::kScaleFailed, applied.message());
    result.success(EncodableValue(true));
}

void PanelBridgePlugin::syncWindowsDisplayRotationFromDdcCi(const EncodableValue& arguments,
                                                            MethodResult& result) {
    const Arguments args(arguments);
    const int64_t vcpCode = args.integer("vcpCode").value_or(kDefaultRotationVcpCode);
    const std::vector<DisplayRecord> displays = EnumerateDisplays(windows_);
    const DisplayRecord* target = FindTargetDisplay(displays, TargetQueryOf(args));
    if (target == nullptr) return DisplayNotFound(result);
    const auto reading = ReadDdcCiRotation(windows_, *target, vcpCode);
    if (!reading) return result.error(errors::kDdcCiReadFailed, reading.message());
    // Applied without comparing with Windows' current orientation.
    const Status applied = ApplyWindowsRotation(windows_, *target, reading.value().rotation);
    EncodableMap map = RotationMap(*target, reading.value());
    map[EncodableValue("success")] = EncodableValue(applied.ok());
    map[EncodableValue("error")] = applied ? EncodableValue() : EncodableValue(applied.message());
    result.success(EncodableValue(std::move(map)));
}

} // namespace qelmor::plugins::panel_bridge

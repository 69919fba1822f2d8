/*
 * Answers the display channel's method calls by turning loosely typed arguments into routine calls
 * and the outcomes into maps or error replies. A call passes from the channel's handler through a
 * dispatcher to one private method, which checks its required arguments, picks a target from a
 * fresh enumeration, runs the routine and replies. The target helpers send the error reply
 * themselves, so a caller that gets no target must return without answering again. The only state
 * shared between calls is the channel and the reference to the Windows seam.
 */
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"

#include "contracts/panel_bridge_display.h"
#include "plugins/common/arguments.h"
#include "plugins/common/display_target.h"
#include "plugins/common/mccs_capabilities.h"
#include "plugins/panel_bridge_plugin/diagnostic_report.h"
#include "plugins/panel_bridge_plugin/target_selection.h"
#include "plugins/panel_bridge_plugin/vcp_rotation.h"

#include "platform/windows/text.h"

namespace qelmor::plugins::panel_bridge {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResult;
using platform::windows::Utf16ToUtf8;

namespace contract = contracts::panel_bridge_display;
namespace method = contract::method;
namespace key = contract::key;
namespace error = contract::error;

namespace {

// Ids the request leaves out stay empty, which the selection reads as "no constraint" rather than
// as zero. The exact flag travels as an integer: absent or 0 means false, and any other number
// means true.
TargetQuery TargetQueryOf(const Arguments& args) {
    return TargetQuery{args.integer(key::kDisplayId), args.integer(key::kVendorId),
                       args.integer(key::kProductId), args.integer(key::kExactTarget).value_or(0) != 0};
}

// Channel ints are 32-bit; the monitor's 32-bit values keep their bits.
EncodableValue Int32(uint32_t value) {
    // A value above the signed range comes out negative: 0xFFFFFFFF is sent as -1, and the
    // receiver has to reinterpret it to get the unsigned number back.
    return EncodableValue(static_cast<int32_t>(value));
}
// This overload keeps just the low 32 bits, so a requested code of 4294967312 (2^32 + 16) is
// echoed as 16.
EncodableValue Int32(int64_t value) {
    return EncodableValue(static_cast<int32_t>(value));
}

// Shared by the rotation, feature and capabilities replies so that each names the display that
// really answered, which can differ from the requested one when the selection fell back.
void PutDisplayFields(EncodableMap& map, const DisplayRecord& display) {
    map[EncodableValue(key::kDisplayId)] = EncodableValue(display.displayId);
    map[EncodableValue(key::kDisplayName)] = EncodableValue(Utf16ToUtf8(display.displayName));
    map[EncodableValue(key::kDeviceName)] = EncodableValue(Utf16ToUtf8(display.deviceName));
}

EncodableMap RotationMap(const DisplayRecord& display, const RotationReading& reading) {
    EncodableMap map;
    PutDisplayFields(map, display);
    map[EncodableValue(key::kVcpCode)] = Int32(reading.vcpCode);
    map[EncodableValue(key::kRawValue)] = Int32(reading.rawValue);
    map[EncodableValue(key::kMaximumValue)] = Int32(reading.maximumValue);
    map[EncodableValue(key::kRotation)] = EncodableValue(reading.rotation);
    map[EncodableValue(key::kCodeType)] = EncodableValue(reading.codeType);
    return map;
}

// The code sent back is the one held in the reading, so a caller can pair the reply with its
// request.
EncodableMap FeatureMap(const DisplayRecord& display, const VcpFeatureReading& reading) {
    EncodableMap map;
    PutDisplayFields(map, display);
    map[EncodableValue(key::kVcpCode)] = Int32(reading.vcpCode);
    map[EncodableValue(key::kCurrentValue)] = Int32(reading.currentValue);
    map[EncodableValue(key::kMaximumValue)] = Int32(reading.maximumValue);
    map[EncodableValue(key::kCodeType)] = EncodableValue(reading.codeType);
    return map;
}

// An absent text becomes a null value instead of a missing key, so the reply has the same keys for
// every monitor.
EncodableValue OptionalText(const std::optional<std::string>& text) {
    return text ? EncodableValue(*text) : EncodableValue();
}

// Parsing works on the raw string, while the reply carries its printable form, so the parsed
// fields do not depend on what the printable conversion changes.
EncodableMap CapabilitiesMap(const DisplayRecord& display, const std::string& raw) {
    const mccs::Capabilities parsed = mccs::ParseCapabilities(raw);
    EncodableMap map;
    PutDisplayFields(map, display);
    map[EncodableValue(key::kCapabilities)] = EncodableValue(mccs::PrintableCapabilities(raw));
    map[EncodableValue(key::kMccsVersion)] = OptionalText(parsed.mccsVersion);
    map[EncodableValue(key::kModel)] = OptionalText(parsed.model);
    map[EncodableValue(key::kVcpListed)] = EncodableValue(parsed.vcpListed);
    EncodableList features;
    for (const mccs::VcpCapability& feature : parsed.vcp) {
        EncodableList values;
        // Each byte is widened to a 32-bit integer, so 0xFF is sent as 255. A feature that lists
        // no values still gets an entry, with an empty list.
        for (uint8_t value : feature.values)
            values.emplace_back(static_cast<int32_t>(value));
        features.emplace_back(
            EncodableMap{{EncodableValue(key::kCode), EncodableValue(int32_t{feature.code})},
                         {EncodableValue(key::kValues), EncodableValue(std::move(values))}});
    }
    map[EncodableValue(key::kVcpFeatures)] = EncodableValue(std::move(features));
    // Trouble found while parsing does not fail the call: it is listed beside whatever could be
    // parsed, and the caller decides what to make of it.
    EncodableList problems;
    for (const std::string& problem : parsed.problems)
        problems.emplace_back(problem);
    map[EncodableValue(key::kProblems)] = EncodableValue(std::move(problems));
    return map;
}

} // namespace

// The plug-in stores `windows` by reference, so the backend passed here must outlive the
// registrar's hold on the plug-in.
void PanelBridgePlugin::RegisterWithRegistrar(engine::PluginRegistrar& registrar, WindowsApi& windows) {
    registrar.addPlugin(std::make_unique<PanelBridgePlugin>(registrar.messenger(), windows));
}

PanelBridgePlugin::PanelBridgePlugin(engine::BinaryMessenger& messenger, WindowsApi& windows)
    : channel_(std::make_unique<engine::MethodChannel>(messenger, contract::kChannel)), windows_(windows) {
    // The plug-in owns the channel, so the handler never outlives `this`.
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<MethodResult> result) {
            // The lambda owns the result object and destroys it on return. Handlers get a plain
            // reference, so they must answer before returning and must not store it for later.
            handleMethodCall(call, *result);
        });
}

PanelBridgePlugin::~PanelBridgePlugin() {
    // The installed handler captures `this`, so it is removed while the members are still alive;
    // channel_ itself is destroyed after this body.
    channel_->clearMethodCallHandler();
}

// Compares the name with each known method in turn and returns right after the match, so a call
// gets one handler. A name that matches nothing falls through to notImplemented, which the app can
// tell apart from an error reply.
void PanelBridgePlugin::handleMethodCall(const engine::MethodCall& call, MethodResult& result) {
    const std::string& name = call.method;
    if (name == method::kGetWindowsDisplayInfo) return getWindowsDisplayInfo(result);
    if (name == method::kGetDdcCiRotation) return getDdcCiRotation(call.arguments, result);
    if (name == method::kGetDdcCiVcpFeature) return getDdcCiVcpFeature(call.arguments, result);
    if (name == method::kSetDdcCiVcpFeature) return setDdcCiVcpFeature(call.arguments, result);
    if (name == method::kSetWindowsDisplayRotation) return setWindowsDisplayRotation(call.arguments, result);
    if (name == method::kSetWindowsDisplayScale) return setWindowsDisplayScale(call.arguments, result);
    if (name == method::kSyncWindowsDisplayRotationFromDdcCi)
        return syncWindowsDisplayRotationFromDdcCi(call.arguments, result);
    if (name == method::kGetDdcCiCapabilities) return getDdcCiCapabilities(call.arguments, result);
    // The report is built by a free function that takes the raw arguments and has no failure
    // branch here, so it is always sent as a success.
    if (name == method::kGetDiagnosticReport)
        return result.success(BuildDiagnosticReport(windows_, call.arguments));
    result.notImplemented();
}

std::optional<DisplayRecord> PanelBridgePlugin::targetOrReply(const Arguments& args, MethodResult& result,
                                                              CloneGroups cloneGroups) {
    // Left empty for CloneGroups::skip. FindTargetDisplay tests the function before using it, so
    // an empty one turns the clone group search off altogether.
    OutputMonitors cloneMembers;
    if (cloneGroups == CloneGroups::reach)
        cloneMembers = [this](const DisplayRecord& display) {
            return ListOutputMonitors(windows_, display.deviceName);
        };
    // The selector returns a pointer into the enumerated list, but this method hands back a record
    // by value, so callers never hold a pointer into a list that is gone. Both lambdas capture
    // locals or `this` and are meant to run within this call.
    return TargetOrReply(
        result, [this] { return EnumerateDisplays(windows_); },
        [&args, &cloneMembers](const std::vector<DisplayRecord>& displays) {
            return FindTargetDisplay(displays, TargetQueryOf(args), cloneMembers);
        });
}

// Unlike targetOrReply, this has no fallback: a stale id is answered with an error, so a rotation
// or scale change cannot land on a different display. The primary display can be addressed too.
std::optional<DisplayRecord> PanelBridgePlugin::displayByIdOrReply(int64_t displayId, MethodResult& result) {
    return TargetOrReply(
        result, [this] { return EnumerateDisplays(windows_); },
        [displayId](const std::vector<DisplayRecord>& displays) {
            return FindDisplayById(displays, displayId);
        });
}

void PanelBridgePlugin::getWindowsDisplayInfo(MethodResult& result) {
    EncodableList displays;
    std::vector<DisplayRecord> records = EnumerateDisplays(windows_);
    // Identities are tie-broken within the list, so the full list is passed at once, before any
    // record is turned into a map.
    AttachIdentities(windows_, records);
    for (const DisplayRecord& display : records)
        displays.push_back(ToDisplayMap(display));
    result.success(EncodableValue(std::move(displays)));
}

void PanelBridgePlugin::getDdcCiRotation(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    // The code is optional here, unlike in the feature methods. The target is chosen with the
    // default CloneGroups::skip, so a mirrored monitor is not reached.
    const int64_t vcpCode = args.integer(key::kVcpCode).value_or(contract::kDefaultRotationVcpCode);
    const auto target = targetOrReply(args, result);
    if (!target) return;
    const auto reading = ReadDdcCiRotation(windows_, *target, vcpCode);
    if (!reading) return result.error(error::kDdcCiReadFailed, reading.message());
    result.success(EncodableValue(RotationMap(*target, reading.value())));
}

void PanelBridgePlugin::getDdcCiVcpFeature(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto vcpCode = args.integer(key::kVcpCode);
    // Checked before the target is looked up, so an incomplete request is refused without
    // enumerating displays.
    if (!vcpCode) return result.error(error::kBadArgs, error::kVcpCodeRequired);
    const auto target = targetOrReply(args, result, CloneGroups::reach);
    if (!target) return;
    const auto reading = ReadVcpFeature(windows_, *target, *vcpCode);
    if (!reading) return result.error(error::kDdcCiReadFailed, reading.message());
    result.success(EncodableValue(FeatureMap(*target, reading.value())));
}

void PanelBridgePlugin::setDdcCiVcpFeature(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto vcpCode = args.integer(key::kVcpCode);
    const auto value = args.integer(key::kValue);
    if (!vcpCode || !value) return result.error(error::kBadArgs, error::kVcpCodeAndValueRequired);
    const auto target = targetOrReply(args, result, CloneGroups::reach);
    if (!target) return;
    // The reply of true rests on the status of this write alone; the method does not read the
    // feature back to confirm the new value.
    const Status written = WriteVcpFeature(windows_, *target, *vcpCode, *value);
    if (!written) return result.error(error::kDdcCiWriteFailed, written.message());
    result.success(EncodableValue(true));
}

void PanelBridgePlugin::setWindowsDisplayRotation(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto displayId = args.integer(key::kDisplayId);
    const auto rotation = args.integer(key::kRotation);
    // Both values must be present, but the angle itself is not checked here: it goes on unchanged,
    // and a refusal comes back as the routine's failure message.
    if (!displayId || !rotation) return result.error(error::kBadArgs, error::kDisplayIdAndRotationRequired);
    const auto target = displayByIdOrReply(*displayId, result);
    if (!target) return;
    const Status applied = ApplyWindowsRotation(windows_, *target, *rotation);
    if (!applied) return result.error(error::kRotationFailed, applied.message());
    result.success(EncodableValue(true));
}

void PanelBridgePlugin::setWindowsDisplayScale(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto displayId = args.integer(key::kDisplayId);
    const auto scalePercent = args.integer(key::kScalePercent);
    if (!displayId || !scalePercent) return result.error(error::kBadArgs, error::kDisplayIdAndScaleRequired);
    const auto target = displayByIdOrReply(*displayId, result);
    if (!target) return;
    // The percentage is passed on as given; one that cannot be applied returns as a failed status
    // and is sent under the scale error code.
    const Status applied = ApplyDisplayScale(windows_, *target, *scalePercent);
    if (!applied) return result.error(error::kScaleFailed, applied.message());
    result.success(EncodableValue(true));
}

void PanelBridgePlugin::syncWindowsDisplayRotationFromDdcCi(const EncodableValue& arguments,
                                                            MethodResult& result) {
    const Arguments args(arguments);
    // The check below masks the code to its low byte, so codes that differ by a multiple of 256
    // count as the same one and cannot slip past it. It needs the target's ids, hence runs after
    // selection, yet before the monitor is read.
    const int64_t vcpCode = args.integer(key::kVcpCode).value_or(contract::kDefaultRotationVcpCode);
    const auto target = targetOrReply(args, result);
    if (!target) return;
    // The companion's top-screen setting must never turn Windows, whatever it holds.
    if ((vcpCode & 0xFF) == contract::kDefaultRotationVcpCode &&
        !contract::ReportsScreenOrientation(target->vendorId, target->productId))
        return result.error(error::kNoOrientation, error::kNoOrientationMessage);
    const auto reading = ReadDdcCiRotation(windows_, *target, vcpCode);
    if (!reading) return result.error(error::kDdcCiReadFailed, reading.message());
    // Applied without comparing with Windows' current orientation.
    const Status applied = ApplyWindowsRotation(windows_, *target, reading.value().rotation);
    // A failed rotation is still a success reply: the reading is valid, so it is sent along with a
    // false success flag and the failure text. A failed reading, by contrast, is an error reply.
    // The error key is null when the rotation was applied.
    EncodableMap map = RotationMap(*target, reading.value());
    map[EncodableValue(key::kSuccess)] = EncodableValue(applied.ok());
    map[EncodableValue(key::kError)] = applied ? EncodableValue() : EncodableValue(applied.message());
    result.success(EncodableValue(std::move(map)));
}

void PanelBridgePlugin::getDdcCiCapabilities(const EncodableValue& arguments, MethodResult& result) {
    const Arguments args(arguments);
    const auto target = targetOrReply(args, result, CloneGroups::reach);
    if (!target) return;
    // Clone groups are reachable here because the text is only reported and never drives a Windows
    // setting.
    const auto text = ReadCapabilitiesString(windows_, *target);
    if (!text) return result.error(error::kDdcCiCapabilitiesFailed, text.message());
    result.success(EncodableValue(CapabilitiesMap(*target, text.value())));
}

} // namespace qelmor::plugins::panel_bridge

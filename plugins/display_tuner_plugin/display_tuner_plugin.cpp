#include "plugins/display_tuner_plugin/display_tuner_plugin.h"

#include "plugins/display_tuner_plugin/arguments.h"
#include "plugins/display_tuner_plugin/display_tuner_routines.h"
#include "plugins/display_tuner_plugin/icc_profile.h"

namespace qelmor::plugins::display_tuner {

using engine::EncodableList;
using engine::EncodableValue;

namespace {
constexpr const char* kBadArgs = "bad_args";
constexpr const char* kDisplayNotFound = "display_not_found";
constexpr const char* kDisplayIdRequired = "displayId is required";
constexpr const char* kModeArgumentsRequired = "displayId, width, and height are required";
constexpr const char* kNoMatchingDisplay = "No matching Windows display found";
} // namespace

DisplayTunerPlugin::DisplayTunerPlugin(engine::BinaryMessenger& messenger,
                                       platform::windows::WindowsApi& windows)
    : channel_(std::make_unique<engine::MethodChannel>(messenger, kChannelName)), windows_(windows) {
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            HandleMethodCall(call, std::move(result));
        });
}

DisplayTunerPlugin::~DisplayTunerPlugin() {
    channel_->clearMethodCallHandler();
}

void DisplayTunerPlugin::RegisterWithRegistrar(engine::PluginRegistrar& registrar,
                                               platform::windows::WindowsApi& windows) {
    registrar.addPlugin(std::make_unique<DisplayTunerPlugin>(registrar.messenger(), windows));
}

void DisplayTunerPlugin::HandleMethodCall(const engine::MethodCall& call,
                                          std::unique_ptr<engine::MethodResult> result) {
    const std::string& method = call.method;
    const EncodableValue& arguments = call.arguments;
    auto& displays = windows_.displayConfig();

    if (method == "setDisplayColorSpace") return result->success(EncodableValue(false));

    const bool needsDisplay = method == "getAvailableResolutions" || method == "getDisplayResolution" ||
                              method == "setDisplayResolution" || method == "getDisplayColorProfile" ||
                              method == "getAvailableColorSpaces";
    if (!needsDisplay) return result->notImplemented();

    // Arguments first, then the display, then the work.
    const auto displayId = IntegerArgument(arguments, "displayId");
    if (method == "setDisplayResolution") {
        const auto width = IntegerArgument(arguments, "width");
        const auto height = IntegerArgument(arguments, "height");
        if (!displayId || !width || !height) return result->error(kBadArgs, kModeArgumentsRequired);
        const auto deviceName = FindDeviceName(displays, *displayId);
        if (!deviceName) return result->error(kDisplayNotFound, kNoMatchingDisplay);
        const auto applied =
            ApplyResolution(displays, *deviceName, *width, *height, NumberArgument(arguments, "refreshRate"));
        if (!applied.ok()) return result->error("resolution_failed", applied.message());
        return result->success(EncodableValue(true));
    }

    if (!displayId) return result->error(kBadArgs, kDisplayIdRequired);
    const auto deviceName = FindDeviceName(displays, *displayId);
    if (!deviceName) return result->error(kDisplayNotFound, kNoMatchingDisplay);

    if (method == "getAvailableResolutions")
        return result->success(EncodableValue(ListModes(displays, *deviceName)));
    if (method == "getDisplayResolution") {
        const auto mode = ReadCurrentMode(displays, *deviceName);
        if (!mode.ok()) return result->error("display_settings_failed", mode.message());
        const auto& current = mode.value();
        return result->success(
            ModeToMap({current.dmPelsWidth, current.dmPelsHeight, current.dmDisplayFrequency}));
    }
    const auto profile = ReadIccProfile(windows_, *deviceName);
    if (method == "getDisplayColorProfile") {
        if (!profile.ok()) return result->error("color_profile_failed", profile.message());
        return result->success(EncodableValue(profile.value()));
    }
    // "getAvailableColorSpaces": the display's one profile, or nothing.
    EncodableList colorSpaces;
    if (profile.ok()) colorSpaces.emplace_back(ColorSpaceMapFor(profile.value()));
    result->success(EncodableValue(std::move(colorSpaces)));
}

} // namespace qelmor::plugins::display_tuner

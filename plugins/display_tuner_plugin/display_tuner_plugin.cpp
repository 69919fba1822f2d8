#include "plugins/display_tuner_plugin/display_tuner_plugin.h"

#include "contracts/display_tuner.h"
#include "plugins/common/arguments.h"
#include "plugins/common/attached_outputs.h"
#include "plugins/common/display_target.h"
#include "plugins/display_tuner_plugin/display_tuner_routines.h"
#include "plugins/display_tuner_plugin/icc_profile.h"

namespace qelmor::plugins::display_tuner {

using engine::EncodableList;
using engine::EncodableValue;
using engine::MethodResult;

namespace contract = contracts::display_tuner;
namespace method = contract::method;
namespace key = contract::key;
namespace error = contract::error;

namespace {

// The output the displayId argument names, from a fresh enumeration; nullopt
// after answering display_not_found.
std::optional<AttachedOutput> OutputOrReply(win::DisplayConfigApi& displays, int64_t displayId,
                                            MethodResult& result) {
    return TargetOrReply(
        result, [&displays] { return ListAttachedOutputs(displays); },
        [displayId](const std::vector<AttachedOutput>& outputs) -> const AttachedOutput* {
            for (const AttachedOutput& output : outputs)
                if (output.displayId == displayId) return &output;
            return nullptr;
        });
}

bool NeedsDisplay(const std::string& name) {
    return name == method::kGetAvailableResolutions || name == method::kGetDisplayResolution ||
           name == method::kSetDisplayResolution || name == method::kGetDisplayColorProfile ||
           name == method::kGetAvailableColorSpaces;
}

} // namespace

DisplayTunerPlugin::DisplayTunerPlugin(engine::BinaryMessenger& messenger,
                                       platform::windows::WindowsApi& windows)
    : channel_(std::make_unique<engine::MethodChannel>(messenger, contract::kChannel)), windows_(windows) {
    // The plug-in owns the channel, so the handler never outlives `this`.
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<MethodResult> result) {
            handleMethodCall(call, *result);
        });
}

DisplayTunerPlugin::~DisplayTunerPlugin() {
    channel_->clearMethodCallHandler();
}

void DisplayTunerPlugin::RegisterWithRegistrar(engine::PluginRegistrar& registrar,
                                               platform::windows::WindowsApi& windows) {
    registrar.addPlugin(std::make_unique<DisplayTunerPlugin>(registrar.messenger(), windows));
}

void DisplayTunerPlugin::handleMethodCall(const engine::MethodCall& call, MethodResult& result) {
    const std::string& name = call.method;
    const Arguments args(call.arguments);
    auto& displays = windows_.displayConfig();

    if (name == method::kSetDisplayColorSpace) return result.success(EncodableValue(false));
    if (!NeedsDisplay(name)) return result.notImplemented();

    // Arguments first, then the display, then the work.
    const auto displayId = args.integer(key::kDisplayId);
    if (name == method::kSetDisplayResolution) {
        const auto width = args.integer(key::kWidth);
        const auto height = args.integer(key::kHeight);
        if (!displayId || !width || !height)
            return result.error(error::kBadArgs, error::kModeArgumentsRequired);
        const auto output = OutputOrReply(displays, *displayId, result);
        if (!output) return;
        const Status applied = ApplyResolution(displays, output->adapter.DeviceName, *width, *height,
                                               args.number(key::kRefreshRate));
        if (!applied) return result.error(error::kResolutionFailed, applied.message());
        return result.success(EncodableValue(true));
    }

    if (!displayId) return result.error(error::kBadArgs, error::kDisplayIdRequired);
    const auto output = OutputOrReply(displays, *displayId, result);
    if (!output) return;
    const std::u16string& deviceName = output->adapter.DeviceName;

    if (name == method::kGetAvailableResolutions)
        return result.success(EncodableValue(ListModes(displays, deviceName)));
    if (name == method::kGetDisplayResolution) {
        const auto mode = ReadCurrentMode(displays, deviceName);
        if (!mode) return result.error(error::kDisplaySettingsFailed, mode.message());
        const auto& current = mode.value();
        return result.success(
            ModeToMap({current.dmPelsWidth, current.dmPelsHeight, current.dmDisplayFrequency}));
    }
    const auto profile = ReadIccProfile(windows_, deviceName);
    if (name == method::kGetDisplayColorProfile) {
        if (!profile) return result.error(error::kColorProfileFailed, profile.message());
        return result.success(EncodableValue(profile.value()));
    }
    // "getAvailableColorSpaces": the display's one profile, or nothing.
    EncodableList colorSpaces;
    if (profile) colorSpaces.emplace_back(ColorSpaceMapFor(profile.value()));
    result.success(EncodableValue(std::move(colorSpaces)));
}

} // namespace qelmor::plugins::display_tuner

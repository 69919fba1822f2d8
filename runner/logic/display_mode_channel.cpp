#include "runner/logic/display_mode_channel.h"

namespace qelmor::runner {

namespace {

constexpr char kArgumentsRequired[] = "vendorId and productId are required";
constexpr char kArgumentsMustBeIntegers[] = "vendorId and productId must be integers";

engine::EncodableValue modeValue(const std::optional<std::string>& mode) {
    return mode ? engine::EncodableValue(*mode) : engine::EncodableValue();
}

} // namespace

std::variant<MonitorIds, std::string> rotationArguments(const engine::EncodableValue& arguments) {
    if (!arguments.is<engine::EncodableMap>()) return std::string(kArgumentsRequired);
    const engine::EncodableValue* vendor = arguments.find("vendorId");
    const engine::EncodableValue* product = arguments.find("productId");
    // asInteger takes int32 and int64 alike; a double or a string is no integer.
    const std::optional<int64_t> vendorId = vendor ? vendor->asInteger() : std::nullopt;
    const std::optional<int64_t> productId = product ? product->asInteger() : std::nullopt;
    if (!vendorId || !productId) return std::string(kArgumentsMustBeIntegers);
    return MonitorIds{*vendorId, *productId};
}

DisplayModeChannel::DisplayModeChannel(engine::BinaryMessenger& nativeMessenger, DisplayModeRoutines routines)
    : channel_(nativeMessenger, kDisplayModeChannelName), routines_(std::move(routines)) {
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handle(call, *result);
        });
}

DisplayModeChannel::~DisplayModeChannel() {
    channel_.clearMethodCallHandler();
}

void DisplayModeChannel::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == "getDisplayMode") {
        result.success(modeValue(routines_.readDisplayMode()));
        return;
    }
    if (call.method == "rotateCloneSecondaryDisplay90") {
        // Argument errors come before any Windows call.
        const auto ids = rotationArguments(call.arguments);
        if (const auto* message = std::get_if<std::string>(&ids)) {
            result.error("invalid_arguments", *message);
            return;
        }
        const MonitorIds& monitor = std::get<MonitorIds>(ids);
        if (const std::optional<std::string> failure =
                routines_.rotateCloneTarget90(monitor.vendorId, monitor.productId)) {
            result.error("rotation_failed", *failure);
            return;
        }
        result.success(engine::EncodableValue(true));
        return;
    }
    result.notImplemented();
}

void DisplayModeChannel::onDisplayChanged() {
    const std::optional<std::string> mode = routines_.readDisplayMode();
    if (mode) channel_.invokeMethod(kDisplayModeChangedEvent, engine::EncodableValue(*mode));
}

} // namespace qelmor::runner

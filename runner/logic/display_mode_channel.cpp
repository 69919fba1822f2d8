/*
 * Answers the app's requests for the display mode and for a 90-degree rotation, and sends it an
 * event when the displays change. A call passes from the channel's handler to handle(), which has
 * rotationArguments() check the input before it runs one of the two injected routines. Nothing is
 * cached: a request and a change event each read the mode anew.
 */
#include "runner/logic/display_mode_channel.h"

#include "plugins/common/arguments.h"

namespace qelmor::runner {

namespace contract = contracts::display_mode;

namespace {

// A missing mode becomes a default value, so getDisplayMode still answers with success and not
// with an error.
engine::EncodableValue modeValue(const std::optional<std::string>& mode) {
    return mode ? engine::EncodableValue(*mode) : engine::EncodableValue();
}

} // namespace

std::variant<RotationRequest, std::string> rotationArguments(const engine::EncodableValue& arguments) {
    const plugins::Arguments args(arguments);
    if (!args.isMap()) return std::string(contract::error::kArgumentsRequired);
    // int32 and int64 alike; a double or a string is no integer.
    const std::optional<int64_t> vendorId = args.integer(contract::key::kVendorId);
    const std::optional<int64_t> productId = args.integer(contract::key::kProductId);
    // One absent or non-integer id refuses the whole request; the size of the numbers is not
    // checked here.
    if (!vendorId || !productId) return std::string(contract::error::kArgumentsMustBeIntegers);
    return RotationRequest{*vendorId, *productId};
}

DisplayModeChannel::DisplayModeChannel(engine::BinaryMessenger& nativeMessenger, DisplayModeRoutines routines)
    : channel_(nativeMessenger, contract::kChannel), routines_(std::move(routines)) {
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // The result object dies when this lambda returns, so handle() has to answer before
            // then.
            handle(call, *result);
        });
}

// The handler captures this, so it must be off the channel before the members are destroyed.
DisplayModeChannel::~DisplayModeChannel() {
    channel_.clearMethodCallHandler();
}

void DisplayModeChannel::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == contract::method::kGetDisplayMode) {
        result.success(modeValue(routines_.readDisplayMode()));
        return;
    }
    if (call.method == contract::method::kRotateCloneSecondaryDisplay90) {
        // Argument errors come before any Windows call.
        const auto request = rotationArguments(call.arguments);
        if (const auto* message = std::get_if<std::string>(&request)) {
            result.error(contract::error::kInvalidArguments, *message);
            return;
        }
        const RotationRequest& monitor = std::get<RotationRequest>(request);
        // The optional carries a failure message, so an empty one means the rotation succeeded.
        if (const std::optional<std::string> failure =
                routines_.rotateCloneTarget90(monitor.vendorId, monitor.productId)) {
            result.error(contract::error::kRotationFailed, *failure);
            return;
        }
        result.success(engine::EncodableValue(true));
        return;
    }
    result.notImplemented();
}

void DisplayModeChannel::onDisplayChanged() {
    const std::optional<std::string> mode = routines_.readDisplayMode();
    if (mode) channel_.invokeMethod(contract::method::kDisplayModeChanged, engine::EncodableValue(*mode));
}

} // namespace qelmor::runner

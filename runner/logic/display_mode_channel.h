#pragma once

#include "contracts/display_mode.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace qelmor::runner {

inline constexpr const char* kDisplayModeChannelName = contracts::display_mode::kChannel;
inline constexpr const char* kDisplayModeChangedEvent = contracts::display_mode::method::kDisplayModeChanged;

// The monitor "rotateCloneSecondaryDisplay90" asks for.
struct RotationRequest {
    int64_t vendorId = 0;
    int64_t productId = 0;
    friend bool operator==(const RotationRequest&, const RotationRequest&) = default;
};

// The Windows work behind the channel, normally ReadDisplayMode and
// RotateCloneTarget90 over the display-configuration seam.
struct DisplayModeRoutines {
    // "mirror", "extend" or nothing.
    std::function<std::optional<std::string>()> readDisplayMode;
    // Nothing on success, else the failure message.
    std::function<std::optional<std::string>(int64_t vendorId, int64_t productId)> rotateCloneTarget90;
};

// The arguments of "rotateCloneSecondaryDisplay90", or the message of the
// "invalid_arguments" error they deserve.
std::variant<RotationRequest, std::string> rotationArguments(const engine::EncodableValue& arguments);

// The runner's own channel: the app asks for the display topology and for
// the rotation of one monitor of a mirror group, and is told of every
// display change. Handlers and the event run on the platform thread.
class DisplayModeChannel {
public:
    DisplayModeChannel(engine::BinaryMessenger& nativeMessenger, DisplayModeRoutines routines);
    // No more calls are answered once the channel is gone.
    ~DisplayModeChannel();

    DisplayModeChannel(const DisplayModeChannel&) = delete;
    DisplayModeChannel& operator=(const DisplayModeChannel&) = delete;

    // A display change: reads the mode afresh and, when it has a value, sends
    // "displayModeChanged" with it. Never de-duplicated: a resolution change
    // with the same topology is reported again.
    void onDisplayChanged();

private:
    void handle(const engine::MethodCall& call, engine::MethodResult& result);

    engine::MethodChannel channel_;
    DisplayModeRoutines routines_;
};

} // namespace qelmor::runner

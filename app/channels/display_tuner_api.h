#pragma once

#include "app/core/channel_replies.h"
#include "app/core/method_channel_client.h"
#include "contracts/display_tuner.h"

#include <qcorotask.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qelmor::app {

// App side of channel "display_tuner": display modes and the colour profile
// of a display chosen by its displayId. Channel errors (ChannelError), the
// not-implemented reply (ChannelNotImplemented) and replies of the wrong
// shape (ChannelError "malformed_reply") reach the caller; none is caught here.
class DisplayTunerApi {
public:
    static constexpr const char* kChannelName = contracts::display_tuner::kChannel;

    DisplayTunerApi(engine::BinaryMessenger& messenger, Scheduler& timers)
        : client_(messenger, kChannelName, timers) {}

    QCoro::Task<std::vector<ReplyMap>> getAvailableResolutions(int64_t displayId);
    QCoro::Task<ReplyMap> getDisplayResolution(int64_t displayId);
    QCoro::Task<bool> setDisplayResolution(int64_t displayId, int64_t width, int64_t height,
                                           double refreshRate);
    QCoro::Task<ReplyMap> getDisplayColorProfile(int64_t displayId);
    QCoro::Task<std::vector<ReplyMap>> getAvailableColorSpaces(int64_t displayId);
    QCoro::Task<bool> setDisplayColorSpace(int64_t displayId, std::string colorSpaceName);

    // Operations of another desktop platform's plug-in. The Windows plug-in
    // answers not-implemented, which reaches the caller as ChannelNotImplemented.
    QCoro::Task<bool> isRetinaDisplay(int64_t displayId);
    QCoro::Task<ReplyMap> getDisplayNativeResolution(int64_t displayId);
    QCoro::Task<bool> setDisplayResolutionAppleScript(int64_t displayId, int64_t width, int64_t height,
                                                      double refreshRate);
    QCoro::Task<bool> setDisplayResolutionSystemLevel(int64_t displayId, int64_t width, int64_t height,
                                                      double refreshRate);
    QCoro::Task<bool> setDisplayResolutionOptimized(int64_t displayId, int64_t width, int64_t height,
                                                    double refreshRate);

private:
    QCoro::Task<ReplyMap> invokeForMap(std::string method, EncodableMap arguments);
    QCoro::Task<std::vector<ReplyMap>> invokeForList(std::string method, EncodableMap arguments);
    QCoro::Task<bool> invokeForBool(std::string method, EncodableMap arguments);

    MethodChannelClient client_;
};

} // namespace qelmor::app

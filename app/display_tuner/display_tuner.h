#pragma once

#include "app/core/method_channel_client.h"

#include <qcorotask.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qelmor::app {

// A reply map with text keys, as the display-tuner channel sends them.
using TextKeyedMap = std::map<std::string, EncodableValue>;

// App side of channel "display_tuner": display modes and the colour profile
// of a display chosen by its displayId. Channel errors (ChannelError), the
// not-implemented reply (ChannelNotImplemented) and replies of the wrong
// shape (ChannelError "malformed_reply") reach the caller; none is caught here.
class DisplayTuner {
public:
    static constexpr const char* kChannelName = "display_tuner";

    explicit DisplayTuner(engine::BinaryMessenger& messenger) : client_(messenger, kChannelName) {}

    QCoro::Task<std::vector<TextKeyedMap>> getAvailableResolutions(int64_t displayId);
    QCoro::Task<TextKeyedMap> getDisplayResolution(int64_t displayId);
    QCoro::Task<bool> setDisplayResolution(int64_t displayId, int64_t width, int64_t height,
                                           double refreshRate);
    QCoro::Task<TextKeyedMap> getDisplayColorProfile(int64_t displayId);
    QCoro::Task<std::vector<TextKeyedMap>> getAvailableColorSpaces(int64_t displayId);
    QCoro::Task<bool> setDisplayColorSpace(int64_t displayId, std::string colorSpaceName);

    // Operations of another desktop platform's plug-in. The Windows plug-in
    // answers not-implemented, which reaches the caller as ChannelNotImplemented.
    QCoro::Task<bool> isRetinaDisplay(int64_t displayId);
    QCoro::Task<TextKeyedMap> getDisplayNativeResolution(int64_t displayId);
    QCoro::Task<bool> setDisplayResolutionAppleScript(int64_t displayId, int64_t width, int64_t height,
                                                      double refreshRate);
    QCoro::Task<bool> setDisplayResolutionSystemLevel(int64_t displayId, int64_t width, int64_t height,
                                                      double refreshRate);
    QCoro::Task<bool> setDisplayResolutionOptimized(int64_t displayId, int64_t width, int64_t height,
                                                    double refreshRate);

private:
    QCoro::Task<TextKeyedMap> invokeForMap(std::string method, EncodableMap arguments);
    QCoro::Task<std::vector<TextKeyedMap>> invokeForList(std::string method, EncodableMap arguments);
    QCoro::Task<bool> invokeForBool(std::string method, EncodableMap arguments);

    MethodChannelClient client_;
};

} // namespace qelmor::app

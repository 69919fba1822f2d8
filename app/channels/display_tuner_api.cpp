/*
 * Turns each display tuner operation into one channel call. A public method picks the method name
 * and builds the argument map, then hands both to invokeForMap, invokeForList or invokeForBool,
 * according to the reply it expects. These three helpers are the coroutines that wait for the
 * reply and convert it; the public methods only return the helper's task. The class keeps no state
 * besides the channel client, so the operations need no order among themselves.
 */
#include "app/channels/display_tuner_api.h"

namespace qelmor::app {

namespace method = contracts::display_tuner::method;
namespace key = contracts::display_tuner::key;

namespace {

// Returned by value, so a caller can add its own entries before sending, as setDisplayColorSpace
// does.
EncodableMap withDisplayId(int64_t displayId) {
    return EncodableMap{{EncodableValue(key::kDisplayId), ChannelInteger(displayId)}};
}

// The arguments shared by the four setters that choose a mode. The id and the size go out as
// integers, the refresh rate as a double, so a fractional rate such as 59.94 keeps its fraction.
EncodableMap modeArguments(int64_t displayId, int64_t width, int64_t height, double refreshRate) {
    return EncodableMap{{EncodableValue(key::kDisplayId), ChannelInteger(displayId)},
                        {EncodableValue(key::kWidth), ChannelInteger(width)},
                        {EncodableValue(key::kHeight), ChannelInteger(height)},
                        {EncodableValue(key::kRefreshRate), EncodableValue(refreshRate)}};
}

} // namespace

// Takes its parameters by value because the coroutine outlives the call that starts it: the public
// method has returned by the time the reply comes, and the name is still needed then for the
// conversion. A reference to the caller's temporary string would dangle. Inside the helper the
// parameter hides the namespace alias of the same name.
QCoro::Task<ReplyMap> DisplayTunerApi::invokeForMap(std::string method, EncodableMap arguments) {
    const EncodableValue reply = co_await client_.invoke(method, EncodableValue(std::move(arguments)));
    co_return ReplyMapOf(method, reply);
}

// Same path as invokeForMap, for replies that are a list of maps; the parameters are by value for
// the same reason.
QCoro::Task<std::vector<ReplyMap>> DisplayTunerApi::invokeForList(std::string method,
                                                                  EncodableMap arguments) {
    const EncodableValue reply = co_await client_.invoke(method, EncodableValue(std::move(arguments)));
    co_return ReplyMapListOf(method, reply);
}

QCoro::Task<bool> DisplayTunerApi::invokeForBool(std::string method, EncodableMap arguments) {
    const EncodableValue reply = co_await client_.invoke(method, EncodableValue(std::move(arguments)));
    // Does not use ReplyBoolOrFalse, the conversion that other channel classes choose to read a
    // null reply as false.
    co_return ReplyBool(method, reply);
}

// Not a coroutine itself: the argument map is built before the helper starts, and the caller
// awaits the helper's own task.
QCoro::Task<std::vector<ReplyMap>> DisplayTunerApi::getAvailableResolutions(int64_t displayId) {
    return invokeForList(method::kGetAvailableResolutions, withDisplayId(displayId));
}

QCoro::Task<ReplyMap> DisplayTunerApi::getDisplayResolution(int64_t displayId) {
    return invokeForMap(method::kGetDisplayResolution, withDisplayId(displayId));
}

QCoro::Task<bool> DisplayTunerApi::setDisplayResolution(int64_t displayId, int64_t width, int64_t height,
                                                        double refreshRate) {
    return invokeForBool(method::kSetDisplayResolution, modeArguments(displayId, width, height, refreshRate));
}

QCoro::Task<ReplyMap> DisplayTunerApi::getDisplayColorProfile(int64_t displayId) {
    return invokeForMap(method::kGetDisplayColorProfile, withDisplayId(displayId));
}

QCoro::Task<std::vector<ReplyMap>> DisplayTunerApi::getAvailableColorSpaces(int64_t displayId) {
    return invokeForList(method::kGetAvailableColorSpaces, withDisplayId(displayId));
}

QCoro::Task<bool> DisplayTunerApi::setDisplayColorSpace(int64_t displayId, std::string colorSpaceName) {
    EncodableMap arguments = withDisplayId(displayId);
    // emplace would leave an existing entry as it is; the map holds just the display id here, so
    // the name is added.
    arguments.emplace(EncodableValue(key::kColorSpaceName), EncodableValue(std::move(colorSpaceName)));
    return invokeForBool(method::kSetDisplayColorSpace, std::move(arguments));
}

QCoro::Task<bool> DisplayTunerApi::isRetinaDisplay(int64_t displayId) {
    return invokeForBool(method::kIsRetinaDisplay, withDisplayId(displayId));
}

QCoro::Task<ReplyMap> DisplayTunerApi::getDisplayNativeResolution(int64_t displayId) {
    return invokeForMap(method::kGetDisplayNativeResolution, withDisplayId(displayId));
}

// Sends the same four arguments as setDisplayResolution; the method name alone tells the plug-in
// which way of setting the mode is asked for. The next two setters work the same way.
QCoro::Task<bool> DisplayTunerApi::setDisplayResolutionAppleScript(int64_t displayId, int64_t width,
                                                                   int64_t height, double refreshRate) {
    return invokeForBool(method::kSetDisplayResolutionAppleScript,
                         modeArguments(displayId, width, height, refreshRate));
}

QCoro::Task<bool> DisplayTunerApi::setDisplayResolutionSystemLevel(int64_t displayId, int64_t width,
                                                                   int64_t height, double refreshRate) {
    return invokeForBool(method::kSetDisplayResolutionSystemLevel,
                         modeArguments(displayId, width, height, refreshRate));
}

QCoro::Task<bool> DisplayTunerApi::setDisplayResolutionOptimized(int64_t displayId, int64_t width,
                                                                 int64_t height, double refreshRate) {
    return invokeForBool(method::kSetDisplayResolutionOptimized,
                         modeArguments(displayId, width, height, refreshRate));
}

} // namespace qelmor::app

/*
 * Turns typed display calls into method-channel messages and checks the shape of what comes back.
 * Each public method packs its arguments into a map and hands them, with a method name, to one of
 * three helpers chosen by the reply it expects: a map, a list of maps or a bool. The helper awaits
 * the client, then unpacks the reply or throws. No result is kept between calls.
 */
#include "app/display_tuner/display_tuner.h"

namespace qelmor::app {

namespace {

// Since this never returns, the pointer a caller has just tested is known to be non-null on its
// next line. The text starts with the method name, for example "getDisplayResolution: expected a
// map, got ...".
[[noreturn]] void throwMalformed(const std::string& method, const std::string& what) {
    throw ChannelError("malformed_reply", method + ": " + what);
}

// All or nothing: a single key that is not text rejects the whole map, while an empty map gives an
// empty result. Only the keys are checked, so callers must still test the type of each value they
// read.
TextKeyedMap toTextKeyedMap(const std::string& method, const EncodableValue& value) {
    const auto* map = value.getIf<EncodableMap>();
    if (map == nullptr) throwMalformed(method, "expected a map, got " + engine::describe(value));
    TextKeyedMap result;
    for (const auto& [key, item] : *map) {
        const auto* text = key.getIf<std::string>();
        if (text == nullptr) throwMalformed(method, "map key is not text: " + engine::describe(key));
        result.emplace(*text, item);
    }
    return result;
}

EncodableMap withDisplayId(int64_t displayId) {
    return EncodableMap{{EncodableValue("displayId"), EncodableValue(displayId)}};
}

// The four mode setters share this, so the plug-in gets the same keys and value types from each of
// them.
EncodableMap modeArguments(int64_t displayId, int64_t width, int64_t height, double refreshRate) {
    return EncodableMap{{EncodableValue("displayId"), EncodableValue(displayId)},
                        {EncodableValue("width"), EncodableValue(width)},
                        {EncodableValue("height"), EncodableValue(height)},
                        {EncodableValue("refreshRate"), EncodableValue(refreshRate)}};
}

} // namespace

// The parameters are taken by value so that the coroutine owns them: `method` is read again after
// the await, when a string the caller built for the call may already be gone.
QCoro::Task<TextKeyedMap> DisplayTuner::invokeForMap(std::string method, EncodableMap arguments) {
    const EncodableValue reply = co_await client_.invoke(method, EncodableValue(std::move(arguments)));
    co_return toTextKeyedMap(method, reply);
}

QCoro::Task<std::vector<TextKeyedMap>> DisplayTuner::invokeForList(std::string method,
                                                                   EncodableMap arguments) {
    const EncodableValue reply = co_await client_.invoke(method, EncodableValue(std::move(arguments)));
    // Points into `reply`, which therefore has to stay a named local until the loop below is done.
    const auto* list = reply.getIf<EncodableList>();
    if (list == nullptr) throwMalformed(method, "expected a list, got " + engine::describe(reply));
    std::vector<TextKeyedMap> result;
    result.reserve(list->size());
    // One item that is not a map fails the whole call: with three items and a bad second one, the
    // first is dropped and the caller gets the exception. An empty list is a valid, empty answer.
    for (const EncodableValue& item : *list)
        result.push_back(toTextKeyedMap(method, item));
    co_return result;
}

// A false reply is returned as a normal answer. A reply of another type throws, so it can't be
// mistaken for a refusal.
QCoro::Task<bool> DisplayTuner::invokeForBool(std::string method, EncodableMap arguments) {
    const EncodableValue reply = co_await client_.invoke(method, EncodableValue(std::move(arguments)));
    const auto* flag = reply.getIf<bool>();
    if (flag == nullptr) throwMalformed(method, "expected a bool, got " + engine::describe(reply));
    co_return *flag;
}

// Like the other public methods, this is a plain function that passes on the helper's task, so a
// malformed reply surfaces when the caller awaits that task.
QCoro::Task<std::vector<TextKeyedMap>> DisplayTuner::getAvailableResolutions(int64_t displayId) {
    return invokeForList("getAvailableResolutions", withDisplayId(displayId));
}

QCoro::Task<TextKeyedMap> DisplayTuner::getDisplayResolution(int64_t displayId) {
    return invokeForMap("getDisplayResolution", withDisplayId(displayId));
}

QCoro::Task<bool> DisplayTuner::setDisplayResolution(int64_t displayId, int64_t width, int64_t height,
                                                     double refreshRate) {
    return invokeForBool("setDisplayResolution", modeArguments(displayId, width, height, refreshRate));
}

QCoro::Task<TextKeyedMap> DisplayTuner::getDisplayColorProfile(int64_t displayId) {
    return invokeForMap("getDisplayColorProfile", withDisplayId(displayId));
}

QCoro::Task<std::vector<TextKeyedMap>> DisplayTuner::getAvailableColorSpaces(int64_t displayId) {
    return invokeForList("getAvailableColorSpaces", withDisplayId(displayId));
}

QCoro::Task<bool> DisplayTuner::setDisplayColorSpace(int64_t displayId, std::string colorSpaceName) {
    EncodableMap arguments = withDisplayId(displayId);
    arguments.emplace(EncodableValue("colorSpaceName"), EncodableValue(std::move(colorSpaceName)));
    return invokeForBool("setDisplayColorSpace", std::move(arguments));
}

QCoro::Task<bool> DisplayTuner::isRetinaDisplay(int64_t displayId) {
    return invokeForBool("isRetinaDisplay", withDisplayId(displayId));
}

QCoro::Task<TextKeyedMap> DisplayTuner::getDisplayNativeResolution(int64_t displayId) {
    return invokeForMap("getDisplayNativeResolution", withDisplayId(displayId));
}

QCoro::Task<bool> DisplayTuner::setDisplayResolutionAppleScript(int64_t displayId, int64_t width,
                                                                int64_t height, double refreshRate) {
    return invokeForBool("setDisplayResolutionAppleScript",
                         modeArguments(displayId, width, height, refreshRate));
}

QCoro::Task<bool> DisplayTuner::setDisplayResolutionSystemLevel(int64_t displayId, int64_t width,
                                                                int64_t height, double refreshRate) {
    return invokeForBool("setDisplayResolutionSystemLevel",
                         modeArguments(displayId, width, height, refreshRate));
}

// Differs from the other mode setters only in the name it sends; a misspelt name would still
// compile and show up only at run time.
QCoro::Task<bool> DisplayTuner::setDisplayResolutionOptimized(int64_t displayId, int64_t width,
                                                              int64_t height, double refreshRate) {
    return invokeForBool("setDisplayResolutionOptimized",
                         modeArguments(displayId, width, height, refreshRate));
}

} // namespace qelmor::app

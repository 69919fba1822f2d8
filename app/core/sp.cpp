/*
 * Puts typed access over the variant store: the getters share read, which finishes without
 * suspending, while the setters await the store's set and pass its result on. Each call asks for
 * PreferenceStore::instance() anew, so a newly installed store takes effect at the next call.
 */
#include "app/core/sp.h"

#include "app/core/preference_store.h"

namespace qelmor::app {

namespace {

const char* kindName(const PreferenceValue& value) {
    if (std::holds_alternative<bool>(value)) return "a boolean";
    if (std::holds_alternative<int64_t>(value)) return "an integer";
    // Whatever is neither boolean nor integer counts as a string, so a new kind in PreferenceValue
    // needs its own branch above.
    return "a string";
}

template <typename T> std::optional<T> read(const std::string& key, const char* wanted) {
    std::optional<PreferenceValue> value = PreferenceStore::instance().get(key);
    if (!value) return std::nullopt;
    if (const T* typed = std::get_if<T>(&*value)) return *typed;
    throw PreferenceKindError("preference \"" + key + "\" holds " + kindName(*value) + ", not " + wanted);
}

} // namespace

// A kind mismatch throws inside the coroutine, so the caller meets the exception when awaiting the
// task, not when calling.
QCoro::Task<std::optional<bool>> Sp::getBool(std::string key) {
    co_return read<bool>(key, "a boolean");
}

QCoro::Task<std::optional<int64_t>> Sp::getInt(std::string key) {
    co_return read<int64_t>(key, "an integer");
}

QCoro::Task<std::optional<std::string>> Sp::getString(std::string key) {
    co_return read<std::string>(key, "a string");
}

QCoro::Task<bool> Sp::setBool(std::string key, bool value) {
    co_return co_await PreferenceStore::instance().set(std::move(key), value);
}

QCoro::Task<bool> Sp::setInt(std::string key, int64_t value) {
    co_return co_await PreferenceStore::instance().set(std::move(key), value);
}

QCoro::Task<bool> Sp::setString(std::string key, std::string value) {
    co_return co_await PreferenceStore::instance().set(std::move(key), std::move(value));
}

bool Sp::storeWasDamaged() {
    return PreferenceStore::instance().damagedAtLoad();
}

} // namespace qelmor::app

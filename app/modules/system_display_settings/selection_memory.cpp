/*
 * Stores the chosen displayId and the monitor identity under two separate preference keys, each
 * read and written on its own. The methods hold no state and hand on what the preference store
 * returns, a false from a write included.
 */
#include "app/modules/system_display_settings/selection_memory.h"

#include "app/core/sp.h"

namespace qelmor::app {

QCoro::Task<std::optional<int64_t>> PreferenceSelectionMemory::load() {
    co_return co_await Sp::getInt(sp_keys::kCachedSelectedDisplayId);
}

QCoro::Task<bool> PreferenceSelectionMemory::store(int64_t displayId) {
    co_return co_await Sp::setInt(sp_keys::kCachedSelectedDisplayId, displayId);
}

QCoro::Task<std::optional<std::string>> PreferenceSelectionMemory::loadIdentity() {
    co_return co_await Sp::getString(sp_keys::kCachedSelectedDisplayIdentity);
}

QCoro::Task<bool> PreferenceSelectionMemory::storeIdentity(std::string identity) {
    co_return co_await Sp::setString(sp_keys::kCachedSelectedDisplayIdentity, std::move(identity));
}

} // namespace qelmor::app

#include "app/modules/system_display_settings/selection_memory.h"

#include "app/core/sp.h"

namespace qelmor::app {

QCoro::Task<std::optional<int64_t>> PreferenceSelectionMemory::load() {
    co_return co_await Sp::getInt(sp_keys::kCachedSelectedDisplayId);
}

QCoro::Task<bool> PreferenceSelectionMemory::store(int64_t displayId) {
    co_return co_await Sp::setInt(sp_keys::kCachedSelectedDisplayId, displayId);
}

} // namespace qelmor::app

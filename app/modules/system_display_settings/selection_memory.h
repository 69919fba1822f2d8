#pragma once

#include <qcorotask.h>

#include <cstdint>
#include <optional>

namespace qelmor::app {

// Where the user's display choice is kept across runs
// ("cached_selected_display_id").
class SelectionMemory {
public:
    virtual ~SelectionMemory() = default;
    // Throws when the store cannot be read.
    virtual QCoro::Task<std::optional<int64_t>> load() = 0;
    // true once persisted; throws or yields false when it could not be.
    virtual QCoro::Task<bool> store(int64_t displayId) = 0;
};

// The preference store's "cached_selected_display_id" (through Sp).
class PreferenceSelectionMemory final : public SelectionMemory {
public:
    QCoro::Task<std::optional<int64_t>> load() override;
    QCoro::Task<bool> store(int64_t displayId) override;
};

} // namespace qelmor::app

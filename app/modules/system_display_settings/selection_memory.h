#pragma once

#include <qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qelmor::app {

// Where the user's display choice is kept across runs
// ("cached_selected_display_id", and the monitor's identity across ports,
// "cached_selected_display_identity", which finds it on another port).
class SelectionMemory {
public:
    virtual ~SelectionMemory() = default;
    // Throws when the store cannot be read.
    virtual QCoro::Task<std::optional<int64_t>> load() = 0;
    // true once persisted; throws or yields false when it could not be.
    virtual QCoro::Task<bool> store(int64_t displayId) = 0;
    // The chosen monitor's identity; a memory without one finds the
    // choice by displayId alone.
    virtual QCoro::Task<std::optional<std::string>> loadIdentity() { co_return std::nullopt; }
    virtual QCoro::Task<bool> storeIdentity(std::string identity) {
        (void)identity;
        co_return true;
    }
};

// The preference store's "cached_selected_display_id" (through Sp).
class PreferenceSelectionMemory final : public SelectionMemory {
public:
    QCoro::Task<std::optional<int64_t>> load() override;
    QCoro::Task<bool> store(int64_t displayId) override;
    QCoro::Task<std::optional<std::string>> loadIdentity() override;
    QCoro::Task<bool> storeIdentity(std::string identity) override;
};

} // namespace qelmor::app

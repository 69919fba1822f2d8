/*
 * Wraps a simulated Windows in the same interface the production code takes, so a test can watch
 * display mode changes and distort file reads without altering the simulator. Code under test asks
 * the probe for an API and gets either one of its two own wrappers or the simulator's object. The
 * test sets the distortions before the call it wants to affect and reads the recorded changes
 * afterwards. Calls made on the simulator directly bypass both probes.
 */
#pragma once

// The simulated Windows with two probes in front of it: the records that
// ChangeDisplaySettingsExW receives, and file reads that can be made short or
// a file size that can be made huge. Everything else goes straight through.

#include "platform/windows/sim/simulated_windows.h"
#include "tests/support/forwarding_display_config.h"

#include <optional>
#include <vector>

namespace qelmor::testing {

namespace win = platform::windows;

// One recorded call, with the mode held by value so that it can be inspected after the caller's
// structure is gone.
struct ModeChange {
    win::DevMode mode;
    uint32_t flags = 0;
};

// Owns the two wrappers but merely refers to the simulator, which must outlive the probe.
class ProbeWindows final : public win::WindowsApi {
public:
    explicit ProbeWindows(win::sim::SimulatedWindows& sim) : sim_(sim), displays_(sim), files_(sim) {}

    win::Backend backend() const override { return sim_.backend(); }
    win::DisplayConfigApi& displayConfig() override { return displays_; }
    win::MonitorConfigApi& monitorConfig() override { return sim_.monitorConfig(); }
    win::ColorProfileApi& colorProfile() override { return sim_.colorProfile(); }
    win::FileApi& files() override { return files_; }
    win::RegistryApi& registry() override { return sim_.registry(); }
    win::ShellApi& shell() override { return sim_.shell(); }
    win::ProcessApi& processes() override { return sim_.processes(); }
    win::HotkeyApi& hotkeys() override { return sim_.hotkeys(); }
    // The handler is handed on to the simulator, so notifications raised there reach it without
    // passing through the probe.
    win::DisplayChangeSubscription subscribeDisplayChange(win::DisplayChangeHandler handler) override {
        return sim_.subscribeDisplayChange(std::move(handler));
    }
    win::DeviceSetupApi& deviceSetup() override { return sim_.deviceSetup(); }
    win::PowerApi& power() override { return sim_.power(); }
    win::PowerEventSubscription subscribePowerEvent(win::PowerEventHandler handler) override {
        return sim_.subscribePowerEvent(std::move(handler));
    }

    // The list is in call order and is not cleared by the probe. The reference stays valid for the
    // probe's lifetime, but a further mode change may move the elements.
    const std::vector<ModeChange>& modeChanges() const { return displays_.changes; }
    // ReadFile delivers this many bytes fewer than asked (and succeeds).
    void shortenReadsBy(uint32_t bytes) { files_.shortBy = bytes; }
    // GetFileSizeEx reports this size instead (nothing: the real size).
    void reportFileSize(std::optional<int64_t> size) { files_.reportedSize = size; }

private:
    struct Displays final : ForwardingDisplayConfig {
        explicit Displays(win::sim::SimulatedWindows& sim) : ForwardingDisplayConfig(sim.displayConfig()) {}
        int32_t ChangeDisplaySettingsExW(const char16_t* device, const win::DevMode* mode,
                                         uint32_t flags) override {
            // Recorded before forwarding, so a change that the simulator refuses is in the list as
            // well; the result and the device name are not kept.
            changes.push_back({*mode, flags});
            return inner_.ChangeDisplaySettingsExW(device, mode, flags);
        }
        std::vector<ModeChange> changes;
    };

    struct Files final : win::FileApi {
        explicit Files(win::sim::SimulatedWindows& sim) : real(sim.files()) {}
        win::FileHandle CreateFileW(const char16_t* name, uint32_t access, uint32_t share,
                                    uint32_t disposition, uint32_t attributes) override {
            return real.CreateFileW(name, access, share, disposition, attributes);
        }
        bool GetFileSizeEx(win::FileHandle file, int64_t* size) override {
            const bool ok = real.GetFileSizeEx(file, size);
            // The real call runs first and its failure stands; the size is replaced on success
            // only. The file's contents stay as they are, so a huge size needs no huge file.
            if (ok && reportedSize) *size = *reportedSize;
            return ok;
        }
        bool ReadFile(win::FileHandle file, void* buffer, uint32_t toRead, uint32_t* read) override {
            // Clamped at 0 because the subtraction is unsigned: with shortBy 10, a request for
            // 1000 bytes becomes 990 and one for 8 becomes 0 instead of wrapping to a huge count.
            // The cut applies to each call, so reading again in a loop is shortened again.
            const uint32_t asked = toRead > shortBy ? toRead - shortBy : 0;
            return real.ReadFile(file, buffer, asked, read);
        }
        bool WriteFile(win::FileHandle file, const void* buffer, uint32_t toWrite,
                       uint32_t* written) override {
            return real.WriteFile(file, buffer, toWrite, written);
        }
        bool CloseHandle(win::FileHandle file) override { return real.CloseHandle(file); }
        uint32_t GetFileAttributesW(const char16_t* name) override { return real.GetFileAttributesW(name); }
        bool DeleteFileW(const char16_t* name) override { return real.DeleteFileW(name); }
        win::FileApi& real;
        uint32_t shortBy = 0;
        // Optional, so that a reported size of 0 can be told apart from no override.
        std::optional<int64_t> reportedSize;
    };

    win::sim::SimulatedWindows& sim_;
    Displays displays_;
    Files files_;
};

} // namespace qelmor::testing

/*
 * Runs a display settings controller against a simulated desktop, so that a test can change a
 * setting and then look at what the monitor received. SetUp takes the display list from the
 * plug-in once prepareWorld() has shaped the world, selects the companion and empties the call
 * log; controller() builds the controller on first use. Time passes only through run(), which also
 * lets the preference store catch up after every step. Results are read from the call log with
 * vcpWrites() or from the monitor's present state with vcpValue().
 */
#pragma once

// The OSD controls on the laptop+companion desktop of the simulated Windows,
// through the real display plug-in, on virtual time; the simulation stamps
// every call with the virtual clock.

#include "app/core/preference_store.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/tools/offscreen_view.h"
#include "platform/windows/display_config.h"
#include "tests/support/app_test_root.h"
#include "tests/support/task_outcome.h"

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace qelmor::testing {

// The display inventory as a test sets it up.
class FakeInventory final : public app::OsdDisplayTarget {
public:
    // Independent of the list: a test can report the inventory as unavailable while displays are
    // still listed.
    bool available = true;
    std::vector<app::OsdDisplay> listed;
    std::optional<int64_t> selectedId;

    bool inventoryAvailable() const override { return available; }
    std::vector<app::OsdDisplay> displays() const override { return listed; }
    // Looks the id up on every call, so an unset id, or one that is no longer listed, gives no
    // display.
    std::optional<app::OsdDisplay> selectedDisplay() const override {
        for (const app::OsdDisplay& display : listed)
            if (selectedId && display.displayId == *selectedId) return display;
        return std::nullopt;
    }
    // Takes any id unchecked and signals even when it is the same one. Setting selectedId
    // directly, as SetUp does, sends no signal.
    void selectDisplay(int64_t displayId) override {
        selectedId = displayId;
        emit changed();
    }
};

// Equality includes the virtual time, so two writes of the same value at different moments are not
// equal.
struct VcpWrite {
    int code;
    int64_t value;
    int64_t timeMs;
    bool operator==(const VcpWrite&) const = default;
};

class OsdTest : public AppRootTest {
protected:
    std::string scenario() const override { return "laptop+companion"; }
    // Changes the scenario's world before the inventory is taken from it.
    virtual void prepareWorld(platform::windows::sim::World&) {}

    void SetUp() override {
        AppRootTest::SetUp();
        // Set before the inventory is taken, so that every call logged from here on carries
        // virtual time.
        app->windows().setClock([this] { return timers.now(); });
        app->windows().mutate([this](platform::windows::sim::World& world) { prepareWorld(world); });
        const auto listed = watch(services().displayApi.getDisplayInfo());
        for (const auto& map : listed->result()) {
            app::OsdDisplay display;
            display.displayId = *map.at("displayId").asInteger();
            display.displayName =
                map.at("displayName").getIf<std::string>() ? *map.at("displayName").getIf<std::string>() : "";
            if (auto it = map.find("vendorId"); it != map.end()) display.vendorId = it->second.asInteger();
            if (auto it = map.find("productId"); it != map.end()) display.productId = it->second.asInteger();
            inventory.listed.push_back(display);
            // The vendor id tells the companion from the laptop panel. With no match companionId
            // stays 0, and 0 is then what gets selected.
            if (display.vendorId == 7908) companionId = display.displayId;
        }
        inventory.selectedId = companionId;
        app->windows().clearCalls();
    }
    void releaseTestObjects() override {
        // The controller refers to the inventory and the services, so it goes while both still
        // exist; settling then lets resumed tasks end before the base releases the rest.
        osd.reset();
        settle();
        AppRootTest::releaseTestObjects();
    }

    app::DisplaySettingsController& controller() {
        // Built late so that a test can change the world or the inventory first. After osd.reset()
        // the next call builds a fresh controller.
        if (!osd)
            osd = std::make_unique<app::DisplaySettingsController>(services().displayApi, inventory,
                                                                   services().scheduler);
        return *osd;
    }

    // Lets the preference store's worker finish and the awaiting setters resume.
    static void settle() {
        // One round is not enough: a setter that resumes in processEvents() may queue another
        // store write, which needs a further round.
        for (int round = 0; round < 50; ++round) {
            app::PreferenceStore::instance().waitIdle();
            QCoreApplication::processEvents();
        }
    }
    // Virtual time in steps, settling the store between them.
    void run(app::Milliseconds total, app::Milliseconds step = app::Milliseconds(10)) {
        // Moves in whole steps and rounds up: 25 ms in steps of 10 advances 30. The step must be
        // above zero or the loop never ends.
        for (app::Milliseconds passed{0}; passed < total; passed += step) {
            advance(step);
            settle();
        }
    }

    // The companion's VCP writes as the simulated monitor received them.
    std::vector<VcpWrite> vcpWrites() {
        std::vector<VcpWrite> writes;
        for (const auto& call : app->windows().calls()) {
            if (call.operation != "SetVCPFeature") continue;
            // "<handle> 0x10 30"
            const auto first = call.arguments.find(' ');
            // For "<handle> 0x10 30" the text between the two spaces is "0x10", read in base 16 as
            // 16, and the rest is the decimal value 30.
            const auto second = call.arguments.find(' ', first + 1);
            writes.push_back({std::stoi(call.arguments.substr(first + 1, second - first - 1), nullptr, 16),
                              std::stoll(call.arguments.substr(second + 1)), call.time.count()});
        }
        return writes;
    }
    // Gives 0 when the monitor is not plugged in, the same as a stored 0. A code the monitor does
    // not have makes at() throw.
    uint32_t vcpValue(uint8_t code) {
        for (const auto& monitor : app->windows().snapshot().monitors)
            if (monitor.key == "GWD4140") return monitor.physicalMonitors.at(0).vcp.at(code).current;
        return 0;
    }

    app::ScratchPreferences preferences;
    FakeInventory inventory;
    int64_t companionId = 0;
    // Declared last, so it is destroyed before the inventory it refers to, even if it was not
    // reset earlier.
    std::unique_ptr<app::DisplaySettingsController> osd;
};

} // namespace qelmor::testing

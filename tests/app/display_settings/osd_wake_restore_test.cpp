// The OSD side of a wake on virtual time: the companion loses its settings in
// sleep and is given back what the user set, unless the switch is off or
// another monitor is shown by then.

#include "app/core/sp.h"
#include "app/modules/display_settings/osd_wake_restore.h"
#include "osd_fixture.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::watch;

class OsdWakeRestoreTest : public testing::OsdTest {
protected:
    OsdWakeRestore& restore() {
        if (restore_ == nullptr) restore_ = OsdWakeRestore::attachTo(controller());
        return *restore_;
    }
    // The user's brightness sent, then a sleep in which the monitor loses it.
    void userSetsThenMonitorResets(int brightness) {
        restore();
        watch(controller().initialize());
        run(3000ms);
        controller().updateBrightness(brightness);
        run(500ms);
        ASSERT_EQ(vcpValue(0x10), static_cast<uint32_t>(brightness));
        ASSERT_TRUE(app->windows().setResetsOnWake("GWD4140", true));
        app->windows().suspendSystem();
        app->windows().resumeSystem();
        ASSERT_EQ(vcpValue(0x10), 80u) << "the simulated monitor's factory brightness";
    }
    void afterWake() {
        watch(restore().afterWake());
        run(3000ms);
    }

    OsdWakeRestore* restore_ = nullptr;
};

TEST_F(OsdWakeRestoreTest, AMonitorThatLostTheUsersValuesGetsThemBackAndTheyAreStoredByIdentity) {
    userSetsThenMonitorResets(30);
    afterWake();
    EXPECT_EQ(vcpValue(0x10), 30u);
    EXPECT_EQ(controller().brightness(), 30);
    const auto stored = watch(Sp::getString(sp_keys::kOsdUserValues));
    settle();
    ASSERT_TRUE(stored->done);
    EXPECT_EQ(
        OsdUserValues::fromText(stored->result().value_or("")).of("display:" + std::to_string(companionId)),
        (OsdUserValues::Values{{"brightness", 30}}));
}

TEST_F(OsdWakeRestoreTest, WithTheSwitchOffTheMonitorKeepsItsOwnValuesAndThePageShowsThem) {
    userSetsThenMonitorResets(30);
    watch(Sp::setBool(sp_keys::kReapplyOsdAfterWake, false));
    settle();
    afterWake();
    EXPECT_EQ(vcpValue(0x10), 80u);
    EXPECT_EQ(controller().brightness(), 80) << "read again all the same";
}

TEST_F(OsdWakeRestoreTest, AMonitorThatKeptItsValuesIsNotWritten) {
    userSetsThenMonitorResets(30);
    ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0x10, 30));
    app->windows().clearCalls();
    afterWake();
    EXPECT_TRUE(vcpWrites().empty());
}

} // namespace
} // namespace qelmor::app

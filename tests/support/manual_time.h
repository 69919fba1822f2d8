#pragma once

// A fresh ManualScheduler per test: installed as the app's clock in SetUp;
// TearDown fails the test when a timer is still pending once the test's
// objects are gone (a timer nobody owns keeps firing into freed state).

#include "app/core/scheduler.h"
#include "tests/support/manual_scheduler.h"

#include <gtest/gtest.h>

namespace qelmor::testing {

class ManualTimeTest : public ::testing::Test {
protected:
    void SetUp() override { app::setScheduler(&timers); }
    void TearDown() override {
        releaseTestObjects();
        EXPECT_EQ(timers.pendingTimers(), 0u) << "timers left pending after the test";
        app::setScheduler(nullptr);
    }
    // Fixtures destroy what owns timers here, before the pending check.
    virtual void releaseTestObjects() {}

    void advance(app::Milliseconds delta) { timers.advanceBy(delta); }

    app::ManualScheduler timers;
};

} // namespace qelmor::testing

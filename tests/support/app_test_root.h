#pragma once

// The app's composition root as production builds it, on a simulated
// Windows (a shipped scenario) answered by the real plug-ins, on virtual
// time: the fixture of controller and UI tests.

#include "app/tools/simulated_app.h"
#include "tests/support/manual_time.h"

#include <memory>
#include <string>

namespace qelmor::testing {

class AppRootTest : public ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        app = std::make_unique<app::SimulatedApp>(scenario(), &timers);
    }
    void releaseTestObjects() override { app.reset(); }

    // The simulated desktop of the test; the base machine unless overridden.
    virtual std::string scenario() const { return "laptop-only"; }

    app::AppRoot& root() { return app->root(); }
    const app::AppServices& services() { return app->root().services(); }

    std::unique_ptr<app::SimulatedApp> app;
};

} // namespace qelmor::testing

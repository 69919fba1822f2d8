// The OSD controls through a long brightness drag and repeated full queries
// while the companion monitor's DDC/CI fails 30 % of the time and answers
// after a random delay: the real controller, display plug-in and simulated
// monitor, on virtual time. Nothing may crash, two writes may never be
// closer than the write gap, and the monitor must end on the user's last
// value unless all three attempts of that write failed, which is then
// logged.
//
// QELMOR_SOAK_SECONDS sets the drag's virtual length (default 20 s);
// QELMOR_SOAK_SEED replays one run.
#include "tests/app/display_settings/osd_fixture.h"
#include "tests/app/frame/log_capture.h"
#include "tests/support/display_settings_controller_test_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::VcpWrite;
using testing::watch;

int64_t environmentNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

class DdcCiSoak : public testing::OsdTest {
protected:
    // For the next moment: each DDC/CI call fails with 30 % odds and
    // sleeps 0-3 ms first (the platform side's real wait).
    void unsettleTheBus(std::mt19937& random) {
        auto& windows = app->windows();
        windows.clearFailures();
        for (const char* operation : {"SetVCPFeature", "GetVCPFeatureAndVCPFeatureReply"}) {
            if (random() % 10 < 3) windows.addFailure({.operation = operation});
            windows.setLatency(operation, std::chrono::milliseconds(random() % 4));
        }
    }
};

TEST_F(DdcCiSoak, ALongDragWithFailingCallsEndsOnTheLastValueOrLogsIt) {
    const auto seconds = std::chrono::seconds(environmentNumber("QELMOR_SOAK_SECONDS", 20));
    const auto seed = static_cast<uint32_t>(environmentNumber("QELMOR_SOAK_SEED", 19));
    SCOPED_TRACE("QELMOR_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    testing::LogCapture log;

    auto started = watch(controller().initialize());
    run(2000ms);
    ASSERT_TRUE(started->done);

    std::shared_ptr<testing::TaskOutcome<void>> query;
    int queries = 0;
    int moves = 0;
    int lastValue = controller().brightness();
    const Milliseconds end = timers.now() + seconds;
    while (timers.now() < end) {
        unsettleTheBus(random);
        // A drag moves by a few percent every 10-40 ms.
        lastValue = std::clamp(lastValue + static_cast<int>(random() % 11) - 5, 0, 100);
        controller().updateBrightness(lastValue);
        ++moves;
        if ((!query || query->done) && random() % 50 == 0) {
            query = watch(controller().queryAllOSDSettings());
            ++queries;
        }
        run(Milliseconds(10 * (1 + random() % 4)));
    }
    // The failures go on until the last write has had its three attempts.
    for (int moment = 0; moment < 30; ++moment) {
        unsettleTheBus(random);
        run(100ms);
    }
    app->windows().clearFailures();
    run(3000ms);
    ASSERT_TRUE(!query || query->done) << "a full query never ended";
    EXPECT_FALSE(qelmor::testing::DisplaySettingsControllerTestApi::drainActive(controller()));

    const std::vector<VcpWrite> writes = vcpWrites();
    ASSERT_GT(writes.size(), 10u);
    for (size_t i = 1; i < writes.size(); ++i)
        ASSERT_GE(writes[i].timeMs - writes[i - 1].timeMs, 120) << "writes " << i - 1 << " and " << i;
    const std::string lines = log.take();
    const std::string lastFailed =
        "❌ Windows DDC/CI设置失败: vcp=0x10, value=" + std::to_string(lastValue) + ", error=";
    if (vcpValue(0x10) != static_cast<uint32_t>(lastValue)) {
        EXPECT_NE(lines.find(lastFailed), std::string::npos)
            << "the monitor holds " << vcpValue(0x10) << ", the user's last value " << lastValue
            << " was neither written nor logged as failed";
    }
    std::printf("%d moves, %zu writes, %d full queries; the monitor ends on %u (last value %d)\n", moves,
                writes.size(), queries, vcpValue(0x10), lastValue);
}

} // namespace
} // namespace qelmor::app

// The DDC/CI gate and the staged re-read after a wake, on virtual time.

#include "app/power/ddc_ci_gate.h"
#include "app/power/staged_rescan.h"
#include "tests/support/manual_time.h"
#include "tests/support/task_outcome.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qelmor::testing {
namespace {

using app::DdcCiGate;
using app::PowerStatus;
using app::StagedRescan;
using namespace std::chrono_literals;

constexpr PowerStatus kAwake{false, true};
constexpr PowerStatus kAsleep{true, true};
constexpr PowerStatus kDisplaysOff{false, false};

// A transaction that waits for the gate, then records itself.
QCoro::Task<void> transaction(DdcCiGate& gate, const QObject* guard, std::vector<std::string>& log,
                              std::string name) {
    const bool open = co_await gate.untilOpen(guard);
    log.push_back(name + (open ? " sent" : " dropped"));
}

TEST(DdcCiGate, HoldsWhileAsleepOrDisplaysOffAndReleasesInOrderOnce) {
    DdcCiGate gate;
    std::vector<std::string> log;
    QObject owner;
    watch(transaction(gate, &owner, log, "awake"));
    EXPECT_EQ(log, (std::vector<std::string>{"awake sent"})) << "an open gate does not suspend";

    int changes = 0;
    QObject::connect(&gate, &DdcCiGate::openChanged, [&] { ++changes; });
    gate.setStatus(kAsleep);
    watch(transaction(gate, &owner, log, "first"));
    watch(transaction(gate, &owner, log, "second"));
    gate.setStatus(PowerStatus{true, false}); // the displays go off too: still closed
    gate.setStatus(kDisplaysOff);             // woken, displays still off
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(gate.waiting(), 2);
    gate.setStatus(kAwake);
    EXPECT_EQ(log, (std::vector<std::string>{"awake sent", "first sent", "second sent"}));
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_EQ(changes, 2) << "closed once, opened once";
}

TEST(DdcCiGate, AWaiterWhoseOwnerGoesOrWhoseGateGoesEndsWithFalse) {
    std::vector<std::string> log;
    auto gate = std::make_unique<DdcCiGate>();
    gate->setStatus(kAsleep);
    auto owner = std::make_unique<QObject>();
    QObject stays;
    watch(transaction(*gate, owner.get(), log, "owner gone"));
    watch(transaction(*gate, &stays, log, "gate gone"));
    owner.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"owner gone dropped"}));
    EXPECT_EQ(gate->waiting(), 1);
    gate.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"owner gone dropped", "gate gone dropped"}));
}

class StagedRescanTest : public ManualTimeTest {
protected:
    void releaseTestObjects() override { rescan.reset(); }

    // The list Windows reports at each read, in order; the last one repeats.
    std::vector<std::string> lists;
    std::vector<app::Milliseconds> readAt;
    int settled = 0;
    std::unique_ptr<StagedRescan> rescan =
        std::make_unique<StagedRescan>(timers, [this]() -> QCoro::Task<std::string> {
            readAt.push_back(timers.now());
            const std::size_t index = std::min(readAt.size(), lists.size()) - 1;
            // A copy: GCC 12 moves from the element a co_return names.
            std::string list = lists[index];
            if (list == "fails") throw std::runtime_error("no answer");
            co_return list;
        });

    void SetUp() override {
        ManualTimeTest::SetUp();
        QObject::connect(rescan.get(), &StagedRescan::settled, [this] { ++settled; });
    }
};

TEST_F(StagedRescanTest, ReadsAtTheStagesUntilTwoReadsAgree) {
    struct Case {
        const char* what;
        std::vector<std::string> lists;
        std::vector<app::Milliseconds> reads;
    };
    const Case cases[] = {
        {"stable at once", {"A"}, {2000ms, 5000ms}},
        {"a monitor comes back late", {"A", "A+B", "A+B"}, {2000ms, 5000ms, 10000ms}},
        {"a failed read proves nothing", {"A", "fails", "A"}, {2000ms, 5000ms, 10000ms}},
        {"never stable: every stage", {"A", "B", "C", "D"}, {2000ms, 5000ms, 10000ms, 30000ms}},
    };
    for (const auto& c : cases) {
        lists = c.lists;
        readAt.clear();
        settled = 0;
        const app::Milliseconds start = timers.now();
        rescan->start();
        advance(60s);
        std::vector<app::Milliseconds> reads;
        for (const auto at : readAt)
            reads.push_back(at - start);
        EXPECT_EQ(reads, c.reads) << c.what;
        EXPECT_EQ(settled, 1) << c.what;
        EXPECT_FALSE(rescan->running()) << c.what;
    }
}

TEST_F(StagedRescanTest, ANewWakeStartsOverAndStopEndsIt) {
    lists = {"A", "B", "C", "D"};
    rescan->start();
    advance(6s); // read at +2 and +5
    rescan->start();
    advance(3s); // +2 of the new wake: read at 8 s
    EXPECT_EQ(readAt, (std::vector<app::Milliseconds>{2000ms, 5000ms, 8000ms}));
    rescan->stop();
    advance(60s);
    EXPECT_EQ(readAt.size(), 3u);
    EXPECT_EQ(settled, 0);
    EXPECT_EQ(timers.pendingTimers(), 0u);
}

} // namespace
} // namespace qelmor::testing

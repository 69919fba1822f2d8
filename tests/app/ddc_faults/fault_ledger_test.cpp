// The fault ledger's rules: which failures count, when a code is retired,
// what a retry and a restart keep.

#include "app/ddc_faults/fault_ledger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelmor::app::ddc_faults {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMonitor = "GWD4140-SN0001";
constexpr uint8_t kContrast = 0x12;

// One transaction as the ledger hears of it, at a time on the test's clock.
struct Event {
    // Offsets from zero, not clock readings. The duration literals used below, such as 4900ms or
    // 1min, convert to milliseconds without loss.
    Milliseconds at;
    VcpAccess access;
    bool ok;
    // Only the rows about held traffic or a gone monitor name a cause; for a successful event the
    // loop never reads it.
    FailureCause cause = FailureCause::refused;
};
constexpr auto R = VcpAccess::read;
constexpr auto W = VcpAccess::write;
constexpr auto kHeld = FailureCause::trafficHeld;
constexpr auto kGone = FailureCause::monitorGone;

TEST(FaultLedger, RetiresACodeAfterRepeatedFailuresSpreadOverTime) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        // The event (index) that retires the code, or -1 when none does.
        int retiredBy;
    };
    // The rows pin an episode of 5 s: a failure at 4900 ms is swallowed, one at 5 s counts. With
    // failures at 0, 4, 5, 9 and 10 s, those at 0, 5 and 10 count, so index 4 is the third and
    // retires the code. If every failure restarted the window, 5 s would be only 1 s after the one
    // at 4 s and would not count. In the last row a held failure at 5.5 s must not swallow the one
    // at 6 s.
    const Case cases[] = {
        {"three failed writes, each in an episode of its own",
         {{0s, W, false}, {6s, W, false}, {12s, W, false}},
         2},
        {"writes failing within one episode count once",
         {{0s, W, false}, {1s, W, false}, {2s, W, false}, {4900ms, W, false}},
         -1},
        {"an episode is measured from the last counted failure",
         {{0s, W, false}, {4s, W, false}, {5s, W, false}, {9s, W, false}, {10s, W, false}},
         4},
        {"a write the monitor took starts the count over",
         {{0s, W, false}, {6s, W, false}, {7s, W, true}, {12s, W, false}, {18s, W, false}},
         -1},
        {"three failed reads retire the code too", {{0s, R, false}, {1min, R, false}, {2min, R, false}}, 2},
        {"reads and writes are counted apart",
         {{0s, R, false}, {6s, W, false}, {12s, R, false}, {18s, W, false}},
         -1},
        {"a good read does not excuse failing writes",
         {{0s, W, false}, {6s, R, true}, {12s, W, false}, {13s, R, true}, {18s, W, false}},
         4},
        {"failures while the app held traffic never count",
         {{0s, W, false, kHeld}, {6s, W, false, kHeld}, {12s, W, false, kHeld}, {18s, R, false, kHeld}},
         -1},
        {"failures of a monitor that had gone never count",
         {{0s, W, false, kGone}, {6s, W, false}, {12s, W, false, kGone}, {18s, W, false}},
         -1},
        {"a held failure does not open an episode either",
         {{0s, W, false}, {5500ms, W, false, kHeld}, {6s, W, false}, {12s, W, false}},
         3},
    };
    for (const auto& c : cases) {
        // A fresh ledger for each row, so counts and retirements do not leak from one case into
        // the next.
        FaultLedger ledger;
        int retiredBy = -1;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const auto& e = c.events[i];
            if (e.ok) {
                ledger.recordSuccess(kMonitor, kContrast, e.access);
            } else if (ledger.recordFailure(kMonitor, kContrast, e.access, e.cause, e.at, "refused")) {
                // recordFailure answers true just for the failure that retires the code. A second
                // true would overwrite the index, so it is caught here first.
                EXPECT_EQ(retiredBy, -1) << c.what << ": retired twice";
                retiredBy = static_cast<int>(i);
            }
        }
        EXPECT_EQ(retiredBy, c.retiredBy) << c.what;
        // The state asked for afterwards has to agree with the answers given along the way:
        // retired exactly when some event reported it.
        EXPECT_EQ(ledger.retired(kMonitor, kContrast), c.retiredBy >= 0) << c.what;
    }
}

// Retires the code on that monitor with three failed writes.
void Retire(FaultLedger& ledger, const std::string& monitor, uint8_t code, Milliseconds from = 0ms) {
    // The spacing is one millisecond more than an episode, so every failure counts. With 5 s
    // episodes and three failures they fall at 0, 5001 and 10002 ms after the start.
    for (int i = 0; i < thresholds::kFailedWritesToRetire; ++i)
        ledger.recordFailure(monitor, code, W, FailureCause::refused,
                             from + i * (thresholds::kFailureEpisode + 1ms),
                             "Unable to set DDC/CI VCP feature");
}

TEST(FaultLedger, ARetiredCodeBelongsToItsMonitorAloneUntilTheUserTriesAgain) {
    FaultLedger ledger;
    Retire(ledger, kMonitor, kContrast);
    // Two codes of one monitor are retired, so that the retry further down can show it frees the
    // one and leaves the other alone.
    Retire(ledger, kMonitor, 0x87);
    EXPECT_EQ(ledger.retiredCodes(kMonitor), (std::vector<uint8_t>{kContrast, 0x87}));
    EXPECT_FALSE(ledger.retired("GWD4140-SN0002", kContrast)) << "an identical monitor of another serial";
    EXPECT_TRUE(ledger.retiredCodes("GWD4140-SN0002").empty());
    EXPECT_FALSE(ledger.retired(kMonitor, 0x10));

    EXPECT_FALSE(ledger.recordFailure(kMonitor, kContrast, W, FailureCause::refused, 1h))
        << "a retired code is not retired again";
    // A retry drops the whole entry, not just the retired flag. If the old counts stayed, the next
    // single failure could retire the code at once.
    EXPECT_TRUE(ledger.retry(kMonitor, kContrast));
    EXPECT_FALSE(ledger.retry(kMonitor, kContrast)) << "nothing left to retry";
    EXPECT_FALSE(ledger.retired(kMonitor, kContrast));
    EXPECT_EQ(ledger.faults(kMonitor, kContrast), nullptr) << "the counts start over";
    EXPECT_FALSE(ledger.recordFailure(kMonitor, kContrast, W, FailureCause::refused, 2h));
    EXPECT_FALSE(ledger.retired(kMonitor, kContrast)) << "one failure after a retry is not enough";
    EXPECT_EQ(ledger.retiredCodes(kMonitor), (std::vector<uint8_t>{0x87}));
}

TEST(FaultLedger, WhatItLearnedSurvivesARestart) {
    FaultLedger ledger;
    Retire(ledger, kMonitor, kContrast);
    // An identity with every kind of byte a monitor's descriptor text may bring.
    const std::string odd = std::string("DEL A0B1 \"x\"%\t\n\xE7\x9B\x91 ") + '\0' + "\xFF";
    Retire(ledger, odd, 0x10);
    // The text is far longer than the ledger keeps; after decoding it must be exactly
    // kErrorTextLimit characters long.
    ledger.recordFailure(kMonitor, 0x62, R, FailureCause::refused, 0s, std::string(1000, 'e'));
    // A good write must leave the failed read in place, which is why one failed read is still
    // expected after the restart.
    ledger.recordSuccess(kMonitor, 0x62, W);

    const std::string text = ledger.encode();
    // Spaces, control bytes, the null byte and bytes above 0x7E in the identity have to be
    // escaped, since a raw newline would split an entry in two.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "plain ASCII, one entry a line";
    // Starts as true so that decode has to write false itself; a flag it never touched would fail
    // the check.
    bool damaged = true;
    const auto restored = FaultLedger::decode(text, &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(restored.retired(kMonitor, kContrast));
    EXPECT_TRUE(restored.retired(odd, 0x10));
    ASSERT_NE(restored.faults(kMonitor, 0x62), nullptr);
    EXPECT_EQ(restored.faults(kMonitor, 0x62)->failedReads, 1);
    EXPECT_EQ(restored.faults(kMonitor, 0x62)->lastError.size(), thresholds::kErrorTextLimit);
    EXPECT_EQ(restored.faults(kMonitor, kContrast)->lastError, "Unable to set DDC/CI VCP feature");
    // Encoding the decoded ledger gives the same text, so repeated restarts neither lose entries
    // nor alter them.
    EXPECT_EQ(restored.encode(), text);

    // The run's clock starts again: the first failure after a restart counts.
    auto resumed = FaultLedger::decode(text);
    // Both failures carry time 0, before and after the restart. Had the time of the last counted
    // failure been restored, this one would fall into the same episode and the count would stay at
    // 1.
    resumed.recordFailure(kMonitor, 0x62, R, FailureCause::refused, 0s);
    EXPECT_EQ(resumed.faults(kMonitor, 0x62)->failedReads, 2);
}

TEST(FaultLedger, ADamagedStoreKeepsWhatReadsAndNeverFails) {
    FaultLedger ledger;
    Retire(ledger, kMonitor, kContrast);
    Retire(ledger, "OTHER", 0x10);
    const std::string good = ledger.encode();
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, uint8_t>> retired;
        bool damaged;
    };
    // After this header each line holds an identity, a code in hexadecimal, two counts, the
    // retired flag and the last error, separated by spaces. So "12" is 0x12, and "100" is 256 and
    // does not fit a byte.
    const std::string header = "ddc-faults 1\n";
    // A bad line costs that line alone: the good ones around it are kept and the text is reported
    // as damaged. Empty text is a store never written, so it is not damage. The row with count 99
    // and flag 0 contradicts itself; it is read as retired, yet still reported.
    const Case cases[] = {
        {"empty", "", {}, false},
        {"another format", "{\"a\": 1}", {}, true},
        {"cut short in its last line",
         good.substr(0, good.find("OTHER") + 10),
         {{"GWD4140-SN0001", kContrast}},
         true},
        {"a line of garbage among good ones",
         header + "OTHER 10 0 3 1 x\n\x01\x02 zz\n" + "GWD4140-SN0001 12 0 3 1 %\n",
         {{"OTHER", 0x10}},
         true},
        {"a bad escape", header + "A%4 10 0 3 1 x\n", {}, true},
        {"a code that is no byte", header + "A 100 0 3 1 x\n", {}, true},
        {"a flag that is no flag", header + "A 10 0 3 2 x\n", {}, true},
        {"a count past its threshold is a retirement", header + "A 10 0 99 0 x\n", {{"A", 0x10}}, true},
        {"a negative count", header + "A 10 -1 0 0 x\n", {}, true},
        {"an empty identity", header + " 10 0 3 1 x\n", {}, true},
    };
    for (const auto& c : cases) {
        bool damaged = false;
        const auto decoded = FaultLedger::decode(c.text, &damaged);
        EXPECT_EQ(damaged, c.damaged) << c.what;
        std::vector<std::pair<std::string, uint8_t>> retired;
        // The pairs are gathered in the order the ledger iterates its entries, and the vectors are
        // compared in that order.
        for (const auto& [key, faults] : decoded.entries())
            if (faults.retired) retired.push_back(key);
        EXPECT_EQ(retired, c.retired) << c.what;
    }
}

TEST(FaultLedger, AHostileStoreCannotGrowItWithoutBound) {
    std::string text = "ddc-faults 1\n";
    // One hundred entries more than the limit. Decoding stops adding at the limit and reports
    // damage instead of taking them all.
    for (std::size_t i = 0; i < thresholds::kEntryLimit + 100; ++i)
        text += "M" + std::to_string(i) + " 10 0 3 1 x\n";
    bool damaged = false;
    auto ledger = FaultLedger::decode(text, &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(ledger.entries().size(), thresholds::kEntryLimit);
    // One failure would not retire a code in any case, so the false says little here; the missing
    // entry checked next shows that the full ledger refused it.
    EXPECT_FALSE(ledger.recordFailure("new", 0x10, W, FailureCause::refused, 0s));
    EXPECT_EQ(ledger.faults("new", 0x10), nullptr) << "a full ledger records nothing new";
}

TEST(FaultLedgerFields, EscapingIsExactAndRefusesMalformedText) {
    const std::string every = [] {
        std::string bytes;
        // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop
        // would never end.
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
        return bytes;
    }();
    const auto escaped = EscapeField(every);
    // The space separates the fields of a ledger line, so an escaped field must not contain one.
    EXPECT_EQ(escaped.find(' '), std::string::npos);
    EXPECT_EQ(UnescapeField(escaped), every);
    EXPECT_EQ(UnescapeField("a%2"), std::nullopt);
    EXPECT_EQ(UnescapeField("a%"), std::nullopt);
    EXPECT_EQ(UnescapeField("%zz"), std::nullopt);
    // Exactly two hex digits belong to an escape: %41 becomes A and the b after it stays an
    // ordinary character.
    EXPECT_EQ(UnescapeField("%41b"), "Ab");
}

} // namespace
} // namespace qelmor::app::ddc_faults

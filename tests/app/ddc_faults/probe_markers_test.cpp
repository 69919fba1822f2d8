// The crash marker around a monitor's first probe: written before, removed
// after, and what a start that finds one does.

#include "app/ddc_faults/probe_markers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace qelmor::app::ddc_faults {
namespace {

// The two markers differ in monitor and in probe. Tests that need another pairing build it from
// their fields.
const ProbeMarker kCompanion{"GWD4140-SN0001", "Qelmor Companion 15.6\"", probe::kFullRefresh};
const ProbeMarker kOffice{"DEL-A0B1-SN77", "Office", probe::kCapabilities};

// Works on a real temporary folder. The markers object is shared by all guards of a test, while
// each guard stands for one run of the app.
class ProbeMarkerFiles : public ::testing::Test {
protected:
    QTemporaryDir data;
    QString folder = ProbeMarkers::besideStore(data.filePath(QStringLiteral("preferences.json")));
    ProbeMarkers markers{folder};

    // Hidden files are listed too, so a leftover temporary whose name starts with a dot would not
    // go unnoticed.
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // What the next start sees.
    FirstProbeGuard restart(const FirstProbeGuard& before, QStringList* problems = nullptr) {
        // The probed set goes through its text form and the held monitors come from the marker
        // files; nothing else passes from the old guard to the new one.
        return FirstProbeGuard(markers, FirstProbeGuard::decodeProbed(before.encodeProbed()), problems);
    }
};

TEST_F(ProbeMarkerFiles, AFirstProbeIsMarkedWhileItRunsAndOnlyThen) {
    EXPECT_EQ(folder, data.filePath(QStringLiteral("probe-markers")));
    FirstProbeGuard guard(markers, {});
    EXPECT_TRUE(guard.held().empty());
    ASSERT_EQ(guard.begin(kCompanion), FirstProbeGuard::Decision::runWithMarker);
    // Read back before finish is called: a marker written any later would be missing after a crash
    // inside the probe.
    EXPECT_EQ(markers.read(), std::vector<ProbeMarker>{kCompanion}) << "on disk while the probe runs";
    guard.finish(kCompanion.monitor, kCompanion.probe);
    EXPECT_TRUE(files().isEmpty()) << "removed after it came back";

    EXPECT_EQ(guard.begin(kCompanion), FirstProbeGuard::Decision::run) << "no longer a first probe";
    EXPECT_TRUE(files().isEmpty());
    // What was probed is remembered per pair of monitor and probe, so the same monitor with
    // another probe is new.
    const ProbeMarker otherProbe{kCompanion.monitor, kCompanion.displayName, probe::kCapabilities};
    EXPECT_EQ(guard.begin(otherProbe), FirstProbeGuard::Decision::runWithMarker)
        << "each probe is first once";
    guard.finish(otherProbe.monitor, otherProbe.probe);

    const ProbeMarker office{kOffice.monitor, kOffice.displayName, probe::kFullRefresh};
    ASSERT_EQ(guard.begin(office), FirstProbeGuard::Decision::runWithMarker);
    // Giving up removes the marker as finishing does, but does not record the pair as probed.
    guard.abandon(office.monitor, office.probe);
    EXPECT_TRUE(files().isEmpty()) << "a probe given up is no crash";
    EXPECT_EQ(guard.begin(office), FirstProbeGuard::Decision::runWithMarker) << "and still a first probe";
    guard.finish(office.monitor, office.probe);

    auto next = restart(guard);
    EXPECT_EQ(next.begin(kCompanion), FirstProbeGuard::Decision::run) << "what was probed is remembered";
    // The office monitor has finished a full refresh, but kOffice names the capabilities probe.
    // That pair is new and is marked.
    EXPECT_EQ(next.begin(kOffice), FirstProbeGuard::Decision::runWithMarker) << "a monitor never seen is not";
}

TEST_F(ProbeMarkerFiles, AProbeThatNeverCameBackIsHeldAtEveryStartUntilTheUserTriesAgain) {
    FirstProbeGuard crashed(markers, {});
    ASSERT_EQ(crashed.begin(kCompanion), FirstProbeGuard::Decision::runWithMarker);
    // Two markers are open at once here, and finishing one must leave the other on disk.
    ASSERT_EQ(crashed.begin(kOffice), FirstProbeGuard::Decision::runWithMarker);
    crashed.finish(kOffice.monitor, kOffice.probe);
    // The process ends here without finishing the companion's probe.

    auto second = restart(crashed);
    EXPECT_EQ(second.held(), std::vector<ProbeMarker>{kCompanion}) << "which monitor, by the name it had";
    EXPECT_TRUE(second.isHeld(kCompanion.monitor));
    EXPECT_EQ(second.begin(kCompanion), FirstProbeGuard::Decision::held);
    // A hold covers the whole monitor, unlike the memory of finished probes: this probe never ran,
    // yet it is refused because the full refresh did not come back.
    const ProbeMarker capabilities{kCompanion.monitor, kCompanion.displayName, probe::kCapabilities};
    EXPECT_EQ(second.begin(capabilities), FirstProbeGuard::Decision::held) << "no probe of that monitor runs";
    EXPECT_EQ(second.begin(kOffice), FirstProbeGuard::Decision::run) << "other monitors go on";

    auto third = restart(second);
    EXPECT_EQ(third.held(), std::vector<ProbeMarker>{kCompanion}) << "not forgotten by starting again";
    // Nothing is held for the office monitor, so there is nothing to retry.
    EXPECT_FALSE(third.retry(kOffice.monitor));
    EXPECT_TRUE(third.retry(kCompanion.monitor));
    EXPECT_TRUE(third.held().empty());
    EXPECT_EQ(third.begin(kCompanion), FirstProbeGuard::Decision::runWithMarker)
        << "tried again, marked again";

    auto fourth = restart(third);
    // The third run began the probe again and never finished it, so its new marker holds the
    // monitor once more.
    EXPECT_EQ(fourth.held(), std::vector<ProbeMarker>{kCompanion}) << "crashed again: held again";
    fourth.retry(kCompanion.monitor);
    ASSERT_EQ(fourth.begin(kCompanion), FirstProbeGuard::Decision::runWithMarker);
    fourth.finish(kCompanion.monitor, kCompanion.probe);
    EXPECT_TRUE(restart(fourth).held().empty());
}

TEST_F(ProbeMarkerFiles, MarkersOfAnyIdentityReadBackExactly) {
    // The length of 8 is given because the text has a null byte as its second character; without
    // it the string would end after the A.
    const ProbeMarker odd{std::string("A\0B \"%\xFF\n", 8), "显示器 2", probe::kCapabilities};
    ASSERT_TRUE(markers.place(odd));
    ASSERT_TRUE(markers.place(kCompanion));
    ASSERT_TRUE(markers.place(kCompanion)) << "placed again over itself";
    auto read = markers.read();
    // Placing the same marker twice leaves one file, so three calls give two markers.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(std::find(read.begin(), read.end(), odd) != read.end());
    EXPECT_TRUE(markers.remove(odd.monitor, odd.probe));
    // The caller asks for the marker to be gone, and it is, so a second removal also succeeds.
    EXPECT_TRUE(markers.remove(odd.monitor, odd.probe)) << "removing what is not there is no failure";
    EXPECT_EQ(markers.read(), std::vector<ProbeMarker>{kCompanion});
}

TEST_F(ProbeMarkerFiles, WhatIsNoMarkerIsRemovedAndSaid) {
    ASSERT_TRUE(markers.place(kCompanion));
    // An assertion that fails in here leaves just the lambda, not the test. The file is closed,
    // and so written out, when the lambda returns.
    auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("probe-00000000000000aa.json"), "{\"monitor\": ");
    write(QStringLiteral("probe-00000000000000bb.json"),
          "{\"monitor\": \"\", \"name\": \"x\", \"probe\": \"y\"}");
    // Far larger than a marker would be, and nothing but spaces, so it holds no readable marker
    // either.
    write(QStringLiteral("probe-00000000000000cc.json"), QByteArray(20000, ' '));
    write(QStringLiteral("probe-00000000000000dd.json.Ab12Cd"), "{}");
    write(QStringLiteral("probe-00000000000000ee.json.Xy34Zw"), "{}");
    write(QStringLiteral("notes.txt"), "kept");
    // An unfinished write of a run long gone; the other may be in progress.
    QFile stale(QDir(folder).filePath(QStringLiteral("probe-00000000000000dd.json.Ab12Cd")));
    // Qt can change a file's time only while the file is open, hence the open and close around it.
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        stale.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    stale.close();

    QStringList problems;
    EXPECT_EQ(markers.read(&problems), std::vector<ProbeMarker>{kCompanion});
    // The four are the cut-off JSON, the empty monitor, the oversized file and the temporary an
    // hour old. The fresh temporary and notes.txt are neither removed nor reported.
    EXPECT_EQ(problems.size(), 4) << problems.join(QStringLiteral("; ")).toStdString();
    const auto left = files();
    EXPECT_EQ(left.size(), 3) << "the marker, the young temporary, the file of another name: "
                              << left.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(left.contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(left.contains(QStringLiteral("probe-00000000000000ee.json.Xy34Zw")));
}

TEST_F(ProbeMarkerFiles, AFolderThatCannotBeWrittenLetsTheProbeRunUnmarked) {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    blocker.close();
    FirstProbeGuard guard(markers, {});
    QString problem;
    // Without a folder no marker can be placed. The probe is still allowed, and the reason comes
    // back in the problem text.
    EXPECT_EQ(guard.begin(kCompanion, &problem), FirstProbeGuard::Decision::run);
    EXPECT_FALSE(problem.isEmpty());
}

TEST(ProbedMonitors, TheStoredSetKeepsWhatReadsOfADamagedText) {
    const std::set<std::pair<std::string, std::string>> probed{
        {"GWD4140-SN0001", probe::kFullRefresh}, {std::string("odd \n%", 6), probe::kCapabilities}};
    ProbeMarkers none{QString()};
    FirstProbeGuard guard(none, probed);
    EXPECT_EQ(FirstProbeGuard::decodeProbed(guard.encodeProbed()), probed);
    // Each line is a probe, a space and the escaped monitor. The second line has no space, the
    // third has a broken escape and the fourth has no probe before the space; the first and last
    // survive.
    const auto damaged =
        FirstProbeGuard::decodeProbed("full_refresh A\nnospace\n%zz B\n full_refresh\ncapabilities C");
    EXPECT_EQ(damaged, (std::set<std::pair<std::string, std::string>>{{"A", probe::kFullRefresh},
                                                                      {"C", probe::kCapabilities}}));
}

} // namespace
} // namespace qelmor::app::ddc_faults

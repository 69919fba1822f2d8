#include "app/core/file_lock.h"
#include "app/core/preference_store.h"
#include "app/core/sp.h"
#include "tests/support/posted_tasks.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qelmor::app;
using qelmor::testing::watch;

namespace {

using qelmor::testing::PostedTasks;

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Preferences : ::testing::Test {
    QTemporaryDir scratch;
    QString path = scratch.filePath("preferences.json");
    PostedTasks ui;
    std::unique_ptr<PreferenceStore> store;

    void SetUp() override { open(); }
    void TearDown() override {
        settle();
        PreferenceStore::setInstance(nullptr);
    }
    // A fresh store on the same file, as the next run of the app sees it.
    void open() {
        if (store) settle();
        store = std::make_unique<PreferenceStore>(path, ui);
        PreferenceStore::setInstance(store.get());
    }
    // Lets the worker write and the UI side resume the setters.
    void settle() {
        store->waitIdle();
        ui.runAll();
    }
    QStringList setAside() const {
        return QDir(scratch.path()).entryList({"preferences.json.corrupt-*"}, QDir::Files);
    }
};

TEST_F(Preferences, KindsAreKeptApartAndAbsentKeysHaveNoDefault) {
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kExitAction))->result(), std::nullopt);
    EXPECT_EQ(watch(Sp::getBool(sp_keys::kIsFirstLaunch))->result(), std::nullopt);
    EXPECT_EQ(watch(Sp::getString(sp_keys::kLocalLang))->result(), std::nullopt);

    auto saved = watch(Sp::setInt(sp_keys::kExitAction, 2));
    // Memory changes at once; the file follows on the worker.
    EXPECT_EQ(watch(Sp::getInt(sp_keys::kExitAction))->result(), 2);
    EXPECT_FALSE(saved->done);
    settle();
    EXPECT_TRUE(saved->result());

    (void)watch(Sp::setBool(sp_keys::kIsFirstLaunch, false));
    (void)watch(Sp::setString(sp_keys::kDisplayRedLevel, "0.5"));
    (void)watch(Sp::setString(sp_keys::kLocalLang, ""));
    EXPECT_EQ(watch(Sp::getBool(sp_keys::kIsFirstLaunch))->result(), false);
    EXPECT_EQ(watch(Sp::getString(sp_keys::kDisplayRedLevel))->result(), "0.5");
    EXPECT_EQ(watch(Sp::getString(sp_keys::kLocalLang))->result(), "");
}

TEST_F(Preferences, ReadingAnotherKindIsAnErrorForTheCaller) {
    (void)watch(Sp::setInt("exit_action", 1));
    (void)watch(Sp::setBool("display_is_muted", true));
    (void)watch(Sp::setString("display_blue_level", "1"));
    EXPECT_THROW(watch(Sp::getBool("exit_action"))->result(), PreferenceKindError);
    EXPECT_THROW(watch(Sp::getString("exit_action"))->result(), PreferenceKindError);
    EXPECT_THROW(watch(Sp::getInt("display_is_muted"))->result(), PreferenceKindError);
    EXPECT_THROW(watch(Sp::getInt("display_blue_level"))->result(), PreferenceKindError);
    // A new kind replaces the old one.
    (void)watch(Sp::setString("exit_action", "2"));
    EXPECT_EQ(watch(Sp::getString("exit_action"))->result(), "2");
}

TEST_F(Preferences, ValuesSurviveIntoTheNextStoreOnTheSameFile) {
    const int64_t big = std::numeric_limits<int64_t>::max();
    const int64_t small = std::numeric_limits<int64_t>::min();
    (void)watch(Sp::setInt("cached_selected_display_id", big));
    (void)watch(Sp::setInt("serverTimeDiffer", small));
    (void)watch(Sp::setBool("is_first_launch", false));
    (void)watch(Sp::setString("localLang", "zh_Hant"));
    (void)watch(Sp::setString("note", "显示器 \"quoted\"\n"));
    open();
    EXPECT_EQ(watch(Sp::getInt("cached_selected_display_id"))->result(), big);
    EXPECT_EQ(watch(Sp::getInt("serverTimeDiffer"))->result(), small);
    EXPECT_EQ(watch(Sp::getBool("is_first_launch"))->result(), false);
    EXPECT_EQ(watch(Sp::getString("localLang"))->result(), "zh_Hant");
    EXPECT_EQ(watch(Sp::getString("note"))->result(), "显示器 \"quoted\"\n");
    EXPECT_TRUE(setAside().isEmpty());
}

// One bad entry, or a file cut short, costs only what does not read: the
// rest is kept, a copy of the file as it was is set aside once, and the file
// is rewritten whole with what read.
TEST_F(Preferences, DamagedStoreKeepsEveryEntryThatReadsAndSetsAsideACopy) {
    const PreferenceMap good{{"exit_action", int64_t{1}}, {"is_first_launch", false}, {"localLang", "de"}};
    const QByteArray whole = encodePreferenceFile(good);
    const QByteArray withTail = encodePreferenceFile(
        {{"exit_action", int64_t{1}}, {"is_first_launch", false}, {"z_note", "cut \"here\" \\ and on"}});
    const auto entries = [](const char* bad) {
        return QByteArray(
                   R"({"format": 1, "values": {"exit_action": {"int": "1"}, "is_first_launch": {"bool": false}, )") +
               bad + R"(, "localLang": {"string": "de"}}})";
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        PreferenceMap kept;
    };
    const PreferenceMap twoFirst{{"exit_action", int64_t{1}}, {"is_first_launch", false}};
    const Case cases[] = {
        {"integer out of range", entries(R"("display_volume": {"int": "99999999999999999999"})"), good},
        {"integer with a fraction", entries(R"("display_volume": {"int": "1.5"})"), good},
        {"integer as a JSON number", entries(R"("display_volume": {"int": 1})"), good},
        {"two kinds", entries(R"("display_volume": {"bool": true, "int": "1"})"), good},
        {"unknown kind", entries(R"("display_volume": {"float": "1"})"), good},
        {"not an entry", entries(R"("display_volume": [1])"), good},
        {"cut inside the last entry", whole.left(whole.lastIndexOf("\"de\"") + 2), twoFirst},
        {"cut inside an escaped string", withTail.left(withTail.indexOf("\\\\")), twoFirst},
        {"cut after an entry", whole.left(whole.indexOf('}', whole.indexOf("false")) + 1), twoFirst},
        {"empty", "", {}},
        {"not JSON", "{not json", {}},
        {"another format", R"({"format": 2, "values": {"exit_action": {"int": "1"}}})", {}},
        {"another format, cut", R"({"format": 2, "values": {"exit_action": {"int": "1"}, "x)", {}},
        {"not an object", "[1, 2]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& old : setAside())
            QFile::remove(scratch.filePath(old));
        writeFile(path, c.bytes);
        open();
        EXPECT_EQ(watch(Sp::getInt("exit_action"))->result(),
                  c.kept.contains("exit_action") ? std::optional<int64_t>(1) : std::nullopt);
        EXPECT_TRUE(Sp::storeWasDamaged());
        const QStringList kept = setAside();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(contentsOf(scratch.filePath(kept.front())), c.bytes);
        settle();
        EXPECT_EQ(decodePreferenceFile(contentsOf(path)), c.kept) << "rewritten whole with what read";

        auto saved = watch(Sp::setInt("display_volume", 30));
        settle();
        EXPECT_TRUE(saved->result());
        open();
        EXPECT_FALSE(Sp::storeWasDamaged());
        EXPECT_EQ(watch(Sp::getInt("display_volume"))->result(), 30);
        for (const auto& [key, value] : c.kept)
            EXPECT_EQ(store->get(key), value) << key;
        EXPECT_EQ(setAside().size(), 1) << "set aside once";
    }
}

TEST_F(Preferences, FailedPersistIsReportedAsFalse) {
    const QString blocker = scratch.filePath("not-a-folder");
    writeFile(blocker, "x");
    PreferenceStore unwritable(blocker + "/preferences.json", ui);
    PreferenceStore::setInstance(&unwritable);
    auto saved = watch(Sp::setBool("is_first_launch", false));
    unwritable.waitIdle();
    ui.runAll();
    EXPECT_FALSE(saved->result());
    // Memory still holds it for the rest of the run.
    EXPECT_EQ(watch(Sp::getBool("is_first_launch"))->result(), false);
    PreferenceStore::setInstance(store.get());
}

TEST_F(Preferences, StaleTemporariesOfOursAreRemovedAtLoadUnlessAWriteIsUnderWay) {
    (void)watch(Sp::setInt("exit_action", 1));
    settle();
    const QStringList ours{"preferences.json.a1B2c3", "preferences.json.ZZ9900"};
    const QStringList others{"preferences.json.corrupt-20260101-000000-000", "preferences.json.abc",
                             "preferences.json.abcdefg", "other.json.abcdef", "preferences.json.a-b_c."};
    for (const QString& name : ours + others)
        writeFile(scratch.filePath(name), "{");
    const auto present = [this](const QString& name) { return QFile::exists(scratch.filePath(name)); };
    {
        // Another process in the middle of a write holds the lock.
        FileLock writing(path + ".lock");
        ASSERT_TRUE(writing.tryLock());
        open();
        EXPECT_EQ(watch(Sp::getInt("exit_action"))->result(), 1);
        for (const QString& name : ours)
            EXPECT_TRUE(present(name)) << name.toStdString() << " may be in use";
    }
    // What a writer killed between creating the lock file and filling it
    // leaves behind is no hold.
    writeFile(path + ".lock", "");
    open();
    EXPECT_EQ(watch(Sp::getInt("exit_action"))->result(), 1);
    for (const QString& name : ours)
        EXPECT_FALSE(present(name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(present(name)) << name.toStdString();
}

// Two stores on one file (two QELMOR processes, or QELMOR and a tool):
// neither loses the other's changes, and each sees the other's at its next read.
TEST_F(Preferences, TwoWritersKeepEachOthersChangesAndSeeThemAtTheNextRead) {
    (void)watch(Sp::setInt("display_brightness", 10));
    settle();
    PreferenceStore other(path, ui);
    EXPECT_EQ(other.get("display_brightness"), PreferenceValue(int64_t{10}));

    (void)watch(Sp::setInt("exit_action", 1)); // A
    settle();
    auto saved = watch(other.set("display_brightness", int64_t{70})); // B, loaded before A wrote
    other.waitIdle();
    ui.runAll();
    EXPECT_TRUE(saved->result());
    EXPECT_EQ(decodePreferenceFile(contentsOf(path)),
              (PreferenceMap{{"display_brightness", int64_t{70}}, {"exit_action", int64_t{1}}}));
    EXPECT_EQ(other.get("exit_action"), PreferenceValue(int64_t{1}));
    EXPECT_EQ(store->get("display_brightness"), PreferenceValue(int64_t{70}));

    // A change not yet written stays as set here, whatever the file says
    // meanwhile (the lock keeps the write back for that long).
    FileLock writing(path + ".lock");
    ASSERT_TRUE(writing.tryLock());
    auto mine = watch(other.set("exit_action", int64_t{2}));
    ASSERT_TRUE(
        writePreferenceFile(path, {{"display_brightness", int64_t{70}}, {"exit_action", int64_t{0}}}));
    EXPECT_EQ(other.get("exit_action"), PreferenceValue(int64_t{2}));
    EXPECT_EQ(store->get("exit_action"), PreferenceValue(int64_t{0}));
    writing.unlock();
    other.waitIdle();
    ui.runAll();
    EXPECT_TRUE(mine->result());
    EXPECT_EQ(store->get("exit_action"), PreferenceValue(int64_t{2})) << "the last writer's";
}

// A write that fails (the file-size limit standing in for a full disk) is
// carried into the next one rather than lost.
TEST_F(Preferences, ChangeOfAFailedWriteGoesWithTheNextWrite) {
    (void)watch(Sp::setInt("display_volume", 1));
    settle();
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto failed = watch(Sp::setInt("exit_action", 1));
    store->waitIdle();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ui.runAll();
    EXPECT_FALSE(failed->result());

    auto next = watch(Sp::setInt("display_volume", 2));
    settle();
    EXPECT_TRUE(next->result());
    EXPECT_EQ(decodePreferenceFile(contentsOf(path)),
              (PreferenceMap{{"display_volume", int64_t{2}}, {"exit_action", int64_t{1}}}));
}

// Where a tmpfs is at hand: its folder, else the system's temporary one.
QString fastScratchBase() {
    return QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// Another process writing other keys at the same time: every key of both
// ends in the file.
TEST(PreferenceWriters, AProcessAndAnotherWritingAtOnceLoseNothing) {
    QTemporaryDir scratch(fastScratchBase() + "/qelmor-prefs-XXXXXX");
    const QString path = scratch.filePath("preferences.json");
    constexpr int kEach = 60;
    const auto writeKeys = [&path](const std::string& prefix) {
        PostedTasks completions;
        PreferenceStore writer(path, completions);
        for (int i = 0; i < kEach; ++i) {
            (void)writer.get("anything"); // reads take the other's changes in between
            auto saved = watch(writer.set(prefix + std::to_string(i), int64_t{i}));
            if (i % 3 == 0) writer.waitIdle();
            completions.runAll();
        }
        writer.waitIdle();
        completions.runAll();
    };
    // Both writers are processes of their own, started together. (The test
    // process runs no writer thread itself: a detached thread's last clean-up
    // racing the leak check at exit would be reported as a leak.)
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> writers;
    for (const char* prefix : {"first_", "second_"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char start = 0;
            (void)!read(go[0], &start, 1);
            writeKeys(prefix);
            _exit(0);
        }
        writers.push_back(pid);
    }
    close(go[0]);
    (void)!write(go[1], "gg", 2);
    close(go[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::optional<PreferenceMap> stored = decodePreferenceFile(contentsOf(path));
    ASSERT_TRUE(stored.has_value());
    for (const char* prefix : {"first_", "second_"})
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(stored->count(prefix + std::to_string(i)), 1u) << prefix << i;
}

// The write lock is the system's, held by an open handle: a lock file left
// empty, or by an owner that is gone, is taken at once; a live owner's is not.
TEST(PreferenceWriteLock, LeftoverLockFilesAreTakenAtOnceALiveOwnersIsNot) {
    QTemporaryDir scratch;
    const QString lockPath = scratch.filePath("preferences.json.lock");
    const QByteArray name = QFile::encodeName(lockPath);
    // A child that takes the lock as a writer does, reports, and waits.
    const auto holder = [&name](int report) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
            const char locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            (void)!write(report, &locked, 1);
            pause();
            _exit(0);
        }
        return pid;
    };
    struct Case {
        const char* what;
        QByteArray contents; // planted before
        bool killedOwner;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"an older lock file naming a process that is gone", "999999\nqelmor\nsomehost\n", false},
        {"its owner killed while holding it", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lockPath, c.contents);
        if (c.killedOwner) {
            int report[2];
            ASSERT_EQ(pipe(report), 0);
            const pid_t owner = holder(report[1]);
            char locked = 0;
            ASSERT_EQ(read(report[0], &locked, 1), 1);
            ASSERT_EQ(locked, 1);
            kill(owner, SIGKILL);
            waitpid(owner, nullptr, 0);
            close(report[0]);
            close(report[1]);
        }
        FileLock lock(lockPath);
        EXPECT_TRUE(lock.tryLock()) << lock.problem().toStdString();
    }

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t owner = holder(report[1]);
    char locked = 0;
    ASSERT_EQ(read(report[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    FileLock lock(lockPath);
    EXPECT_FALSE(lock.tryLock()) << "held by a live writer";
    EXPECT_FALSE(lock.problem().isEmpty());
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    EXPECT_TRUE(lock.tryLock()) << "free the moment its owner is gone";
    FileLock second(lockPath);
    EXPECT_FALSE(second.tryLock()) << "two holders in one process exclude each other too";
    lock.unlock();
    EXPECT_TRUE(second.tryLock());
    close(report[0]);
    close(report[1]);
}

// A first start: no folder yet. Loading takes no lock and makes nothing (on
// Windows a lock file in a missing folder made Qt complain); the first write
// makes the folder.
TEST(PreferenceWriteLock, StoreInAFolderNotYetMadeLoadsWithoutTouchingIt) {
    QTemporaryDir scratch;
    const QString folder = scratch.filePath("Qelmor/QELMOR");
    PostedTasks completions;
    PreferenceStore store(folder + "/preferences.json", completions);
    EXPECT_EQ(store.get("exit_action"), std::nullopt);
    EXPECT_FALSE(store.damagedAtLoad());
    EXPECT_FALSE(QDir(folder).exists());
    auto saved = watch(store.set("exit_action", int64_t{1}));
    store.waitIdle();
    completions.runAll();
    EXPECT_TRUE(saved->result());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"preferences.json", "preferences.json.lock"}));
}

// The file holds text: what is not valid UTF-8 would come back changed (and
// two such keys as one), so it is refused before anything is stored.
TEST_F(Preferences, KeysAndStringsThatAreNotUtf8AreRefused) {
    const std::string notUtf8[] = {"\xFF", "caf\xC3", "\xC0\xAF" /* overlong "/" */,
                                   "\xED\xA0\x80" /* a surrogate */};
    for (const std::string& bad : notUtf8) {
        EXPECT_THROW(watch(Sp::setInt(bad, 1))->result(), PreferenceTextError);
        EXPECT_THROW(watch(Sp::setString("note", "x" + bad))->result(), PreferenceTextError);
        EXPECT_EQ(watch(Sp::getInt(bad))->result(), std::nullopt);
    }
    try {
        (void)watch(Sp::setBool("a\xFF", true))->result();
        ADD_FAILURE() << "no error";
    } catch (const PreferenceTextError& e) {
        EXPECT_STREQ(e.what(), "preference key \"a\\xFF\" is not valid UTF-8");
    }
    EXPECT_EQ(watch(Sp::getString("note"))->result(), std::nullopt);

    (void)watch(Sp::setInt("显示器", 7));
    (void)watch(Sp::setString("note", std::string("nul\0inside", 10)));
    open();
    EXPECT_EQ(watch(Sp::getInt("显示器"))->result(), 7);
    EXPECT_EQ(watch(Sp::getString("note"))->result(), std::string("nul\0inside", 10));
}

// The file-size limit stands in for a full disk: writes past it fail with
// the system's reason, unprivileged.
TEST(PreferenceFile, FailedWriteReportsTheSystemsReasonAndKeepsTheOldFile) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("preferences.json");
    const PreferenceMap old{{"exit_action", int64_t{1}}};
    ASSERT_TRUE(writePreferenceFile(path, old));
    PreferenceMap big;
    for (int i = 0; i < 200; ++i)
        big.emplace("key_" + std::to_string(i), int64_t{i});

    QString problem;
    bool written = true;
    {
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit limited = previous;
        limited.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        written = writePreferenceFile(path, big, &problem);
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(problem, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(decodePreferenceFile(contentsOf(path)), old);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{"preferences.json"})
        << "no temporary left";
}

// A writer killed at random points (mid-write included) never leaves a
// half-written store: the file is always one whole snapshot.
TEST(PreferenceFile, KilledWriterLeavesTheOldOrTheNewContents) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("preferences.json");
    // Large enough that a write takes a while, so kills land inside writes.
    PreferenceMap a, b;
    for (int i = 0; i < 4000; ++i) {
        a.emplace("key_" + std::to_string(i), int64_t{i});
        b.emplace("key_" + std::to_string(i), std::string(24, static_cast<char>('a' + i % 26)));
    }
    ASSERT_TRUE(writePreferenceFile(path, a));

    std::mt19937 random(20261231);
    for (int round = 0; round < 25; ++round) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            for (uint64_t n = 0;; ++n) {
                writePreferenceFile(path, n % 2 == 0 ? b : a);
                const char tick = 1;
                if (write(progress[1], &tick, 1) != 1) _exit(0);
            }
        }
        close(progress[1]);
        // Let a random number of writes complete, then kill at a random moment of the next.
        const int writes = static_cast<int>(random() % 3);
        for (int i = 0; i < writes; ++i) {
            char tick = 0;
            ASSERT_EQ(read(progress[0], &tick, 1), 1);
        }
        usleep(static_cast<useconds_t>(random() % 4000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(progress[0]);

        const PreferenceFileContents contents = readPreferenceFile(path);
        ASSERT_TRUE(contents.values.has_value())
            << "round " << round << ": " << contents.problem.toStdString();
        EXPECT_TRUE(*contents.values == a || *contents.values == b) << "round " << round;
    }
}

} // namespace

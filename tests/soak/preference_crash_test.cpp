// The preference store under a writer killed at random points: a child
// process writes new values through the real store (worker thread, lock file,
// temporary + rename) and is SIGKILLed after a random delay, over and over.
// After every kill the file must load whole, with a value the writer set no
// older than the last one it saw persisted, and a fresh store must load it
// the same way (clearing the interrupted write's leftovers).
#include "app/core/preference_store.h"
#include "engine/task_runner.h"
#include "tests/support/posted_tasks.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>

using namespace qelmor;
using app::PreferenceStore;

namespace {

constexpr char kKey[] = "state";

// Generation g's value: its number and a body whose length and letter follow
// from it, so a torn or mixed-up file cannot pass for any generation.
std::string valueFor(int64_t generation) {
    return "g=" + std::to_string(generation) + ":" +
           std::string(static_cast<size_t>(64 + generation * 37 % 4000),
                       static_cast<char>('a' + generation % 26));
}

// The generation a stored value belongs to; -1 when it is no generation's value.
int64_t generationOf(const std::string& value) {
    if (value.rfind("g=", 0) != 0) return -1;
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return -1;
    const int64_t generation = std::strtoll(value.c_str() + 2, nullptr, 10);
    return valueFor(generation) == value ? generation : -1;
}

int64_t storedGeneration(const app::PreferenceMap& values) {
    const auto it = values.find(kKey);
    if (it == values.end()) return 0; // nothing written yet
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? generationOf(*text) : -1;
}

QCoro::Task<void> setAndReport(PreferenceStore* store, int64_t generation, int reportFd) {
    // Named: awaiting the temporary inside the condition crashed under GCC 12.
    auto setting = store->set(kKey, valueFor(generation));
    const bool persisted = co_await setting;
    if (persisted) (void)!write(reportFd, &generation, sizeof generation);
}

using qelmor::testing::PostedTasks;

// The writer: reports 0 once its store has loaded, then generations after
// `from`, each awaited, each reported once the store says the file holds it.
// Bounded in case no kill comes.
[[noreturn]] void runWriter(const QString& file, int64_t from, int reportFd) {
    PostedTasks completions;
    {
        PreferenceStore store(file, completions);
        (void)store.get(kKey);
        const int64_t ready = 0;
        (void)!write(reportFd, &ready, sizeof ready);
        for (int64_t generation = from + 1; generation <= from + 200; ++generation) {
            auto task = setAndReport(&store, generation, reportFd);
            store.waitIdle();
            completions.runAll();
        }
    }
    _exit(0);
}

// The last generation the writer reported before it died.
int64_t lastReported(int readFd, int64_t before) {
    int64_t generation = 0;
    while (read(readFd, &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation))
        before = std::max(before, generation);
    return before;
}

int kills() {
    const char* text = std::getenv("QELMOR_SOAK_KILLS");
    return text ? std::max(1, std::atoi(text)) : 1000;
}

} // namespace

TEST(PreferenceStoreCrash, WriterKilledAtRandomPointsLeavesOldOrNewValuesWhole) {
    // In memory where there is a tmpfs: a kill, unlike a power cut, leaves
    // what was written to the page cache, and no sync makes each round slow.
    QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/qelmor-preference-crash-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/qelmor-preference-crash-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("preferences.json"));
    std::mt19937 random(20261231);
    // From the writer's load on, up to several writes' worth (one takes 1-15 ms
    // under ASan on a busy machine): kills land before, inside and between
    // the steps of a write.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);

    int64_t known = 0;     // generation of the file after the previous kill
    int64_t persisted = 0; // newest generation a writer saw persisted
    int killedMidRun = 0;
    const int rounds = kills();
    for (int round = 0; round < rounds; ++round) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(report[0]);
            runWriter(file, known, report[1]);
        }
        close(report[1]);
        // Waits for the writer's store to load (bounded: a writer that never
        // gets there is killed all the same and fails the checks below).
        pollfd ready{report[0], POLLIN, 0};
        (void)poll(&ready, 1, 10000);
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        if (WIFSIGNALED(status)) {
            ASSERT_EQ(WTERMSIG(status), SIGKILL) << "round " << round << ": the writer crashed";
            ++killedMidRun;
        } else {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": the writer failed";
        }
        fcntl(report[0], F_SETFL, O_NONBLOCK);
        persisted = lastReported(report[0], persisted);
        close(report[0]);

        const app::PreferenceFileContents contents = app::readPreferenceFile(file);
        ASSERT_TRUE(contents.values.has_value())
            << "round " << round << ": " << contents.problem.toStdString();
        const int64_t generation = storedGeneration(*contents.values);
        ASSERT_GE(generation, 0) << "round " << round << ": a value no write set";
        ASSERT_GE(generation, persisted) << "round " << round << ": a persisted write was lost";
        ASSERT_GE(generation, known) << "round " << round << ": the file went back to older values";
        known = generation;

        // The store's own load: leftovers of the killed write are cleared.
        PostedTasks completions;
        PreferenceStore store(file, completions);
        const auto loaded = store.get(kKey);
        ASSERT_EQ(loaded.has_value(), generation > 0);
        if (loaded) {
            ASSERT_EQ(std::get<std::string>(*loaded), valueFor(generation));
        }
    }

    const QStringList leftovers =
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("preferences.json."));
    EXPECT_TRUE(leftovers.filter(QStringLiteral(".corrupt-")).isEmpty()) << leftovers.join(' ').toStdString();
    // Most kills must land while writing, or the test proves little.
    EXPECT_GT(killedMidRun, rounds * 3 / 4);
    EXPECT_GT(known, 0);
    std::printf("preference crash test: %d writers killed (%d mid-run), %lld generations persisted\n", rounds,
                killedMidRun, static_cast<long long>(known));
}

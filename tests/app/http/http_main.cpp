// HTTP client tests: a real client against loopback servers, app timers on
// virtual time, preferences and the Documents folder in scratch folders.

#include "app/core/constants.h"
#include "app/core/preference_store.h"
#include "app/core/qt_task_runner.h"
#include "app/core/scheduler.h"
#include "tests/support/manual_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Installs the process-wide scheduler, preference store and Documents folder before any test runs.
// They are locals registered by pointer, so the registrations are undone before main() returns.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    qelmor::app::ManualScheduler scheduler;
    qelmor::app::setScheduler(&scheduler);
    QTemporaryDir scratch;
    qelmor::app::QtTaskRunner completions(&application);
    qelmor::app::PreferenceStore preferences(scratch.filePath(QStringLiteral("preferences.json")),
                                             completions);
    qelmor::app::PreferenceStore::setInstance(&preferences);
    const QString documents = scratch.filePath(QStringLiteral("Documents"));
    // QTemporaryDir creates only its own folder, so the subfolder has to be made here.
    QDir().mkpath(documents);
    qelmor::app::Constants::setDocumentsFolderSource(
        [documents] { return std::optional<QString>(documents); });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    qelmor::app::Constants::setDocumentsFolderSource({});
    // The store finishes its work first, then one pass of the event loop runs what is queued for
    // this thread, while the store and its runner still exist.
    preferences.waitIdle();
    QCoreApplication::processEvents();
    qelmor::app::PreferenceStore::setInstance(nullptr);
    qelmor::app::setScheduler(nullptr);
    return result;
}

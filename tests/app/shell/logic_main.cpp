// Shell logic tests: a Qt application for QObject lifetimes and the store's
// completions, virtual time for every timer.

#include "app/core/scheduler.h"
#include "tests/support/manual_scheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    qelmor::app::ManualScheduler scheduler;
    qelmor::app::setScheduler(&scheduler);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    qelmor::app::setScheduler(nullptr);
    return result;
}

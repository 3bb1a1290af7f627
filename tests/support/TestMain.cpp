#include "Platform/Qt/TimerScheduler.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Nothing a test starts talks to the real web service; tests that want one point this at their fake.
    if (qEnvironmentVariableIsEmpty("TOVANELLE_SERVICE_ORIGIN"))
        qputenv("TOVANELLE_SERVICE_ORIGIN", "http://127.0.0.1:9");
    // Listing the tests needs no application (and, for the X11 tests, no display).
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        QStandardPaths::setTestModeEnabled(true);
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // What the application's composition root registers; tests that drive time pass their own scheduler.
    std::unique_ptr<TimerScheduler> scheduler;
    if (app) {
        scheduler = std::make_unique<TimerScheduler>();
        Scheduler::setMain(scheduler.get());
        TestServices::install();
    }
    return RUN_ALL_TESTS();
}

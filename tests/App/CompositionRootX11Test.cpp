#include "App/CompositionRoot.h"

#include "Platform/Scheduler.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

// The order in which the application's own composition root adds its launch steps: the one the delegate runs.
TEST(CompositionRoot, AddsTheLaunchStepsInTheStartUpOrder)
{
    TempHome home;
    Scheduler& testScheduler = Scheduler::main();
    QStringList steps;
    {
        CompositionRoot root;
        steps = root.delegate().launchStepNames();
    }
    Scheduler::setMain(&testScheduler); // the root's platform registered its own while it lived
    EXPECT_EQ(steps, (QStringList{
                         QStringLiteral("L10n"),
                         QStringLiteral("KeyEquivalent"),
                         QStringLiteral("StatusItemController"),
                         QStringLiteral("ClipboardMonitor"),
                         QStringLiteral("GlobalHotKey"),
                         QStringLiteral("OnboardingWindowController"),
                         QStringLiteral("UpdaterController"),
                         QStringLiteral("QuenbyBridge"),
                         QStringLiteral("CloudAccount"),
                         QStringLiteral("CloudSync"),
                         QStringLiteral("CrashReporter"),
                         QStringLiteral("ImproveReporter"),
                         QStringLiteral("TesterMode"),
                     }));
}

#include "App/OnboardingStep.h"
#include "App/AppDelegate.h"
#include "Core/HistoryStore.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/RecordingUsageSink.h"
#include "support/SettingsFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

TEST(OnboardingStepTest, LaunchDecision)
{
    enum Expect { none, firstPage, permissionPage };
    const struct {
        const char* forced; // "VARNOTH_ONBOARDING", or unset
        bool completed, trusted;
        Expect expected;
    } cases[] = {
        {"1", true, true, firstPage},
        {nullptr, false, true, firstPage},
        {nullptr, true, false, permissionPage},
        {nullptr, true, true, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.forced ? c.forced : "-") << c.completed << c.trusted);
        if (c.forced)
            qputenv("VARNOTH_ONBOARDING", c.forced);
        else
            qunsetenv("VARNOTH_ONBOARDING");
        QTemporaryDir dir;
        SettingsFixture settings;
        ManualClock clock;
        RecordingUsageSink sink;
        HistoryStore history(dir.filePath(QStringLiteral("history")), settings.settings(), clock, sink,
                             Scheduler::main());
        history.waitUntilReady();
        settings.settings().setOnboardingCompleted(c.completed);

        std::optional<bool> shown;
        ManualScheduler scheduler(&clock);
        AppDelegate delegate(settings.settings(), history, scheduler);
        delegate.addLaunchStep(QStringLiteral("onboarding"), std::make_unique<OnboardingStep>(
                                                                 settings.settings(), [&] { return c.trusted; },
                                                                 [&](bool atPermissions) { shown = atPermissions; }));
        delegate.applicationDidFinishLaunching();
        switch (c.expected) {
        case none:
            EXPECT_FALSE(shown.has_value());
            break;
        case firstPage:
            EXPECT_EQ(shown, false);
            break;
        case permissionPage:
            EXPECT_EQ(shown, true);
            break;
        }
        qunsetenv("VARNOTH_ONBOARDING");
    }
}

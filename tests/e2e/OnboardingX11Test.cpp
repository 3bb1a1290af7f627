#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/TempHome.h"
#include "support/X11TestTools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

// The real application in a home of its own, the same home on every launch.
std::unique_ptr<QProcess> launch(const TempHome& home, const QProcessEnvironment& extra = {})
{
    auto app = std::make_unique<QProcess>();
    app->setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING_PAGE"));
    env.insert(extra);
    app->setProcessEnvironment(env);
    app->start(kBinary, {});
    const QString socket = home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
    EXPECT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
    return app;
}

// The onboarding window: the application's one window that is 360 pixels wide.
std::optional<AppWindows::ShownWindow> onboardingWindow(const QProcess& app)
{
    for (const AppWindows::ShownWindow& w : AppWindows::shown(app.processEnvironment()))
        if (w.frame.width() == 360)
            return w;
    return std::nullopt;
}

bool shownWithin(const QProcess& app, int ms)
{
    return EventLoop::waitUntil([&] { return bool(onboardingWindow(app)); }, ms);
}

std::optional<bool> storedCompleted(const TempHome& home)
{
    QFile f(home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue v = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("onboardingCompleted"));
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}
} // namespace

// A first launch walks through the four pages with the keyboard; "Get Started" closes the window for good,
// and the environment switch brings it back.
TEST(OnboardingX11Test, FirstLaunchWalksThroughThePagesAndARelaunchDoesNotShowThem)
{
    TempHome home;
    {
        auto app = launch(home);
        ASSERT_TRUE(shownWithin(*app, 5000));
        const QRect first = onboardingWindow(*app)->frame;
        // The keyboard is on the primary button: Space presses it. The headless desktop offers XTEST, so
        // the permission page shows Continue.
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(X11TestTools::key(QStringLiteral("space")));
            EventLoop::spin(500);
            const auto window = onboardingWindow(*app);
            ASSERT_TRUE(window) << "page " << page + 1;
            EXPECT_EQ(window->frame.top(), first.top()); // the top edge stays as the height follows the page
        }
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("space"))); // "Get Started"
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !onboardingWindow(*app); }, 3000));
        EXPECT_EQ(storedCompleted(home), true);
        EXPECT_EQ(app->state(), QProcess::Running);
        AppWindows::stop(*app);
    }
    {
        auto app = launch(home);
        EXPECT_FALSE(shownWithin(*app, 2000));
        AppWindows::stop(*app);
    }
    {
        QProcessEnvironment forced;
        forced.insert(QStringLiteral("VARNOTH_ONBOARDING"), QStringLiteral("1"));
        auto app = launch(home, forced);
        EXPECT_TRUE(shownWithin(*app, 5000));
        AppWindows::stop(*app);
    }
}

// Closing the window with the window manager's close button counts as done; quitting the application
// while the window is open does not, so the next launch shows it again.
TEST(OnboardingX11Test, CloseButtonCompletesButQuittingDoesNot)
{
    TempHome home;
    {
        auto app = launch(home);
        ASSERT_TRUE(shownWithin(*app, 5000));
        AppWindows::stop(*app); // SIGTERM: the application quits
        EXPECT_NE(storedCompleted(home), true);
    }
    {
        auto app = launch(home);
        ASSERT_TRUE(shownWithin(*app, 5000));
        const auto window = onboardingWindow(*app);
        // jwm's close button sits at the right end of the title bar, above the window's top right corner.
        ASSERT_TRUE(AppWindows::click(app->processEnvironment(),
                                      QPoint(window->frame.right() - 14, window->frame.top() - 12),
                                      QStringLiteral("1")));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !onboardingWindow(*app); }, 3000));
        EXPECT_EQ(storedCompleted(home), true);
        EXPECT_EQ(app->state(), QProcess::Running);
        AppWindows::stop(*app);
    }
}

// The tray menu's "Getting Started Guide" opens the window again once the onboarding is done.
TEST(OnboardingX11Test, TheTrayGuideItemOpensTheWindow)
{
    TempHome home;
    QDir().mkpath(home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle"));
    {
        QFile f(home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"onboardingCompleted":true})");
    }
    auto app = launch(home);
    const QProcessEnvironment env = app->processEnvironment();
    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000));
    EXPECT_FALSE(shownWithin(*app, 500));
    ASSERT_TRUE(AppWindows::click(env, icon->center(), QStringLiteral("3")));
    EventLoop::spin(600);
    // From the bottom: Quit, About, then the guide.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Up")));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));
    EXPECT_TRUE(shownWithin(*app, 5000));
    AppWindows::stop(*app);
}

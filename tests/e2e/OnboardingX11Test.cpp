#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/TempHome.h"
#include "support/X11TestTools.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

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

std::optional<bool> storedBool(const TempHome& home, const QString& key)
{
    QFile f(home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue v = QJsonDocument::fromJson(f.readAll()).object().value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<bool> storedCompleted(const TempHome& home)
{
    return storedBool(home, QStringLiteral("onboardingCompleted"));
}

// The onboarding window as the X server shows it.
QImage picture(const QProcess& app)
{
    const auto window = onboardingWindow(app);
    return window ? QGuiApplication::primaryScreen()->grabWindow(WId(window->id)).toImage() : QImage();
}

// The window's picture once it differs from `before` and has stopped changing; a null image when it does not
// change.
QImage nextPicture(const QProcess& app, const QImage& before)
{
    QImage last;
    const bool changed = EventLoop::waitUntil(
        [&] {
            const QImage now = picture(app);
            const bool settled = !now.isNull() && now != before && now == last;
            last = now;
            return settled;
        },
        5000);
    return changed ? last : QImage();
}

// The window's first picture once drawn: more than a flat colour, and the same twice in a row.
QImage drawnPicture(const QProcess& app)
{
    QImage last;
    EventLoop::waitUntil([&] {
        const QImage now = picture(app);
        QSet<QRgb> colours;
        for (int y = 0; y < now.height(); y += 4)
            for (int x = 0; x < now.width(); x += 4)
                colours.insert(now.pixel(x, y));
        const bool drawn = colours.size() > 20 && now == last;
        last = now;
        return drawn;
    });
    return last;
}

// The environment in which the application hands a web page to $BROWSER, a script that writes it to `opened`.
QProcessEnvironment recordingBrowser(const QTemporaryDir& dir, const QString& opened)
{
    const QString browser = dir.filePath(QStringLiteral("browser"));
    QFile script(browser);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("BROWSER"), browser);
    return env;
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Where the permission page's link is drawn: the accent-coloured text in the gap above the primary button,
// the first band of rows from the top that is mostly accent blue.
std::optional<QPoint> linkAbovePrimaryButton(const QImage& image)
{
    const auto blueIn = [&](int y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.blue() > 200 && c.red() < 120 && c.green() > 90 && c.green() < 190;
        }
        return count;
    };
    int button = -1;
    for (int y = image.height() - 1; y >= 0; --y)
        if (blueIn(y) > image.width() / 2)
            button = y; // the topmost row of the filled button, seen from below
        else if (button >= 0)
            break;
    for (int y = button - 1; y > 0 && button > 0; --y)
        if (blueIn(y) > 0 && blueIn(y) < image.width() / 2)
            return QPoint(image.width() / 2, y);
    return std::nullopt;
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

// Tab walks the consent page's four controls with the focus drawn at each of them, the last Tab comes round to
// the first; Space switches the focused switch, and Return presses "Get Started" while the keyboard is elsewhere.
TEST(OnboardingX11Test, TheKeyboardShowsWhereItIsAndReturnStillFinishes)
{
    TempHome home;
    QProcessEnvironment page;
    page.insert(QStringLiteral("VARNOTH_ONBOARDING_PAGE"), QStringLiteral("3"));
    auto app = launch(home, page);
    ASSERT_TRUE(shownWithin(*app, 5000));
    QList<QImage> stops{drawnPicture(*app)};
    ASSERT_FALSE(stops.first().isNull());
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Tab")));
        const QImage now = nextPicture(*app, stops.last());
        ASSERT_FALSE(now.isNull()) << "Tab " << i << " changed nothing on the screen";
        if (i < 4) {
            for (const QImage& before : stops)
                EXPECT_NE(now, before) << "Tab " << i << " looks like an earlier stop";
            stops.append(now);
        } else {
            EXPECT_EQ(now, stops.first()) << "the fourth Tab comes back to Get Started";
        }
    }
    // Get Started, Back, then the statistics switch.
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Tab")));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Tab")));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("space")));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return storedBool(home, QStringLiteral("improveDataSharing")) == false; }));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return !onboardingWindow(*app); }, 3000));
    EXPECT_EQ(storedCompleted(home), true);
    AppWindows::stop(*app);
}

// A click on the permission page's link opens the help page and leaves the keyboard where it was, so Return
// moves on; the link reached with the keyboard does the same.
TEST(OnboardingX11Test, ThePermissionLinkOpensTheHelpPageAndReturnStillMovesOn)
{
    TempHome home;
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("opened"));
    QProcessEnvironment env = recordingBrowser(dir, opened);
    env.insert(QStringLiteral("VARNOTH_ONBOARDING_PAGE"), QStringLiteral("1"));
    // xdg-open hands the page to $BROWSER on a desktop it does not recognise.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        env.insert(QString::fromLatin1(name), QString());
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "clicked" : "from the keyboard");
        QFile::remove(opened);
        auto app = launch(home, env);
        ASSERT_TRUE(shownWithin(*app, 5000));
        const QImage shown = drawnPicture(*app);
        const QRect frame = onboardingWindow(*app)->frame;
        if (byMouse) {
            const auto link = linkAbovePrimaryButton(shown);
            ASSERT_TRUE(link);
            ASSERT_TRUE(AppWindows::click(app->processEnvironment(), frame.topLeft() + *link, QStringLiteral("1")));
        } else {
            ASSERT_TRUE(X11TestTools::key(QStringLiteral("shift+Tab"))); // from Continue up to the link
            ASSERT_TRUE(X11TestTools::key(QStringLiteral("space")));
        }
        EXPECT_TRUE(EventLoop::waitUntil(
            [&] { return fileText(opened).contains(QStringLiteral("/help/linux-accessibility")); }, 10000))
            << qPrintable(fileText(opened));
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));
        // The tutorial is another height.
        EXPECT_TRUE(EventLoop::waitUntil([&] {
            const auto now = onboardingWindow(*app);
            return now && now->frame.height() != frame.height();
        }));
        AppWindows::stop(*app);
    }
}

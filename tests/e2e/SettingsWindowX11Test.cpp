#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/HistoryTexts.h"
#include "support/TempHome.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");
using Window = AppWindows::ShownWindow;

std::optional<Window> settingsWindow(const QProcessEnvironment& env)
{
    for (const Window& w : AppWindows::shown(env))
        if (w.frame.width() >= 720 && w.frame.height() >= 480) // managed: inside the window manager's frame
            return w;
    return std::nullopt;
}

std::optional<bool> storedBool(const QString& defaultsFile, const QString& key)
{
    QFile file(defaultsFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// The window on top at a point of the screen: the one under the pointer moved there.
quint32 windowAt(QPoint at)
{
    const QString shell = X11TestTools::output(
        QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    for (const QString& line : shell.split(u'\n'))
        if (line.startsWith(QStringLiteral("WINDOW=")))
            return line.mid(7).toUInt();
    return 0;
}

// Starts the built application in the home; the environment that finds its windows.
QProcessEnvironment launch(QProcess& app, const TempHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING_PAGE"));
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
    return env;
}

// "Settings…" in the tray menu of an application with an empty history: Open, Pause, Clear, then Settings.
bool pickSettings(const QProcessEnvironment& env, QPoint icon)
{
    if (!AppWindows::click(env, icon, QStringLiteral("3")))
        return false;
    EventLoop::spin(500);
    for (int i = 0; i < 4; ++i)
        if (!X11TestTools::key(QStringLiteral("Down")))
            return false;
    return X11TestTools::key(QStringLiteral("Return"));
}
} // namespace

// Picking "Settings…" again brings the open window back wherever it went: out of the taskbar when it was
// minimised, from behind another application's window; it comes to the top with the keyboard.
TEST(SettingsWindowEndToEnd, SettingsAgainBringsTheWindowBackToTheFrontWithTheKeyboard)
{
    TempHome home;
    ASSERT_TRUE(home.completeOnboarding());
    QProcess app;
    const QProcessEnvironment env = launch(app, home);
    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
        << "the desktop's tray did not dock the icon";
    ASSERT_TRUE(pickSettings(env, icon->center()));
    std::optional<Window> window;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(window = settingsWindow(env)); }, 5000)) << "no settings window";
    const QString id = QString::number(window->id);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() == window->id; }, 5000));

    // Another application's window over a corner of it.
    TestTextField other;
    ASSERT_TRUE(other.waitForWindow());
    const QString field = QString::number(other.window());
    const QPoint corner = window->frame.topLeft() + QPoint(60, 60);
    ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"),
                                  {QStringLiteral("windowmove"), QStringLiteral("--sync"), field,
                                   QString::number(corner.x() - 20), QString::number(corner.y() - 20)}));
    const QList<std::pair<const char*, std::function<bool()>>> ways{
        {"minimised",
         [&] {
             return X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), id}) &&
                    EventLoop::waitUntil([&] { return !settingsWindow(env); }, 5000);
         }},
        {"behind another application's window",
         [&] {
             return X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), field}) &&
                    EventLoop::waitUntil(
                        [&] {
                            return X11TestTools::activeWindow() == other.window() && windowAt(corner) == other.window();
                        },
                        5000);
         }},
    };
    for (const auto& [where, sendAway] : ways) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(sendAway());
        ASSERT_TRUE(pickSettings(env, icon->center()));
        std::optional<Window> back;
        EXPECT_TRUE(EventLoop::waitUntil([&] { return bool(back = settingsWindow(env)); }, 5000))
            << "the window was not shown again";
        EXPECT_EQ(back ? back->id : 0, window->id) << "not the open window";
        EXPECT_TRUE(EventLoop::waitUntil(
            [&] { return X11TestTools::activeWindow() == window->id && windowAt(corner) == window->id; }, 5000))
            << "active " << X11TestTools::activeWindow() << ", on top " << windowAt(corner);
    }
    AppWindows::stop(app);
}

// The tray menu's "Settings…" opens the window; Privacy in the sidebar shows its pane, whose "Pause monitoring"
// switch stops the real monitor: a copy made then is not recorded.
TEST(SettingsWindowEndToEnd, TrayOpensSettingsAndThePrivacyPanePausesMonitoring)
{
    TempHome home;
    const QString historyFile = home.dataHome() + QStringLiteral("/Tovanelle/history.json");
    const QString defaultsFile = home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json");
    QProcess app;
    const QProcessEnvironment env = launch(app, home);
    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
        << "the desktop's tray did not dock the icon";

    {
        Xclip copy(QStringLiteral("UTF8_STRING"), "recorded before the pause");
        ASSERT_TRUE(copy.started());
        ASSERT_TRUE(EventLoop::waitUntil(
            [&] { return textsIn(historyFile).contains(QStringLiteral("recorded before the pause")); }, 10000));
    }

    // The menu of an application with one entry: Open, the entry, Pause, Clear, then Settings.
    ASSERT_TRUE(AppWindows::click(env, icon->center(), QStringLiteral("3")));
    EventLoop::spin(500);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Down")));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));
    std::optional<Window> window;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(window = settingsWindow(env)); }, 5000)) << "no settings window";
    EventLoop::spin(500);

    // Where the sidebar's Privacy row and the pause switch stand in a 760-wide window.
    const QPoint origin = window->frame.topLeft();
    ASSERT_TRUE(AppWindows::click(env, origin + QPoint(100, 146), QStringLiteral("1")));
    EventLoop::spin(500);
    ASSERT_NE(storedBool(defaultsFile, QStringLiteral("monitoringPaused")), true);
    ASSERT_TRUE(AppWindows::click(env, origin + QPoint(window->frame.width() - 63, 126), QStringLiteral("1")));
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] { return storedBool(defaultsFile, QStringLiteral("monitoringPaused")) == true; }, 5000))
        << "the pause switch was not reached";

    {
        Xclip copy(QStringLiteral("UTF8_STRING"), "copied while paused");
        ASSERT_TRUE(copy.started());
        EventLoop::spin(2500); // past the debounced save
    }
    EXPECT_EQ(textsIn(historyFile), QStringList{QStringLiteral("recorded before the pause")});

    // The window closes and the application goes on.
    ASSERT_TRUE(
        X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), QString::number(window->id)}));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return !settingsWindow(env); }, 5000));
    EXPECT_EQ(app.state(), QProcess::Running);
    AppWindows::stop(app);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(textsIn(historyFile), QStringList{QStringLiteral("recorded before the pause")});
}

// Ctrl+, opens the settings from whichever of the application's windows has the keyboard: the onboarding of a
// first launch, the palette, the settings window itself (which stays the one window).
TEST(SettingsWindowEndToEnd, CtrlCommaOpensTheSettingsFromEveryWindowOfTheApplication)
{
    TempHome home;
    QProcess app;
    const QProcessEnvironment env = launch(app, home);
    const auto sized = [&](QSize size) -> std::optional<Window> {
        for (const Window& w : AppWindows::shown(env))
            if (w.frame.size() == size)
                return w;
        return std::nullopt;
    };
    const auto hasKeyboard = [&](QSize size) {
        std::optional<Window> w;
        return EventLoop::waitUntil([&] { return (w = sized(size)) && X11TestTools::activeWindow() == w->id; }, 10000);
    };
    const auto trayMenu = [&]() -> std::optional<Window> {
        for (const Window& w : AppWindows::shown(env))
            if (!w.nested && w.frame.height() > 100 && w.frame.width() < 360)
                return w;
        return std::nullopt;
    };
    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
        << "the desktop's tray did not dock the icon";
    struct Case {
        const char* window;
        std::function<bool()> bringUp; // until the window has the keyboard
        std::function<bool()> gone;    // for a window that goes as the settings come: it went
    };
    const QList<Case> cases{
        {"onboarding",
         [&] {
             return EventLoop::waitUntil(
                 [&] {
                     for (const Window& w : AppWindows::shown(env))
                         if (w.frame.width() == 360 && X11TestTools::activeWindow() == w.id)
                             return true;
                     return false;
                 },
                 10000);
         },
         {}},
        // The open menu closes, as after a chosen item.
        {"tray menu",
         [&] {
             return AppWindows::click(env, icon->center(), QStringLiteral("3")) &&
                    EventLoop::waitUntil([&] { return bool(trayMenu()); }, 5000);
         },
         [&] { return !trayMenu(); }},
        {"palette", [&] { return X11TestTools::key(QStringLiteral("ctrl+shift+v")) && hasKeyboard(QSize(680, 440)); },
         [&] { return !sized(QSize(680, 440)); }},
        {"settings", [&] { return hasKeyboard(QSize(760, 520)); }, {}},
    };
    std::optional<Window> settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(c.bringUp()) << "the window does not have the keyboard";
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("ctrl+comma")));
        ASSERT_TRUE(hasKeyboard(QSize(760, 520))) << "no settings window with the keyboard";
        const std::optional<Window> opened = settingsWindow(env);
        ASSERT_TRUE(opened);
        if (settings) {
            EXPECT_EQ(opened->id, settings->id) << "a second settings window";
        }
        if (c.gone) {
            EXPECT_TRUE(EventLoop::waitUntil(c.gone, 5000)) << "the window stayed open";
        }
        settings = opened;
    }
    AppWindows::stop(app);
}

#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/HistoryTexts.h"
#include "support/TempHome.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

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
} // namespace

// The tray menu's "Settings…" opens the window; Privacy in the sidebar shows its pane, whose "Pause monitoring"
// switch stops the real monitor: a copy made then is not recorded.
TEST(SettingsWindowEndToEnd, TrayOpensSettingsAndThePrivacyPanePausesMonitoring)
{
    TempHome home;
    const QString historyFile = home.dataHome() + QStringLiteral("/Tovanelle/history.json");
    const QString defaultsFile = home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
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

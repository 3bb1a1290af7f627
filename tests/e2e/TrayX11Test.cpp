/*
 * Starts the application on a display of its own that has no tray, and only then brings up a panel
 * with a dock. The icon must be absent before the panel runs and docked afterwards, and a click on
 * it must open the palette. Both processes get the same environment, so they meet on the extra
 * display.
 */
#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/ExtraDisplay.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

} // namespace

TEST(Tray, AnIconStartedBeforeAnyTrayIsDockedOnceATrayAppearsAndOpensThePalette)
{
    // Declared first and so destroyed last, after the processes that are connected to it.
    ExtraDisplay display;
    ASSERT_NE(display.connection(), nullptr);
    TempHome home;
    ASSERT_TRUE(home.completeOnboarding());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
    const QString socket = home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
    // The socket's appearance shows that startup has got far enough; the pause after it gives an
    // icon time to dock wrongly.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
    EventLoop::spin(500);
    EXPECT_FALSE(AppWindows::dockedIcon(env));

    // A session whose panel (here jwm's tray) comes up after the application.
    QTemporaryDir dir;
    QFile rc(dir.filePath(QStringLiteral("jwmrc")));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("<?xml version=\"1.0\"?>\n<JWM><Tray x=\"0\" y=\"-1\" height=\"32\"><Dock/></Tray></JWM>\n");
    // Closing flushes the configuration before jwm reads it.
    rc.close();
    QProcess jwm;
    jwm.setProcessEnvironment(env);
    jwm.start(QStringLiteral("jwm"), {QStringLiteral("-f"), rc.fileName()});
    ASSERT_TRUE(jwm.waitForStarted());

    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000));

    // The docked icon opens the palette: a window of the palette's size comes up.
    const auto paletteShown = [&] {
        for (const AppWindows::ShownWindow& w : AppWindows::shown(env))
            if (w.frame.size() == QSize(680, 440))
                return true;
        return false;
    };
    // Without this check, a palette that was already open would let the wait after the click
    // succeed.
    EXPECT_FALSE(paletteShown());
    ASSERT_TRUE(AppWindows::click(env, icon->center(), QStringLiteral("1")));
    EXPECT_TRUE(EventLoop::waitUntil(paletteShown, 5000));
    EXPECT_EQ(app.state(), QProcess::Running);
    AppWindows::stop(app);
    AppWindows::stop(jwm);
}

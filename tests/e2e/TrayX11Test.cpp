#include "support/EventLoop.h"
#include "support/ExtraDisplay.h"
#include "support/TempHome.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

QString output(const QProcessEnvironment& env, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString hexField(const QString& info, const QString& label)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(0x[0-9a-fA-F]+)")).match(info);
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<int> number(const QString& info, const QString& label)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
    return m.hasMatch() ? std::optional(m.captured(1).toInt()) : std::nullopt;
}

// The application's windows that are on screen, with where they are and whether they sit inside another
// window (the tray docks its icon as a child of its own).
struct ShownWindow {
    QRect frame;
    bool nested = false;
};

QList<ShownWindow> shownWindows(const QProcessEnvironment& env)
{
    QList<ShownWindow> out;
    const QStringList ids = output(env, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^tovanelle$")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString info = output(env, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        if (!info.contains(QStringLiteral("IsViewable")))
            continue;
        const auto x = number(info, QStringLiteral("Absolute upper-left X"));
        const auto y = number(info, QStringLiteral("Absolute upper-left Y"));
        const auto width = number(info, QStringLiteral("Width"));
        const auto height = number(info, QStringLiteral("Height"));
        if (!x || !y || !width || !height)
            continue;
        const QString tree =
            output(env, QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), id});
        const QString parent = hexField(tree, QStringLiteral("Parent window id"));
        out.append({QRect(*x, *y, *width, *height),
                    !parent.isEmpty() && parent != hexField(tree, QStringLiteral("Root window id"))});
    }
    return out;
}

std::optional<QRect> dockedIcon(const QProcessEnvironment& env)
{
    for (const ShownWindow& w : shownWindows(env))
        if (w.nested && w.frame.width() <= 64 && w.frame.height() <= 64)
            return w.frame;
    return std::nullopt;
}

bool click(const QProcessEnvironment& env, QPoint at, const QString& button)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"), button});
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}
} // namespace

TEST(Tray, AnIconStartedBeforeAnyTrayIsDockedOnceATrayAppearsAndOpensThePalette)
{
    ExtraDisplay display;
    ASSERT_NE(display.connection(), nullptr);
    TempHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
    const QString socket = home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
    EventLoop::spin(500);
    EXPECT_FALSE(dockedIcon(env));

    // A session whose panel (here jwm's tray) comes up after the application.
    QTemporaryDir dir;
    QFile rc(dir.filePath(QStringLiteral("jwmrc")));
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("<?xml version=\"1.0\"?>\n<JWM><Tray x=\"0\" y=\"-1\" height=\"32\"><Dock/></Tray></JWM>\n");
    rc.close();
    QProcess jwm;
    jwm.setProcessEnvironment(env);
    jwm.start(QStringLiteral("jwm"), {QStringLiteral("-f"), rc.fileName()});
    ASSERT_TRUE(jwm.waitForStarted());

    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = dockedIcon(env)); }, 10000));

    // The docked icon opens the palette: a window of the palette's size comes up.
    const auto paletteShown = [&] {
        for (const ShownWindow& w : shownWindows(env))
            if (w.frame.size() == QSize(680, 440))
                return true;
        return false;
    };
    EXPECT_FALSE(paletteShown());
    ASSERT_TRUE(click(env, icon->center(), QStringLiteral("1")));
    EXPECT_TRUE(EventLoop::waitUntil(paletteShown, 5000));
    EXPECT_EQ(app.state(), QProcess::Running);
    stop(app);
    stop(jwm);
}

/*
 * Drives xdotool and xwininfo as child processes and reads their text output to learn which
 * windows the application has on screen. shown() looks the windows up by class and queries
 * xwininfo for each id, and dockedIcon() filters that result. Nothing is cached between calls, so
 * a caller waiting for a window has to ask again. The waits block the calling thread, and its
 * event loop does not run meanwhile.
 */
#include "support/AppWindows.h"

#include <QProcess>
#include <QRegularExpression>

namespace {
// An empty result covers a program that could not start, one still running after five seconds and
// a non-zero exit code, as well as empty output.
QString output(const QProcessEnvironment& env, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The label is escaped because it is matched as plain text. "Parent window id: 0x1e00003" gives
// "0x1e00003".
QString hexField(const QString& info, const QString& label)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(0x[0-9a-fA-F]+)")).match(info);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The sign is accepted because a window can lie partly left of or above the screen. The match is
// case-sensitive, so "Width" does not pick up "Border width".
std::optional<int> number(const QString& info, const QString& label)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
    return m.hasMatch() ? std::optional(m.captured(1).toInt()) : std::nullopt;
}
} // namespace

namespace AppWindows {
QList<ShownWindow> shown(const QProcessEnvironment& env)
{
    QList<ShownWindow> out;
    const QStringList ids = output(env, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^tovanelle$")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString info = output(env, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        // A mapped window inside an unmapped parent is not viewable, so it is left out too.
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
        // A direct child of the root window is not nested. A window manager that puts windows into
        // frames makes ordinary windows nested as well, which is why dockedIcon() also checks the
        // size.
        out.append({id.toULongLong(), QRect(*x, *y, *width, *height),
                    !parent.isEmpty() && parent != hexField(tree, QStringLiteral("Root window id"))});
    }
    return out;
}

std::optional<QRect> dockedIcon(const QProcessEnvironment& env)
{
    for (const ShownWindow& w : shown(env))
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
        // SIGKILL cannot be ignored, and the wait after it collects the process before the caller
        // goes on.
        process.kill();
        process.waitForFinished();
    }
}
} // namespace AppWindows

#include "support/X11TestTools.h"

#include <QProcess>

bool X11TestTools::run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    // Also false when the program could not start.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString X11TestTools::output(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool X11TestTools::key(const QString& keys)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool X11TestTools::postKeys(KeyInjector& injector, const QList<KeyEvent>& events)
{
    if (!injector.prepare(events))
        return false;
    for (const KeyEvent& event : events) {
        if (!injector.post(event))
            return false;
    }
    return true;
}

quint64 X11TestTools::inputFocus()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    query.waitForFinished(5000);
    return query.readAllStandardOutput().trimmed().toULongLong();
}

quint64 X11TestTools::activeWindow()
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
}

/*
 * Runs xclip as a child process in both directions. An object writes its bytes to a temporary file
 * and keeps one xclip serving them until destruction, while the static reads start a short-lived
 * xclip each and need no object.
 */
#include "Xclip.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

Xclip::Xclip(const QString& target, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("copy"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return;
    // Flushes the buffered bytes, since xclip opens the file by its path.
    file.close();
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // -quiet keeps xclip in the foreground, so it can be ended by the PID we know.
    m_process->start(QStringLiteral("xclip"),
                     {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                      QStringLiteral("-t"), target, QStringLiteral("-i"), path});
    m_started = m_process->waitForStarted(5000);
}

Xclip::~Xclip()
{
    // Null when the file could not be written.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

std::optional<QByteArray> Xclip::paste(const QString& target, int timeoutMs)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // With the loop as its context, the timer is dropped if the process finishes first and the
    // loop goes away.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                            QStringLiteral("-o"), QStringLiteral("-t"), target});
    loop.exec();
    // Still running here means the timer ended the loop.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QStringList Xclip::targets()
{
    const std::optional<QByteArray> list = paste(QStringLiteral("TARGETS"));
    if (!list)
        return {};
    // One name per line: "STRING\nTEXT\n" gives two entries, as the empty part after the last
    // newline is skipped.
    return QString::fromUtf8(*list).split(u'\n', Qt::SkipEmptyParts);
}

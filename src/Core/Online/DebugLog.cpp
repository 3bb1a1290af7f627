#include "Core/Online/DebugLog.h"

#include "Platform/Paths.h"
#include "Platform/PrivateFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>

namespace {
QMutex& fileLock()
{
    static QMutex lock;
    return lock;
}

QString currentPath()
{
    return DebugLog::directory() + QStringLiteral("/tester.log");
}
QString previousPath()
{
    return DebugLog::directory() + QStringLiteral("/tester.log.1");
}

// A file that is missing or not valid UTF-8 adds nothing.
QString readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(file.readAll());
    return decoder.hasError() ? QString() : text;
}
} // namespace

namespace DebugLog {
QString directory()
{
    // Other users have no business reading what the application logs.
    const QString dir = Paths::appSupportDir();
    Paths::makePrivateDir(dir);
    return dir;
}

void log(const QString& message)
{
    const QByteArray line =
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + message + QLatin1Char('\n'))
            .toUtf8();
    QMutexLocker lock(&fileLock());
    const QString current = currentPath();
    const QFileInfo info(current);
    if (info.exists() && info.size() > rotationBytes) {
        QFile::remove(previousPath());
        // An earlier version's log, readable to others, stays the user's alone in its new name too.
        if (QFile::rename(current, previousPath()))
            QFile::setPermissions(previousPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QFile file(current);
    if (PrivateFile::openForAppend(file))
        file.write(line);
}

QString tail()
{
    QMutexLocker lock(&fileLock());
    const QString all = readUtf8(previousPath()) + readUtf8(currentPath());
    if (all.size() <= tailCharacters)
        return all;
    // 300000 characters, for example, give 37856 as the start.
    qsizetype from = all.size() - tailCharacters;
    // Never start inside a surrogate pair.
    if (all.at(from).isLowSurrogate())
        ++from;
    return all.mid(from);
}
} // namespace DebugLog

#include "Platform/AtomicFile.h"

#include "Platform/PrivateFile.h"
#include "Platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace AtomicFile {
namespace {
bool replace(const QString& path, const std::function<bool(QIODevice&)>& produce, QString& reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    // Before any byte is in it: a new file would otherwise have the umask's mode, an old one keeps its own.
    PrivateFile::restrict(file);
    // Qt keeps small writes in its buffer and commits even when flushing that buffer failed, so the
    // buffer is flushed and synced here, where a failure still discards the temporary file.
    if (!produce(file) || !file.flush() || file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    const qint64 written = file.pos();
    if (::fdatasync(file.handle()) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    const qint64 onDisk = QFileInfo(path).size();
    if (onDisk != written) {
        reason = QStringLiteral("%1 bytes on disk instead of %2").arg(onDisk).arg(written);
        return false;
    }
    return true;
}

// The last failure logged for each folder, so a full disk gives one line, not one per change.
void report(const QString& path, const QString& reason)
{
    static QMutex mutex;
    static QHash<QString, QString> logged;
    const QString folder = QFileInfo(path).absolutePath();
    QMutexLocker lock(&mutex);
    if (reason.isEmpty()) {
        logged.remove(folder);
        return;
    }
    auto it = logged.find(folder);
    if (it != logged.end() && *it == reason)
        return;
    logged.insert(folder, reason);
    SystemLog::write(QStringLiteral("Tovanelle: cannot write %1: %2").arg(path, reason));
}
} // namespace

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    return write(
        path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

bool write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* error)
{
    QString reason;
    const bool ok = replace(path, produce, reason);
    report(path, ok ? QString() : reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

std::optional<QString> moveAside(const QString& path, const QDateTime& now)
{
    const QString base =
        path + QStringLiteral(".corrupt-") + now.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss")) + QLatin1Char('Z');
    QString target = base;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return std::nullopt;
    return target;
}
} // namespace AtomicFile

#include "Platform/Posix/PosixCrashDiagnostics.h"

#include "Platform/Paths.h"
#include "Platform/Posix/CrashRecord.h"
#include "Platform/Posix/CrashSignalHandler.h"
#include "Platform/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Far above what the handler writes (64 frames of a few hundred bytes).
constexpr qint64 kMaxRecordSize = 256 * 1024;
// A ".part" this old was left by a handler that could not finish.
constexpr qint64 kStalePartSeconds = 60;

// Only a regular file is a record: a link is not followed, and a FIFO or a device is not waited on
// (the delivery would hang, and the quit that joins it).
std::optional<CrashDiagnostic> readRecord(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxRecordSize ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return CrashRecord::parse(file.read(kMaxRecordSize));
}
} // namespace

PosixCrashDiagnostics::PosixCrashDiagnostics(QString folder) : m_folder(std::move(folder)) {}

PosixCrashDiagnostics::~PosixCrashDiagnostics()
{
    for (std::thread& worker : m_workers)
        worker.join();
}

bool PosixCrashDiagnostics::installHandler(const QString& folder)
{
    // A link would have records written into, and deleted from, a folder that is not ours.
    QString reason;
    if (!Paths::makeOwnPrivateDir(folder, &reason)) {
        SystemLog::write(QStringLiteral("Tovanelle: crashes are not recorded: ") + reason);
        return false;
    }
    const QString os = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
                       QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
    return CrashSignalHandler::install(QFile::encodeName(folder).toStdString(), os.toStdString(),
                                       QSysInfo::currentCpuArchitecture().toStdString());
}

void PosixCrashDiagnostics::addSubscriber(Subscriber* subscriber)
{
    m_workers.emplace_back([this, subscriber] { deliver(subscriber); });
}

void PosixCrashDiagnostics::deliver(Subscriber* subscriber)
{
    // The subscriber comes late in launching: name the plugins loaded since the handler was installed too.
    CrashSignalHandler::refreshModules();
    const std::lock_guard lock(m_mutex);
    if (!QFileInfo::exists(m_folder))
        return;
    QString reason;
    if (!Paths::isOwnDir(m_folder, &reason)) {
        SystemLog::write(QStringLiteral("Tovanelle: crash records are not read: ") + reason);
        return;
    }
    const QDir folder(m_folder);
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStalePartSeconds);
    for (const QFileInfo& part : folder.entryInfoList({QStringLiteral("*.part")}, QDir::Files))
        if (part.lastModified() < staleBefore)
            QFile::remove(part.filePath());

    DiagnosticPayload payload;
    QStringList delivered;
    for (const QFileInfo& record : folder.entryInfoList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name)) {
        if (std::optional<CrashDiagnostic> diagnostic = readRecord(record.filePath())) {
            payload.crashDiagnostics.append(std::move(*diagnostic));
            delivered.append(record.filePath());
        } else {
            SystemLog::write(QStringLiteral("Tovanelle: discarded the damaged crash record ") + record.filePath());
            QFile::remove(record.filePath());
        }
    }
    if (payload.crashDiagnostics.isEmpty())
        return;
    subscriber->didReceive({payload});
    for (const QString& path : delivered)
        QFile::remove(path);
}

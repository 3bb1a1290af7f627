/*
 * Answers what the crash reports need to know before they go out: where to send them, which
 * installation they come from and whether they may be sent. Nothing is cached, so a changed user
 * default counts from the next call.
 */
#include "Core/Online/CrashConfig.h"

#include "Core/Online/ServiceOrigin.h"
#include "Platform/UserDefaults.h"

#include <QMutex>
#include <QUuid>

namespace {
const QString kInstallID = QStringLiteral("crashInstallID");
const QString kReportingEnabled = QStringLiteral("crashReportingEnabled");
} // namespace

QString CrashConfig::path()
{
    return QStringLiteral("/api/crash");
}

std::optional<QUrl> CrashConfig::endpoint(const ServiceOrigin& origin)
{
    // A refused origin yields an invalid URL, returned as none so that callers can skip sending.
    const QUrl url = origin.endpoint(path());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString CrashConfig::installID(UserDefaults& defaults)
{
    // The reporters ask from their own threads: two first asks must not store two identifiers.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    if (const std::optional<QString> stored = defaults.string(kInstallID))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setString(kInstallID, made);
    return made;
}

bool CrashConfig::reportingEnabled(const UserDefaults& defaults)
{
    return defaults.boolean(kReportingEnabled).value_or(true);
}

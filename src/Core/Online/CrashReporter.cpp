#include "Core/Online/CrashReporter.h"

#include "Core/Online/CrashConfig.h"
#include "Core/Online/WebClient.h"
#include "Platform/AppInfo.h"
#include "Platform/UserDefaults.h"

#include <QStringDecoder>

namespace {
QString orUnknown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("?") : value;
}
} // namespace

CrashReporter::CrashReporter(WebClient& client, UserDefaults& defaults) : m_client(client), m_defaults(defaults) {}

void CrashReporter::didReceive(const QList<DiagnosticPayload>& payloads)
{
    // Read at each delivery: what arrives while reporting is off is not kept for later.
    if (!CrashConfig::reportingEnabled(m_defaults))
        return;
    for (const DiagnosticPayload& payload : payloads)
        for (const CrashDiagnostic& diagnostic : payload.crashDiagnostics)
            send(report(diagnostic));
}

QJsonObject CrashReporter::report(const CrashDiagnostic& diagnostic) const
{
    QJsonObject report;
    report.insert(QStringLiteral("type"), QStringLiteral("crash"));
    report.insert(QStringLiteral("app"), QStringLiteral("tovanelle"));
    report.insert(QStringLiteral("installID"), CrashConfig::installID(m_defaults));
    // The running version, which may be newer than the one that crashed.
    report.insert(QStringLiteral("appVersion"), orUnknown(AppInfo::shortVersion()));
    report.insert(QStringLiteral("build"), orUnknown(AppInfo::buildNumber()));
    report.insert(QStringLiteral("osVersion"), diagnostic.osVersion);
    report.insert(QStringLiteral("arch"), diagnostic.arch);
    QString callStack;
    // Text that is not UTF-8 is sent as the empty string.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(diagnostic.callStackTree);
    if (!utf8.hasError())
        callStack = decoded;
    report.insert(QStringLiteral("callStack"), callStack);
    if (diagnostic.signal)
        report.insert(QStringLiteral("signal"), *diagnostic.signal);
    if (diagnostic.terminationReason)
        report.insert(QStringLiteral("terminationReason"), *diagnostic.terminationReason);
    return report;
}

void CrashReporter::send(const QJsonObject& report)
{
    if (!CrashConfig::endpoint(m_client.origin()))
        return;
    WebRequest request;
    request.method = "POST";
    request.path = CrashConfig::path();
    request.body = report;
    request.timeoutMs = 60000;
    // Anonymous: no token. The reply is not looked at.
    m_client.send(request, nullptr, {});
}

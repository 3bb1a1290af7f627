/*
 * Gathers two logs and posts them as one JSON request while the mode is on. start(), toggle() and
 * a self-renewing timer all lead to upload(), which notes the time window and takes its copies on
 * the calling thread, then hands the slow part to a one-thread pool. There exportProcessLog()
 * reads this process's messages, and utf8Tail() cuts the joined text to the size limit. The on/off
 * flag and the time of the last export live in the user defaults, so both outlast a restart.
 */
#include "Core/Online/TesterMode.h"

#include "Core/Online/DebugLog.h"
#include "Core/Online/ImproveConfig.h"
#include "Core/Online/WebClient.h"
#include "Platform/AppInfo.h"
#include "Platform/ProcessLog.h"
#include "Platform/UserDefaults.h"

#include <QStringList>
#include <QSysInfo>

namespace {
const QString kEnabledKey = QStringLiteral("testerModeEnabled");
const QString kLastExportKey = QStringLiteral("testerLastExport");

// The fixed " +0000" holds only because the date is turned into UTC first.
QString describe(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}
} // namespace

TesterMode::TesterMode(UserDefaults& defaults, WebClient& client, const ProcessLog& processLog, Scheduler& scheduler,
                       QObject* parent)
    : TesterModeSwitch(parent), m_defaults(defaults), m_client(client), m_processLog(processLog),
      m_scheduler(scheduler), m_enabled(defaults.boolean(kEnabledKey).value_or(false)),
      m_lastExport(defaults.date(kLastExportKey).value_or(QDateTime::currentDateTimeUtc().addSecs(-1800)))
{
    // With one thread, uploads run one after another in the order they were started.
    m_uploads.setMaxThreadCount(1);
}

TesterMode::~TesterMode()
{
    stopTimer();
    // A running task uses this object, its client and its process log, so the members must not go
    // before it ends.
    m_uploads.waitForDone();
}

void TesterMode::start()
{
    if (!m_enabled)
        return;
    DebugLog::log(
        QStringLiteral("tester: session start (v%1 build %2)").arg(AppInfo::shortVersion(), AppInfo::buildNumber()));
    scheduleTimer();
    upload();
}

void TesterMode::toggle()
{
    m_enabled = !m_enabled;
    m_defaults.setBool(kEnabledKey, m_enabled);
    if (m_enabled) {
        DebugLog::log(QStringLiteral("tester: mode ON"));
        scheduleTimer();
        upload();
    } else {
        DebugLog::log(QStringLiteral("tester: mode OFF"));
        // upload() does not look at m_enabled, so the stretch up to the switch-off still goes out.
        upload();
        stopTimer();
    }
    emit enabledChanged(m_enabled);
}

void TesterMode::scheduleTimer()
{
    stopTimer();
    m_timer = m_scheduler.after(uploadIntervalMs, [this] {
        // The task that is running has no pending ID any more; clearing it first keeps
        // stopTimer(), called by scheduleTimer(), from cancelling a finished task.
        m_timer.reset();
        scheduleTimer();
        upload();
    });
}

void TesterMode::stopTimer()
{
    if (m_timer)
        m_scheduler.cancel(*m_timer);
    m_timer.reset();
}

// The result can be up to three bytes shorter than maxBytes. For "aé" (61 C3 A9) and a limit of 1,
// the cut falls on A9, a continuation byte, so it moves to the end and the result is empty.
QByteArray TesterMode::utf8Tail(const QString& text, qsizetype maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype from = bytes.size() - maxBytes;
    // Continuation bytes (10xxxxxx) would start inside a character.
    while (from < bytes.size() && (uchar(bytes.at(from)) & 0xC0) == 0x80)
        ++from;
    return bytes.mid(from);
}

QString TesterMode::exportProcessLog(const QDateTime& since) const
{
    QString reason;
    const auto entries = m_processLog.entriesSince(since, maxExportLines, &reason);
    // A failed export becomes a line of the log, so the debug log is still sent.
    if (!entries)
        return QStringLiteral("(oslog export failed: %1)").arg(reason);
    QStringList lines;
    lines.reserve(entries->size());
    for (const ProcessLog::Entry& e : *entries)
        lines.append(e.time.toUTC().toString(Qt::ISODate) + QStringLiteral(" [") + e.category + QStringLiteral("] ") +
                     e.message);
    return lines.join(QLatin1Char('\n'));
}

void TesterMode::upload()
{
    const QDateTime since = m_lastExport;
    // The window moves on before the work starts, so the next upload begins where this one was
    // asked for, even if this one is still waiting in the pool.
    m_lastExport = QDateTime::currentDateTimeUtc();
    m_defaults.setDate(kLastExportKey, m_lastExport);
    const QString tail = DebugLog::tail();
    const QString installID = ImproveConfig(m_defaults).installID();

    m_uploads.start([this, since, tail, installID] {
        // The process log comes last because utf8Tail() keeps the end: over the limit, the debug
        // log is cut first.
        const QString text = QStringLiteral("== app log (DebugLog) ==\n") + tail +
                             QStringLiteral("\n\n== unified log (own process, since ") + describe(since) +
                             QStringLiteral(") ==\n") + exportProcessLog(since);
        WebRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/api/testlog");
        request.timeoutMs = requestTimeoutMs;
        request.body = QJsonObject{
            {QStringLiteral("type"), QStringLiteral("testlog")},
            {QStringLiteral("app"), QStringLiteral("tovanelle")},
            {QStringLiteral("installID"), installID},
            {QStringLiteral("appVersion"), AppInfo::shortVersion()},
            {QStringLiteral("build"), AppInfo::buildNumber()},
            {QStringLiteral("osVersion"), QSysInfo::prettyProductName()},
            {QStringLiteral("log"), QString::fromUtf8(utf8Tail(text, maxLogBytes))},
        };
        // The reply is not looked at.
        m_client.send(request, this, [](const WebReply&) {});
    });
}

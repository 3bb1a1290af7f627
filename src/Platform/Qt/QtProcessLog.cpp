/*
 * Routes Qt's messages through a static handler, which finds the installed log through a global
 * atomic pointer because Qt's handler is a plain function with no user argument. A message is
 * stored under the mutex, then passed to the replaced handler after the lock is released. Reading
 * copies entries under the same mutex.
 */
#include "Platform/Qt/QtProcessLog.h"

#include <atomic>

namespace {
std::atomic<QtProcessLog*> g_installed{nullptr};
}

QtProcessLog::QtProcessLog(qsizetype capacity) : m_capacity(capacity) {}

QtProcessLog::~QtProcessLog()
{
    uninstall();
}

void QtProcessLog::install()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_installed)
            return;
        m_installed = true;
    }
    g_installed = this;
    m_previous = qInstallMessageHandler(&QtProcessLog::handle);
}

void QtProcessLog::uninstall()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_installed)
            return;
        m_installed = false;
    }
    // Put back before the pointer is cleared: with a null pointer handle() returns without passing
    // the message on.
    qInstallMessageHandler(m_previous);
    g_installed = nullptr;
}

void QtProcessLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtProcessLog* log = g_installed.load();
    if (!log)
        return;
    log->keep(type, context, message);
    if (log->m_previous)
        log->m_previous(type, context, message);
}

void QtProcessLog::keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    Entry entry{QDateTime::currentDateTimeUtc(), QString::fromUtf8(context.category ? context.category : "default"),
                message};
    QMutexLocker lock(&m_mutex);
    m_entries.push_back(std::move(entry));
    while (qsizetype(m_entries.size()) > m_capacity)
        m_entries.pop_front();
}

std::optional<QList<ProcessLog::Entry>> QtProcessLog::entriesSince(const QDateTime& since, qsizetype limit,
                                                                   QString* reason) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_installed) {
        if (reason)
            *reason = QStringLiteral("this process's messages are not being kept");
        return std::nullopt;
    }
    QList<Entry> out;
    // Going from the oldest, the limit drops the newest matches: with three matches and a limit of
    // 2, the first two are returned.
    for (const Entry& e : m_entries) {
        if (out.size() >= limit)
            break;
        if (e.time >= since)
            out.append(e);
    }
    return out;
}

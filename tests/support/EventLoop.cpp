/*
 * Alternates short rounds of event processing with short sleeps until a condition holds or the
 * time is up.
 */
#include "EventLoop.h"

#include "Platform/Pasteboard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace EventLoop {
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so a timeout of 0 still checks it once.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Read `from` before triggering the change, or the change may already be counted in it.
bool waitForChange(Pasteboard& pasteboard, qint64 from, int timeoutMs)
{
    return waitUntil([&] { return pasteboard.changeCount() != from; }, timeoutMs);
}

void spin(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}
} // namespace EventLoop

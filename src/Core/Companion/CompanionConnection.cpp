/*
 * Runs a non-blocking line protocol over one socket, driven by two notifiers and a stall timer.
 * Readable bytes gather in m_readBuffer, and complete lines are handed to onLine. send() places a
 * line in m_out or m_next, and flush() writes until the kernel would block, then lets the write
 * notifier call it again. Errors, end of stream and the stall timer end in fail(), which closes
 * first and then reports through onClosed. A negative m_fd marks the closed state.
 */
#include "Core/Companion/CompanionConnection.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

CompanionConnection::CompanionConnection(int fd, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_fd(fd), m_scheduler(scheduler),
      m_readNotifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      m_writeNotifier(new QSocketNotifier(fd, QSocketNotifier::Write, this))
{
    // A socket with room to send is writable nearly all the time, so this notifier stays off until
    // flush() leaves bytes behind; otherwise it would keep firing with nothing to write.
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &CompanionConnection::readable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &CompanionConnection::flush);
}

CompanionConnection::~CompanionConnection()
{
    close();
}

void CompanionConnection::close()
{
    if (m_fd < 0)
        return;
    // The notifiers may be inside their own signal: switch them off, they go with this object.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    cancelStallTimer();
    ::close(m_fd);
    m_fd = -1;
    m_readBuffer.clear();
    m_out.clear();
    m_outOffset = 0;
    m_next.reset();
}

void CompanionConnection::fail()
{
    close();
    if (onClosed)
        onClosed();
}

void CompanionConnection::readable()
{
    if (m_fd < 0)
        return;
    char chunk[kReadSize];
    const ssize_t n = ::read(m_fd, chunk, sizeof(chunk));
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n <= 0) {
        fail();
        return;
    }
    // Older bytes were already searched without finding a line feed, so the first search starts at
    // the new ones.
    const qsizetype scanFrom = m_readBuffer.size();
    m_readBuffer.append(chunk, n);

    // onLine may delete this object; the guarded pointer shows that before a member is touched
    // again.
    QPointer<CompanionConnection> self(this);
    qsizetype start = 0;
    for (qsizetype end = m_readBuffer.indexOf('\n', scanFrom); end >= 0; end = m_readBuffer.indexOf('\n', start)) {
        const QByteArray line = m_readBuffer.sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty() || !onLine)
            continue;
        onLine(line);
        if (!self || m_fd < 0)
            return; // closed while handling: the rest went with the buffer
    }
    m_readBuffer.remove(0, start);
    if (m_readBuffer.size() > kLongestLine)
        fail();
}

void CompanionConnection::send(QByteArray line)
{
    if (m_fd < 0)
        return;
    // With 2000 of 5000 bytes taken, the line must finish or the peer would see two lines mixed,
    // so the new one waits in m_next.
    if (m_out.isEmpty() || m_outOffset == 0) {
        m_out = std::move(line);
        m_outOffset = 0;
        m_next.reset();
    } else {
        m_next = std::move(line);
    }
    flush();
}

void CompanionConnection::flush()
{
    if (m_fd < 0)
        return;
    bool progressed = false;
    while (!m_out.isEmpty()) {
        const ssize_t n = ::send(m_fd, m_out.constData() + m_outOffset, size_t(m_out.size() - m_outOffset),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            fail();
            return;
        }
        progressed = true;
        m_outOffset += n;
        if (m_outOffset == m_out.size()) {
            m_out = m_next.value_or(QByteArray());
            m_outOffset = 0;
            m_next.reset();
        }
    }
    const bool waiting = !m_out.isEmpty();
    m_writeNotifier->setEnabled(waiting);
    // Without progress a running timer is left alone, so repeated send() calls cannot put off the
    // deadline.
    if (!waiting)
        cancelStallTimer();
    else if (progressed || !m_stallTimer)
        armStallTimer();
}

void CompanionConnection::armStallTimer()
{
    cancelStallTimer();
    m_stallTimer = m_scheduler.after(kStallMs, [this] {
        // The task has already fired, so its id is dropped before close() could cancel it.
        m_stallTimer.reset();
        fail();
    });
}

void CompanionConnection::cancelStallTimer()
{
    if (m_stallTimer)
        m_scheduler.cancel(*m_stallTimer);
    m_stallTimer.reset();
}

#pragma once

#include "Platform/Scheduler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <functional>
#include <optional>

class QSocketNotifier;

// One connected socket to the companion, read and written on the main thread without ever waiting on it:
// incoming bytes are cut into lines at line feeds, and outgoing lines go out as the peer takes them.
// Every line this application sends is a full state, so a newer line replaces an older one that has not
// begun to go out. The connection ends (onClosed) at the end of the stream, a read or write error, a line that
// grows past kLongestLine without a line feed, or when the peer takes nothing of what waits for kStallMs.
class CompanionConnection : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kReadSize = 4096;
    static constexpr qsizetype kLongestLine = 1024 * 1024;
    static constexpr int kStallMs = 30000;

    // fd: a connected, non-blocking stream socket, owned from now on.
    CompanionConnection(int fd, Scheduler& scheduler, QObject* parent = nullptr);
    ~CompanionConnection() override;

    // Each complete line, without its line feed; empty lines are passed over.
    std::function<void(QByteArrayView line)> onLine;
    // Called once, when the connection ended by itself; not after close().
    std::function<void()> onClosed;

    bool isOpen() const { return m_fd >= 0; }
    // line: one whole message including its line feed.
    void send(QByteArray line);
    // Closes the socket and drops whatever was read or waits to be written. Safe from inside the callbacks.
    void close();

private:
    void readable();
    void flush();
    void fail();
    void armStallTimer();
    void cancelStallTimer();

    int m_fd;
    Scheduler& m_scheduler;
    QSocketNotifier* m_readNotifier;
    QSocketNotifier* m_writeNotifier;
    QByteArray m_readBuffer;
    // The line going out, how much of it the peer has taken, and the newest line waiting behind it.
    QByteArray m_out;
    qsizetype m_outOffset = 0;
    std::optional<QByteArray> m_next;
    std::optional<Scheduler::TaskID> m_stallTimer;
};

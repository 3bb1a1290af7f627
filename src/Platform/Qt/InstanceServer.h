#pragma once

#include "Platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

// The running instance's end of the single-instance socket: a Unix stream socket that takes one line from
// each connection of a peer of this user and answers "ok". Bounded so that no client can shut it: at most
// kMaxConnections at once (more are closed as they come), each closed kDeadlineMs after it came unless its
// line came first, and running out of file descriptors closes the waiting connection, not the server.
// (QLocalServer closes itself for good and deletes its socket file when an accept fails that way.)
class InstanceServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 16;
    static constexpr int kDeadlineMs = 1000;
    // The longest line taken, without its line feed.
    static constexpr qsizetype kMaxLine = 64 * 1024;
    // How long accepting pauses when no descriptor is left.
    static constexpr int kResumeMs = 100;

    // The connections' deadlines and the pause in accepting run on scheduler.
    explicit InstanceServer(Scheduler& scheduler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at path, which must not exist; false with the reason otherwise.
    bool listen(const QString& path, QString* reason);
    int connectionCount() const { return m_connections; }

signals:
    // A non-empty line, already answered.
    void lineReceived(const QString& line);

private:
    class Connection;

    void acceptPending();
    bool acceptIntoSpare();
    void pauseAccepting();
    void closed(const QByteArray& line);

    int m_fd = -1;
    int m_spare = -1; // held open so that a connection can still be taken and closed when none is left
    QSocketNotifier* m_notifier = nullptr;
    Scheduler& m_scheduler;
    std::optional<Scheduler::TaskID> m_resume;
    int m_connections = 0;
    bool m_reportedShortage = false;
};

#include "Platform/Qt/InstanceServer.h"

#include "Platform/SystemLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {
int openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool peerIsSameUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}
} // namespace

// One accepted connection, until its line has come, it ended, or its time ran out.
class InstanceServer::Connection : public QObject {
public:
    Connection(int fd, InstanceServer* server)
        : QObject(server), m_fd(fd), m_server(server), m_scheduler(server->m_scheduler)
    {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Connection::read);
        // m_deadline is emptied first, so that finish() does not cancel the task that is just
        // running.
        m_deadline = m_scheduler.after(kDeadlineMs, [this] {
            m_deadline.reset();
            finish({});
        });
    }
    // After finish() both members are already cleared, so this releases something only for a
    // connection deleted while still open, as when the server goes.
    ~Connection() override
    {
        if (m_deadline)
            m_scheduler.cancel(*m_deadline);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0)
                return finish({});
            m_buffer.append(chunk, n);
            if (const qsizetype end = m_buffer.indexOf('\n'); end >= 0) {
                // Whatever else came in the same read, a line is taken only up to the limit.
                if (end > kMaxLine)
                    return finish({});
                static constexpr char ok[] = "ok\n";
                // A few bytes into an empty socket buffer: never blocks, and a peer gone meanwhile is no signal.
                ::send(m_fd, ok, sizeof(ok) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                return finish(m_buffer.left(end));
            }
            if (m_buffer.size() > kMaxLine)
                return finish({});
        }
    }

private:
    void finish(const QByteArray& line)
    {
        // m_fd doubles as the mark of a finished connection, so closed() is reached at most once
        // and the count drops once.
        if (m_fd < 0)
            return;
        if (m_deadline)
            m_scheduler.cancel(*std::exchange(m_deadline, std::nullopt));
        // Disabled before the close, since the descriptor number may be reused at once and the
        // notifier would then watch a stranger's.
        m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
        // Not deleted here: this may run inside the notifier's own signal.
        deleteLater();
        m_server->closed(line);
    }

    int m_fd;
    InstanceServer* m_server;
    // Its own reference: the connections are deleted with the server, after the server's own members.
    Scheduler& m_scheduler;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<Scheduler::TaskID> m_deadline;
    QByteArray m_buffer;
};

InstanceServer::InstanceServer(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler) {}

InstanceServer::~InstanceServer()
{
    if (m_resume)
        m_scheduler.cancel(*m_resume);
    // The connections are children and close their own descriptors.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_spare >= 0)
        ::close(m_spare);
}

bool InstanceServer::listen(const QString& path, QString* reason)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that fills sun_path is refused too, which leaves at least one byte of the zeroed
    // address as terminator.
    if (name.size() >= qsizetype(sizeof(address.sun_path))) {
        *reason = QStringLiteral("the socket path is too long");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Nobody can connect before listen(), so the socket file already has its owner-only mode when
    // the first peer gets in.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(name.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        // Closed only after the reason was built, as close() may change errno.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_spare = openSpare();
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptPending);
    return true;
}

void InstanceServer::acceptPending()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // These concern one call or one waiting connection, not the listening socket, so the
            // loop goes on to the next.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if ((errno == EMFILE || errno == ENFILE) && acceptIntoSpare())
                continue;
            // Out of descriptors (or kernel memory) with no spare to help: try again shortly rather than
            // being woken at once by the same waiting connection.
            pauseAccepting();
            return;
        }
        if (m_connections >= kMaxConnections || !peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        // Counted before read(), which may finish the connection at once and so lower the count
        // again through closed().
        ++m_connections;
        auto* connection = new Connection(fd, this);
        // The line is often there already.
        connection->read();
    }
}

// Frees the spare descriptor so that accept4() can use its number, closes the connection taken
// with it and opens the spare again. True only when both worked; otherwise the caller pauses
// instead of looping.
bool InstanceServer::acceptIntoSpare()
{
    // Never reset, so the shortage is logged once in the server's life.
    if (!m_reportedShortage) {
        m_reportedShortage = true;
        SystemLog::write(QStringLiteral("Tovanelle: out of file descriptors; instance connections are closed "
                                        "unanswered until some are free."));
    }
    if (m_spare < 0)
        return false;
    ::close(m_spare);
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    m_spare = openSpare();
    return fd >= 0 && m_spare >= 0;
}

void InstanceServer::pauseAccepting()
{
    m_notifier->setEnabled(false);
    // One pending resume is enough; a second would overwrite the id that the destructor needs to
    // cancel.
    if (m_resume)
        return;
    m_resume = m_scheduler.after(kResumeMs, [this] {
        // Cleared before acceptPending(), which may have to pause again and would otherwise
        // schedule nothing, leaving the notifier disabled.
        m_resume.reset();
        m_notifier->setEnabled(true);
        acceptPending();
    });
}

void InstanceServer::closed(const QByteArray& line)
{
    --m_connections;
    // A connection that ended without a line passes an empty one, and a line of blanks trims to
    // one; neither is emitted.
    if (const QString text = QString::fromUtf8(line).trimmed(); !text.isEmpty())
        emit lineReceived(text);
}

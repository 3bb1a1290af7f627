/*
 * Accepts connections on a Unix-domain socket and splits the incoming bytes into lines, driven by
 * socket notifiers on the thread's event loop. accept() installs a notifier for the new client,
 * readable() fills the line list, and closeClient() ends the connection from either side. Received
 * lines and the connection count outlive a connection, while an unfinished line does not. The wait
 * functions run the event loop, without which nothing is accepted or read.
 */
#include "support/FakeCompanion.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

FakeCompanion::FakeCompanion(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    QDir().mkpath(QFileInfo(m_path).path());
    // bind() fails when the path already exists, so a socket file left by an earlier run has to go
    // first.
    QFile::remove(m_path);
    const QByteArray name = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that fills sun_path is refused too, which keeps room for the terminating zero left by
    // the zeroed struct.
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 8) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_listenNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &FakeCompanion::accept);
}

FakeCompanion::~FakeCompanion()
{
    closeClient();
    stopListening();
    QFile::remove(m_path);
}

void FakeCompanion::stopListening()
{
    if (m_listener < 0)
        return;
    // The notifier goes before its descriptor is closed, so it does not watch a closed or reused
    // number.
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
}

void FakeCompanion::accept()
{
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    closeClient();
    m_client = fd;
    ++m_connections;
    m_clientNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // A pause set before or between connections applies to the new one as well.
    m_clientNotifier->setEnabled(m_reading);
    connect(m_clientNotifier, &QSocketNotifier::activated, this, &FakeCompanion::readable);
}

void FakeCompanion::readable()
{
    char chunk[65536];
    const ssize_t n = ::read(m_client, chunk, sizeof(chunk));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero is the end of the stream and other errors are treated the same way.
    if (n <= 0) {
        closeClient();
        return;
    }
    m_buffer.append(chunk, n);
    qsizetype end;
    // A read may end in mid-line, so the rest stays buffered: "a\nb" followed by "c\n" yields "a"
    // and then "bc".
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        m_lines.append(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
    }
}

void FakeCompanion::closeClient()
{
    if (m_client < 0)
        return;
    delete m_clientNotifier;
    m_clientNotifier = nullptr;
    ::close(m_client);
    m_client = -1;
    // Half a line from this connection must not be joined to the first line of the next.
    m_buffer.clear();
}

void FakeCompanion::dropConnection()
{
    closeClient();
}

void FakeCompanion::setReading(bool reading)
{
    m_reading = reading;
    if (m_clientNotifier)
        m_clientNotifier->setEnabled(reading);
}

void FakeCompanion::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    // The client is checked again in each round because the event loop run below may close it.
    while (m_client >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a departed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(m_client, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_client, POLLOUT, 0};
            ::poll(&p, 1, 100);
            // Lets the peer's side run when it lives on this same thread; otherwise a full socket
            // might not drain.
            EventLoop::spin(1);
        } else {
            return;
        }
    }
}

QList<QJsonObject> FakeCompanion::messages() const
{
    QList<QJsonObject> out;
    for (const QByteArray& line : m_lines)
        out.append(QJsonDocument::fromJson(line).object());
    return out;
}

QJsonObject FakeCompanion::lastMessage() const
{
    return m_lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(m_lines.last()).object();
}

// n is the total since construction, not the number of new lines.
bool FakeCompanion::waitForLines(qsizetype n, int timeoutMs)
{
    return EventLoop::waitUntil([&] { return m_lines.size() >= n; }, timeoutMs);
}

bool FakeCompanion::waitForConnections(int n, int timeoutMs)
{
    return EventLoop::waitUntil([&] { return m_connections >= n; }, timeoutMs);
}

bool FakeCompanion::waitForDisconnect(int timeoutMs)
{
    return EventLoop::waitUntil(
        [&] {
            if (m_client < 0)
                return true;
            // Without reading, the end of the stream shows as a hang-up.
            pollfd p{m_client, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLRDHUP))) {
                // Closing here could lose lines still unread in the socket.
                if (m_reading)
                    return false; // the read handler sees it and closes
                closeClient();
                return true;
            }
            return false;
        },
        timeoutMs);
}

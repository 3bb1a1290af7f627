#include "Platform/Qt/UrlCallback.h"

#include "Platform/AppInfo.h"
#include "Platform/Paths.h"
#include "Platform/Qt/InstanceServer.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace {
// The uid of the process at the other end; none when it cannot be told.
std::optional<uid_t> peerUid(const QLocalSocket& socket)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return std::nullopt;
    return cred.uid;
}
// Between tries while the running instance has no connection to spare.
constexpr int kRetryPauseMs = 50;
} // namespace

const qsizetype UrlCallback::kMaxUrlBytes = InstanceServer::kMaxLine;

UrlCallback::UrlCallback(Scheduler& scheduler, QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath.isEmpty() ? defaultSocketPath() : socketPath),
      m_inRuntimeDir(socketPath.isEmpty()), m_scheduler(scheduler)
{
}

UrlCallback::~UrlCallback() = default;

QString UrlCallback::defaultSocketPath()
{
    return Paths::runtimeDir() + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral("/instance.sock");
}

UrlCallback::Listen UrlCallback::listen()
{
    if (m_server)
        return Listen::listening;
    QString reason;
    // Only the default path lies in the runtime directory; for a path given by the caller, just
    // its own folder is checked below.
    if (m_inRuntimeDir && !Paths::secureRuntimeDir(&reason))
        return refuse(reason);
    if (!Paths::makeOwnPrivateDir(QFileInfo(m_socketPath).absolutePath(), &reason))
        return refuse(reason);
    // A live instance accepts the connection even while it is busy; a socket file left by a crashed one
    // refuses it, and is replaced.
    if (QFileInfo::exists(m_socketPath) || QFileInfo(m_socketPath).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(500)) {
            // An unknown uid compares unequal to a real one, so a peer that cannot be identified
            // is refused too.
            if (peerUid(probe) == getuid())
                return Listen::anotherInstance;
            return refuse(m_socketPath + QStringLiteral(" is listened on by another user"));
        }
        // This also clears a dangling symbolic link, which exists() reports as absent.
        QFile::remove(m_socketPath);
    }
    auto* server = new InstanceServer(m_scheduler, this);
    if (!server->listen(m_socketPath, &reason)) {
        delete server;
        return refuse(m_socketPath + QStringLiteral(": ") + reason);
    }
    m_server = server;
    connect(m_server, &InstanceServer::lineReceived, this, &UrlCallback::urlReceived);
    return Listen::listening;
}

UrlCallback::Listen UrlCallback::refuse(QString reason)
{
    m_refusal = std::move(reason);
    return Listen::refused;
}

UrlCallback::HandOver UrlCallback::forward(const QString& url, int timeoutMs) const
{
    QString text = url;
    text.remove(QLatin1Char('\n'));
    const QByteArray line = text.toUtf8();
    // Cut short, a sign-in callback would lose its state or code; the instance would drop it whole.
    if (line.size() > kMaxUrlBytes)
        return HandOver::tooLong;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (tryForward(line, deadline)) {
        case Attempt::taken:
            return HandOver::handedOver;
        case Attempt::wrongPeer:
            return HandOver::noAnswer;
        case Attempt::again:
            break;
        }
        if (deadline.hasExpired())
            return HandOver::noAnswer;
        QThread::msleep(ulong(qMin<qint64>(kRetryPauseMs, deadline.remainingTime())));
    }
}

UrlCallback::Attempt UrlCallback::tryForward(const QByteArray& line, const QDeadlineTimer& deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Attempt::again;
    // A sign-in callback's code goes to no one but this user.
    if (peerUid(socket) != getuid())
        return Attempt::wrongPeer;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Attempt::again;
    while (!socket.canReadLine()) {
        // Closed unread: every connection the instance can take was busy.
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return Attempt::again;
    }
    return socket.readLine().trimmed() == "ok" ? Attempt::taken : Attempt::again;
}

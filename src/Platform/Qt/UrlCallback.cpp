#include "Platform/Qt/UrlCallback.h"

#include "Platform/AppInfo.h"
#include "Platform/Paths.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr qint64 kMaxMessage = 64 * 1024;

bool peerIsSameUser(const QLocalSocket* socket)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}
} // namespace

UrlCallback::UrlCallback(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath))
{
}

UrlCallback::~UrlCallback() = default;

QString UrlCallback::defaultSocketPath()
{
    return Paths::runtimeDir() + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral("/instance.sock");
}

bool UrlCallback::listen()
{
    if (m_server)
        return true;
    if (!Paths::makePrivateDir(QFileInfo(m_socketPath).absolutePath()))
        return false;
    // A live instance accepts the connection even while it is busy; a socket file left by a crashed one
    // refuses it, and is replaced.
    if (QFileInfo::exists(m_socketPath)) {
        QLocalSocket probe;
        probe.connectToServer(m_socketPath);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(m_socketPath);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &UrlCallback::acceptPending);
    return true;
}

void UrlCallback::acceptPending()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        // One line: the URL (possibly empty), answered with "ok".
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QString url = QString::fromUtf8(socket->readLine()).trimmed();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!url.isEmpty())
                emit urlReceived(url);
        });
    }
}

bool UrlCallback::forward(const QString& url, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QString line = url;
    line.remove(QLatin1Char('\n'));
    socket.write(line.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

/*
 * Opens a Unix-domain stream connection and hands over its descriptor only after checking the
 * peer's user, the file type and the file's owner. Ordinary failures return a default Result,
 * whose outcome is failed, while a check that does not hold goes through refuse(), which closes
 * the descriptor and carries a reason. On success the caller owns the descriptor.
 */
#include "Core/Companion/CompanionSocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

CompanionSocket::Result refuse(int fd, const QString& reason)
{
    if (fd >= 0)
        ::close(fd);
    return {CompanionSocket::Outcome::refused, -1, reason};
}

} // namespace

CompanionSocket::Result CompanionSocket::connectTo(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte of sun_path must stay zero as the terminator, so a name as long as the array is
    // turned away; an embedded zero would cut the name short.
    if (name.isEmpty() || name.size() >= qsizetype(sizeof(address.sun_path)) || name.contains('\0'))
        return refuse(-1, QStringLiteral("the socket path does not fit a socket address: %1").arg(path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return {};
    }

    const uid_t self = ::getuid();
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return refuse(fd, QStringLiteral("cannot tell who listens at %1").arg(path));
    if (peer.uid != self)
        return refuse(fd, QStringLiteral("the listener at %1 runs as uid %2").arg(path).arg(peer.uid));
    // lstat() does not follow links, so a symbolic link to a socket is refused as well.
    struct stat file {};
    if (::lstat(name.constData(), &file) != 0 || !S_ISSOCK(file.st_mode))
        return refuse(fd, QStringLiteral("%1 is not a socket").arg(path));
    if (file.st_uid != self)
        return refuse(fd, QStringLiteral("%1 belongs to uid %2").arg(path).arg(file.st_uid));
    return {Outcome::connected, fd, {}};
}

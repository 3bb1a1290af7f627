/*
 * Mounts a size-limited tmpfs over a temporary folder so that tests meet genuine "disk full" and
 * "read-only" errors. The constructor only records a failed mount, so callers check mounted()
 * before relying on the limit.
 */
#include "support/SmallFileSystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(qint64 bytes) : m_options(QStringLiteral("size=%1,mode=0700").arg(bytes))
{
    const QByteArray target = QFile::encodeName(path());
    m_mounted = ::mount("tmpfs", target.constData(), "tmpfs", 0, m_options.toLatin1().constData()) == 0;
    if (!m_mounted)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
}

SmallFileSystem::~SmallFileSystem()
{
    // Detaching works even while files on the mount are still open. It happens before the
    // temporary folder, a member, is removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    // Large chunks first, then single bytes, until not one more fits.
    static const QByteArray chunk(64 * 1024, 'x');
    // A failed or short write moves on to half the size: 65536, 32768 and so on down to 1, which
    // closes the last gap.
    for (qsizetype size = chunk.size(); size >= 1; size /= 2) {
        while (::write(fd, chunk.constData(), size_t(size)) == ssize_t(size)) {
        }
    }
    // Holds the error of the last one-byte write; it is read before close(), which may change
    // errno.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallFileSystem::release()
{
    QFile::remove(fillerPath());
}

bool SmallFileSystem::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", flags, m_options.toLatin1().constData()) ==
           0;
}

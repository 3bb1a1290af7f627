#include "support/FileModes.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace FileModes {
int of(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

namespace {
QString described(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    const char* kind = S_ISDIR(st.st_mode)   ? "folder"
                       : S_ISREG(st.st_mode) ? "file"
                       : S_ISLNK(st.st_mode) ? "link"
                                             : "other";
    return QStringLiteral("%1 (%2) 0%3").arg(path, QLatin1String(kind)).arg(st.st_mode & 07777, 0, 8);
}

bool isPrivate(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return (st.st_mode & 07777) == 0700;
    if (S_ISREG(st.st_mode))
        return (st.st_mode & 07777) == 0600;
    // A socket is reached only through its folder.
    return S_ISSOCK(st.st_mode);
}
} // namespace

std::string notPrivate(const QString& root)
{
    QStringList out;
    if (!isPrivate(root))
        out.append(described(root));
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isPrivate(path))
            out.append(described(path));
    }
    return out.join(u'\n').toStdString();
}

bool writeWithUmask(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

Umask::Umask(mode_t mask) : m_old(::umask(mask)) {}
Umask::~Umask()
{
    ::umask(m_old);
}
} // namespace FileModes

#include "Platform/Paths.h"

#include "Platform/AppInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString envDir(const char* name, const QString& fallback)
{
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    // The XDG rules ignore relative paths.
    return (!value.isEmpty() && QDir::isAbsolutePath(value)) ? value : fallback;
}
QString fallbackRuntimeDir()
{
    // The user ID keeps the fallback folders of different users apart in the shared /tmp.
    return QStringLiteral("/tmp/tovanelle-%1").arg(getuid());
}
} // namespace

namespace Paths {
QString dataHome()
{
    return envDir("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}
QString configHome()
{
    return envDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}
QString runtimeDir()
{
    return envDir("XDG_RUNTIME_DIR", fallbackRuntimeDir());
}
QString historyDir()
{
    return dataHome() + QStringLiteral("/Tovanelle");
}
QString appSupportDir()
{
    return dataHome() + QLatin1Char('/') + AppInfo::bundleIdentifier();
}
QString crashDir()
{
    return appSupportDir() + QStringLiteral("/crashes");
}
QString companionDir()
{
    return dataHome() + QStringLiteral("/Quenbyhurst");
}
QString defaultsFile()
{
    return configHome() + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral("/defaults.json");
}

bool makeFolders(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    // The missing folders, the deepest first: each is made with its final mode, never opened up first.
    QStringList missing;
    struct stat st {};
    for (QString at = clean; !at.isEmpty(); at = QFileInfo(at).path()) {
        if (::stat(QFile::encodeName(at).constData(), &st) == 0)
            break;
        if (errno != ENOENT)
            return false;
        missing.prepend(at);
        if (at == QFileInfo(at).path())
            break;
    }
    for (const QString& folder : std::as_const(missing))
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    return ::stat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makePrivateDir(const QString& path)
{
    if (!makeFolders(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    if (st.st_uid != getuid() || (st.st_mode & 077) == 0)
        return true;
    return ::chmod(name.constData(), 0700) == 0;
}

bool isOwnDir(const QString& path, QString* reason)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        *reason = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISLNK(st.st_mode))
        *reason = path + QStringLiteral(" is a symbolic link");
    else if (!S_ISDIR(st.st_mode))
        *reason = path + QStringLiteral(" is not a folder");
    else if (st.st_uid != getuid())
        *reason = path + QStringLiteral(" belongs to another user");
    else if ((st.st_mode & 022) != 0)
        *reason = path + QStringLiteral(" is writable by other users");
    else
        return true;
    return false;
}

bool makeOwnPrivateDir(const QString& path, QString* reason)
{
    makeFolders(QFileInfo(path).path());
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *reason = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!isOwnDir(path, reason))
        return false;
    struct stat st {};
    // Only we could put anything in it: closed to the others now.
    if (::lstat(name.constData(), &st) == 0 && ((st.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0))
        return true;
    *reason = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool secureRuntimeDir(QString* reason)
{
    // The paths are compared, not the variable, so a variable that names the fallback folder gets
    // the same checks. With a different folder, reason is left untouched.
    return runtimeDir() != fallbackRuntimeDir() || makeOwnPrivateDir(fallbackRuntimeDir(), reason);
}
} // namespace Paths

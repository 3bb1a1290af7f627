#include "Platform/Paths.h"

#include "Platform/AppInfo.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {
QString envDir(const char* name, const QString& fallback)
{
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    // The XDG rules ignore relative paths.
    return (!value.isEmpty() && QDir::isAbsolutePath(value)) ? value : fallback;
}
} // namespace

namespace Paths {
QString dataHome() { return envDir("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }
QString configHome() { return envDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }
QString runtimeDir()
{
    return envDir("XDG_RUNTIME_DIR", QStringLiteral("/tmp/tovanelle-%1").arg(getuid()));
}
QString historyDir() { return dataHome() + QStringLiteral("/Tovanelle"); }
QString appSupportDir() { return dataHome() + QLatin1Char('/') + AppInfo::bundleIdentifier(); }
QString companionDir() { return dataHome() + QStringLiteral("/Quenbyhurst"); }
QString defaultsFile() { return configHome() + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral("/defaults.json"); }

bool makePrivateDir(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace Paths

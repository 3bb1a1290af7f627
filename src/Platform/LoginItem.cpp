/*
 * Registers the application for login by writing a desktop entry into the autostart folder, and
 * unregisters it by deleting that file. The file is the only state: every operation works out its
 * path through entryPath(), so registering again replaces the same entry.
 */
#include "Platform/LoginItem.h"

#include "Platform/AppInfo.h"
#include "Platform/AtomicFile.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

XdgLoginItem::XdgLoginItem(QString execPath, QString autostartDir)
    : m_execPath(std::move(execPath)), m_autostartDir(std::move(autostartDir))
{
}

XdgLoginItem& XdgLoginItem::shared()
{
    // Built on first use with both arguments empty, so the folder and program are worked out at
    // each call.
    static XdgLoginItem item;
    return item;
}

QString XdgLoginItem::entryPath() const
{
    const QString dir = m_autostartDir.isEmpty() ? Paths::configHome() + QStringLiteral("/autostart") : m_autostartDir;
    return dir + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral(".desktop");
}

namespace {
// Desktop-entry Exec quoting: the path is one argument, whatever characters it holds. The quoting rule
// applies first, then the string escapes (which double every backslash).
QString quoteExec(const QString& path)
{
    // A $ in the path becomes \$ in the loop and \\$ after the replace; a backslash ends up as
    // four. The replace must come second, as it also doubles the backslashes that the loop added.
    QString quoted;
    for (const QChar ch : path) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            quoted += u'\\';
        quoted += ch;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

bool XdgLoginItem::registerItem(QString* error)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    const QString exec = m_execPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_execPath;
    // The two-argument arg() fills both places in one pass, so a "%2" within the product name is
    // not replaced in turn.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(AppInfo::productName(), quoteExec(exec));
    return AtomicFile::write(path, entry.toUtf8(), error);
}

bool XdgLoginItem::unregisterItem(QString* error)
{
    // An entry that is already gone counts as success, so unregistering twice is harmless.
    QFile file(entryPath());
    if (!file.exists())
        return true;
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool XdgLoginItem::isRegistered() const
{
    return QFile::exists(entryPath());
}

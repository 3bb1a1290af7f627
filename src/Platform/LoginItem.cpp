#include "Platform/LoginItem.h"

#include "Platform/AppInfo.h"
#include "Platform/AtomicFile.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

XdgLoginItem::XdgLoginItem(QString execPath, QString autostartDir)
    : m_execPath(std::move(execPath)), m_autostartDir(std::move(autostartDir))
{
}

QString XdgLoginItem::entryPath() const
{
    const QString dir = m_autostartDir.isEmpty() ? Paths::configHome() + QStringLiteral("/autostart") : m_autostartDir;
    return dir + QLatin1Char('/') + AppInfo::bundleIdentifier() + QStringLiteral(".desktop");
}

namespace {
// The Exec value that starts the program: the path is one argument, whatever characters it holds. The quoting
// rule applies first, then the string escapes (which double every backslash); a "%" is written "%%", since
// it would start a field code. GLib and systemd's autostart look for the program under the path as written,
// before "%%" becomes "%", so such a path is handed to env, which they find, as its argument.
QString execValue(const QString& path)
{
    QString quoted;
    for (const QChar ch : path) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            quoted += u'\\';
        else if (ch == u'%')
            quoted += u'%';
        quoted += ch;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return path.contains(u'%') ? QStringLiteral("env ") + quoted : quoted;
}

// The path as a log line may show it: control characters as \u{XXXX}.
QString visible(const QString& path)
{
    QString out;
    for (const QChar ch : path) {
        if (ch.category() == QChar::Other_Control)
            out += QStringLiteral("\\u{") + QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0') +
                   QLatin1Char('}');
        else
            out += ch;
    }
    return out;
}

bool hasControlCharacter(const QString& path)
{
    return std::any_of(path.begin(), path.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; });
}
} // namespace

bool XdgLoginItem::registerItem(QString* error)
{
    const QString exec = m_execPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_execPath;
    // No entry can be trusted to start it: a line break would end the Exec line early, and desktops do not
    // agree on the escapes for the others.
    if (hasControlCharacter(exec)) {
        if (error)
            *error = QStringLiteral("the program's path %1 holds a control character").arg(visible(exec));
        return false;
    }
    const QString path = entryPath();
    if (!Paths::makeFolders(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(AppInfo::productName(), execValue(exec));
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

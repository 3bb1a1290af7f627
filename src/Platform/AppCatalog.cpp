#include "Platform/AppCatalog.h"

#include "Platform/Clock.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>

#include <algorithm>

AppCatalog::AppCatalog(const Clock& clock, QStringList dataDirs, QString locale)
    : m_clock(clock), m_dataDirs(std::move(dataDirs)), m_locale(std::move(locale))
{
}

namespace {
AppCatalog* g_shared = nullptr;
} // namespace

AppCatalog& AppCatalog::shared()
{
    if (!g_shared)
        qFatal("AppCatalog::shared() before the application registered one");
    return *g_shared;
}

void AppCatalog::setShared(AppCatalog* catalog)
{
    g_shared = catalog;
}

QString AppCatalog::locale() const
{
    return m_locale.isEmpty() ? QLocale().name() : m_locale;
}

QStringList AppCatalog::dataDirs() const
{
    if (!m_dataDirs.isEmpty())
        return m_dataDirs;
    // The user's own folder comes first, so its entries win over system ones with the same ID.
    QStringList dirs{Paths::dataHome()};
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : system.split(u':', Qt::SkipEmptyParts))
        dirs.append(dir);
    return dirs;
}

void AppCatalog::index()
{
    QHash<QString, DesktopEntry> found;
    QSet<QString> seen; // IDs already decided by an earlier folder, hidden ones included
    QStringList folders;
    QList<QPair<QString, QString>> unread; // path and ID of each file that gave no entry
    for (const QString& dataDir : dataDirs()) {
        const QString root = QDir(dataDir).filePath(QStringLiteral("applications"));
        // A folder that is not there yet is watched through the nearest one that is, which sees it made.
        QString existing = root;
        while (!QFileInfo(existing).isDir() && QFileInfo(existing).dir().path() != existing)
            existing = QFileInfo(existing).dir().path();
        folders.append(existing);
        // Matched by hand: a name filter would compile into a regular expression, and with it bring the
        // regex engine into memory at the palette's first opening.
        QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileInfo().isDir()) {
                folders.append(path);
                continue;
            }
            if (!path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
                continue;
            QString id = QDir(root).relativeFilePath(path);
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            auto entry = DesktopEntry::read(path, id);
            if (!entry)
                unread.append({path, id});
            else if (!entry->hidden)
                found.insert(id, *entry);
        }
    }
    // An installer that writes a new entry in place makes the folder tell of the file while it is still empty,
    // and tells nothing of what it writes then: such a file is watched itself until it reads as an entry, and
    // read once more now that the watch is on, so what was written in between is not missed either.
    QStringList files;
    for (const auto& [path, id] : std::as_const(unread))
        files.append(path);
    watch(folders, files);
    for (const auto& [path, id] : std::as_const(unread)) {
        if (auto entry = DesktopEntry::read(path, id); entry && !entry->hidden)
            found.insert(id, *entry);
    }
    m_entries = std::move(found);
    m_order = m_entries.keys();
    std::sort(m_order.begin(), m_order.end());
    m_indexed = true;
    m_stale = false;
    m_indexedAt = m_clock.uptime();
}

void AppCatalog::watch(const QStringList& folders, const QStringList& files)
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        const auto stale = [this] {
            m_stale = true;
            emit changed();
        };
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, stale);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, stale);
    }
    const QStringList watched = m_watcher->directories() + m_watcher->files();
    QStringList wanted = folders + files;
    wanted.removeDuplicates();
    QStringList gone;
    for (const QString& path : watched)
        if (!wanted.contains(path))
            gone.append(path);
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString& path : std::as_const(wanted))
        if (!watched.contains(path))
            added.append(path);
    // A folder that cannot be watched (the system's limit reached) is still read again by the picker.
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void AppCatalog::indexIfDue(bool miss)
{
    if (!m_indexed || m_stale || (miss && m_clock.uptime() - m_indexedAt >= refreshInterval))
        index();
}

std::optional<DesktopEntry> AppCatalog::entry(const QString& id)
{
    if (id.isEmpty())
        return std::nullopt;
    indexIfDue(false);
    auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd()) {
        // The rebuild may have replaced m_entries, which invalidates the iterator, so the lookup
        // is repeated even when nothing was scanned.
        indexIfDue(true);
        it = m_entries.constFind(id);
        if (it == m_entries.constEnd())
            return std::nullopt;
    }
    return it.value();
}

std::optional<DesktopEntry> AppCatalog::find(const WindowHints& hints) const
{
    auto byId = [this](QString id) -> std::optional<DesktopEntry> {
        // Hints may be a bare ID, an ID with the suffix or a whole path: "/opt/x/viewer.desktop"
        // is looked up as "viewer". The case must match here.
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(int(sizeof(".desktop") - 1));
        const auto it = m_entries.constFind(QFileInfo(id).fileName());
        return it == m_entries.constEnd() ? std::nullopt : std::optional(it.value());
    };
    // Entries with NoDisplay are matched only when no listed entry matches the same way.
    auto first = [this](auto matches) -> std::optional<DesktopEntry> {
        // Walks the IDs in sorted order, so the same hints give the same entry whatever the hash
        // order is. The first match with NoDisplay is kept while the search for a listed one goes
        // on.
        std::optional<DesktopEntry> fallback;
        for (const QString& id : m_order) {
            const DesktopEntry& e = *m_entries.constFind(id);
            if (!matches(e))
                continue;
            if (!e.noDisplay)
                return e;
            if (!fallback)
                fallback = e;
        }
        return fallback;
    };
    // From here on the order of the steps is the ranking: the first kind of hint that matches
    // decides, even if a later one would fit another entry.
    for (const QString& id : {hints.gtkApplicationId, hints.kdeDesktopFile}) {
        if (!id.isEmpty()) {
            if (auto e = byId(id))
                return e;
        }
    }
    for (const QString& wm : {hints.wmClass, hints.wmInstance}) {
        if (wm.isEmpty())
            continue;
        if (auto e = first([&](const DesktopEntry& d) { return d.startupWMClass == wm; }))
            return e;
    }
    // Runs only after StartupWMClass has failed for both names, so an explicit declaration beats a
    // similar ID. Class "Viewer" matches the ID "viewer" here.
    for (const QString& wm : {hints.wmClass, hints.wmInstance}) {
        if (wm.isEmpty())
            continue;
        if (auto e = first([&](const DesktopEntry& d) { return d.id.compare(wm, Qt::CaseInsensitive) == 0; }))
            return e;
    }
    if (!hints.executablePath.isEmpty()) {
        const QString exeName = QFileInfo(hints.executablePath).fileName();
        if (auto e = first([&](const DesktopEntry& d) {
                if (d.execProgram.isEmpty())
                    return false;
                // An Exec program with a slash must equal the full path; a bare name is compared
                // with the file name, so "viewer" matches "/usr/bin/viewer".
                return d.execProgram.contains(u'/') ? d.execProgram == hints.executablePath : d.execProgram == exeName;
            }))
            return e;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> AppCatalog::match(const WindowHints& hints)
{
    indexIfDue(false);
    if (auto e = find(hints))
        return e;
    // A changed time shows that the index was rebuilt. Otherwise a second search would go through
    // the same entries and miss again.
    const double before = m_indexedAt;
    indexIfDue(true);
    return m_indexedAt != before ? find(hints) : std::nullopt;
}

std::optional<QString> AppCatalog::displayName(const QString& id)
{
    const auto e = entry(id);
    if (!e)
        return std::nullopt;
    return e->nameIn(locale());
}

std::optional<QString> AppCatalog::location(const QString& id)
{
    const auto e = entry(id);
    return e ? std::optional(e->path) : std::nullopt;
}

QIcon AppCatalog::icon(const QString& id)
{
    const auto e = entry(id);
    if (!e || e->icon.isEmpty())
        return {};
    // Only regular files: reading a FIFO named by an entry would wait for a writer on the main thread.
    if (QFileInfo(e->icon).isAbsolute())
        return QFileInfo(e->icon).isFile() ? QIcon(e->icon) : QIcon();
    QIcon themed = QIcon::fromTheme(e->icon);
    if (!themed.isNull())
        return themed;
    // Icons outside any theme live in the pixmaps folders.
    for (const QString& dataDir : dataDirs()) {
        for (const char* ext : {".png", ".svg", ".xpm"}) {
            const QString path = dataDir + QStringLiteral("/pixmaps/") + e->icon + QLatin1String(ext);
            if (QFileInfo(path).isFile())
                return QIcon(path);
        }
    }
    return {};
}

QList<DesktopEntry> AppCatalog::applications()
{
    // Asked when the picker opens: an application installed or removed since shows as it is now, also where a
    // folder could not be watched.
    index();
    QList<DesktopEntry> list;
    for (const QString& id : m_order) {
        const DesktopEntry& e = *m_entries.constFind(id);
        if (!e.noDisplay && !e.name.isEmpty())
            list.append(e);
    }
    const QString loc = locale();
    std::stable_sort(list.begin(), list.end(), [&](const DesktopEntry& a, const DesktopEntry& b) {
        return a.nameIn(loc).compare(b.nameIn(loc), Qt::CaseInsensitive) < 0;
    });
    return list;
}

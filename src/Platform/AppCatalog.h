#pragma once

#include "Platform/DesktopEntry.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class QFileSystemWatcher;

// What a window tells about the application that made it; any field may be empty.
struct WindowHints {
    QString gtkApplicationId; // _GTK_APPLICATION_ID
    QString kdeDesktopFile;   // _KDE_NET_WM_DESKTOP_FILE
    QString wmInstance;       // WM_CLASS, first string
    QString wmClass;          // WM_CLASS, second string
    QString executablePath;   // /proc/PID/exe
};

// The installed applications: the desktop entries of the XDG data folders, indexed on first use, indexed again
// after the folders changed and on a miss, at most every few seconds. An earlier data folder hides the same ID
// in a later one. Main thread only (icons are GUI objects).
class AppCatalog : public QObject {
    Q_OBJECT
public:
    static constexpr double refreshInterval = 5.0; // seconds between two re-indexings on a miss

    // dataDirs: searched in order, each with an "applications" folder; empty means $XDG_DATA_HOME
    // followed by $XDG_DATA_DIRS, read at every indexing. locale: for names; empty means QLocale().
    explicit AppCatalog(const Clock& clock, QStringList dataDirs = {}, QString locale = {});
    // The run's catalogue, as the composition root registered it.
    static AppCatalog& shared();
    // Registers the run's catalogue (not owned); nullptr unregisters it.
    static void setShared(AppCatalog* catalog);

    std::optional<DesktopEntry> entry(const QString& id);
    // The entry of the application behind a window: by _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE,
    // StartupWMClass, an entry ID equal to the WM_CLASS class or instance (any case), then the program
    // of Exec against the executable.
    std::optional<DesktopEntry> match(const WindowHints& hints);

    // The entry's Name in the interface locale.
    std::optional<QString> displayName(const QString& id);
    // The desktop entry file of the application.
    std::optional<QString> location(const QString& id);
    // Null when the application or its icon is unknown.
    QIcon icon(const QString& id);
    // Every application that asks to be listed, by name, read from the folders as they are now.
    QList<DesktopEntry> applications();

    QString locale() const;

signals:
    // An application folder changed, or an entry file that could not be read yet (one being written): applications
    // may have been installed or removed. The next lookup reads the folders again.
    void changed();

private:
    void indexIfDue(bool miss);
    void index();
    void watch(const QStringList& folders, const QStringList& files);
    std::optional<DesktopEntry> find(const WindowHints& hints) const;
    QStringList dataDirs() const;

    const Clock& m_clock;
    QStringList m_dataDirs;
    QString m_locale;
    bool m_indexed = false;
    bool m_stale = false; // a watched folder changed since the last indexing
    QFileSystemWatcher* m_watcher = nullptr;
    double m_indexedAt = 0;
    QHash<QString, DesktopEntry> m_entries; // by ID, hidden ones left out
    QStringList m_order;                    // IDs in a stable order for matching
};

#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class AppCatalog;

// Small icons of the applications entries were copied from, looked up once per application and run.
// Main thread only.
class AppIconCache {
public:
    // The icon of the installed application with a bundle identifier; none when no such application is
    // installed. A found application without an icon of its own may give a null icon.
    using Lookup = std::function<std::optional<QIcon>(const QString& bundleID)>;

    explicit AppIconCache(Lookup lookup);
    // The installed applications' desktop entries as a lookup: an installed application without an icon of
    // its own gets the desktop's generic one.
    static Lookup lookupIn(AppCatalog& catalog);
    // The run's cache, as the composition root registered it.
    static AppIconCache& shared();
    // Registers the run's cache (not owned); nullptr unregisters it.
    static void setShared(AppIconCache* cache);

    // None for no identifier, an application that is not installed (asked again on the next call) or one
    // without any icon. Found icons stay for the run. Callers draw it at 16 × 16 or smaller.
    std::optional<QIcon> icon(const std::optional<QString>& bundleID);

private:
    Lookup m_lookup;
    QHash<QString, QIcon> m_cache;
};

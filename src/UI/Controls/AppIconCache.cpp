#include "UI/Controls/AppIconCache.h"

#include "Platform/AppCatalog.h"

AppIconCache::AppIconCache(Lookup lookup) : m_lookup(std::move(lookup)) {}

AppIconCache::Lookup AppIconCache::lookupIn(AppCatalog& catalog)
{
    return [&catalog](const QString& bundleID) -> std::optional<QIcon> {
        if (!catalog.location(bundleID))
            return std::nullopt;
        const QIcon icon = catalog.icon(bundleID);
        // An installed application always gets an icon, as a file manager would show it.
        return icon.isNull() ? QIcon::fromTheme(QStringLiteral("application-x-executable")) : icon;
    };
}

namespace {
AppIconCache* g_shared = nullptr;
} // namespace

AppIconCache& AppIconCache::shared()
{
    if (!g_shared)
        qFatal("AppIconCache::shared() before the application registered one");
    return *g_shared;
}

void AppIconCache::setShared(AppIconCache* cache)
{
    g_shared = cache;
}

std::optional<QIcon> AppIconCache::icon(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return std::nullopt;
    auto cached = m_cache.constFind(*bundleID);
    if (cached == m_cache.constEnd()) {
        const std::optional<QIcon> found = m_lookup(*bundleID);
        // A miss is not stored, so an application installed later is found on a later call.
        if (!found)
            return std::nullopt;
        cached = m_cache.insert(*bundleID, *found);
    }
    // Null icons are stored too, which spares a repeated lookup, but the caller gets none.
    if (cached->isNull())
        return std::nullopt;
    return *cached;
}

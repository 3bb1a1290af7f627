/*
 * Returns build-time constants from the TOVANELLE_CFG macros, which must be string literals for
 * QStringLiteral to accept them. The two overridable values read the environment at every call.
 */
#include "Platform/AppInfo.h"

#include "AppInfoConfig.h"

namespace {
QString fromEnvOr(const char* name, const char* fallback)
{
    const QByteArray value = qgetenv(name);
    // Only an unset variable gives the fallback; one set to an empty string yields an empty
    // result.
    return value.isNull() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}
} // namespace

namespace AppInfo {
QString bundleIdentifier()
{
    return QStringLiteral(TOVANELLE_CFG_BUNDLE_ID);
}
QString productName()
{
    return QStringLiteral("Tovanelle");
}
QString shortVersion()
{
    return QStringLiteral(TOVANELLE_CFG_VERSION);
}
QString buildNumber()
{
    return QStringLiteral(TOVANELLE_CFG_BUILD);
}
QString urlScheme()
{
    return QStringLiteral(TOVANELLE_CFG_URL_SCHEME);
}
QString updateFeed()
{
    return fromEnvOr("TOVANELLE_UPDATE_FEED", TOVANELLE_CFG_UPDATE_FEED);
}
QString serviceBaseUrl()
{
    return fromEnvOr("TOVANELLE_SERVICE_ORIGIN", TOVANELLE_CFG_SERVICE_URL);
}
QString productPage()
{
    return QStringLiteral(TOVANELLE_CFG_PRODUCT_PAGE);
}
} // namespace AppInfo

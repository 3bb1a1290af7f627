/*
 * Leaves the identifier to CrashConfig, whose lock and stored value keep one identifier for
 * statistics and crash reports alike.
 */
#include "Core/Online/ImproveConfig.h"

#include "Core/Online/CrashConfig.h"
#include "Platform/UserDefaults.h"

ImproveConfig::ImproveConfig(UserDefaults& defaults) : m_defaults(defaults) {}

bool ImproveConfig::enabled() const
{
    return m_defaults.boolean(QStringLiteral("improveDataSharing")).value_or(true);
}

QString ImproveConfig::installID() const
{
    return CrashConfig::installID(m_defaults);
}

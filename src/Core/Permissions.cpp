#include "Core/Permissions.h"

#include "Platform/AccessTrust.h"
#include "Platform/AppInfo.h"
#include "Platform/UrlOpener.h"

namespace {
Permissions* g_shared = nullptr;
} // namespace

Permissions::Permissions(AccessTrust& trust, UrlOpener& opener) : m_trust(trust), m_opener(opener) {}

Permissions& Permissions::shared()
{
    // qFatal ends the process, so the null pointer is never dereferenced below.
    if (!g_shared)
        qFatal("Permissions::shared() before the application registered one");
    return *g_shared;
}

void Permissions::setShared(Permissions* permissions)
{
    g_shared = permissions;
}

bool Permissions::isTrusted()
{
    return m_trust.isTrusted();
}

QUrl Permissions::accessibilitySettingsURL()
{
    QUrl url(AppInfo::productPage());
    url.setPath(url.path() + QStringLiteral("/help/linux-accessibility"));
    return url;
}

void Permissions::openAccessibilitySettings()
{
    m_opener.open(accessibilitySettingsURL());
}

// Where the system would prompt once a run, there is nothing to prompt with; callers re-read the trust on
// their own polls.
void Permissions::requestAccessibility()
{
    openAccessibilitySettings();
}

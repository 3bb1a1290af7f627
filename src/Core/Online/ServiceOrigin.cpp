/*
 * Decides once, at construction, whether an address may be used, and keeps the reason when it may
 * not. An empty reason is what usable tests, so each refusal must have a text; endpoint then
 * builds request URLs only for accepted origins.
 */
#include "Core/Online/ServiceOrigin.h"

#include "Platform/AppInfo.h"

#include <QHostAddress>

namespace {
bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Other names are not looked up: a host that is no literal address counts as not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString refusalOf(const QUrl& url, const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("no service origin is configured");
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("the service origin \"%1\" is not a valid URL").arg(text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    return QStringLiteral("the service origin \"%1\" is not https and not on this machine's loopback").arg(text);
}
} // namespace

ServiceOrigin ServiceOrigin::configured()
{
    return ServiceOrigin(AppInfo::serviceBaseUrl());
}

ServiceOrigin::ServiceOrigin(const QString& origin) : m_text(origin.trimmed())
{
    // Paths begin with a slash, so one kept here would be doubled.
    while (m_text.endsWith(QLatin1Char('/')))
        m_text.chop(1);
    m_url = QUrl(m_text, QUrl::StrictMode);
    m_refusal = refusalOf(m_url, m_text);
}

QUrl ServiceOrigin::endpoint(const QString& path) const
{
    if (!usable())
        return {};
    return QUrl(m_text + path, QUrl::StrictMode);
}

/*
 * Builds the address of the browser's sign-in page from the service origin, the challenge and the
 * state, or returns an empty QUrl when the origin yields no valid endpoint.
 */
#include "Core/Online/CloudConfig.h"

#include "Core/Online/ServiceOrigin.h"

#include <QUrlQuery>

QUrl CloudConfig::connectPage(const ServiceOrigin& origin, const QString& challenge, const QString& state)
{
    QUrl url = origin.endpoint(QStringLiteral("/app/connect"));
    if (!url.isValid())
        return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app"), QStringLiteral("tovanelle"));
    query.addQueryItem(QStringLiteral("challenge"), challenge);
    query.addQueryItem(QStringLiteral("state"), state);
    url.setQuery(query);
    return url;
}

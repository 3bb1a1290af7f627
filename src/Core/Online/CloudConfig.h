#pragma once

#include <QString>
#include <QUrl>

class ServiceOrigin;

// Where the account's requests and the browser's sign-in page are, under the web service's origin.
namespace CloudConfig {
inline const QString kTokenPath = QStringLiteral("/api/app/token");
inline const QString kMePath = QStringLiteral("/api/me");
inline const QString kLogoutPath = QStringLiteral("/api/app/logout");
inline const QString kSyncPath = QStringLiteral("/api/sync/tovanelle");

// The sign-in page with the query items "app", "challenge" and "state", in that order; invalid when the
// origin is refused.
QUrl connectPage(const ServiceOrigin& origin, const QString& challenge, const QString& state);
} // namespace CloudConfig

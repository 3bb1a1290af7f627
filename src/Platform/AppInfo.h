#pragma once

#include <QString>

// The application's own constants, fixed at build time. The update feed and the service origin may be
// overridden by the environment (TOVANELLE_UPDATE_FEED, TOVANELLE_SERVICE_ORIGIN) so tests can point them
// at a local server.
namespace AppInfo {
QString bundleIdentifier();
QString productName();
QString shortVersion();
QString buildNumber();
QString urlScheme();
QString updateFeed();
QString serviceBaseUrl();
QString productPage();
} // namespace AppInfo

#pragma once

#include <QStringList>

#include <optional>

// The environment switches of the onboarding window, read afresh on every call. The primary name comes
// first, then the legacy names in order.
namespace OnboardingKitEnv {
// "VARNOTH_ONBOARDING" (or a legacy name) set to exactly "1": show the window at every launch.
bool forced(const QStringList& legacy);
// "VARNOTH_ONBOARDING_PAGE" (or a legacy name) as a signed decimal 64-bit integer without spaces: the page
// to open at. Values that do not parse are passed over.
std::optional<qint64> pinnedPage(const QStringList& legacy);
} // namespace OnboardingKitEnv

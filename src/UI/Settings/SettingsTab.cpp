/*
 * Maps each settings pane to its identifier, texts, icon and colours, and fixes the order in which
 * panes are listed. rawValue is the base: titles and subtitles are looked up under keys built from
 * it, and fromRawValue searches it in reverse. The switches have no default, so a compiler that
 * warns about unhandled enum values points at them when a pane is added; allCases has to be
 * extended by hand.
 */
#include "UI/Settings/SettingsTab.h"

#include "Support/KeyNames.h"
#include "Support/L10n.h"

namespace SettingsTabs {

// A pane left out here gets no sidebar row and is not found by fromRawValue.
const std::array<SettingsTab, 6>& allCases()
{
    static const std::array<SettingsTab, 6> cases{SettingsTab::general,     SettingsTab::history, SettingsTab::privacy,
                                                  SettingsTab::permissions, SettingsTab::account, SettingsTab::about};
    return cases;
}

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::history:
        return QStringLiteral("history");
    case SettingsTab::privacy:
        return QStringLiteral("privacy");
    case SettingsTab::permissions:
        return QStringLiteral("permissions");
    case SettingsTab::account:
        return QStringLiteral("account");
    case SettingsTab::about:
        return QStringLiteral("about");
    }
    // Reached only by a value outside the enum; the result is then a null string.
    return {};
}

// The match is exact and case-sensitive: "history" gives SettingsTab::history, while "History"
// gives no value.
std::optional<SettingsTab> fromRawValue(const QString& raw)
{
    for (SettingsTab tab : allCases())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

// For permissions the key is "tab.permissions" here and "sub.permissions" in subtitle.
QString title(SettingsTab tab, const L10n& l10n)
{
    return l10n.string(QStringLiteral("tab.") + rawValue(tab));
}

QString subtitle(SettingsTab tab, const L10n& l10n)
{
    // The permissions subtitle names the paste keys.
    return KeyNames::string(l10n, QStringLiteral("sub.") + rawValue(tab));
}

QList<QColor> iconColors(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return {QColor(142, 142, 147), QColor(110, 110, 115)};
    case SettingsTab::history:
    case SettingsTab::permissions:
        return {QColor(255, 179, 64), QColor(255, 149, 0)};
    case SettingsTab::privacy:
        return {QColor(255, 105, 97), QColor(255, 59, 48)};
    case SettingsTab::account:
        return {QColor(102, 212, 207), QColor(0, 163, 163)};
    case SettingsTab::about:
        return {QColor(142, 142, 240), QColor(94, 92, 230)};
    }
    return {};
}

QString systemName(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape.fill");
    case SettingsTab::history:
        return QStringLiteral("clock.arrow.circlepath");
    case SettingsTab::privacy:
        return QStringLiteral("hand.raised.fill");
    case SettingsTab::permissions:
        return QStringLiteral("lock.shield.fill");
    case SettingsTab::account:
        return QStringLiteral("person.crop.circle.fill");
    case SettingsTab::about:
        return QStringLiteral("info.circle.fill");
    }
    return {};
}

} // namespace SettingsTabs

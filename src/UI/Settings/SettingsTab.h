#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class L10n;

// The panes of the settings window, in sidebar order.
enum class SettingsTab { general, history, privacy, permissions, account, about };

namespace SettingsTabs {
const std::array<SettingsTab, 6>& allCases();

// "general", "history", …: the identifier, and the tail of the pane's text keys.
QString rawValue(SettingsTab tab);
std::optional<SettingsTab> fromRawValue(const QString& raw);

// Looked up in the current language on every call.
QString title(SettingsTab tab, const L10n& l10n);
QString subtitle(SettingsTab tab, const L10n& l10n);

// The icon chip's gradient, top first (opaque sRGB).
QList<QColor> iconColors(SettingsTab tab);
QString systemName(SettingsTab tab);
} // namespace SettingsTabs

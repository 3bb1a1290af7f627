#pragma once

#include "UI/Controls/KVDropdown.h"
#include "UI/Settings/SettingsPane.h"
#include "UI/Tray/ClearHistoryDialog.h"

#include <optional>

class AppSettings;
class FooterNote;
class HistoryStore;
class KVPillButton;
class L10n;
class SettingsRow;
class SettingsSwitch;

// How much history is kept and for how long, the paste and quit behaviours, and clearing.
class HistoryTab : public SettingsPane {
public:
    // presenter: who asks the clear-history question; empty means a modal message box.
    HistoryTab(AppSettings& settings, L10n& l10n, HistoryStore& history, ClearHistoryDialog::Presenter presenter = {},
               QWidget* parent = nullptr);

    static QList<KVDropdown::Option> limitOptions(const L10n& l10n);
    static QList<KVDropdown::Option> retentionOptions(const L10n& l10n);
    // A picker's value as a number: an optional sign and decimal digits that fit an int; else none.
    static std::optional<int> parseValue(const QString& text);
    // The footer with the folder the history really is in, the home folder written as "~".
    static QString footerText(const L10n& l10n, const QString& historyDir, const QString& homeDir);

    KVDropdown* limitPicker() const { return m_limit; }
    KVDropdown* retentionPicker() const { return m_retention; }
    SettingsSwitch* copyOnlySwitch() const { return m_switches[0]; }
    SettingsSwitch* moveTopSwitch() const { return m_switches[1]; }
    SettingsSwitch* plainSwitch() const { return m_switches[2]; }
    SettingsSwitch* restoreSwitch() const { return m_switches[3]; }
    SettingsSwitch* clearOnQuitSwitch() const { return m_switches[4]; }
    SettingsRow* restoreRow() const { return m_rows[5]; }
    KVPillButton* clearButton() const { return m_clear; }
    FooterNote* footer() const { return m_footer; }

private:
    void relabel();
    void sync();
    void pickLimit(const QString& value);
    void pickRetention(const QString& value);

    AppSettings& m_settings;
    L10n& m_l10n;
    HistoryStore& m_history;
    ClearHistoryDialog::Presenter m_presenter;
    KVDropdown* m_limit;
    KVDropdown* m_retention;
    SettingsSwitch* m_switches[5];
    SettingsRow* m_rows[8]; // limit, retention, five switches, clear
    KVPillButton* m_clear;
    FooterNote* m_footer;
};

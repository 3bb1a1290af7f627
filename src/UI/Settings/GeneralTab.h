#pragma once

#include "UI/Controls/KVDropdown.h"
#include "UI/Settings/SettingsPane.h"

class AppSettings;
class FooterNote;
class L10n;
class SettingsRow;
class SettingsSwitch;

// The fixed hot key, launching at login and the interface language.
class GeneralTab : public SettingsPane {
public:
    GeneralTab(AppSettings& settings, L10n& l10n, QWidget* parent = nullptr);

    // "System" (the empty value) in the current language, then each language under its own name.
    static QList<KVDropdown::Option> languageOptions(const L10n& l10n);

    KVDropdown* languagePicker() const { return m_languagePicker; }
    SettingsSwitch* launchAtLoginSwitch() const { return m_launchAtLogin; }
    SettingsRow* hotkeyRow() const { return m_hotkeyRow; }
    SettingsRow* launchRow() const { return m_launchRow; }

private:
    void relabel();
    void sync();
    void pickLanguage(const QString& value);

    AppSettings& m_settings;
    L10n& m_l10n;
    SettingsRow* m_hotkeyRow;
    SettingsRow* m_launchRow;
    SettingsRow* m_languageRow;
    SettingsSwitch* m_launchAtLogin;
    KVDropdown* m_languagePicker;
    FooterNote* m_footer;
};

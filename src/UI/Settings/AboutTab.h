#pragma once

#include "UI/Settings/SettingsPane.h"

class AppSettings;
class KVPillButton;
class L10n;
class QAbstractButton;
class QLabel;
class SettingsRow;
class SettingsSwitch;
class UpdaterController;
class UrlOpener;

// The application itself (icon, name, tagline, version, web page) and the diagnostics switches; with an
// updater, also the automatic-update switch and "Check now".
class AboutTab : public SettingsPane {
public:
    // updater: none in builds without an update feed.
    AboutTab(AppSettings& settings, L10n& l10n, UpdaterController* updater, UrlOpener& opener,
             QWidget* parent = nullptr);

    // The property list's short version, or "0.1.0 (dev)" when it has none.
    static QString version(const QString& shortVersion);
    // The product page's address without its scheme.
    static QString pageLabel(const QString& page);

    QLabel* versionLabel() const { return m_version; }
    QAbstractButton* pageButton() const { return m_page; }
    SettingsRow* updateRow() const { return m_updateRow; }
    KVPillButton* checkNowButton() const { return m_checkNow; }
    SettingsSwitch* autoUpdateSwitch() const { return m_autoUpdate; }
    SettingsSwitch* crashReportsSwitch() const { return m_crash; }
    SettingsSwitch* improveSwitch() const { return m_improve; }
    QList<QWidget*> settingsCardChildren() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void sync();
    void applyColours();

    AppSettings& m_settings;
    L10n& m_l10n;
    UpdaterController* m_updater;
    UrlOpener& m_opener;
    QLabel* m_name;
    QLabel* m_tagline;
    QLabel* m_version;
    QAbstractButton* m_page;
    QWidget* m_settingsCard;
    SettingsRow* m_updateRow = nullptr;
    KVPillButton* m_checkNow = nullptr;
    SettingsSwitch* m_autoUpdate = nullptr;
    SettingsRow* m_crashRow;
    SettingsSwitch* m_crash;
    SettingsRow* m_improveRow;
    SettingsSwitch* m_improve;
};

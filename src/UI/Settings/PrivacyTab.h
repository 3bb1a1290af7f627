#pragma once

#include "UI/Settings/SettingsPane.h"

#include <QStringList>

#include <functional>
#include <optional>

class AppCatalog;
class AppIconCache;
class AppSettings;
class ExcludedAppRow;
class FooterNote;
class KVPillButton;
class L10n;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class SettingsRow;
class SettingsSwitch;

// What is never recorded: the pause, confidential copies, the built-in password-manager exclusions and the
// user's excluded applications.
class PrivacyTab : public SettingsPane {
public:
    // Asks the user for applications; the chosen IDs in order, none when cancelled.
    using AppPicker = std::function<std::optional<QStringList>()>;

    PrivacyTab(AppSettings& settings, L10n& l10n, AppCatalog& catalog, AppIconCache& icons, AppPicker picker,
               QWidget* parent = nullptr);

    // Appends each chosen application that is not excluded yet, in the order chosen.
    void addApp();

    SettingsSwitch* pauseSwitch() const { return m_pause; }
    SettingsSwitch* builtInSwitch() const { return m_builtIn; }
    QAbstractButton* showListButton() const { return m_showList; }
    QLabel* builtInList() const { return m_builtInList; }
    FooterNote* warning() const { return m_warning; }
    KVPillButton* addButton() const { return m_add; }
    QLabel* emptyText() const { return m_empty; }
    const QList<ExcludedAppRow*>& excludedRows() const { return m_rows; }

    static QString builtInListText();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    void relabel();
    void sync();
    void rebuildExcluded();
    void remove(const QString& bundleID);

    AppSettings& m_settings;
    L10n& m_l10n;
    AppCatalog& m_catalog;
    AppIconCache& m_icons;
    AppPicker m_picker;
    bool m_showBuiltInList = false;
    QStringList m_shownIDs;

    SettingsRow* m_pauseRow;
    SettingsSwitch* m_pause;
    SettingsRow* m_concealedRow;
    QLabel* m_badge;
    SettingsRow* m_builtInRow;
    QAbstractButton* m_showList;
    SettingsSwitch* m_builtIn;
    QWidget* m_builtInListDivider;
    QLabel* m_builtInList;
    FooterNote* m_warning;
    SettingsRow* m_userRow;
    KVPillButton* m_add;
    QWidget* m_excluded;
    QVBoxLayout* m_excludedLayout;
    QList<ExcludedAppRow*> m_rows;
    QLabel* m_empty = nullptr;
    FooterNote* m_footer;
};

#pragma once

#include "UI/Settings/PrivacyTab.h"
#include "UI/Tray/ClearHistoryDialog.h"

class AccountService;
class AppCatalog;
class AppIconCache;
class AppSettings;
class Clock;
class HistoryStore;
class L10n;
class Permissions;
class Scheduler;
class SettingsRouter;
class TesterModeSwitch;
class UpdaterController;
class UrlOpener;

// What the settings window and its panes work with.
struct SettingsServices {
    AppSettings* settings = nullptr;
    L10n* l10n = nullptr;
    SettingsRouter* router = nullptr;
    HistoryStore* history = nullptr;
    Permissions* permissions = nullptr;
    AppCatalog* catalog = nullptr;
    AppIconCache* icons = nullptr;
    UrlOpener* opener = nullptr;
    Scheduler* scheduler = nullptr;               // the scroll indicators' hiding
    const Clock* clock = nullptr;                 // the time between taps on the tester switch
    TesterModeSwitch* tester = nullptr;           // none: the footer's icon is only an icon
    AccountService* account = nullptr;            // none: the account pane offers no sign-in
    UpdaterController* updater = nullptr;         // none without an update feed
    ClearHistoryDialog::Presenter clearPresenter; // empty: a modal message box
    PrivacyTab::AppPicker pickApps;               // empty: the application picker dialog
};

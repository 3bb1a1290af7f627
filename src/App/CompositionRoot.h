#pragma once

#include "App/AppDelegate.h"
#include "App/X11Platform.h"
#include "Core/ClipboardMonitor.h"
#include "Core/Companion/QuenbyBridge.h"
#include "Core/Online/CloudAccount.h"
#include "Core/Online/CloudSync.h"
#include "Core/Online/CrashReporter.h"
#include "Core/Online/Keychain.h"
#include "Core/Online/TesterMode.h"
#include "Core/PasteService.h"
#include "Core/Permissions.h"
#include "Platform/AppCatalog.h"
#include "Platform/Posix/PosixCrashDiagnostics.h"
#include "Support/GlobalHotKey.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Settings/SettingsRouter.h"
#include "UI/Settings/SettingsWindowController.h"

#include <memory>

class AppSettings;
class ImproveReporter;
class HistoryStore;
class HUDToast;
class L10n;
class ProcessLog;
class UserDefaults;
class WebClient;
class OnboardingWindowController;
class PaletteController;
class StatusItemController;
class CloudAccountService;
class UpdaterController;

// The one place that wires the application: builds the platform implementations once, hands them to the
// services as constructor arguments, registers the services their shared() accessors return, and adds
// each subsystem's launch step to the delegate in the start-up order. Lives for the whole run.
class CompositionRoot {
public:
    // processLog: this process's messages, kept from before the root (the tester upload sends them).
    explicit CompositionRoot(const ProcessLog& processLog);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    AppDelegate& delegate() { return m_delegate; }
    // A URL the application is asked to open (the browser's sign-in callback): from the command line or
    // handed over by a second instance.
    void handleGetURLEvent(const QString& url);

private:
    void addLaunchSteps();
    // Made on first use: its model reads the whole history.
    PaletteController& palette();
    // Made on first use: at launch when the onboarding opens, else from the tray's guide item.
    OnboardingWindowController& onboarding();

    // First: what everything else reads, the stored settings and the installed applications.
    UserDefaults& m_defaults;
    // Kept past the end of main: its folder watch must not outlive the application object's event dispatcher.
    AppCatalog& m_catalog;
    AppIconCache m_icons;
    // The main scheduler is registered while it lives, and the history's saves go through it.
    X11Platform m_platform;
    // Both kept past the end of main: statistics are flushed while the application object goes away.
    WebClient& m_web;
    // Installed as the usage sink before anything that records takes the sink.
    ImproveReporter& m_usage;
    AppSettings& m_settings;
    HistoryStore& m_history;
    L10n& m_l10n;
    HUDToast& m_toast;
    // Made before anything else reads the clipboard: its baseline is what was copied before the launch.
    ClipboardMonitor m_monitor;
    PasteService m_paste;
    Permissions m_permissions;
    GlobalHotKey m_hotKey;
    Keychain m_keychain;
    // Made by their launch steps; the account reads its state from the keychain when it is made.
    std::unique_ptr<CloudAccount> m_account;
    std::unique_ptr<CloudSync> m_sync;
    // The account pane's view of the two, made with them.
    std::unique_ptr<CloudAccountService> m_accountService;
    std::unique_ptr<PaletteController> m_palette;
    // Only in builds that name an update feed. Before the settings window, which may show it.
    std::unique_ptr<UpdaterController> m_updater;
    // The pane selected last, for the whole run: a closed window's next opening shows it again.
    SettingsRouter m_router;
    SettingsWindowController m_settingsWindow;
    StatusItemController* m_tray = nullptr;
    QuenbyBridge m_bridge;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
    CrashReporter m_crashReporter;
    // After the reporter: a delivery still under way ends before the reporter goes.
    PosixCrashDiagnostics m_crashDiagnostics;
    TesterMode m_tester;
    AppDelegate m_delegate;
};

#include "App/AppDelegate.h"
#include "Core/AppSettings.h"
#include "Core/ClipboardMonitor.h"
#include "Core/HistoryStore.h"
#include "Core/Permissions.h"
#include "Platform/AppInfo.h"
#include "Platform/Qt/QuitSignals.h"
#include "Platform/Qt/UrlCallback.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/GlobalHotKey.h"
#include "Support/L10n.h"
#include "UI/Controls/QuitShortcut.h"
#include "UI/Palette/PaletteController.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/UpdaterController.h"
#include "UI/Tray/StatusItemController.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
AppDelegate* g_delegate = nullptr;
StatusItemController* g_tray = nullptr;

// The window system can end the process from inside the event loop (the X connection is gone when the
// session ends) without the loop returning: save on the way out all the same.
void saveAtExit()
{
    if (g_delegate)
        g_delegate->applicationWillTerminate();
}

// The framework's language list follows the stored interface language from the very start.
void applyStoredLanguageList(UserDefaults& defaults)
{
    if (const auto code = defaults.string(QStringLiteral("languageCode")))
        defaults.setStringList(QStringLiteral("AppleLanguages"), {*code});
    else
        defaults.remove(QStringLiteral("AppleLanguages"));
}

QString urlArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(AppInfo::urlScheme() + QLatin1Char(':')))
            return arguments[i];
    return {};
}

AppDelegate::Hooks makeHooks()
{
    AppDelegate::Hooks hooks;
    hooks.bootstrapLocalizer = [] { L10n::shared().bootstrap(); };
    hooks.installEditMenu = [] { QuitShortcut::install(); };
    hooks.startMonitoring = [] { ClipboardMonitor::shared().start(); };
    hooks.registerHotKey = [](std::function<void()> toggle) {
        // Key code 9 with command and shift: Ctrl+Shift+V here.
        GlobalHotKey::shared().onTrigger = std::move(toggle);
        GlobalHotKey::shared().registerHotKey(9, 0x300);
    };
    hooks.paletteVisible = [] { return PaletteController::shared().isVisible(); };
    hooks.closePalette = [] { PaletteController::shared().close(); };
    hooks.showPalette = [](const QString& trigger) { PaletteController::shared().show(trigger); };
    hooks.accessibilityTrusted = [] { return Permissions::shared().isTrusted(); };
    // Set last: the tray's guide item is offered only when there is an onboarding window to open.
    hooks.createStatusItem = [hasGuide = bool(hooks.showOnboarding)](std::function<void()> onShowOnboarding) {
        StatusItemController::Palette palette{[] { return PaletteController::shared().isVisible(); },
                                              [](const QString& trigger) { PaletteController::shared().show(trigger); },
                                              [] { PaletteController::shared().close(); },
                                              [](const ClipItem& item, bool copyOverride, bool plainOverride) {
                                                  PaletteController::shared().confirm(item, copyOverride,
                                                                                      plainOverride);
                                              }};
        // Lives for the whole run, like the other services; never torn down behind the platform's back.
        auto* tray =
            new StatusItemController(AppSettings::shared(), HistoryStore::shared(), L10n::shared(), std::move(palette));
        if (hasGuide)
            tray->setOnShowOnboarding(std::move(onShowOnboarding));
        tray->setShowSettings([] { SettingsWindowController::shared().show(); });
        g_tray = tray;
    };
    hooks.hasUpdateFeed = &UpdaterController::hasFeed;
    hooks.createUpdater = [] {
        UpdaterController& updater = UpdaterController::shared();
        SettingsWindowController::shared().setUpdater(&updater);
        if (g_tray)
            g_tray->setCheckForUpdates([&updater] { updater.checkForUpdates(); });
    };
    hooks.showAccountSettings = [] { SettingsWindowController::shared().show(SettingsTab::account); };
    return hooks;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::productName());
    QApplication::setApplicationVersion(AppInfo::shortVersion());
    QGuiApplication::setDesktopFileName(AppInfo::bundleIdentifier());
    // A tray application: it keeps running with no window open.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second instance hands over before it writes anything of its own.
    const QString url = urlArgument(QCoreApplication::arguments());
    UrlCallback instance;
    switch (instance.listen()) {
    case UrlCallback::Listen::listening:
        break;
    case UrlCallback::Listen::anotherInstance:
        if (instance.forward(url))
            return 0;
        std::fprintf(stderr, "Tovanelle: another instance holds %s but does not answer.\n",
                     qPrintable(instance.socketPath()));
        return 1;
    case UrlCallback::Listen::refused:
        // Better no guard than a socket another user may hold: nothing is sent or taken through it.
        SystemLog::write(QStringLiteral("Tovanelle: running without the single-instance guard: ") + instance.refusal());
        break;
    }

    // Nothing reads the language list before the localizer's bootstrap, which rewrites it.
    applyStoredLanguageList(UserDefaults::shared());
    FrameworkLanguage::installOnce();

    // Made before anything else: the history starts loading, and the monitor's baseline is what was copied
    // before the launch, so a copy made while the history loads is recorded once it is ready.
    ClipboardMonitor::shared();
    AppDelegate delegate(AppSettings::shared(), HistoryStore::shared(), makeHooks());
    g_delegate = &delegate;
    std::atexit(saveAtExit);

    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    // The session manager may end the session without a quit: have the history on disk first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [] { HistoryStore::shared().saveNow(); });
    QObject::connect(&instance, &UrlCallback::urlReceived, &delegate, &AppDelegate::handleGetURLEvent);

    delegate.applicationDidFinishLaunching();
    if (!url.isEmpty())
        delegate.handleGetURLEvent(url);

    const int status = app.exec();
    delegate.applicationWillTerminate();
    g_delegate = nullptr;
    return status;
}

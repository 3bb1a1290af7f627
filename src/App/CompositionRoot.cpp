#include "App/CompositionRoot.h"

#include "App/HotKeyStep.h"
#include "App/MonitorStep.h"
#include "App/OnboardingStep.h"
#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Core/Online/ImproveReporter.h"
#include "Core/Online/WebClient.h"
#include "Core/UsageSink.h"
#include "Platform/AppCatalog.h"
#include "Platform/AppInfo.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "Support/AppLanguage.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/KeyEquivalent.h"
#include "UI/Controls/MainScreen.h"
#include "UI/Onboarding/OnboardingWindowController.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PaletteController.h"
#include "UI/Palette/PaletteView.h"
#include "UI/Settings/CloudAccountService.h"
#include "UI/Settings/UpdaterController.h"
#include "UI/Tray/StatusItemController.h"

#include <QApplication>

namespace {
SettingsServices settingsServices(AppSettings& settings, L10n& l10n, SettingsRouter& router, HistoryStore& history,
                                  Permissions& permissions, AppCatalog& catalog, AppIconCache& icons, UrlOpener& opener,
                                  Scheduler& scheduler)
{
    SettingsServices services;
    services.settings = &settings;
    services.l10n = &l10n;
    services.router = &router;
    services.history = &history;
    services.permissions = &permissions;
    services.catalog = &catalog;
    services.icons = &icons;
    services.opener = &opener;
    services.scheduler = &scheduler;
    services.clock = &Clock::system();
    return services;
}

// Made for the whole run and registered as T::shared(), like the settings and the history.
template <typename T> T& registered(T* made)
{
    T::setShared(made);
    return *made;
}

// The framework's language list follows the stored interface language from the very start, before anything
// reads a setting; the framework's own texts are redirected before any is asked for.
UserDefaults& startingDefaults()
{
    UserDefaults& defaults = registered(new UserDefaults(Paths::defaultsFile()));
    if (const auto code = defaults.string(QStringLiteral("languageCode")))
        defaults.setStringList(QStringLiteral("AppleLanguages"), {*code});
    else
        defaults.remove(QStringLiteral("AppleLanguages"));
    FrameworkLanguage::installOnce();
    return defaults;
}

ImproveReporter& installedUsageSink(WebClient& client, UserDefaults& defaults)
{
    auto* reporter = new ImproveReporter(client, defaults, Paths::appSupportDir());
    UsageSink::setShared(reporter);
    return *reporter;
}

// The settings and the history live for the whole run, like the other services: quitting saves the history
// and ends the process without tearing them down behind the platform's back. The login item goes with the
// settings, which register it.
AppSettings& registeredSettings(UserDefaults& defaults, UsageSink& sink)
{
    auto* settings = new AppSettings(defaults, *new XdgLoginItem, sink);
    AppSettings::setShared(settings);
    return *settings;
}

// Needs the settings, sink and scheduler already made. The declaration order of the members
// guarantees this, not the order of the constructor's initializer list.
HistoryStore& registeredHistory(AppSettings& settings, UsageSink& sink, Scheduler& scheduler)
{
    auto* history = new HistoryStore(Paths::historyDir(), settings, Clock::system(), sink, scheduler);
    HistoryStore::setShared(history);
    return *history;
}
} // namespace

// The history starts loading when it is first reached, here, before the monitor takes its baseline: a copy
// made while the history loads is recorded once it is ready.
CompositionRoot::CompositionRoot(const ProcessLog& processLog)
    : m_defaults(startingDefaults()), m_catalog(registered(new AppCatalog(Clock::system()))),
      m_icons(AppIconCache::lookupIn(m_catalog)), m_platform(m_catalog),
      m_web(*new WebClient(ServiceOrigin::configured())), m_usage(installedUsageSink(m_web, m_defaults)),
      m_settings(registeredSettings(m_defaults, m_usage)),
      m_history(registeredHistory(m_settings, m_usage, m_platform.scheduler)),
      m_l10n(registered(new L10n(m_defaults, &AppLanguages::systemPreferredLanguages))),
      m_toast(registered(new HUDToast(m_platform.scheduler))),
      m_monitor(m_platform.pasteboard, m_platform.workspace, m_settings, m_history, m_platform.scheduler,
                UsageSink::shared()),
      m_paste(m_platform.pasteboard, m_history, m_settings, m_platform.keys, m_platform.trust,
              m_monitor.ignoredChangeCounts(), m_platform.scheduler),
      m_permissions(m_platform.trust, m_platform.urlOpener), m_hotKey(m_platform.keyGrabber),
      m_keychain(m_platform.keychain, Keychain::serviceFor(AppInfo::bundleIdentifier())),
      m_settingsWindow(settingsServices(m_settings, m_l10n, m_router, m_history, m_permissions, m_catalog, m_icons,
                                        m_platform.urlOpener, m_platform.scheduler)),
      m_bridge(QuenbyBridge::Dependencies{
          .history = m_history,
          .l10n = m_l10n,
          .clock = Clock::system(),
          .scheduler = m_platform.scheduler,
          .socketPath = Paths::companionDir() + QStringLiteral("/bridge.sock"),
          .appID = AppInfo::bundleIdentifier(),
          .confirm = [this](const ClipItem& item, bool copyOverride,
                            bool plainOverride) { palette().confirm(item, copyOverride, plainOverride); },
          .showPalette = [this](const QString& trigger) { palette().show(trigger); },
      }),
      m_crashReporter(m_web, m_defaults), m_crashDiagnostics(Paths::crashDir()),
      m_tester(m_defaults, m_web, processLog, m_platform.scheduler),
      m_delegate(m_settings, m_history, m_platform.scheduler)
{
    AppIconCache::setShared(&m_icons);
    // Owned by the application object, which it watches.
    Appearance::setShared(new Appearance(qApp));
    ClipboardMonitor::setShared(&m_monitor);
    PasteService::setShared(&m_paste);
    Permissions::setShared(&m_permissions);
    GlobalHotKey::setShared(&m_hotKey);
    Keychain::setShared(&m_keychain);
    SettingsWindowController::setShared(&m_settingsWindow);
    // The toast opens where the keyboard is.
    MainScreen::setWorkspace(&m_platform.workspace);
    m_settingsWindow.setTester(&m_tester);
    addLaunchSteps();
}

CompositionRoot::~CompositionRoot()
{
    MainScreen::setWorkspace(nullptr);
    SettingsWindowController::setShared(nullptr);
    CloudSync::setShared(nullptr);
    CloudAccount::setShared(nullptr);
    Keychain::setShared(nullptr);
    GlobalHotKey::setShared(nullptr);
    Permissions::setShared(nullptr);
    PasteService::setShared(nullptr);
    ClipboardMonitor::setShared(nullptr);
    AppIconCache::setShared(nullptr);
}

// The start-up order: one step per subsystem, named after what it starts.
void CompositionRoot::addLaunchSteps()
{
    m_delegate.addLaunchStep(QStringLiteral("L10n"), [this] { m_l10n.bootstrap(); });
    // The main menu's and the tray menu's key equivalents, from every window of the application.
    m_delegate.addLaunchStep(QStringLiteral("KeyEquivalent"), [this] {
        KeyEquivalent::install(Qt::Key_Q, [] { QCoreApplication::quit(); });
        KeyEquivalent::install(Qt::Key_Comma, [this] { m_settingsWindow.show(); });
    });
    m_delegate.addLaunchStep(QStringLiteral("StatusItemController"), [this] {
        StatusItemController::Palette palette{[this] { return this->palette().isVisible(); },
                                              [this](const QString& trigger) { this->palette().show(trigger); },
                                              [this] { this->palette().close(); },
                                              [this](const ClipItem& item, bool copyOverride, bool plainOverride) {
                                                  this->palette().confirm(item, copyOverride, plainOverride);
                                              }};
        // Lives for the whole run, like the other services; never torn down behind the platform's back.
        m_tray = new StatusItemController(m_settings, m_history, m_l10n, std::move(palette));
        m_tray->setOnShowOnboarding([this] { onboarding().show(false); });
        m_tray->setShowSettings([this] { m_settingsWindow.show(); });
    });
    m_delegate.addLaunchStep(QStringLiteral("ClipboardMonitor"), std::make_unique<MonitorStep>(m_monitor, m_history));
    m_delegate.addLaunchStep(
        QStringLiteral("GlobalHotKey"),
        std::make_unique<HotKeyStep>(m_hotKey, [this]() -> PaletteController& { return palette(); }));
    m_delegate.addLaunchStep(QStringLiteral("OnboardingWindowController"),
                             std::make_unique<OnboardingStep>(
                                 m_settings, [this] { return m_permissions.isTrusted(); },
                                 [this](bool startAtPermissions) { onboarding().show(startAtPermissions); }));
    m_delegate.addLaunchStep(QStringLiteral("UpdaterController"), [this] {
        if (!UpdaterController::hasFeed())
            return;
        m_updater = std::make_unique<UpdaterController>(QUrl(AppInfo::updateFeed()), AppInfo::shortVersion(),
                                                        m_defaults, m_l10n, m_platform.urlOpener, Clock::system());
        m_settingsWindow.setUpdater(m_updater.get());
        m_tray->setCheckForUpdates([this] { m_updater->checkForUpdates(); });
    });
    m_delegate.addLaunchStep(QStringLiteral("QuenbyBridge"), [this] { m_bridge.start(); });
    m_delegate.addLaunchStep(QStringLiteral("CloudAccount"), [this] {
        // Earlier builds kept the items under the bare bundle identifier: a signed-in user stays signed in.
        m_keychain.moveItems(AppInfo::bundleIdentifier(), CloudAccount::keychainKeys());
        m_account = std::make_unique<CloudAccount>(m_keychain, m_web, m_platform.urlOpener);
        CloudAccount::setShared(m_account.get());
        m_account->start();
    });
    m_delegate.addLaunchStep(QStringLiteral("CloudSync"), [this] {
        m_sync =
            std::make_unique<CloudSync>(m_settings, *m_account, m_keychain, m_web, m_defaults, m_platform.scheduler);
        CloudSync::setShared(m_sync.get());
        m_sync->start();
        m_accountService = std::make_unique<CloudAccountService>(*m_account, *m_sync);
        m_settingsWindow.setAccount(m_accountService.get());
    });
    m_delegate.addLaunchStep(QStringLiteral("CrashReporter"),
                             [this] { m_crashDiagnostics.addSubscriber(&m_crashReporter); });
    // Statistics stay anonymous: the reporter is given no token provider, so no batch carries the account.
    m_delegate.addLaunchStep(QStringLiteral("ImproveReporter"), [this] {
        m_usage.start();
        m_usage.record(QStringLiteral("app.env"), m_settings.environmentPropsOf());
    });
    m_delegate.addLaunchStep(QStringLiteral("TesterMode"), [this] { m_tester.start(); });
    m_delegate.addTerminationStep([this] { m_usage.flushNow(true); });
}

OnboardingWindowController& CompositionRoot::onboarding()
{
    if (!m_onboarding)
        m_onboarding = std::make_unique<OnboardingWindowController>(m_settings, m_l10n, m_permissions);
    return *m_onboarding;
}

void CompositionRoot::handleGetURLEvent(const QString& url)
{
    // Before the launch has made the account there is no sign-in to answer.
    if (m_account && m_account->handleCallback(url))
        m_settingsWindow.show(SettingsTab::account);
}

PaletteController& CompositionRoot::palette()
{
    if (m_palette)
        return *m_palette;
    m_palette = std::make_unique<PaletteController>(PaletteController::Dependencies{
        .history = m_history,
        .settings = m_settings,
        .l10n = m_l10n,
        .workspace = m_platform.workspace,
        .clock = Clock::system(),
        .scheduler = m_platform.scheduler,
        .toast = m_toast,
        .sink = UsageSink::shared(),
        .paste =
            [this](const ClipItem& item, bool plainText, std::function<void(bool)> done) {
                m_paste.paste(item, plainText, [done = std::move(done)](PasteService::Outcome outcome) {
                    done(outcome == PasteService::Outcome::pasted);
                });
            },
        .copy = [this](const ClipItem& item, bool plainText) { m_paste.copy(item, plainText); },
        .drawSample = {},
        .visibleFrame = {},
        .makeContent =
            [this](PaletteModel& model) {
                auto* view = new PaletteView(model, m_l10n, m_settings, m_history, m_platform.scheduler);
                // A double click picks with the stored choices, no overrides.
                QObject::connect(view, &PaletteView::confirmRequested, view,
                                 [this](const ClipItem& item) { m_palette->confirm(item, false, false); });
                return view;
            },
    });
    return *m_palette;
}

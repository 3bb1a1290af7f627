#include "App/AppDelegate.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"

#include <QPointer>
#include <QUrl>

AppDelegate::AppDelegate(AppSettings& settings, HistoryStore& history, Scheduler& scheduler, Hooks hooks,
                         QObject* parent)
    : QObject(parent), m_settings(settings), m_history(history), m_hooks(std::move(hooks)), m_scheduler(scheduler)
{
}

AppDelegate::~AppDelegate()
{
    if (m_prune)
        m_scheduler.cancel(*m_prune);
}

void AppDelegate::handleGetURLEvent(const QString& text)
{
    if (text.isEmpty())
        return;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    if (m_hooks.handleCallback && m_hooks.handleCallback(url.toString(QUrl::FullyEncoded)) &&
        m_hooks.showAccountSettings)
        m_hooks.showAccountSettings();
}

void AppDelegate::applicationDidFinishLaunching()
{
    const auto run = [](const std::function<void()>& step) {
        if (step)
            step();
    };
    run(m_hooks.bootstrapLocalizer);
    run(m_hooks.installEditMenu);
    if (m_hooks.createStatusItem) {
        QPointer<AppDelegate> self(this);
        m_hooks.createStatusItem([self] {
            if (self)
                self->showOnboarding(false);
        });
    }
    // Captures go into the history, so monitoring waits for it; the monitor was made at launch, so what is
    // copied meanwhile is seen at its first poll.
    if (m_hooks.startMonitoring) {
        if (m_history.isReady())
            m_hooks.startMonitoring();
        else
            connect(
                &m_history, &HistoryStore::ready, this, [this] { m_hooks.startMonitoring(); },
                Qt::SingleShotConnection);
    }
    if (m_hooks.registerHotKey) {
        QPointer<AppDelegate> self(this);
        m_hooks.registerHotKey([self] {
            // Act on a later turn of the loop, never inside the key event's own handling.
            if (self)
                QMetaObject::invokeMethod(self, &AppDelegate::togglePalette, Qt::QueuedConnection);
        });
    }

    // Onboarding: forced by the environment, not finished yet, or finished without the permission.
    const bool forced = m_hooks.onboardingForced && m_hooks.onboardingForced();
    if (forced || !m_settings.onboardingCompleted())
        showOnboarding(false);
    else if (m_hooks.accessibilityTrusted && !m_hooks.accessibilityTrusted())
        showOnboarding(true);

    if (m_hooks.hasUpdateFeed && m_hooks.hasUpdateFeed())
        run(m_hooks.createUpdater);
    run(m_hooks.startCompanionBridge);
    run(m_hooks.createCloudAccount);
    if (m_hooks.hasCloudToken && m_hooks.hasCloudToken())
        run(m_hooks.refreshCloudAccount);
    run(m_hooks.startCloudSync);
    run(m_hooks.subscribeCrashReporter);
    run(m_hooks.startUsageReporter);
    run(m_hooks.startTesterMode);

    // The store pruned once when it was made; the first prune here comes an hour later.
    pruneLater();
}

void AppDelegate::pruneLater()
{
    m_prune = m_scheduler.after(kPruneIntervalMs, [this] {
        pruneLater();
        m_history.prune();
    });
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_settings.clearOnQuit())
        m_history.clear(true);
    m_history.saveNow();
}

void AppDelegate::togglePalette()
{
    if (m_hooks.paletteVisible && m_hooks.paletteVisible()) {
        if (m_hooks.closePalette)
            m_hooks.closePalette();
    } else if (m_hooks.showPalette) {
        m_hooks.showPalette(QStringLiteral("hotkey"));
    }
}

void AppDelegate::showOnboarding(bool startAtPermissions)
{
    if (m_hooks.showOnboarding)
        m_hooks.showOnboarding(startAtPermissions);
}

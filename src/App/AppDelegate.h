#pragma once

#include "Platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class HistoryStore;

// Owns the start-up order of every subsystem, the sign-in callback, the hourly prune and the work done at
// quit. Subsystems are reached through `Hooks`, so the order can be tested with stand-ins; a hook left
// empty skips its step.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> bootstrapLocalizer;
        std::function<void()> installEditMenu;
        // Makes the tray item; the closure opens the onboarding guide.
        std::function<void(std::function<void()> onShowOnboarding)> createStatusItem;
        std::function<void()> startMonitoring;
        // Registers Ctrl+Shift+V; the closure toggles the palette.
        std::function<void(std::function<void()> onTrigger)> registerHotKey;
        std::function<bool()> paletteVisible;
        std::function<void()> closePalette;
        std::function<void(const QString& trigger)> showPalette;
        std::function<bool()> onboardingForced;
        std::function<bool()> accessibilityTrusted;
        std::function<void(bool startAtPermissions)> showOnboarding;
        std::function<bool()> hasUpdateFeed;
        std::function<void()> createUpdater;
        std::function<void()> startCompanionBridge;
        std::function<void()> createCloudAccount;
        std::function<bool()> hasCloudToken;
        std::function<void()> refreshCloudAccount;
        std::function<void()> startCloudSync;
        std::function<void()> subscribeCrashReporter;
        std::function<void()> startUsageReporter; // also records "app.env"
        std::function<void()> startTesterMode;
        std::function<bool(const QString& url)> handleCallback;
        std::function<void()> showAccountSettings;
    };

    static constexpr int kPruneIntervalMs = 3600 * 1000;

    // The hourly prune runs on scheduler.
    AppDelegate(AppSettings& settings, HistoryStore& history, Scheduler& scheduler, Hooks hooks,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // The browser's sign-in callback, handed over by a second instance or the command line.
    void handleGetURLEvent(const QString& text);
    void applicationDidFinishLaunching();
    // Clears (when asked) and writes the history at once. Runs once, however many ways quitting is reported.
    void applicationWillTerminate();

private:
    void togglePalette();
    void showOnboarding(bool startAtPermissions);
    void pruneLater();

    AppSettings& m_settings;
    HistoryStore& m_history;
    Hooks m_hooks;
    Scheduler& m_scheduler;
    std::optional<Scheduler::TaskID> m_prune;
    bool m_terminated = false;
};

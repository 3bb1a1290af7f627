#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppSettings;
class HistoryStore;
class QTimer;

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

    AppDelegate(AppSettings& settings, HistoryStore& history, Hooks hooks, QObject* parent = nullptr);

    // The browser's sign-in callback, handed over by a second instance or the command line.
    void handleGetURLEvent(const QString& text);
    void applicationDidFinishLaunching();
    // Clears (when asked) and writes the history at once. Runs once, however many ways quitting is reported.
    void applicationWillTerminate();

    void setPruneIntervalMs(int ms); // tests shorten the hour

private:
    void togglePalette();
    void showOnboarding(bool startAtPermissions);

    AppSettings& m_settings;
    HistoryStore& m_history;
    Hooks m_hooks;
    QTimer* m_pruneTimer = nullptr;
    int m_pruneIntervalMs = 3600 * 1000;
    bool m_terminated = false;
};

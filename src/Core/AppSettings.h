#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class UserDefaults;
class LoginItem;
class UsageSink;

// The user's fifteen settings. Each value is written through to the user defaults, under its own name, as
// soon as it is set; a missing or mistyped stored value reads as its default.
class AppSettings : public QObject {
    Q_OBJECT
public:
    // sink: where turning statistics off sends clearQueue().
    AppSettings(UserDefaults& defaults, LoginItem& loginItem, UsageSink& sink, QObject* parent = nullptr);
    // The instance the composition root registered.
    static AppSettings& shared();
    static void setShared(AppSettings* settings);

    bool onboardingCompleted() const { return m_onboardingCompleted; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    std::optional<QString> languageCode() const { return m_languageCode; }
    int historyLimit() const { return m_historyLimit; }
    int historyRetentionDays() const { return m_historyRetentionDays; }
    bool moveToTopOnPaste() const { return m_moveToTopOnPaste; }
    bool copyInsteadOfPaste() const { return m_copyInsteadOfPaste; }
    bool alwaysPlainText() const { return m_alwaysPlainText; }
    bool restoreClipboardAfterPaste() const { return m_restoreClipboardAfterPaste; }
    bool clearOnQuit() const { return m_clearOnQuit; }
    bool monitoringPaused() const { return m_monitoringPaused; }
    bool builtInExclusionsEnabled() const { return m_builtInExclusionsEnabled; }
    QStringList excludedBundleIDs() const { return m_excludedBundleIDs; }
    bool crashReportingEnabled() const { return m_crashReportingEnabled; }
    bool improveDataSharing() const { return m_improveDataSharing; }

    void setOnboardingCompleted(bool value);
    void setLaunchAtLogin(bool value);
    void setLanguageCode(const std::optional<QString>& value);
    void setHistoryLimit(int value);
    void setHistoryRetentionDays(int value);
    void setMoveToTopOnPaste(bool value);
    void setCopyInsteadOfPaste(bool value);
    void setAlwaysPlainText(bool value);
    void setRestoreClipboardAfterPaste(bool value);
    void setClearOnQuit(bool value);
    void setMonitoringPaused(bool value);
    void setBuiltInExclusionsEnabled(bool value);
    void setExcludedBundleIDs(const QStringList& value);
    void setCrashReportingEnabled(bool value);
    void setImproveDataSharing(bool value);

    // The settings snapshot sent with the start-up usage event.
    static QVariantMap environmentProps();
    QVariantMap environmentPropsOf() const;

signals:
    // Emitted before a new value is stored (observers that compare read the old value).
    void willChange(const QString& key);
    // Emitted after the value is stored and written through.
    void changed(const QString& key);

private:
    template <typename T> void assign(T& field, const T& value, const QString& key);
    void applyLaunchAtLogin();

    UserDefaults& m_defaults;
    LoginItem& m_loginItem;
    UsageSink& m_sink;

    bool m_onboardingCompleted = false;
    bool m_launchAtLogin = true;
    std::optional<QString> m_languageCode;
    int m_historyLimit = 500;
    int m_historyRetentionDays = 0;
    bool m_moveToTopOnPaste = true;
    bool m_copyInsteadOfPaste = false;
    bool m_alwaysPlainText = false;
    bool m_restoreClipboardAfterPaste = false;
    bool m_clearOnQuit = false;
    bool m_monitoringPaused = false;
    bool m_builtInExclusionsEnabled = true;
    QStringList m_excludedBundleIDs;
    bool m_crashReportingEnabled = true;
    bool m_improveDataSharing = true;
};

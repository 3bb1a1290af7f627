/*
 * Keeps the user's preferences in memory, loaded from UserDefaults in the constructor, and writes
 * each change back as it is made. The setters go through assign(), which wraps the update in a
 * willChange and a changed signal carrying the storage key. Two setters do more: one updates the
 * login item, the other empties the usage queue when sharing is turned off. The constructor also
 * settles the launch-at-login state on a first launch or after a damaged defaults file. One
 * instance is registered for shared().
 */
#include "Core/AppSettings.h"

#include "Core/UsageSink.h"
#include "Platform/LoginItem.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"

#include <climits>

namespace {
// These strings are both the stored names and the argument of the change signals, so renaming one
// leaves the value saved under the old name unread. AppEntry also reads languageCode by its
// literal name.
const QString kOnboardingCompleted = QStringLiteral("onboardingCompleted");
const QString kLaunchAtLogin = QStringLiteral("launchAtLogin");
const QString kLanguageCode = QStringLiteral("languageCode");
const QString kHistoryLimit = QStringLiteral("historyLimit");
const QString kHistoryRetentionDays = QStringLiteral("historyRetentionDays");
const QString kMoveToTopOnPaste = QStringLiteral("moveToTopOnPaste");
const QString kCopyInsteadOfPaste = QStringLiteral("copyInsteadOfPaste");
const QString kAlwaysPlainText = QStringLiteral("alwaysPlainText");
const QString kRestoreClipboardAfterPaste = QStringLiteral("restoreClipboardAfterPaste");
const QString kClearOnQuit = QStringLiteral("clearOnQuit");
const QString kMonitoringPaused = QStringLiteral("monitoringPaused");
const QString kBuiltInExclusionsEnabled = QStringLiteral("builtInExclusionsEnabled");
const QString kExcludedBundleIDs = QStringLiteral("excludedBundleIDs");
const QString kCrashReportingEnabled = QStringLiteral("crashReportingEnabled");
const QString kImproveDataSharing = QStringLiteral("improveDataSharing");

constexpr int kDefaultHistoryLimit = 500;
constexpr int kDefaultRetentionDays = 0;

// A limit below one would empty the history and a negative retention would drop every entry; neither can
// come from the panes, so such stored values read as the defaults.
int sanitizedLimit(qint64 value)
{
    // The range is checked before narrowing to int: 0 and 3000000000 both give 500, while 1 is
    // kept.
    return value >= 1 && value <= INT_MAX ? int(value) : kDefaultHistoryLimit;
}
int sanitizedRetention(qint64 value)
{
    // Unlike the limit, zero is accepted here: 0 stays 0, and -1 becomes 0.
    return value >= 0 && value <= INT_MAX ? int(value) : kDefaultRetentionDays;
}

// The overloads let assign() pick the storage form from the field's type; a setting of a new type
// needs one of its own.
void write(UserDefaults& d, const QString& key, bool v)
{
    d.setBool(key, v);
}
void write(UserDefaults& d, const QString& key, int v)
{
    d.setInteger(key, v);
}
void write(UserDefaults& d, const QString& key, const QStringList& v)
{
    d.setStringList(key, v);
}
void write(UserDefaults& d, const QString& key, const std::optional<QString>& v)
{
    // No value is stored as a missing key, which loads back as an empty optional.
    if (v)
        d.setString(key, *v);
    else
        d.remove(key);
}
} // namespace

AppSettings::AppSettings(UserDefaults& defaults, LoginItem& loginItem, UsageSink& sink, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_loginItem(loginItem), m_sink(sink)
{
    // Taken before the branches below store the key, and needed because m_launchAtLogin alone
    // cannot tell a stored true from the default.
    const bool launchAtLoginStored = m_defaults.contains(kLaunchAtLogin);

    m_onboardingCompleted = m_defaults.boolValue(kOnboardingCompleted);
    m_launchAtLogin = m_defaults.boolean(kLaunchAtLogin).value_or(true);
    m_languageCode = m_defaults.string(kLanguageCode);
    const auto limit = m_defaults.integer(kHistoryLimit);
    // A bad stored number is corrected in memory only; this constructor leaves the stored one as
    // it is.
    m_historyLimit = limit ? sanitizedLimit(*limit) : kDefaultHistoryLimit;
    const auto retention = m_defaults.integer(kHistoryRetentionDays);
    m_historyRetentionDays = retention ? sanitizedRetention(*retention) : kDefaultRetentionDays;
    m_moveToTopOnPaste = m_defaults.boolean(kMoveToTopOnPaste).value_or(true);
    m_copyInsteadOfPaste = m_defaults.boolean(kCopyInsteadOfPaste).value_or(false);
    m_alwaysPlainText = m_defaults.boolean(kAlwaysPlainText).value_or(false);
    m_restoreClipboardAfterPaste = m_defaults.boolean(kRestoreClipboardAfterPaste).value_or(false);
    m_clearOnQuit = m_defaults.boolean(kClearOnQuit).value_or(false);
    m_monitoringPaused = m_defaults.boolean(kMonitoringPaused).value_or(false);
    m_builtInExclusionsEnabled = m_defaults.boolean(kBuiltInExclusionsEnabled).value_or(true);
    m_excludedBundleIDs = m_defaults.stringList(kExcludedBundleIDs).value_or(QStringList{});
    m_crashReportingEnabled = m_defaults.boolean(kCrashReportingEnabled).value_or(true);
    m_improveDataSharing = m_defaults.boolean(kImproveDataSharing).value_or(true);

    if (m_defaults.startedFromDamagedFile()) {
        // Not a first launch: the user's choice is lost with the file, but the login item still shows it.
        // Recording it keeps the next launch from registering the item again.
        m_launchAtLogin = m_loginItem.isRegistered();
        // Written directly, with no signals and no call to change the login item, whose state is
        // the source here.
        m_defaults.setBool(kLaunchAtLogin, m_launchAtLogin);
    } else if (!launchAtLoginStored) {
        // First launch: start at login unless the user says otherwise.
        m_defaults.setBool(kLaunchAtLogin, true);
        // m_launchAtLogin is already true from the default above, so this registers the item. The
        // key is now stored, so later launches that find it skip this branch.
        applyLaunchAtLogin();
    }
}

namespace {
AppSettings* g_shared = nullptr;
}

AppSettings& AppSettings::shared()
{
    // The accessor returns a reference, so there is no null to hand back; qFatal ends the process
    // instead.
    if (!g_shared)
        qFatal("AppSettings::shared() before the composition root registered one");
    return *g_shared;
}

void AppSettings::setShared(AppSettings* settings)
{
    g_shared = settings;
}

template <typename T> void AppSettings::assign(T& field, const T& value, const QString& key)
{
    // A directly connected listener to willChange still reads the old value; by the time changed
    // is emitted, the field holds the new one and it has been written.
    emit willChange(key);
    field = value;
    // Written even when unchanged, so the stored value always matches what the user last chose.
    write(m_defaults, key, field);
    emit changed(key);
}

void AppSettings::setOnboardingCompleted(bool v)
{
    assign(m_onboardingCompleted, v, kOnboardingCompleted);
}
void AppSettings::setLaunchAtLogin(bool v)
{
    assign(m_launchAtLogin, v, kLaunchAtLogin);
    // Must follow assign(), because it reads m_launchAtLogin.
    applyLaunchAtLogin();
}
void AppSettings::setLanguageCode(const std::optional<QString>& v)
{
    assign(m_languageCode, v, kLanguageCode);
}
void AppSettings::setHistoryLimit(int v)
{
    // An out-of-range argument is replaced, not refused: passing 0 stores 500.
    assign(m_historyLimit, sanitizedLimit(v), kHistoryLimit);
}
void AppSettings::setHistoryRetentionDays(int v)
{
    assign(m_historyRetentionDays, sanitizedRetention(v), kHistoryRetentionDays);
}
void AppSettings::setMoveToTopOnPaste(bool v)
{
    assign(m_moveToTopOnPaste, v, kMoveToTopOnPaste);
}
void AppSettings::setCopyInsteadOfPaste(bool v)
{
    assign(m_copyInsteadOfPaste, v, kCopyInsteadOfPaste);
}
void AppSettings::setAlwaysPlainText(bool v)
{
    assign(m_alwaysPlainText, v, kAlwaysPlainText);
}
void AppSettings::setRestoreClipboardAfterPaste(bool v)
{
    assign(m_restoreClipboardAfterPaste, v, kRestoreClipboardAfterPaste);
}
void AppSettings::setClearOnQuit(bool v)
{
    assign(m_clearOnQuit, v, kClearOnQuit);
}
void AppSettings::setMonitoringPaused(bool v)
{
    assign(m_monitoringPaused, v, kMonitoringPaused);
}
void AppSettings::setBuiltInExclusionsEnabled(bool v)
{
    assign(m_builtInExclusionsEnabled, v, kBuiltInExclusionsEnabled);
}
void AppSettings::setExcludedBundleIDs(const QStringList& v)
{
    assign(m_excludedBundleIDs, v, kExcludedBundleIDs);
}
void AppSettings::setCrashReportingEnabled(bool v)
{
    assign(m_crashReportingEnabled, v, kCrashReportingEnabled);
}
void AppSettings::setImproveDataSharing(bool v)
{
    assign(m_improveDataSharing, v, kImproveDataSharing);
    // The choice is stored and announced before the queue is dropped.
    if (!v)
        m_sink.clearQueue();
}

void AppSettings::applyLaunchAtLogin()
{
    QString error;
    // A failure is only logged: the setting keeps the user's choice even when the login item does
    // not match it.
    const bool ok = m_launchAtLogin ? m_loginItem.registerItem(&error) : m_loginItem.unregisterItem(&error);
    if (!ok)
        SystemLog::write(QStringLiteral("Tovanelle: launch-at-login update failed: ") + error);
}

QVariantMap AppSettings::environmentProps()
{
    return shared().environmentPropsOf();
}

QVariantMap AppSettings::environmentPropsOf() const
{
    // The excluded apps go out as a count: a list of three ids reports 3, not the ids themselves.
    return {
        {QStringLiteral("historyLimit"), m_historyLimit},
        {QStringLiteral("retentionDays"), m_historyRetentionDays},
        {QStringLiteral("copyInsteadOfPaste"), m_copyInsteadOfPaste},
        {QStringLiteral("alwaysPlainText"), m_alwaysPlainText},
        {QStringLiteral("restoreAfterPaste"), m_restoreClipboardAfterPaste},
        {QStringLiteral("excludedApps"), int(m_excludedBundleIDs.size())},
    };
}

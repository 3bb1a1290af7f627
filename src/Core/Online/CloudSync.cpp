#include "Core/Online/CloudSync.h"

#include "Core/AppSettings.h"
#include "Core/Online/CloudAccount.h"
#include "Core/Online/CloudConfig.h"
#include "Core/Online/Keychain.h"
#include "Core/Online/SyncPayload.h"
#include "Core/Online/WebClient.h"
#include "Platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>

#include <cmath>

namespace {
CloudSync* g_shared = nullptr;
const QString kEnabled = QStringLiteral("cloudSyncEnabled");
const QString kBaseVersion = QStringLiteral("cloudSyncBaseVersion");
const QString kLastBlob = QStringLiteral("cloudSyncLastBlob");
const QString kDeviceID = QStringLiteral("cloudDeviceID");
constexpr int kPushDelayMs = 2000;
// After conflicts in a row, the next push waits twice as long for each, up to this.
constexpr qint64 kMaxPushDelayMs = 15 * 60 * 1000;

QByteArray fingerprint(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// The reply's whole number under "version"; none when it has none.
std::optional<qint64> versionOf(const QJsonObject& o)
{
    const QJsonValue v = o.value(QStringLiteral("version"));
    // 3 is accepted, while 3.5 and the string "3" give none.
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
        return std::nullopt;
    return v.toInteger();
}
} // namespace

CloudSync::CloudSync(AppSettings& settings, CloudAccount& account, Keychain& keychain, WebClient& web,
                     UserDefaults& defaults, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(settings), m_account(account), m_keychain(keychain), m_web(web), m_defaults(defaults),
      m_scheduler(scheduler), m_enabled(defaults.boolean(kEnabled).value_or(true))
{
}

CloudSync& CloudSync::shared()
{
    if (!g_shared)
        qFatal("CloudSync::shared() before the application registered one");
    return *g_shared;
}

void CloudSync::setShared(CloudSync* sync)
{
    g_shared = sync;
}

void CloudSync::setEnabled(bool enabled)
{
    // Set before the pull below, which asks canSync() and would otherwise still see the old value.
    m_enabled = enabled;
    m_defaults.setBool(kEnabled, enabled);
    emit enabledChanged(enabled);
    if (enabled)
        pull(false);
}

void CloudSync::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_settings, &AppSettings::willChange, this, [this] { schedulePush(); });
    connect(&m_account, &CloudAccount::stateChanged, this, [this](const CloudAccount::State& state) {
        if (state.signedIn)
            pullForSignIn();
    });
    connect(&m_account, &CloudAccount::credentialsRemoved, this, [this] { forget(); });
    if (m_account.state().signedIn)
        pullForSignIn();
}

void CloudSync::pullForSignIn()
{
    // A launch publishes the account it read from the keychain and then again once the refresh confirms it:
    // one pull serves both. A new token (another sign-in) pulls again.
    const auto token = m_account.storedToken();
    if (token && m_pulledFor == fingerprint(*token))
        return;
    pull(false);
}

bool CloudSync::canSync(std::optional<QString>* token) const
{
    if (!m_enabled)
        return false;
    const auto stored = m_account.storedToken();
    if (token)
        *token = stored;
    return stored.has_value();
}

void CloudSync::schedulePush()
{
    if (m_isApplyingRemote || !canSync())
        return;
    if (m_pushTask)
        m_scheduler.cancel(*m_pushTask);
    m_pushTask = m_scheduler.after(pushDelayMs(), [this] {
        m_pushTask.reset();
        pushIfChanged();
    });
}

void CloudSync::pushIfChanged()
{
    // Checked again because setEnabled(false) leaves a scheduled task in place.
    if (!canSync())
        return;
    const QString blob = snapshotBlob();
    // Settings that were changed and set back within the delay give the blob recorded last, and
    // nothing is sent.
    if (m_defaults.string(kLastBlob) == blob)
        return;
    push(blob);
}

QString CloudSync::snapshotBlob() const
{
    return SyncPayload::from(m_settings).blob();
}

int CloudSync::pushDelayMs() const
{
    // A service that refuses every push is not asked again at once: each conflict in a row doubles the wait.
    return int(std::min(qint64(kPushDelayMs) << std::min(m_conflictsInRow, 20), kMaxPushDelayMs));
}

qint64 CloudSync::baseVersion() const
{
    // Zero stands for never synchronised, so a remote record with a version of 1 or more counts as
    // newer.
    return m_defaults.integer(kBaseVersion).value_or(0);
}

void CloudSync::push(const QString& blob, bool afterConflict)
{
    const auto token = m_account.storedToken();
    if (!token)
        return;
    setStatus(Status::syncing);
    QString deviceId = m_keychain.get(kDeviceID).value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_keychain.set(deviceId, kDeviceID);
    }
    WebRequest r;
    r.method = "PUT";
    r.path = CloudConfig::kSyncPath;
    r.bearerToken = token;
    r.body = QJsonObject{{QStringLiteral("blob"), blob},
                         {QStringLiteral("baseVersion"), baseVersion()},
                         {QStringLiteral("deviceId"), deviceId}};
    m_web.send(r, this, [this, blob, afterConflict, epoch = m_epoch](const WebReply& reply) {
        if (epoch == m_epoch)
            pushAnswered(blob, afterConflict, reply);
    });
}

void CloudSync::pushAnswered(const QString& blob, bool afterConflict, const WebReply& reply)
{
    switch (reply.outcome) {
    case WebReply::Outcome::success:
        commit(blob, versionOf(reply.object()).value_or(baseVersion()));
        break;
    case WebReply::Outcome::conflict:
        ++m_conflictsInRow;
        // The forced pull found nothing to take and pushed once; refused again, the next try waits for the
        // next local change instead of going round push, pull, push at network speed.
        if (afterConflict)
            setStatus(Status::error);
        else
            pull(true);
        break;
    default:
        setStatus(Status::error);
        break;
    }
}

void CloudSync::commit(const QString& blob, qint64 version)
{
    m_conflictsInRow = 0;
    m_defaults.setInteger(kBaseVersion, version);
    m_defaults.setString(kLastBlob, blob);
    setStatus(Status::idle);
}

void CloudSync::pull(bool force)
{
    std::optional<QString> token;
    if (!canSync(&token))
        return;
    setStatus(Status::syncing);
    m_pulledFor = fingerprint(*token);
    WebRequest r;
    r.method = "GET";
    r.path = CloudConfig::kSyncPath;
    r.bearerToken = token;
    m_web.send(r, this, [this, force, epoch = m_epoch](const WebReply& reply) {
        if (epoch == m_epoch)
            pullAnswered(force, reply);
    });
}

void CloudSync::pullAnswered(bool force, const WebReply& reply)
{
    switch (reply.outcome) {
    case WebReply::Outcome::success:
        break;
    case WebReply::Outcome::unauthorized:
        // Only the account's own refresh signs out.
        setStatus(Status::idle);
        return;
    default:
        // The next publication of the account tries again.
        m_pulledFor.reset();
        setStatus(Status::error);
        return;
    }
    const QJsonObject body = reply.object();
    const qint64 remoteVersion = versionOf(body).value_or(0);
    const QJsonValue remoteBlob = body.value(QStringLiteral("blob"));
    if (remoteVersion == 0 || !remoteBlob.isString()) {
        // The service holds no record yet.
        push(snapshotBlob(), force);
        return;
    }
    if (!force && remoteVersion <= baseVersion()) {
        const QString local = snapshotBlob();
        if (m_defaults.string(kLastBlob) == local)
            setStatus(Status::idle);
        else
            push(local);
        return;
    }
    applyRemote(remoteBlob.toString(), remoteVersion);
}

void CloudSync::applyRemote(const QString& blob, qint64 version)
{
    if (const auto payload = SyncPayload::fromBlob(blob)) {
        // The flag is up only while apply() runs, so that schedulePush() ignores the changes
        // signalled during it.
        m_isApplyingRemote = true;
        payload->apply(m_settings);
        m_isApplyingRemote = false;
    }
    // Recorded even when it could not be read: the next pull then finds the local values different and
    // pushes them.
    commit(blob, version);
}

void CloudSync::forget()
{
    ++m_epoch;
    m_pulledFor.reset();
    m_conflictsInRow = 0;
    if (m_pushTask) {
        m_scheduler.cancel(*m_pushTask);
        m_pushTask.reset();
    }
    // What was synchronised belongs to the account that signed out; the next one starts afresh.
    m_defaults.remove(kBaseVersion);
    m_defaults.remove(kLastBlob);
    setStatus(Status::idle);
}

void CloudSync::setStatus(Status status)
{
    m_status = status;
    emit statusChanged(status);
}

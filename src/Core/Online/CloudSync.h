#pragma once

#include "Platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

class AppSettings;
class CloudAccount;
class Keychain;
class UserDefaults;
class WebClient;
struct WebReply;

// Keeps the ten synchronised settings in step with the account's record on the web service. A change of
// the settings pushes 2 s after the last one, only when the blob differs from the last one synchronised;
// every sign-in pulls, and so does switching synchronisation on. A record newer than the last one seen
// replaces the local values (without pushing them back); a push the service refuses as conflicting is
// resolved by a forced pull, where the service's values win; when that pull finds no record and its push
// is refused too, pushing waits for the next local change, longer after each conflict in a row. Main thread;
// requests go through the web client's thread.
class CloudSync : public QObject {
    Q_OBJECT
public:
    enum class Status { idle, syncing, error };

    CloudSync(AppSettings& settings, CloudAccount& account, Keychain& keychain, WebClient& web, UserDefaults& defaults,
              Scheduler& scheduler, QObject* parent = nullptr);
    // The application's synchroniser, registered by the composition root.
    static CloudSync& shared();
    static void setShared(CloudSync* sync);

    // "cloudSyncEnabled", on when absent. Switching it on pulls at once.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    Status status() const { return m_status; }

    // Subscribes to the settings and to the account (whose current state counts as a publication).
    void start();

signals:
    void enabledChanged(bool enabled);
    void statusChanged(CloudSync::Status status);

private:
    bool canSync(std::optional<QString>* token = nullptr) const;
    void pullForSignIn();
    void schedulePush();
    int pushDelayMs() const;
    void pushIfChanged();
    QString snapshotBlob() const;
    // afterConflict: made by the forced pull that answers a conflict.
    void push(const QString& blob, bool afterConflict = false);
    void pushAnswered(const QString& blob, bool afterConflict, const WebReply& reply);
    void commit(const QString& blob, qint64 version);
    void pull(bool force);
    void pullAnswered(bool force, const WebReply& reply);
    void applyRemote(const QString& blob, qint64 version);
    void forget();
    void setStatus(Status status);
    qint64 baseVersion() const;

    AppSettings& m_settings;
    CloudAccount& m_account;
    Keychain& m_keychain;
    WebClient& m_web;
    UserDefaults& m_defaults;
    Scheduler& m_scheduler;
    bool m_enabled;
    Status m_status = Status::idle;
    bool m_isApplyingRemote = false;
    bool m_started = false;
    std::optional<Scheduler::TaskID> m_pushTask;
    // Moves on when the credentials are removed: replies to requests sent before are not applied.
    quint64 m_epoch = 0;
    // The SHA-256 of the token the last pull was sent with, until a pull fails or the credentials go.
    std::optional<QByteArray> m_pulledFor;
    int m_conflictsInRow = 0;
};

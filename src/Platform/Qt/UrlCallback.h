#pragma once

#include <QObject>
#include <QString>

class InstanceServer;
class Scheduler;

// One instance per user. The first process listens on a per-user local socket; a later process started
// with a URL (the browser's sign-in callback) hands the URL to it and exits. Only peers of the same user
// are listened to, and a URL goes only to a listener of the same user.
class UrlCallback : public QObject {
    Q_OBJECT
public:
    enum class Listen {
        listening,       // this process is the running instance
        anotherInstance, // one of this user answers on the socket: hand over to it
        refused,         // the socket cannot be ours safely (see refusal())
    };

    // socketPath defaults to $XDG_RUNTIME_DIR/<bundle id>/instance.sock (its folder 0700). The listening
    // server's deadlines run on scheduler.
    explicit UrlCallback(Scheduler& scheduler, QString socketPath = {}, QObject* parent = nullptr);
    ~UrlCallback() override;

    static QString defaultSocketPath();
    QString socketPath() const { return m_socketPath; }

    Listen listen();
    // Why listen() refused: which folder or socket, and what is wrong with it.
    QString refusal() const { return m_refusal; }
    // Sends the URL (may be empty: just "are you there") to the running instance; true when it took it.
    bool forward(const QString& url, int timeoutMs = 2000) const;

signals:
    void urlReceived(const QString& url);

private:
    Listen refuse(QString reason);

    QString m_socketPath;
    bool m_inRuntimeDir;
    QString m_refusal;
    Scheduler& m_scheduler;
    InstanceServer* m_server = nullptr;
};

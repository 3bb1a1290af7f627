#pragma once

#include <QDeadlineTimer>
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
    enum class HandOver {
        handedOver, // the running instance took the URL
        tooLong,    // longer than the running instance takes (kMaxUrlBytes); nothing was sent
        noAnswer,   // no instance of this user took it in time
    };

    // The longest URL, in UTF-8 bytes, that the running instance takes.
    static const qsizetype kMaxUrlBytes;
    // How long a hand-over keeps trying: the running instance closes the connections over its limit at
    // once and frees the others within a second.
    static constexpr int kHandOverMs = 5000;

    // socketPath defaults to $XDG_RUNTIME_DIR/<bundle id>/instance.sock (its folder 0700). The listening
    // server's deadlines run on scheduler.
    explicit UrlCallback(Scheduler& scheduler, QString socketPath = {}, QObject* parent = nullptr);
    ~UrlCallback() override;

    static QString defaultSocketPath();
    QString socketPath() const { return m_socketPath; }

    Listen listen();
    // Why listen() refused: which folder or socket, and what is wrong with it.
    QString refusal() const { return m_refusal; }
    // Sends the URL (may be empty: just "are you there") to the running instance, trying again while it
    // closes the connection unanswered, until it takes it or timeoutMs have passed.
    HandOver forward(const QString& url, int timeoutMs = kHandOverMs) const;

signals:
    void urlReceived(const QString& url);

private:
    enum class Attempt { taken, again, wrongPeer };
    Listen refuse(QString reason);
    Attempt tryForward(const QByteArray& line, const QDeadlineTimer& deadline) const;

    QString m_socketPath;
    bool m_inRuntimeDir;
    QString m_refusal;
    Scheduler& m_scheduler;
    InstanceServer* m_server = nullptr;
};

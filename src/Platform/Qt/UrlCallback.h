#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One instance per user. The first process listens on a per-user local socket; a later process started
// with a URL (the browser's sign-in callback) hands the URL to it and exits. Only peers of the same user
// are listened to.
class UrlCallback : public QObject {
    Q_OBJECT
public:
    // socketPath defaults to $XDG_RUNTIME_DIR/<bundle id>/instance.sock (its folder 0700).
    explicit UrlCallback(QString socketPath = {}, QObject* parent = nullptr);
    ~UrlCallback() override;

    static QString defaultSocketPath();
    QString socketPath() const { return m_socketPath; }

    // Becomes the running instance. False when another live instance already listens.
    bool listen();
    // Sends the URL (may be empty: just "are you there") to the running instance; true when it took it.
    bool forward(const QString& url, int timeoutMs = 2000) const;

signals:
    void urlReceived(const QString& url);

private:
    void acceptPending();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};

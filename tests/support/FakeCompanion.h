#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The companion's end of the bridge, for tests: a real Unix-domain stream socket listening at a path, which
// takes one connection at a time (a newer one replaces the older), records every line it receives and sends
// what the test scripts. Runs on the test's event loop.
class FakeCompanion : public QObject {
    Q_OBJECT
public:
    // Makes the folder and listens at path at once.
    explicit FakeCompanion(QString path, QObject* parent = nullptr);
    // Closes everything and removes the socket file.
    ~FakeCompanion() override;

    bool isListening() const { return m_listener >= 0; }
    // Stops listening but leaves the socket file, as a companion that crashed does.
    void stopListening();

    // Connections accepted so far.
    int connections() const { return m_connections; }
    bool isConnected() const { return m_client >= 0; }
    // Every complete line received, over all connections, in order.
    const QList<QByteArray>& lines() const { return m_lines; }
    // The received lines as JSON objects (an empty object for a line that is not one).
    QList<QJsonObject> messages() const;
    QJsonObject lastMessage() const;

    // Writes to the current connection, all of it (waits while the socket is full).
    void send(const QByteArray& bytes);
    // Closes the current connection from this end.
    void dropConnection();
    // While off, nothing is read, so the bridge's writes pile up in the socket.
    void setReading(bool reading);

    // Runs the event loop until lines().size() reaches n; false on timeout.
    bool waitForLines(qsizetype n, int timeoutMs = 5000);
    bool waitForConnections(int n, int timeoutMs = 5000);
    // Runs the event loop until the current connection's peer has gone; false on timeout.
    bool waitForDisconnect(int timeoutMs = 5000);

private:
    void accept();
    void readable();
    void closeClient();

    QString m_path;
    int m_listener = -1;
    int m_client = -1;
    QSocketNotifier* m_listenNotifier = nullptr;
    QSocketNotifier* m_clientNotifier = nullptr;
    int m_connections = 0;
    bool m_reading = true;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
};

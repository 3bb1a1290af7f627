#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

// A one-page HTTP server on the loopback interface: every GET is answered with the status and body the test
// sets. Runs on the thread that made it.
class LocalHttpServer : public QObject {
public:
    LocalHttpServer();

    QUrl url(const QString& path = QStringLiteral("/feed.xml")) const;

    int status = 200;
    QByteArray body;
    // When set, the body goes out one byte every trickleMs after the headers, as a slow or hostile feed sends.
    int trickleMs = 0;
    int requests = 0;

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>

class QTcpServer;

// A real HTTP/1.1 server on 127.0.0.1 standing in for the web service. It runs on its own thread, so it
// answers while the test's thread is blocked, records every request, and answers each path as scripted.
class FakeWebService {
public:
    struct Request {
        QByteArray method;
        QByteArray path; // the request target, query included
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        bool hasHeader(const QByteArray& name) const;
        QByteArray header(const QByteArray& name) const; // case-insensitive name; empty when absent
        QJsonObject json() const;
    };

    struct Answer {
        Answer() = default;
        Answer(int status_, QByteArray body_ = "{}", int delayMs_ = 0)
            : status(status_), body(std::move(body_)), delayMs(delayMs_)
        {
        }

        int status = 200;
        QByteArray body = "{}";
        int delayMs = 0;
        bool never = false;    // keep the connection open and never answer
        bool cutShort = false; // announce the whole body, send its first half and close the connection
        bool unsized = false;  // no Content-Length: the body ends when the connection is closed
        QList<QPair<QByteArray, QByteArray>> headers;

        static Answer silent()
        {
            Answer a;
            a.never = true;
            return a;
        }
    };

    FakeWebService();
    ~FakeWebService();
    FakeWebService(const FakeWebService&) = delete;
    FakeWebService& operator=(const FakeWebService&) = delete;

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Every later request to `path` (without query) gets `answer`; other paths get 200 "{}".
    void setAnswer(const QByteArray& path, const Answer& answer);
    // The same for requests with this method only; it takes precedence over the answer for every method.
    void setAnswer(const QByteArray& method, const QByteArray& path, const Answer& answer);
    QList<Request> requests() const;
    QList<Request> requests(const QByteArray& path) const;

private:
    class Server;
    friend class Server;
    Answer answerFor(const QByteArray& method, const QByteArray& path) const;
    void recordRequest(const Request& request);

    mutable QMutex m_mutex;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    QThread m_thread;
    Server* m_server = nullptr;
    quint16 m_port = 0;
};

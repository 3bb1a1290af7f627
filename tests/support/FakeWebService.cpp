/*
 * Accepts HTTP connections on a worker thread, cuts the incoming bytes into requests, records each
 * one and writes back the answer scripted for its path. The test's thread scripts answers and
 * reads the records, while the server object lives on the worker thread; the two meet in the
 * answer table and the request list, both guarded by one mutex. The constructor returns only after
 * the listening attempt, so the port is set before a test builds a URL.
 */
#include "support/FakeWebService.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class FakeWebService::Server final : public QObject {
public:
    explicit Server(FakeWebService& owner) : m_owner(owner) {}

    quint16 listen()
    {
        // Created here rather than in the constructor, because this runs on the worker thread and
        // the socket objects must belong to the thread whose event loop serves them.
        m_tcp = new QTcpServer(this);
        m_tcp->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_tcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_tcp->serverPort();
    }

private:
    void read(QTcpSocket* socket)
    {
        // A request may arrive in several pieces, so unfinished bytes stay here until the next
        // readyRead.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            Request request;
            request.method = start.value(0);
            request.path = start.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // With the blank line found at 40 and a length of 10, the request is complete at 54
            // bytes; until then nothing is removed and the head is parsed again on the next call.
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);

            // Recorded before the answer is chosen, so requests that are never answered are listed
            // too.
            m_owner.recordRequest(request);
            const qsizetype query = request.path.indexOf('?');
            const Answer answer =
                m_owner.answerFor(request.method, query < 0 ? request.path : request.path.left(query));
            if (answer.never)
                continue;
            // The answer was copied on arrival, so a later setAnswer does not alter it during the
            // delay. With the socket as context, the timer's call is dropped if the socket is
            // deleted first.
            QTimer::singleShot(answer.delayMs, socket, [socket, answer] {
                QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
                out += "Content-Type: application/json\r\n";
                if (!answer.unsized)
                    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
                for (const auto& h : answer.headers)
                    out += h.first + ": " + h.second + "\r\n";
                out += answer.unsized ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
                if (answer.cutShort) {
                    // For the body "{}" the head announces 2 bytes and only "{" follows.
                    // disconnectFromHost sends what is still queued before closing.
                    socket->write(out + answer.body.left(answer.body.size() / 2));
                    socket->disconnectFromHost();
                    return;
                }
                out += answer.body;
                socket->write(out);
                if (answer.unsized)
                    socket->disconnectFromHost();
            });
        }
    }

    FakeWebService& m_owner;
    QTcpServer* m_tcp = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

bool FakeWebService::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray FakeWebService::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QJsonObject FakeWebService::Request::json() const
{
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

FakeWebService::FakeWebService()
{
    m_thread.setObjectName(QStringLiteral("FakeWebService"));
    m_thread.start();
    m_server = new Server(*this);
    m_server->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    // Blocks until listen() has run on the worker thread, which needs that thread's event loop to
    // be started already.
    QMetaObject::invokeMethod(
        m_server, [this] { m_port = m_server->listen(); }, Qt::BlockingQueuedConnection);
}

FakeWebService::~FakeWebService()
{
    m_thread.quit();
    // The worker uses the mutex, answers and requests, so it must have ended before those members
    // are destroyed.
    m_thread.wait();
}

void FakeWebService::setAnswer(const QByteArray& path, const Answer& answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(path, answer);
}

void FakeWebService::setAnswer(const QByteArray& method, const QByteArray& path, const Answer& answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(method + ' ' + path, answer);
}

QList<FakeWebService::Request> FakeWebService::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<FakeWebService::Request> FakeWebService::requests(const QByteArray& path) const
{
    QList<Request> out;
    // "/a" matches "/a" and "/a?x=1" but not "/ab". The lock is taken inside requests(); holding
    // it here as well would deadlock, as the mutex is not recursive.
    for (const Request& r : requests())
        if (r.path == path || r.path.startsWith(path + '?'))
            out.append(r);
    return out;
}

FakeWebService::Answer FakeWebService::answerFor(const QByteArray& method, const QByteArray& path) const
{
    QMutexLocker lock(&m_mutex);
    // The key "POST /a" is tried before "/a".
    if (const auto it = m_answers.constFind(method + ' ' + path); it != m_answers.constEnd())
        return *it;
    return m_answers.value(path, Answer{});
}

void FakeWebService::recordRequest(const Request& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

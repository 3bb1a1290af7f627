#include "Core/Online/WebClient.h"

#include "Platform/SystemLog.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
// No whole answer came: the connection failed or broke off (also by our own abort), or the reply did not
// parse. A status seen before that belongs to an answer cut short. The errors that Qt makes of an HTTP
// status (4xx, 5xx) lie outside these.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError) ||
           error == QNetworkReply::ProtocolFailure;
}
} // namespace

// Carries one reply to the caller: its signal reaches the caller's context through a queued connection that
// has the context as receiver. Qt breaks that connection, and drops a call already posted, when the context
// is destroyed, on the context's own thread; so a context that goes while its reply arrives is never touched,
// and nothing on the client's thread ever looks at it.
class WebClient::Courier final : public QObject {
    Q_OBJECT
public:
    Courier(QObject* context, Done done)
    {
        // A sender that does not look at the answer (a crash report) gives neither.
        if (!context || !done)
            return;
        QObject::connect(
            this, &Courier::arrived, context, [done = std::move(done)](const WebReply& reply) { done(reply); },
            Qt::QueuedConnection);
    }

signals:
    void arrived(const WebReply& reply);
};

class WebClient::Worker final : public QObject {
public:
    // Takes the courier, which was moved to this thread.
    void start(const QUrl& url, const WebRequest& request, Courier* courier)
    {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);

        QNetworkRequest http(url);
        // A redirect is an answer like any other: following it could carry the token elsewhere.
        http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (request.bearerToken)
            http.setRawHeader("Authorization", "Bearer " + request.bearerToken->toUtf8());
        QByteArray body;
        if (request.body) {
            http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            body = QJsonDocument(*request.body).toJson(QJsonDocument::Compact);
        }
        QNetworkReply* reply = request.body ? m_network->sendCustomRequest(http, request.method, body)
                                            : m_network->sendCustomRequest(http, request.method);
        courier->setParent(reply);

        // The whole exchange has the time-out, not each pause in it: a server that trickles is cut off too.
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply] {
            reply->setProperty("timedOut", true);
            reply->abort();
        });
        timer->start(request.timeoutMs);

        // What arrives is held in memory until the end: an origin that sends without end would fill it
        // within the time-out.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
            if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxReplyBytes)
                reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
            if (reply->bytesAvailable() > kMaxReplyBytes)
                reply->abort();
        });

        QObject::connect(reply, &QNetworkReply::finished, this, [reply, courier] {
            reply->deleteLater();
            WebReply result;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (reply->property("timedOut").toBool()) {
                result.outcome = WebReply::Outcome::timedOut;
            } else if (status.isValid() && !isTransportError(reply->error())) {
                result.status = status.toInt();
                result.outcome = WebReply::outcomeOf(result.status);
                result.body = reply->readAll();
            } else {
                result.outcome = WebReply::Outcome::network;
            }
            emit courier->arrived(result);
        });
    }

private:
    QNetworkAccessManager* m_network = nullptr;
};

WebClient::WebClient(ServiceOrigin origin) : m_origin(std::move(origin)), m_worker(new Worker)
{
    if (!m_origin.usable())
        SystemLog::write(QStringLiteral("Tovanelle: nothing is sent to the web service: %1").arg(m_origin.refusal()));
    m_thread.setObjectName(QStringLiteral("WebClient"));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

WebClient::~WebClient()
{
    m_thread.quit();
    m_thread.wait();
}

void WebClient::send(const WebRequest& request, QObject* context, Done done)
{
    auto* courier = new Courier(context, std::move(done));
    if (!m_origin.usable() || (request.bearerToken && request.bearerToken->isEmpty())) {
        WebReply refused;
        refused.outcome = WebReply::Outcome::refused;
        emit courier->arrived(refused);
        delete courier;
        return;
    }
    const QUrl url = m_origin.endpoint(request.path);
    courier->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, url, request, courier] { worker->start(url, request, courier); },
        Qt::QueuedConnection);
}

#include "WebClient.moc"

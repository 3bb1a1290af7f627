#include "Core/Online/UpdateChecker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

UpdateChecker::UpdateChecker(QUrl feed, QString currentVersion, QObject* parent, int timeout)
    : QObject(parent), m_feed(std::move(feed)), m_currentVersion(std::move(currentVersion)), m_timeoutMs(timeout),
      m_thread(new QThread), m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("UpdateChecker"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

UpdateChecker::~UpdateChecker()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool UpdateChecker::check()
{
    if (m_checking || !UpdateFeed::acceptableSource(m_feed))
        return false;
    m_checking = true;
    // The worker thread is joined before this object goes, so `self` outlives every reply.
    UpdateChecker* self = this;
    const QUrl feed = m_feed;
    const QString current = m_currentVersion;
    const int timeout = m_timeoutMs;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, self, feed, current, timeout] {
        auto* network = worker->findChild<QNetworkAccessManager*>();
        if (!network)
            network = new QNetworkAccessManager(worker);
        QNetworkRequest request(feed);
        // Never from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = network->get(request);
        // One deadline for the whole exchange: a feed that trickles a byte now and then would keep a transfer
        // time-out, which counts only the pauses, waiting for minutes.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline->start(timeout);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > maxFeedBytes)
                reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, self, current] {
            reply->deleteLater();
            UpdateOffer offer;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status == 200 && UpdateFeed::acceptableSource(reply->url()))
                offer = UpdateFeed::offer(reply->read(maxFeedBytes), current);
            QMetaObject::invokeMethod(self, [self, offer] { self->deliver(offer); });
        });
    });
    return true;
}

void UpdateChecker::deliver(const UpdateOffer& offer)
{
    m_checking = false;
    emit finished(offer);
}

#pragma once

#include "Core/Online/UpdateFeed.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QThread;

// Reads the update feed on a thread of its own and reports, on the thread that made it, what the feed says to
// the running version. One check at a time; each ends within timeoutMs, however slowly the feed arrives.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 30000;
    static constexpr qint64 maxFeedBytes = 1 << 20;

    UpdateChecker(QUrl feed, QString currentVersion, QObject* parent = nullptr, int timeout = timeoutMs);
    ~UpdateChecker() override;

    const QUrl& feed() const { return m_feed; }
    bool isChecking() const { return m_checking; }
    // False when a check is already running or the feed may not be read (see UpdateFeed::acceptableSource).
    bool check();

signals:
    // A network error, a status other than 200, a feed above maxFeedBytes, one that ran out of time or
    // moved to an address it may not be read from, or a document that is no feed: `failed`.
    void finished(const UpdateOffer& offer);

private:
    void deliver(const UpdateOffer& offer);

    QUrl m_feed;
    QString m_currentVersion;
    int m_timeoutMs;
    QThread* m_thread;
    QObject* m_worker;
    bool m_checking = false;
};

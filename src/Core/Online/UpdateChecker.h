#pragma once

#include "Core/Online/UpdateFeed.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QThread;

// Reads the update feed on a thread of its own and reports, on the thread that made it, the release that
// is newer than the running version, if any. One check at a time.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 30000;
    static constexpr qint64 maxFeedBytes = 1 << 20;

    UpdateChecker(QUrl feed, QString currentVersion, QObject* parent = nullptr);
    ~UpdateChecker() override;

    const QUrl& feed() const { return m_feed; }
    bool isChecking() const { return m_checking; }
    // False when a check is already running or the feed may not be read (see UpdateFeed::acceptableSource).
    bool check();

signals:
    void finished(const std::optional<UpdateRelease>& newer);

private:
    void deliver(const std::optional<UpdateRelease>& newer);

    QUrl m_feed;
    QString m_currentVersion;
    QThread* m_thread;
    QObject* m_worker;
    bool m_checking = false;
};

#pragma once

#include "Core/Online/ImproveConfig.h"
#include "Core/UsageSink.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>
#include <optional>

class QTimer;
class UserDefaults;
class WebClient;

// Usage statistics: each event is one JSON line in "improve-queue.jsonl"; batches of at most 200 events go to
// "/api/improve". `record` only filters and serialises on the caller's thread; every file access, the flush
// and its reply run on the reporter's own thread, one at a time.
class ImproveReporter final : public UsageSink {
public:
    static constexpr int batchSize = 200;
    // Beyond this the oldest lines go first, so a service that stays away cannot fill the disk.
    static constexpr int maxQueuedLines = 10000;
    static constexpr int trimmedQueueLines = 9000;
    static constexpr int requestTimeoutMs = 20000;
    static constexpr int terminationWaitMs = 2000;
    static constexpr double maxAgeSeconds = 604800; // seven days

    // The queue file lies in `directory` (made when missing).
    ImproveReporter(WebClient& client, UserDefaults& defaults, const QString& directory);
    // Stops the reporter's thread; a batch still on its way is forgotten (and offered again next run).
    ~ImproveReporter() override;

    QString queueFile() const { return m_path; }

    void record(const QString& event, const QVariantMap& properties) override;
    // Deletes the queue, also what a batch on its way would have put back.
    void clearQueue() override;

    // The flush timer (first after 60 s, then every 900 s); deletes the queue when statistics are off.
    void start();
    // A flush on the reporter's thread; with `wait`, returns when it is over or after at most 2 s, and says
    // whether it was over. The termination flush waits.
    bool flushNow(bool wait);

    // The bearer token for uploads; none (the default) sends no "Authorization" header. Called on the
    // reporter's thread.
    void setTokenProvider(std::function<std::optional<QString>()> provider);

private:
    void append(const QByteArray& line);
    QList<QByteArray> readAll();
    void removeFile();
    void rewrite(const QList<QByteArray>& lines);
    void flushLocked(std::function<void()> completion);
    void finishBatch(int status, const std::function<void()>& completion);
    std::optional<QString> token() const;

    ImproveConfig m_config;
    WebClient& m_client;
    QString m_path;
    QThread m_thread;
    QObject m_context; // lives on m_thread: what runs there runs in its name

    mutable QMutex m_tokenMutex;
    std::function<std::optional<QString>()> m_tokenProvider;

    // Reporter's thread only.
    QTimer* m_timer = nullptr;
    bool m_inFlight = false;
    // Lines in the file as of the last read or write, so an append need not read the whole file to count.
    std::optional<qsizetype> m_lineCount;
    QList<QByteArray> m_keptLines;     // read behind the batch on its way
    QList<QByteArray> m_appendedLines; // appended while the batch is on its way
};

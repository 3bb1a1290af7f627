#pragma once

#include "Core/ClipCapture.h"
#include "Core/ClipItem.h"
#include "Core/EntryFiles.h"
#include "Core/HistoryFile.h"
#include "Core/HistoryWriter.h"
#include "Core/SearchIndex.h"
#include "Core/StringPool.h"
#include "Platform/Scheduler.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>
#include <QUuid>

#include <future>
#include <optional>

class AppSettings;
class Clock;
class SearchQuery;
class UsageSink;

// The clipboard history, newest first, and its files: "history.json" and the per-entry folders "blobs"
// and "thumbs". Main thread only; the history file is read, and the debounced save encodes and writes a
// snapshot of the list, on threads of their own. Until the file is read the list is empty, and anything that
// changes or saves the history first waits for it, so nothing can replace the file with an empty history.
class HistoryStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLargestCapture = 10 * 1024 * 1024;
    static constexpr qsizetype kInlineTextBytes = 16384;
    static constexpr qsizetype kInlinePrefix = 4096;
    static constexpr double kBurstStep = 1.5;
    static constexpr double kBurstSpan = 30.0;
    static constexpr int kThumbnailEdge = 320;
    static constexpr int kSaveDelayMs = 500;
    // However many changes follow, a change is saved at most this long after it was made.
    static constexpr int kLongestSaveWaitMs = 2000;

    // sink: where "capture.coalesced" goes. scheduler: runs the debounced save.
    HistoryStore(QString dir, AppSettings& settings, Clock& clock, UsageSink& sink, Scheduler& scheduler,
                 QObject* parent = nullptr);
    ~HistoryStore() override;
    // The instance the composition root registered.
    static HistoryStore& shared();
    static void setShared(HistoryStore* store);

    // Whether the history file has been read; ready() says when.
    bool isReady() const { return m_ready; }
    void waitUntilReady();

    const QList<ClipItem>& items() const { return m_items; }
    QString dir() const { return m_dir; }
    QString blobsDir() const { return m_files.blobsDir(); }
    QString thumbsDir() const { return m_files.thumbsDir(); }
    QString fileURL() const { return m_fileURL; }
    // blobsDir/ID.ext with the identifier in upper case.
    QString blobPath(const QUuid& id, const QString& ext) const { return m_files.blobPath(id, ext); }
    QString thumbPath(const QUuid& id) const { return m_files.thumbPath(id); }

    void ingest(const ClipCapture& capture);
    void scheduleSave();
    // Writes at once, after a save under way on the other thread, which then writes nothing older.
    void saveNow();
    void prune();
    QList<ClipItem> search(const QString& query, std::optional<ClipKind> kind, bool pinnedOnly) const;
    // Where in items() the entries that search() returns stand, in its order. `within`: positions in that
    // order known to hold every match, such as the result of a broader query over the same items; only
    // those are looked at.
    QList<qsizetype> searchPositions(const SearchQuery& query, std::optional<ClipKind> kind, bool pinnedOnly,
                                     const QList<qsizetype>* within = nullptr) const;
    void togglePin(const QUuid& id);
    void deleteItem(const QUuid& id);
    void touch(const QUuid& id);
    void clear(bool keepPinned);
    std::optional<QImage> thumbnail(const ClipItem& item);

    static bool isCoalesceEligible(ClipKind kind, const std::optional<QString>& text, bool hasAttachments);
    bool coalesces(const ClipItem& top, const ClipCapture& capture, double now) const;
    static bool isBurstContinuation(const QString& a, const QString& b);
    // Writes "thumbs"/ID.png: the image scaled to fit 320 on its longer edge, never enlarged.
    bool writeThumbnail(const QImage& rep, const QUuid& id) const;

    // Where a broken "history.json" found at creation was moved, if it was.
    std::optional<QString> movedAsidePath() const { return m_movedAside; }

signals:
    void itemsChanged();
    void ready();

private:
    struct Loaded {
        HistoryFile::Contents contents;
        StringPool strings;
        SearchIndex search;
    };
    static Loaded load(const QString& file);
    void finishLoading();
    void cancelPendingSave();
    void saveLater();
    // False while a broken history file could not be moved aside: no save may replace it.
    bool mayReplaceFile();
    void removeBlobs(const ClipItem& item);
    qsizetype indexOf(const QUuid& id) const;
    void insertAt(qsizetype index, ClipItem item);
    void removeAt(qsizetype index);
    void moveToTop(qsizetype index);
    ClipItem makeItem(const ClipCapture& capture, const ContentHash& hash);

    QString m_dir;
    QString m_fileURL;
    EntryFiles m_files;
    AppSettings& m_settings;
    Clock& m_clock;
    UsageSink& m_sink;

    QList<ClipItem> m_items;
    // Parallel to m_items.
    SearchIndex m_search;
    // The source applications' identifiers and names, one copy each.
    StringPool m_strings;
    Scheduler& m_scheduler;
    // The debounced save, and the latest time for it, counted from the first change it carries.
    std::optional<Scheduler::TaskID> m_saveWork;
    std::optional<Scheduler::TaskID> m_saveDeadline;
    QCache<QUuid, QImage> m_thumbCache;
    // A broken history file that could not be moved aside yet: no save may replace it.
    bool m_brokenFileInPlace = false;
    std::optional<QString> m_movedAside;
    HistoryWriter m_writer;
    std::future<Loaded> m_loading;
    bool m_ready = false;

    std::optional<QUuid> m_burstItemID;
    double m_burstStartedAt = 0;
    double m_burstUpdatedAt = 0;
};

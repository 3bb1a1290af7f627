/*
 * Keeps the clipboard history as a list with a search index whose positions follow it through
 * insertAt, removeAt and moveToTop. A thread started by the constructor reads the file, and
 * finishLoading takes over its result, from the event loop or earlier when a change has to wait
 * for it. Captures enter through ingest, which refreshes a duplicate, replaces the top entry of a
 * running burst or adds a new one, then prunes. Changes schedule a save, and its timers hand a
 * snapshot to the writer unless a broken file still stands in the way.
 */
#include "Core/HistoryStore.h"

#include "Core/AppSettings.h"
#include "Core/Graphemes.h"
#include "Core/HistoryFile.h"
#include "Core/ImageDecoder.h"
#include "Core/SearchQuery.h"
#include "Core/UsageSink.h"
#include "Core/Utf8.h"
#include "Platform/AtomicFile.h"
#include "Platform/Clock.h"
#include "Platform/Paths.h"

#include <QBuffer>
#include <QImageWriter>
#include <QVariantMap>

namespace {
// Decoded thumbnails kept in memory, in bytes of pixels; the least recently used go first.
// A 320-pixel thumbnail decodes to about 256 KiB, so this holds some sixty: more than a palette page and
// its preview need, while browsing a thousand images costs the process at most 16 MiB.
constexpr qsizetype kThumbCacheBytes = 16 * 1024 * 1024;

} // namespace

// The writer's callback holds its own copy of the path, so the writing thread reads no member of
// the store.
HistoryStore::HistoryStore(QString dir, AppSettings& settings, Clock& clock, UsageSink& sink, Scheduler& scheduler,
                           QObject* parent)
    : QObject(parent), m_dir(std::move(dir)), m_fileURL(m_dir + QStringLiteral("/history.json")),
      m_files(m_dir + QStringLiteral("/blobs"), m_dir + QStringLiteral("/thumbs")), m_settings(settings),
      m_clock(clock), m_sink(sink), m_scheduler(scheduler), m_thumbCache(kThumbCacheBytes),
      m_writer([file = m_fileURL](const QList<ClipItem>& items) { return HistoryFile::save(file, items); })
{
    // The history is clipboard data: only the user may read it. Failures show up as failed writes later.
    Paths::makePrivateDir(m_dir);
    Paths::makePrivateDir(m_files.blobsDir());
    Paths::makePrivateDir(m_files.thumbsDir());

    // The thread works on its own Loaded value and touches the store only to post the queued call.
    // Posting before the return does no harm: finishLoading blocks in get() until the result is
    // there.
    m_loading = std::async(std::launch::async, [this, file = m_fileURL] {
        Loaded loaded = load(file);
        QMetaObject::invokeMethod(this, &HistoryStore::finishLoading, Qt::QueuedConnection);
        return loaded;
    });
}

// A store that no longer exists is not saved.
HistoryStore::~HistoryStore()
{
    // The thread posts to this object, so it has to end first. Once finishLoading has taken the
    // result the future is no longer valid, and waiting on it would be undefined.
    if (m_loading.valid())
        m_loading.wait();
    // Both scheduled tasks capture this and must not run after it is gone. A snapshot already
    // handed to the writer is still written by the writer's own destructor.
    cancelPendingSave();
}

namespace {
HistoryStore* g_shared = nullptr;
}

HistoryStore& HistoryStore::shared()
{
    if (!g_shared)
        qFatal("HistoryStore::shared() before the composition root registered one");
    return *g_shared;
}

void HistoryStore::setShared(HistoryStore* store)
{
    g_shared = store;
}

// Runs on the loading thread, hence static: it can reach no member. The search index is built here
// too, which spares the main thread that work for a long history.
HistoryStore::Loaded HistoryStore::load(const QString& file)
{
    Loaded loaded;
    loaded.contents = HistoryFile::load(file, &loaded.strings);
    loaded.search.reserve(loaded.contents.items.size());
    for (const ClipItem& item : std::as_const(loaded.contents.items))
        loaded.search.append(item);
    return loaded;
}

void HistoryStore::waitUntilReady()
{
    finishLoading();
}

// Reached from the queued call and from waitUntilReady, whichever comes first; the other then
// finds m_ready set and does nothing. That matters because the future gives its result only once.
void HistoryStore::finishLoading()
{
    if (m_ready)
        return;
    Loaded loaded = m_loading.get();
    // Set before prune below, which calls waitUntilReady and would otherwise come back here and
    // ask the spent future again.
    m_ready = true;
    if (loaded.contents.status == HistoryFile::Status::broken) {
        // Keep what the file held for a later rescue; the history starts empty.
        m_movedAside = AtomicFile::moveAside(m_fileURL, m_clock.now());
        m_brokenFileInPlace = !m_movedAside;
    } else if (!loaded.contents.items.isEmpty()) {
        // List and index are taken over together, since a position in one must mean the same entry
        // in the other. The pool comes along so that new captures share the strings of the loaded
        // entries.
        m_items = std::move(loaded.contents.items);
        m_search = std::move(loaded.search);
        m_strings = std::move(loaded.strings);
        emit itemsChanged();
    }
    prune();
    emit ready();
}

// Each change restarts the short timer, but the deadline keeps running from the first unsaved one.
// With a change every 400 ms the 500 ms timer never fires, and the deadline saves after 2000 ms.
void HistoryStore::scheduleSave()
{
    if (m_saveWork)
        m_scheduler.cancel(*m_saveWork);
    m_saveWork = m_scheduler.after(kSaveDelayMs, [this] { saveLater(); });
    // Copies that keep coming faster than the delay would otherwise put the save off for good.
    if (!m_saveDeadline)
        m_saveDeadline = m_scheduler.after(kLongestSaveWaitMs, [this] { saveLater(); });
}

// Clearing both identifiers lets the next change start a fresh deadline. This also runs from
// inside either task, where it drops the other one.
void HistoryStore::cancelPendingSave()
{
    for (std::optional<Scheduler::TaskID>* task : {&m_saveWork, &m_saveDeadline}) {
        if (*task)
            m_scheduler.cancel(**task);
        task->reset();
    }
}

// Tries again to move a broken file aside before each save, so a move that failed at loading can
// still succeed later. Until it does, changes live in memory only and the broken file stays as it
// was.
bool HistoryStore::mayReplaceFile()
{
    if (m_brokenFileInPlace) {
        m_movedAside = AtomicFile::moveAside(m_fileURL, m_clock.now());
        m_brokenFileInPlace = !m_movedAside;
    }
    return !m_brokenFileInPlace;
}

void HistoryStore::saveNow()
{
    waitUntilReady();
    // The write below covers whatever the timers were waiting to save.
    cancelPendingSave();
    if (mayReplaceFile())
        m_writer.writeNow(m_items);
}

// The snapshot shares the list's data; the main thread waits neither for the encoding nor for the disk.
void HistoryStore::saveLater()
{
    // Whichever timer fired, this snapshot carries the changes of both.
    cancelPendingSave();
    if (mayReplaceFile())
        m_writer.writeLater(m_items);
}

qsizetype HistoryStore::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).id == id)
            return i;
    return -1;
}

void HistoryStore::insertAt(qsizetype index, ClipItem item)
{
    // The index reads the item before the list takes it by move; the other way round it would
    // index an emptied one.
    m_search.insert(index, item);
    m_items.insert(index, std::move(item));
}

void HistoryStore::removeAt(qsizetype index)
{
    m_items.removeAt(index);
    m_search.remove(index);
}

void HistoryStore::moveToTop(qsizetype index)
{
    m_items.move(index, 0);
    m_search.move(index, 0);
}

// Callers pass a reference into m_items, so this has to come before removeAt, which ends that
// reference. The cached thumbnail goes as well, or it would hold memory for an entry that no
// longer exists.
void HistoryStore::removeBlobs(const ClipItem& item)
{
    m_thumbCache.remove(item.id);
    m_files.removeAll(item.id);
}

// Applies the age limit first and the count limit to what is left; pinned entries are exempt from
// both and do not count. Nothing is emitted or saved when nothing was removed, so ingest schedules
// its own save.
void HistoryStore::prune()
{
    waitUntilReady();
    bool removed = false;
    const int days = m_settings.historyRetentionDays();
    // A retention below one day means no age limit. With 30 days the cutoff lies 2,592,000 seconds
    // back, and an entry made exactly then stays.
    if (days >= 1) {
        const QDateTime cutoff = m_clock.now().addSecs(-qint64(days) * 86400);
        // Backwards, so a removal shifts only positions already visited.
        for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
            const ClipItem& item = m_items.at(i);
            if (!item.pinned && item.createdAt < cutoff) {
                removeBlobs(item);
                removeAt(i);
                removed = true;
            }
        }
    }
    const qsizetype limit = m_settings.historyLimit();
    qsizetype unpinnedSeen = 0;
    // Forwards, so the newest unpinned entries use up the limit. With a limit of 2 and the entries
    // U1, P (pinned), U2, U3, only U3 goes. After a removal the next entry slides into position i,
    // which is why i stays put.
    for (qsizetype i = 0; i < m_items.size();) {
        const ClipItem& item = m_items.at(i);
        if (!item.pinned && ++unpinnedSeen > limit) {
            removeBlobs(item);
            removeAt(i);
            removed = true;
            continue;
        }
        ++i;
    }
    if (removed) {
        emit itemsChanged();
        scheduleSave();
    }
}

QList<ClipItem> HistoryStore::search(const QString& query, std::optional<ClipKind> kind, bool pinnedOnly) const
{
    QList<ClipItem> found;
    const QList<qsizetype> positions = searchPositions(SearchQuery(query), kind, pinnedOnly);
    found.reserve(positions.size());
    for (const qsizetype i : positions)
        found.append(m_items.at(i));
    return found;
}

// Pinned entries come first, each group in list order: if B and D are pinned among A, B, C, D, the
// result is 1, 3, 0, 2. Positions hold only until the list next changes, so a result passed as
// `within` must come from the same items.
QList<qsizetype> HistoryStore::searchPositions(const SearchQuery& query, std::optional<ClipKind> kind, bool pinnedOnly,
                                               const QList<qsizetype>* within) const
{
    // Tokens hold no whitespace, so matching the UTF-8 form finds exactly the substrings of the text.
    const SearchIndex::Matcher matcher(m_search, query);
    const auto matches = [&](qsizetype i) {
        const ClipItem& item = m_items.at(i);
        // An empty kind accepts every kind. The text match stands last, so entries ruled out by
        // pin or kind are not searched.
        return !(pinnedOnly && !item.pinned) && !(kind && item.kind != *kind) && matcher.matches(i, item);
    };
    QList<qsizetype> found;
    if (within) {
        // Already in display order; a subset keeps it.
        for (const qsizetype i : *within) {
            if (matches(i))
                found.append(i);
        }
        return found;
    }
    QList<qsizetype> unpinned;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (matches(i))
            (m_items.at(i).pinned ? found : unpinned).append(i);
    }
    // The result outlives the search (the palette keeps it): sized exactly, not with the growth room.
    QList<qsizetype> ordered;
    ordered.reserve(found.size() + unpinned.size());
    ordered.append(found);
    ordered.append(unpinned);
    return ordered;
}

// The entry keeps its place in the list; only searchPositions puts pinned ones first. Unpinning
// does not prune, so an entry over the limits stays until the next prune.
void HistoryStore::togglePin(const QUuid& id)
{
    waitUntilReady();
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    m_items[i].pinned = !m_items[i].pinned;
    emit itemsChanged();
    scheduleSave();
}

void HistoryStore::deleteItem(const QUuid& id)
{
    waitUntilReady();
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    removeBlobs(m_items.at(i));
    removeAt(i);
    emit itemsChanged();
    scheduleSave();
}

void HistoryStore::touch(const QUuid& id)
{
    waitUntilReady();
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    // The new time also restarts the entry's age for the retention limit in prune.
    m_items[i].createdAt = ClipItem::wholeSeconds(m_clock.now());
    moveToTop(i);
    emit itemsChanged();
    scheduleSave();
}

void HistoryStore::clear(bool keepPinned)
{
    waitUntilReady();
    // Backwards for the same reason as in prune: positions still to be visited do not shift.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (keepPinned && m_items.at(i).pinned)
            continue;
        removeBlobs(m_items.at(i));
        removeAt(i);
    }
    emit itemsChanged();
    scheduleSave();
}

// A file that cannot be decoded gives no image and is not remembered, so the next call tries the
// disk again.
std::optional<QImage> HistoryStore::thumbnail(const ClipItem& item)
{
    if (!item.hasImage)
        return std::nullopt;
    if (const QImage* cached = m_thumbCache.object(item.id))
        return *cached;
    std::optional<QImage> image = ImageDecoder::load(m_files.thumbPath(item.id));
    // The cache owns its own QImage, which shares pixels with the returned one, so a later
    // eviction does not affect the caller. The cost is in bytes to match the cache's limit.
    if (image)
        m_thumbCache.insert(item.id, new QImage(*image), qMax<qsizetype>(1, image->sizeInBytes()));
    return image;
}

// The limit counts UTF-8 bytes, not characters: 6000 characters of three bytes each make 18,000
// and are refused, while exactly 16,384 bytes pass. An eligible text therefore stays inline, where
// coalesces can compare it in full.
bool HistoryStore::isCoalesceEligible(ClipKind kind, const std::optional<QString>& text, bool hasAttachments)
{
    if ((kind != ClipKind::text && kind != ClipKind::link) || hasAttachments || !text || text->isEmpty())
        return false;
    return text->toUtf8().size() <= kInlineTextBytes;
}

// `now` is on the same uptime clock that ingest stores in the burst times. The first test also
// ends a burst as soon as another entry stands on top.
bool HistoryStore::coalesces(const ClipItem& top, const ClipCapture& capture, double now) const
{
    if (!m_burstItemID || *m_burstItemID != top.id)
        return false;
    // A pinned entry must not be replaced, and one with a text file holds only a prefix inline,
    // too little to compare.
    if (top.pinned || top.hasTextBlob)
        return false;
    if ((top.kind != ClipKind::text && top.kind != ClipKind::link) || !top.text)
        return false;
    // An unknown source application matches nothing, not even another unknown one.
    if (!capture.text || !capture.sourceAppBundleID || !top.sourceAppBundleID ||
        *capture.sourceAppBundleID != *top.sourceAppBundleID)
        return false;
    // Two limits apply: at most 1.5 s since the last update and 30 s since the first. Updates
    // every second thus coalesce up to 30 s, and the one at 31 s starts a new entry.
    const double sinceUpdate = now - m_burstUpdatedAt;
    if (sinceUpdate < 0 || sinceUpdate > kBurstStep || now - m_burstStartedAt > kBurstSpan)
        return false;
    return isBurstContinuation(top.inlineText(), *capture.text);
}

// True when one text begins or ends with the other, whether it grew or shrank: "He" and "Hello"
// match, as do "llo" and "Hello", but "Help" and "Hello" do not. Equal or empty texts never match.
bool HistoryStore::isBurstContinuation(const QString& a, const QString& b)
{
    // Compared as characters: canonically equal texts compare equal, and a match must end between two
    // characters (e + a combining accent does not begin with e).
    const QString na = a.normalized(QString::NormalizationForm_C);
    const QString nb = b.normalized(QString::NormalizationForm_C);
    if (na == nb || na.isEmpty() || nb.isEmpty())
        return false;
    const bool bShorter = Graphemes::count(nb) <= Graphemes::count(na);
    const QString& shorter = bShorter ? nb : na;
    const QString& longer = bShorter ? na : nb;
    // Fewer characters can still mean more code units: a joined emoji is one character yet may
    // take 8 units, against 2 for "ab". Such a text cannot be part of the other.
    if (shorter.size() > longer.size())
        return false;
    if (longer.startsWith(shorter) && Graphemes::isBoundary(longer, shorter.size()))
        return true;
    return longer.endsWith(shorter) && Graphemes::isBoundary(longer, longer.size() - shorter.size());
}

bool HistoryStore::writeThumbnail(const QImage& rep, const QUuid& id) const
{
    const int w = rep.width();
    const int h = rep.height();
    if (w < 1 || h < 1)
        return false;
    // 1920 x 1080 gives 320 / 1920, so 320 x 180. For 4000 x 5 the height comes to 0.4 and rounds
    // to 0, which the lower bound of 1 corrects. At a scale of 1 or more the image is written in
    // its own size.
    const double scale = double(kThumbnailEdge) / double(qMax(w, h));
    QImage thumb = rep;
    if (scale < 1.0) {
        const int tw = qMax(1, qRound(w * scale));
        const int th = qMax(1, qRound(h * scale));
        thumb = rep.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Encoded in memory first, so a failed encoding leaves no file behind.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImageWriter writer(&png, "png");
    if (!writer.write(thumb))
        return false;
    return AtomicFile::write(m_files.thumbPath(id), png.data());
}

// The identifier is made first because the names of the entry's files are built from it. The files
// are written here, before ingest puts the entry into the list.
ClipItem HistoryStore::makeItem(const ClipCapture& capture, const ContentHash& hash)
{
    const auto shared = [this](const std::optional<QString>& text) {
        return text ? std::optional<QString>(m_strings.shared(*text)) : std::nullopt;
    };
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = capture.kind;
    item.createdAt = ClipItem::wholeSeconds(m_clock.now());
    item.sourceAppBundleID = shared(capture.sourceAppBundleID);
    item.sourceAppName = shared(capture.sourceAppName);
    item.fileURLs = capture.fileURLs;
    item.colorHex = capture.colorHex;
    item.byteSize = capture.byteSize();
    item.contentHash = hash;

    if (capture.text) {
        // Counts the whole text, even when only a prefix stays inline below.
        item.charCount = Graphemes::count(*capture.text);
        const QByteArray utf8 = capture.text->toUtf8();
        item.text = Utf8::fromText(*capture.text);
        // A text whose file could not be written stays whole inline: a later paste must never deliver
        // a silently shortened text.
        if (utf8.size() > kInlineTextBytes && AtomicFile::write(blobPath(item.id, QStringLiteral("txt")), utf8)) {
            // Reached only after the full text is on disk. For 20,000 ASCII letters the file gets
            // all of them, the inline text keeps 4096, and charCount still says 20,000.
            item.text = Utf8::fromText(Graphemes::left(*capture.text, kInlinePrefix));
            item.hasTextBlob = true;
        }
    }
    if (capture.rtfData) {
        AtomicFile::write(blobPath(item.id, QStringLiteral("rtf")), *capture.rtfData);
        item.hasRTF = true;
    }
    if (capture.htmlData) {
        AtomicFile::write(blobPath(item.id, QStringLiteral("html")), *capture.htmlData);
        item.hasHTML = true;
    }
    if (capture.imageData) {
        AtomicFile::write(blobPath(item.id, QStringLiteral("png")), *capture.imageData);
        item.hasImage = true;
        // An image that cannot be decoded keeps its original bytes as a file, but gets no
        // dimensions and no thumbnail.
        if (const std::optional<QImage> image = ImageDecoder::decode(*capture.imageData)) {
            item.pixelWidth = image->width();
            item.pixelHeight = image->height();
            writeThumbnail(*image, item.id);
        }
    }
    return item;
}

// The order matters: duplicates are looked for in the whole list before coalescing, so copying a
// known text again never replaces the top entry.
void HistoryStore::ingest(const ClipCapture& capture)
{
    waitUntilReady();
    if (capture.byteSize() > kLargestCapture)
        return;
    const ContentHash hash = capture.contentHash();
    // Uptime rather than the date, so setting the system clock does not stretch or cut a burst.
    const double now = m_clock.uptime();

    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).contentHash != hash)
            continue;
        // The existing entry keeps its identifier, pin and files; only its time and place change.
        // The loop must end here, since the move has shifted the positions.
        m_items[i].createdAt = ClipItem::wholeSeconds(m_clock.now());
        moveToTop(i);
        // Ends the burst, so the next capture cannot replace an entry that was just copied again.
        m_burstItemID.reset();
        emit itemsChanged();
        scheduleSave();
        return;
    }

    const bool eligible = isCoalesceEligible(capture.kind, capture.text, capture.hasAttachments());
    double burstStart = now;
    if (eligible && !m_items.isEmpty() && coalesces(m_items.first(), capture, now)) {
        // The replacement inherits the burst's start. Otherwise each update would restart the 30 s
        // span and a burst could go on without end.
        burstStart = m_burstStartedAt;
        m_sink.record(QStringLiteral("capture.coalesced"),
                      {{QStringLiteral("sourceApp"), capture.sourceAppBundleID.value_or(QStringLiteral("?"))}});
        removeBlobs(m_items.first());
        removeAt(0);
    }

    ClipItem item = makeItem(capture, hash);
    // Taken before the item is moved into the list.
    const QUuid id = item.id;
    insertAt(0, std::move(item));

    if (eligible) {
        m_burstItemID = id;
        m_burstStartedAt = burstStart;
        m_burstUpdatedAt = now;
    } else {
        m_burstItemID.reset();
    }
    emit itemsChanged();
    prune();
    scheduleSave();
}

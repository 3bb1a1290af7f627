#include "Core/PasteService.h"

#include "Core/AppSettings.h"
#include "Core/ClipboardMonitor.h"
#include "Core/HistoryStore.h"
#include "Core/SecurityPolicy.h"
#include "Platform/AccessTrust.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteboardType.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>
#include <QUrl>

namespace {
// Not owned: whoever registers the service must also keep it alive.
PasteService* g_shared = nullptr;

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
} // namespace

// The first caller gets true and all later ones false, whichever thread they are on.
bool PasteService::ResumeOnce::claim()
{
    const QMutexLocker locker(&lock);
    const bool was = resumed;
    resumed = true;
    return !was;
}

PasteService::PasteService(Pasteboard& pasteboard, HistoryStore& history, AppSettings& settings, KeyInjector& keys,
                           AccessTrust& trust, QSet<qint64>& ignoredChangeCounts, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_pasteboard(pasteboard), m_history(history), m_settings(settings), m_keys(keys), m_trust(trust),
      m_ignoredChangeCounts(ignoredChangeCounts), m_scheduler(scheduler)
{
}

// A snapshot still reading the pasteboard must end before the pasteboard may go, and a key left down would
// stay down for every application.
PasteService::~PasteService()
{
    for (const Scheduler::TaskID id : std::as_const(m_waiting))
        m_scheduler.cancel(id);
    for (auto key = m_keysDown.crbegin(); key != m_keysDown.crend(); ++key)
        m_keys.post({*key, false});
    m_snapshotPool.waitForDone();
}

Scheduler::TaskID PasteService::later(int ms, std::function<void()> task)
{
    // The task has to know its own ID, which exists only once after() has returned; the shared
    // cell carries it in. This relies on after() not running the task before it returns.
    const auto id = std::make_shared<Scheduler::TaskID>();
    *id = m_scheduler.after(ms, [this, id, task = std::move(task)] {
        m_waiting.remove(*id);
        task();
    });
    m_waiting.insert(*id);
    return *id;
}

PasteService& PasteService::shared()
{
    if (!g_shared)
        qFatal("PasteService::shared() before the application registered one");
    return *g_shared;
}

void PasteService::setShared(PasteService* service)
{
    g_shared = service;
}

void PasteService::paste(const ClipItem& item, bool plainText, std::function<void(Outcome)> completion)
{
    m_next = std::make_shared<Job>(Job{item, plainText, std::move(completion)});
    if (!m_pasting)
        startNext();
}

void PasteService::startNext()
{
    if (!m_next)
        return;
    m_pasting = true;
    const std::shared_ptr<Job> job = std::exchange(m_next, nullptr);
    if (!m_settings.restoreClipboardAfterPaste()) {
        pasteWithSnapshot(job, std::nullopt);
        return;
    }
    snapshotWithDeadline(
        [this, job](std::optional<Snapshot> snapshot) { pasteWithSnapshot(job, std::move(snapshot)); });
}

void PasteService::pasteWithSnapshot(const std::shared_ptr<Job>& job, std::optional<Snapshot> snapshot)
{
    // The markers go with the write whenever a restore is wanted, as the setting reads now.
    const qint64 count = write(job->item, job->plainText, m_settings.restoreClipboardAfterPaste());
    if (m_settings.moveToTopOnPaste())
        m_history.touch(job->item.id);
    later(pasteDelayMs, [this, job, snapshot = std::move(snapshot), count] {
        postCmdV([this, job, snapshot, count](bool posted) {
            if (!posted) {
                finish(job, Outcome::copiedOnly);
                return;
            }
            if (!snapshot) {
                finish(job, Outcome::pasted);
                return;
            }
            later(restoreDelayMs, [this, job, snapshot, count] {
                restore(*snapshot, count);
                finish(job, Outcome::pasted);
            });
        });
    });
}

void PasteService::restore(const Snapshot& snapshot, qint64 count)
{
    // If our write gave count 41 and another program then copied something, the count is no longer
    // 41 and the newer content is left alone.
    if (m_pasteboard.changeCount() != count)
        return; // someone wrote to the clipboard since the paste
    // An empty snapshot leaves the clipboard empty.
    registerOwnWrite(m_pasteboard.write(snapshot));
}

void PasteService::finish(const std::shared_ptr<Job>& job, Outcome outcome)
{
    // Cleared before the completion, which may itself call paste(). With B waiting and the
    // completion adding C, that call starts B and sets the flag again, so the check below does not
    // start C alongside it.
    m_pasting = false;
    if (job->completion)
        job->completion(outcome);
    if (!m_pasting)
        startNext();
}

void PasteService::copy(const ClipItem& item, bool plainText)
{
    write(item, plainText, false);
}

PasteService::Snapshot PasteService::representations(const ClipItem& item, bool plainText) const
{
    Snapshot out;
    switch (item.kind) {
    case ClipKind::file: {
        // What a file manager offers for copied files: a file manager takes the files, a text field the paths.
        QStringList present;
        QByteArray uris;
        QByteArray copied = "copy";
        for (const QString& path : item.fileURLs.value_or(QStringList())) {
            if (!QFileInfo::exists(path))
                continue;
            const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
            present.append(path);
            uris += url + "\r\n";
            copied += '\n' + url;
        }
        if (!present.isEmpty()) {
            out.append({PasteboardType::fileURL, uris});
            out.append({PasteboardType::copiedFiles, copied});
            out.append({PasteboardType::plainText, present.join(u'\n').toUtf8()});
        } else if (item.text && !item.text->isEmpty()) {
            out.append({PasteboardType::plainText, *item.text});
        }
        break;
    }
    case ClipKind::image: {
        if (!item.hasImage)
            break;
        const auto png = readFile(m_history.blobPath(item.id, QStringLiteral("png")));
        if (!png)
            break;
        out.append({PasteboardType::png, *png});
        const QImage image = QImage::fromData(*png, "PNG");
        QBuffer tiff;
        if (!image.isNull() && tiff.open(QIODevice::WriteOnly) && image.save(&tiff, "TIFF"))
            out.append({PasteboardType::tiff, tiff.data()});
        break;
    }
    case ClipKind::text:
    case ClipKind::link:
    case ClipKind::color: {
        std::optional<QByteArray> text;
        if (item.hasTextBlob)
            text = readFile(m_history.blobPath(item.id, QStringLiteral("txt")));
        if (!text)
            text = item.text.value_or(QByteArray());
        out.append({PasteboardType::plainText, *text});
        if (plainText)
            break;
        if (item.hasRTF) {
            if (const auto rtf = readFile(m_history.blobPath(item.id, QStringLiteral("rtf"))))
                out.append({PasteboardType::rtf, *rtf});
        }
        if (item.hasHTML) {
            if (const auto html = readFile(m_history.blobPath(item.id, QStringLiteral("html"))))
                out.append({PasteboardType::html, *html});
        }
        break;
    }
    }
    return out;
}

qint64 PasteService::write(const ClipItem& item, bool plainText, bool markTransient)
{
    Snapshot items = representations(item, plainText);
    // The markers carry no data; their presence as types is the whole message.
    if (markTransient) {
        items.append({SecurityPolicy::transientType(), QByteArray()});
        items.append({SecurityPolicy::autoGeneratedType(), QByteArray()});
    }
    // The count identifies this write: restore() later compares it with the pasteboard's current
    // one.
    const qint64 count = m_pasteboard.write(items);
    registerOwnWrite(count);
    return count;
}

void PasteService::registerOwnWrite(qint64 count)
{
    m_ignoredChangeCounts.insert(count);
    if (m_ignoredChangeCounts.size() >= ownWriteLimit)
        m_ignoredChangeCounts.clear();
}

void PasteService::snapshotWithDeadline(std::function<void(std::optional<Snapshot>)> deliver)
{
    // The deadline and the pool thread race to answer, and the claim makes sure that `deliver`
    // runs at most once.
    const auto once = std::make_shared<ResumeOnce>();
    const auto shared = std::make_shared<std::function<void(std::optional<Snapshot>)>>(std::move(deliver));
    // Set before the read starts, so a pasteboard owner that does not answer cannot hold up the
    // paste queue.
    const Scheduler::TaskID deadline = later(snapshotDeadlineMs, [once, shared] {
        if (once->claim())
            (*shared)(std::nullopt);
    });
    // The pool is waited for before this object goes, so the task may use it.
    m_snapshotPool.start([this, once, shared, deadline] {
        std::optional<Snapshot> snapshot = m_pasteboard.snapshot(snapshotDeadlineMs);
        // The deadline has already answered with no snapshot, so this late one is dropped.
        if (!once->claim())
            return;
        // Delivered on the main thread; a missing snapshot here is a reader that gave up.
        QMetaObject::invokeMethod(
            this,
            [this, shared, deadline, snapshot = std::move(snapshot)] {
                // Done here and not on the pool thread, because m_waiting has no lock. Should the
                // deadline fire before this call arrives, its claim fails and it does nothing.
                m_waiting.remove(deadline);
                m_scheduler.cancel(deadline);
                (*shared)(snapshot);
            },
            Qt::QueuedConnection);
    });
}

void PasteService::postCmdV(std::function<void(bool)> done)
{
    const QList<KeyEvent> commandV{
        {commandKeyCode, true}, {vKeyCode, true}, {vKeyCode, false}, {commandKeyCode, false}};
    if (!m_trust.isTrusted() || !m_keys.prepare(commandV)) {
        done(false);
        return;
    }
    postKey(commandV, 0, true, std::move(done));
}

// Posted only when every key went out: a Ctrl+V short of its V pasted nothing.
void PasteService::postKey(QList<KeyEvent> events, qsizetype index, bool posted, std::function<void(bool)> done)
{
    const KeyEvent event = events.at(index);
    if (m_keys.post(event)) {
        if (event.down)
            m_keysDown.append(event.keyCode);
        else
            m_keysDown.removeOne(event.keyCode);
    } else {
        posted = false;
    }
    later(keyPauseMs, [this, events = std::move(events), index, posted, done = std::move(done)]() mutable {
        if (index + 1 < events.size())
            postKey(std::move(events), index + 1, posted, std::move(done));
        else
            done(posted);
    });
}

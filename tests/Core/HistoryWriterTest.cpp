/*
 * Checks how HistoryWriter orders and merges writes when the disk is slow. GatedDisk supplies the
 * write function and holds each write at a gate until the test opens it, so a test can hand over
 * more snapshots while one is under way. Snapshots differ in size, and the list of sizes written
 * shows which ones reached the disk and in what order.
 */
#include "Core/HistoryWriter.h"

#include "Core/HistoryFile.h"
#include "support/EventLoop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
QList<ClipItem> history(int size)
{
    QList<ClipItem> items;
    for (int i = 0; i < size; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = ClipKind::text;
        item.createdAt = ClipItem::wholeSeconds(QDateTime::currentDateTimeUtc());
        const QString text = QStringLiteral("entry %1").arg(i);
        item.text = text.toUtf8();
        item.byteSize = item.text->size();
        item.contentHash = ClipItem::hash(ClipKind::text, text, std::nullopt, std::nullopt);
        items.append(item);
    }
    return items;
}

// Writes real "history.json" files; a write that finds the gate shut waits until the test opens it, as on a
// slow disk. Records the size of every history it wrote and whether two writes ever overlapped.
class GatedDisk {
public:
    // Needs `m_dir` to be declared before `m_path`, as members are initialised in that order.
    GatedDisk() : m_path(m_dir.filePath(QStringLiteral("history.json"))) {}

    // The function keeps a pointer to this object, so the disk has to outlive the writer; the
    // tests declare it first.
    HistoryWriter::Write write()
    {
        return [this](const QList<ClipItem>& items) {
            if (++m_inside > 1)
                m_overlapped = true;
            {
                std::unique_lock lock(m_mutex);
                // Counted before the wait, so waitForStart() returns while the write is still
                // held. The wait releases the mutex, which lets open() in.
                m_started += 1;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_open; });
            }
            const bool ok = HistoryFile::save(m_path, items);
            {
                std::lock_guard lock(m_mutex);
                // Noted after the save, so a size in the list means its file is complete.
                m_written.append(items.size());
            }
            --m_inside;
            return ok;
        };
    }
    void waitForStart(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    QList<qsizetype> written()
    {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    qsizetype onDisk() const { return HistoryFile::load(m_path).items.size(); }
    bool overlapped() const { return m_overlapped; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_started = 0;
    QList<qsizetype> m_written;
    std::atomic<int> m_inside = 0;
    std::atomic<bool> m_overlapped = false;
};
} // namespace

TEST(HistoryWriterTest, OfTheSnapshotsHandedOverDuringASlowWriteOnlyTheNewestIsWritten)
{
    GatedDisk disk;
    HistoryWriter writer(disk.write());
    writer.writeLater(history(1));
    // Without this, the first snapshot might still be waiting and be replaced by a later one.
    disk.waitForStart(1);
    for (int size = 2; size <= 5; ++size)
        writer.writeLater(history(size));
    disk.open();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return disk.written().size() == 2; }));
    // Leaves time for an unwanted third write to show up.
    EventLoop::spin(50);
    EXPECT_EQ(disk.written(), (QList<qsizetype>{1, 5}));
    EXPECT_EQ(disk.onDisk(), 5);
    EXPECT_FALSE(disk.overlapped());
}

TEST(HistoryWriterTest, AWriteAtOnceDuringASlowWriteWaitsForItAndNothingOlderFollows)
{
    GatedDisk disk;
    HistoryWriter writer(disk.write());
    writer.writeLater(history(1));
    disk.waitForStart(1);
    writer.writeLater(history(2));
    // writeNow() blocks this thread until the held write ends, so another thread has to open the
    // gate.
    std::thread slowDisk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        disk.open();
    });
    EXPECT_TRUE(writer.writeNow(history(3)));
    slowDisk.join();
    EventLoop::spin(100);
    // The waiting snapshot may still have gone first; never after.
    const QList<qsizetype> written = disk.written();
    // Both 1, 3 and 1, 2, 3 are valid outcomes.
    ASSERT_GE(written.size(), 2);
    EXPECT_EQ(written.first(), 1);
    EXPECT_EQ(written.last(), 3);
    EXPECT_EQ(disk.onDisk(), 3);
    EXPECT_FALSE(disk.overlapped());
}

TEST(HistoryWriterTest, WhatStillWaitsIsWrittenBeforeTheWriterGoes)
{
    GatedDisk disk;
    {
        HistoryWriter writer(disk.write());
        writer.writeLater(history(1));
        disk.waitForStart(1);
        writer.writeLater(history(2));
        // Opened before the scope ends, as the writer's destructor has to see both writes through.
        disk.open();
    }
    EXPECT_EQ(disk.written(), (QList<qsizetype>{1, 2}));
    EXPECT_EQ(disk.onDisk(), 2);
}

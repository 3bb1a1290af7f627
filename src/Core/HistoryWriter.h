#pragma once

#include "Core/ClipItem.h"

#include <QList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes snapshots of the history one at a time. Snapshots handed over for later are written on a thread of
// its own; one handed over while another is being written waits, and a newer one takes its place, so of
// several quick changes only the newest state is written.
class HistoryWriter {
public:
    using Write = std::function<bool(const QList<ClipItem>& items)>;

    explicit HistoryWriter(Write write);
    // Writes what still waits, then ends the thread.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void writeLater(QList<ClipItem> items);
    // Writes on the calling thread once a write under way has ended. What waited is dropped: it is older
    // than these items and must not replace them afterwards.
    bool writeNow(const QList<ClipItem>& items);

private:
    void run();

    Write m_write;
    // Held for the whole of each write, so two never interleave.
    std::mutex m_writing;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<QList<ClipItem>> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

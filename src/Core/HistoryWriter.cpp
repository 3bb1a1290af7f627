/*
 * Passes snapshots of the history to a write callback, either from a background thread or at once
 * on the caller's thread. m_mutex guards the waiting snapshot and the stop flag, m_writing the
 * calls of the callback; where both are held, m_writing is taken first.
 */
#include "Core/HistoryWriter.h"

HistoryWriter::HistoryWriter(Write write) : m_write(std::move(write)), m_thread([this] { run(); }) {}

HistoryWriter::~HistoryWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void HistoryWriter::writeLater(QList<ClipItem> items)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting = std::move(items);
    }
    m_wake.notify_one();
}

bool HistoryWriter::writeNow(const QList<ClipItem>& items)
{
    std::lock_guard writing(m_writing);
    {
        std::lock_guard lock(m_mutex);
        m_waiting.reset();
    }
    return m_write(items);
}

void HistoryWriter::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
            // A snapshot still waiting when the stop flag goes up is written first; the loop ends
            // on a later pass that finds nothing waiting.
            if (!m_waiting)
                return;
        }
        // The snapshot is taken only once the write lock is held: a write made at once in the meantime
        // has dropped it.
        std::lock_guard writing(m_writing);
        std::optional<QList<ClipItem>> items;
        {
            std::lock_guard lock(m_mutex);
            items.swap(m_waiting);
        }
        if (items)
            m_write(*items);
    }
}

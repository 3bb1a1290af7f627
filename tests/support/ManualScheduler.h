#pragma once

#include "Platform/Scheduler.h"
#include "support/ManualClock.h"

#include <QList>

#include <algorithm>
#include <utility>

// A scheduler whose time moves only when the test says so; due work runs inside advance(), in order of
// its due time. With a clock given, advance() moves that clock along.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock* clock = nullptr) : m_clock(clock) {}

    TaskID after(int ms, std::function<void()> task) override
    {
        m_tasks.append({m_nowMs + std::max(0, ms), m_next, std::move(task)});
        return m_next++;
    }
    void cancel(TaskID id) override
    {
        m_tasks.removeIf([id](const Task& t) { return t.id == id; });
    }

    void advance(double seconds)
    {
        const qint64 end = m_nowMs + qint64(seconds * 1000.0 + 0.5);
        for (;;) {
            auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task& a, const Task& b) {
                return std::pair(a.dueMs, a.id) < std::pair(b.dueMs, b.id);
            });
            if (next == m_tasks.end() || next->dueMs > end)
                break;
            Task task = std::move(*next);
            m_tasks.erase(next);
            moveTo(task.dueMs);
            task.run();
        }
        moveTo(end);
    }
    qsizetype pending() const { return m_tasks.size(); }

private:
    struct Task {
        qint64 dueMs;
        TaskID id;
        std::function<void()> run;
    };
    void moveTo(qint64 ms)
    {
        if (m_clock)
            m_clock->advance(double(ms - m_nowMs) / 1000.0);
        m_nowMs = ms;
    }

    ManualClock* m_clock;
    QList<Task> m_tasks;
    qint64 m_nowMs = 0;
    TaskID m_next = 1;
};

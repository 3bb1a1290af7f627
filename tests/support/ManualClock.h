/*
 * Keeps a wall time and an uptime that advance() moves together, while setNow() shifts the wall
 * time alone, as when a user resets the system clock.
 */
#pragma once

#include "Platform/Clock.h"

// A clock that moves only when the test says so.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC), double uptime = 1000.0)
        : m_now(std::move(start)), m_uptime(uptime)
    {
    }
    QDateTime now() const override { return m_now; }
    double uptime() const override { return m_uptime; }

    void advance(double seconds)
    {
        m_uptime += seconds;
        // Whole milliseconds only: advance(0.0025) adds 2 ms here but 2.5 ms to the uptime.
        m_now = m_now.addMSecs(qint64(seconds * 1000.0));
    }
    void setNow(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
    double m_uptime;
};

#pragma once

#include "Support/DateUnit.h"

#include <QTimeZone>

#include <optional>

// A moment as the wall clock of a zone shows it.
struct WallTime {
    int year;
    int month; // 1 to 12
    int day;   // 1 to 31
    int hour;  // 0 to 23
    int minute;
    int second;
};

// The Gregorian calendar in one zone, counting whole units between two moments the way ICU's
// Calendar::fieldDifference does, with the zone's offsets read by Qt from the system's time zone files.
// Years and months are added on the wall clock with the day of the month pinned to the month's length;
// weeks and days on the wall clock too, kept at the same time of day across an offset change; hours,
// minutes and seconds as elapsed time. A wall time that lands where an offset change skips or repeats
// the clock is read as the later of the moments it could mean, ICU's default.
class WallClockCalendar {
public:
    explicit WallClockCalendar(const QTimeZone& zone);

    bool isValid() const { return m_zone.isValid(); }

    // Whether msecs lies in the years this calendar counts exactly (1900 to 9999).
    static bool covers(qint64 msecs);

    WallTime wallTime(qint64 msecs) const;

    // The whole units from start towards target: the amount that brings start closest to target without
    // passing it. Empty when the amount does not fit in 32 bits.
    std::optional<int> difference(qint64 start, qint64 target, DateUnit unit) const;

private:
    qint64 add(qint64 start, DateUnit unit, qint64 amount) const;
    qint64 addOnCalendar(qint64 start, DateUnit unit, qint64 amount) const;
    qint64 addKeepingTimeOfDay(qint64 start, qint64 elapsed) const;
    int offsetMsecs(qint64 msecs) const;
    int offsetMsecsOfWallClock(qint64 wallMsecs) const;

    QTimeZone m_zone;
};

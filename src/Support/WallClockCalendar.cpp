/*
 * Turns moments in milliseconds since 1970 UTC into wall-clock fields and counts whole units
 * between two moments. Wall times are carried as the same kind of count with the zone's offset
 * added, so plain day arithmetic yields the local date and time of day. difference() searches for
 * the amount by calling add() repeatedly, which picks calendar, time-of-day or elapsed arithmetic
 * by unit. Going from a moment to its offset is direct, while going back from a wall time needs
 * the zone's transitions, since a wall time can be skipped or repeated.
 */
#include "Support/WallClockCalendar.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kWeek = 7 * kDay;

// 1900-01-01 and 10000-01-01, UTC.
constexpr qint64 kFirstCovered = -2208988800000;
constexpr qint64 kEndCovered = 253402300800000;

// Every offset a zone has had lies within this of UTC; a transition farther from a wall time cannot decide
// its offset.
constexpr qint64 kOffsetReach = 36 * kHour;

// Rounds down where C++ division rounds towards zero, so moments before 1970 land on the right
// day: -1 ms gives day -1 here, and floorMod gives 86399999, the last millisecond of 1969-12-31.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Counts years from March, so the leap day is the last day of its year and month lengths
    // follow one formula. 1970-01-01 becomes year 1969, era 4, day 306 of the year and day 135080
    // of the era; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on day 146096 alone,
    // the 29 February that ends an era: without it the result would be year 400 instead of 399.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

int monthLength(qint64 year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

} // namespace

WallClockCalendar::WallClockCalendar(const QTimeZone& zone) : m_zone(zone) {}

bool WallClockCalendar::covers(qint64 msecs)
{
    return msecs >= kFirstCovered && msecs < kEndCovered;
}

WallTime WallClockCalendar::wallTime(qint64 msecs) const
{
    // The sum is no longer a real moment but a count whose UTC reading shows the local clock.
    const qint64 wall = msecs + offsetMsecs(msecs);
    const CivilDate date = civilFromDays(floorDiv(wall, kDay));
    const qint64 inDay = floorMod(wall, kDay);
    return {int(date.year),
            date.month,
            date.day,
            int(inDay / kHour),
            int(inDay % kHour / kMinute),
            int(inDay % kMinute / kSecond)};
}

std::optional<int> WallClockCalendar::difference(qint64 start, qint64 target, DateUnit unit) const
{
    // Widens the amount by doubling until it passes target, then narrows it by halving: an amount that
    // lands on target exactly is taken at once, as ICU does, so that the answers agree where adding is
    // not monotonic.
    qint64 low = 0;
    // Equal moments enter neither branch and give 0. In this one low is an amount that stays
    // before target, and once the loop breaks high is one that passes it. For five and a half
    // days, high runs 1, 2, 4, 8, then the halving tries 6 and 5 and leaves low at 5.
    if (start < target) {
        qint64 high = 1;
        while (true) {
            const qint64 ms = add(start, unit, high);
            if (ms == target)
                return int(high);
            if (ms > target)
                break;
            if (high == INT32_MAX)
                return std::nullopt;
            low = high;
            // The cap lets the largest 32-bit amount itself be tried before giving up.
            high = std::min<qint64>(high * 2, INT32_MAX);
        }
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            const qint64 ms = add(start, unit, middle);
            if (ms == target)
                return int(middle);
            (ms > target ? high : low) = middle;
        }
    } else if (start > target) {
        // The mirror of the forward search, with negative amounts. Doubling from -1 meets
        // INT32_MIN exactly, so no cap is needed.
        qint64 high = -1;
        while (true) {
            const qint64 ms = add(start, unit, high);
            if (ms == target)
                return int(high);
            if (ms < target)
                break;
            if (high == INT32_MIN)
                return std::nullopt;
            low = high;
            high *= 2;
        }
        while (low - high > 1) {
            const qint64 middle = low + (high - low) / 2;
            const qint64 ms = add(start, unit, middle);
            if (ms == target)
                return int(middle);
            (ms < target ? high : low) = middle;
        }
    }
    return int(low);
}

qint64 WallClockCalendar::add(qint64 start, DateUnit unit, qint64 amount) const
{
    switch (unit) {
    case DateUnit::Year:
    case DateUnit::Month:
        return addOnCalendar(start, unit, amount);
    case DateUnit::Week:
        return addKeepingTimeOfDay(start, amount * kWeek);
    case DateUnit::Day:
        return addKeepingTimeOfDay(start, amount * kDay);
    case DateUnit::Hour:
        return start + amount * kHour;
    case DateUnit::Minute:
        return start + amount * kMinute;
    case DateUnit::Second:
        return start + amount * kSecond;
    }
    return start;
}

qint64 WallClockCalendar::addOnCalendar(qint64 start, DateUnit unit, qint64 amount) const
{
    // Every amount is applied to the original start, so a pinned day does not carry over: 31
    // January plus two months is 31 March, although plus one month is 28 or 29 February.
    const qint64 wall = start + offsetMsecs(start);
    const CivilDate date = civilFromDays(floorDiv(wall, kDay));
    qint64 year = date.year;
    int month = date.month;
    if (unit == DateUnit::Year) {
        year += amount;
    } else {
        // Months are counted from year 0 with January as 0, so that floor division carries in both
        // directions: January 2024 less one month is 24287, which is year 2023, remainder 11,
        // December.
        const qint64 months = year * 12 + (month - 1) + amount;
        year = floorDiv(months, 12);
        month = int(floorMod(months, 12)) + 1;
    }
    const int day = std::min(date.day, monthLength(year, month));
    const qint64 moved = daysFromCivil(year, month, day) * kDay + floorMod(wall, kDay);
    return moved - offsetMsecsOfWallClock(moved);
}

qint64 WallClockCalendar::addKeepingTimeOfDay(qint64 start, qint64 elapsed) const
{
    // Adds the elapsed time first and corrects only when the offset differs and the clock shows
    // another time of day. Noon at +1 h plus one day reads 13:00 at +2 h, so a shift of -1 h
    // brings it back to noon.
    const int startOffset = offsetMsecs(start);
    const qint64 startTimeOfDay = floorMod(start + startOffset, kDay);
    const qint64 moved = start + elapsed;
    const int movedOffset = offsetMsecs(moved);
    if (floorMod(moved + movedOffset, kDay) == startTimeOfDay || movedOffset == startOffset)
        return moved;
    // Undoes the offset change, but not by a whole day (a zone that skipped a day keeps the skip), and not
    // into a time of day the change skipped.
    const qint64 shift = (startOffset - movedOffset) % kDay;
    if (shift == 0)
        return moved;
    const qint64 shifted = moved + shift;
    // The time of day may not exist on the new day. With clocks going from 02:00 to 03:00, 02:30
    // plus one day first reads 03:30; shifting back would give 01:30, so the unshifted moment is
    // kept.
    if (floorMod(shifted + offsetMsecs(shifted), kDay) != startTimeOfDay && shift < 0)
        return moved;
    return shifted;
}

int WallClockCalendar::offsetMsecs(qint64 msecs) const
{
    return int(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)) * kSecond);
}

int WallClockCalendar::offsetMsecsOfWallClock(qint64 wallMsecs) const
{
    // The offset of the latest transition whose own wall clock has reached wallMsecs: a skipped wall time
    // reads with the offset before the change, a repeated one with the offset after it.
    const QTimeZone::OffsetDataList transitions =
        m_zone.transitions(QDateTime::fromMSecsSinceEpoch(wallMsecs - kOffsetReach, Qt::UTC),
                           QDateTime::fromMSecsSinceEpoch(wallMsecs + kOffsetReach, Qt::UTC));
    // Without a transition in reach the offset is the same across the window, so reading the wall
    // time as if it were UTC still finds it.
    if (transitions.isEmpty())
        return offsetMsecs(wallMsecs);
    // Latest first. If +1 h becomes +2 h at 01:00 UTC, the new clock starts at 03:00, so a wall
    // time of 02:30 has not reached it and keeps +1 h. If +2 h becomes +1 h at 01:00 UTC, the new
    // clock starts at 02:00, so 02:30 takes +1 h, the second pass.
    for (auto it = transitions.crbegin(); it != transitions.crend(); ++it) {
        const qint64 offset = it->offsetFromUtc * kSecond;
        if (wallMsecs >= it->atUtc.toMSecsSinceEpoch() + offset)
            return int(offset);
    }
    // The wall time precedes every transition found, so the offset in force just before the first
    // one applies.
    return offsetMsecs(transitions.first().atUtc.toMSecsSinceEpoch() - 1);
}

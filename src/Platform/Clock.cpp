/*
 * Reads both times from the system; the shared clock is created at the first call of system().
 */
#include "Platform/Clock.h"

#include <time.h>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

double SystemClock::uptime() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

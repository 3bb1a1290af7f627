#pragma once

#include <QDateTime>

// Wall time for stored dates, monotonic uptime for intervals. Tests substitute a manual clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // UTC
    virtual double uptime() const = 0; // seconds, monotonic, unaffected by clock changes

    static Clock& system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    double uptime() const override;
};

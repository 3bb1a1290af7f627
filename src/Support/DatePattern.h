#pragma once

#include "Support/DateTables.h"
#include "Support/WallClockCalendar.h"

#include <QString>

#include <string_view>

// Writes a wall time with an ICU date pattern and the names of one language. Knows the fields of the medium
// dates and short times: y, M (numeric or abbreviated), d, H, h, m, s and one day period field (a or B).
class DatePattern {
public:
    // Why pattern cannot be written from DateTimeSymbols: the first field it does not know. Empty when
    // it can.
    static QString unhandled(std::u16string_view pattern);

    static QString format(const DateTimeSymbols& symbols, const WallTime& time);
};

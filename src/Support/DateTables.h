#pragma once

#include "Support/DateUnit.h"

#include <QStringView>

#include <array>
#include <span>
#include <string_view>

// The date texts of one interface language, taken from ICU when the application is built, so that showing
// them needs none of ICU's code or data.

// The day period shown from a minute of the day on ("AM", "下午"), until the next entry's minute.
struct DayPeriodText {
    int fromMinute;
    std::u16string_view text;
};

// What the medium date with the short time is written from: ICU's pattern and the names its fields show.
struct DateTimeSymbols {
    std::u16string_view pattern;
    std::array<std::u16string_view, 12> months; // as the pattern's month field writes them, January first
    std::span<const DayPeriodText> dayPeriods;  // from minute 0 on, for the pattern's day period field
};

// A relative age for every whole amount of a unit from -bound to bound: texts[amount + bound].
struct RelativeTexts {
    int bound;
    std::span<const std::u16string_view> texts;
};

struct LanguageDates {
    std::u16string_view code; // "de", "zh-Hant"
    DateTimeSymbols dateTime;
    std::array<RelativeTexts, kDateUnitCount> relative; // by DateUnit
};

class DateTables {
public:
    // The texts of an interface language code, matched exactly; null for any other code.
    static const LanguageDates* find(QStringView code);
};

#include "Support/DatePattern.h"

#include <gtest/gtest.h>

namespace {

struct PatternCase {
    std::u16string_view pattern;
    bool handled;
};

} // namespace

// The build refuses ICU's pattern of a language when the run-time writer would get a field wrong.
TEST(DatePattern, RefusesFieldsItCannotWrite)
{
    const PatternCase cases[] = {
        {u"MMM d, y, h:mm\u202Fa", true},
        {u"d 'de' MMM 'de' y, HH:mm", true},
        {u"y年M月d日 Bh:mm", true},
        {u"dd.MM.yy, HH:mm:ss", true},
        {u"'EEEE' d MMM y", true},      // quoted letters are text
        {u"EEE, MMM d, y", false},      // weekday
        {u"MMMM d, y", false},          // wide month names
        {u"LLL y", false},              // stand-alone month names
        {u"d MMM y, h:mm:ss B", false}, // noon by the second
        {u"h:mm a B", false},           // two day periods
        {u"HH:mm zzzz", false},         // zone name
        {u"G y", false},                // era
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(DatePattern::unhandled(c.pattern).isEmpty(), c.handled)
            << QStringView(c.pattern.data(), qsizetype(c.pattern.size())).toString().toStdString();
}

TEST(DatePattern, WritesFieldsQuotesAndDayPeriods)
{
    static constexpr DayPeriodText periods[] = {{0, u"AM"}, {720, u"PM"}};
    DateTimeSymbols symbols{u"MMM d, yy 'o''clock' ''h:mm:ss a", {}, periods};
    symbols.months[0] = u"Jan";
    symbols.months[11] = u"Dec";
    EXPECT_EQ(DatePattern::format(symbols, {2026, 12, 8, 0, 5, 9}), QStringLiteral("Dec 8, 26 o'clock '12:05:09 AM"));
    EXPECT_EQ(DatePattern::format(symbols, {1999, 1, 31, 12, 0, 0}), QStringLiteral("Jan 31, 99 o'clock '12:00:00 PM"));
    symbols.pattern = u"dd.MM.y HH:mm";
    EXPECT_EQ(DatePattern::format(symbols, {1900, 3, 4, 7, 8, 0}), QStringLiteral("04.03.1900 07:08"));
}

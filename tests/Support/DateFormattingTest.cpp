/*
 * Pins exact texts for relative ages and for medium dates with a short time, in several languages
 * and zones. Ages are computed against a reference passed in, not the current time, so the results
 * do not depend on when the tests run.
 */
#include "Support/DateFormatting.h"

#include <gtest/gtest.h>

namespace {

// Late in the evening on purpose for the zone test: one hour ahead of UTC is already the next day.
const QDateTime reference(QDate(2026, 12, 18), QTime(23, 20), Qt::UTC);

struct AgeCase {
    const char* language;
    qint64 seconds; // date minus reference
    const char* expected;
};

class DateFormattingRelative : public ::testing::TestWithParam<AgeCase> {};

} // namespace

TEST_P(DateFormattingRelative, ShowsTheLargestUnitInTheLanguage)
{
    const AgeCase& c = GetParam();
    const DateFormatting formatting(QString::fromUtf8(c.language), "UTC");
    EXPECT_EQ(formatting.relative(reference.addSecs(c.seconds), reference), QString::fromUtf8(c.expected))
        << c.language << " " << c.seconds;
}

// Amounts are cut off, not rounded: 3 hours 59 minutes gives "3 hr. ago" and 9 days give "1 wk.
// ago". A negative offset lies in the past, so 60 seconds ahead gives "in 1 min.".
INSTANTIATE_TEST_SUITE_P(Ages, DateFormattingRelative,
                         ::testing::Values(AgeCase{"en", -59, "59 sec. ago"}, AgeCase{"en", -300, "5 min. ago"},
                                           AgeCase{"en", -3 * 3600 - 59 * 60, "3 hr. ago"},
                                           AgeCase{"en", -2 * 86400, "2 days ago"},
                                           AgeCase{"en", -9 * 86400, "1 wk. ago"},
                                           AgeCase{"en", -400 * 86400, "1 yr. ago"}, AgeCase{"en", 60, "in 1 min."},
                                           AgeCase{"de", -300, "vor 5 Min."}, AgeCase{"de", -2 * 86400, "vor 2 Tagen"},
                                           AgeCase{"ja", -300, "5 分前"}, AgeCase{"ja", -3 * 3600, "3 時間前"},
                                           AgeCase{"zh-Hant", -300, "5 分鐘前"},
                                           AgeCase{"pt-BR", -2 * 86400, "há 2 dias"}));

TEST(DateFormatting, MonthsCountByTheCalendarNotByThirtyDays)
{
    const DateFormatting formatting(QStringLiteral("en"), "UTC");
    const QDateTime march1(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // 28 days back from 1 March is 1 February: a whole month, not four weeks.
    EXPECT_EQ(formatting.relative(march1.addDays(-28), march1), QStringLiteral("1 mo. ago"));
    // 27 days back is 2 February, one day short of a month, so weeks are counted: 27 / 7 leaves 3
    // whole ones.
    EXPECT_EQ(formatting.relative(march1.addDays(-27), march1), QStringLiteral("3 wk. ago"));
}

TEST(DateFormatting, MediumDateWithShortTimeInTheLanguageAndZone)
{
    EXPECT_EQ(DateFormatting(QStringLiteral("de"), "UTC").mediumDateTime(reference),
              QStringLiteral("18.12.2026, 23:20"));
    // Berlin is an hour ahead of UTC in December, so 23:20 on the 18th becomes 00:20 on the 19th
    // and the date must change along with the time.
    EXPECT_EQ(DateFormatting(QStringLiteral("de"), "Europe/Berlin").mediumDateTime(reference),
              QStringLiteral("19.12.2026, 00:20"));
    // Only the beginning and the end are compared, which leaves open the kind of space written
    // before PM.
    const QString english = DateFormatting(QStringLiteral("en"), "UTC").mediumDateTime(reference);
    EXPECT_TRUE(english.startsWith(QStringLiteral("Dec 18, 2026, 11:20"))) << english.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("PM"))) << english.toStdString();
    EXPECT_TRUE(
        DateFormatting(QStringLiteral("ja"), "UTC").mediumDateTime(reference).startsWith(QStringLiteral("2026/12/18")));
}

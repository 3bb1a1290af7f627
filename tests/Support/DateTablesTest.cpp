// The interface languages are written from tables and a calendar of our own; ICU itself, built here
// directly, is the judge of every text.
#include "Support/AppLanguage.h"
#include "Support/DateFormatting.h"

#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace {

// All times here are in milliseconds since the epoch, the unit ICU's UDate uses too. kYear is a
// flat 365 days and serves only to bound random distances; calendar steps go through ICU.
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kYear = 365 * kDay;

// Ordered from the largest unit to the smallest. IcuDates::relative() pairs these by index with
// its own list of units, so both must change together.
constexpr std::array<UCalendarDateFields, 7> kFields{UCAL_YEAR,        UCAL_MONTH,  UCAL_WEEK_OF_YEAR, UCAL_DATE,
                                                     UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND};

// Besides plain cases this has a half-hour daylight saving shift (Lord Howe), an offset that is
// not a whole hour (Kolkata) and a zone that once dropped a calendar day (Apia).
const char* const kZones[] = {"UTC",          "Europe/Berlin",     "America/New_York", "Australia/Lord_Howe",
                              "Asia/Kolkata", "America/Sao_Paulo", "Pacific/Apia"};

// Both sides hold UTF-16, so the code units are copied as they are. The explicit length is needed
// because getBuffer() does not promise a terminating zero.
QString text(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// The texts as ICU writes them.
class IcuDates {
public:
    // One status runs through the calls that take it: ICU functions do nothing once it holds an
    // error, so a single check at the end reports the first failure.
    IcuDates(const QString& language, const char* zone)
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
        m_relative = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_SHORT,
                                                                      UDISPCTX_CAPITALIZATION_NONE, status);
        m_dateTime.reset(
            icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
        // The format takes ownership of the zone, and so does the calendar below, which is why
        // each gets one of its own.
        m_dateTime->adoptTimeZone(icu::TimeZone::createTimeZone(zone));
        m_calendar.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zone), locale, status));
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }

    // Tries the units from year down to second and stops at the first whole difference that is not
    // zero. Nine days back gives 0 years, 0 months, then -1 week, hence "1 wk. ago". If all are
    // zero, the result is 0 seconds.
    QString relative(qint64 date, qint64 reference) const
    {
        static constexpr std::array<URelativeDateTimeUnit, 7> units{
            UDAT_REL_UNIT_YEAR, UDAT_REL_UNIT_MONTH,  UDAT_REL_UNIT_WEEK,  UDAT_REL_UNIT_DAY,
            UDAT_REL_UNIT_HOUR, UDAT_REL_UNIT_MINUTE, UDAT_REL_UNIT_SECOND};
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(UDate(reference), status);
        int32_t amount = 0;
        URelativeDateTimeUnit shown = UDAT_REL_UNIT_SECOND;
        for (std::size_t i = 0; i < kFields.size() && amount == 0; ++i) {
            amount = m_calendar->fieldDifference(UDate(date), kFields[i], status);
            shown = units[i];
        }
        icu::UnicodeString out;
        // formatNumeric() keeps to numbers, where format() could choose words such as "yesterday".
        m_relative->formatNumeric(double(amount), shown, out, status);
        return text(out);
    }

    QString mediumDateTime(qint64 date) const
    {
        icu::UnicodeString out;
        m_dateTime->format(UDate(date), out);
        return text(out);
    }

    // The moment n of unit from reference, as ICU's calendar adds them.
    qint64 added(qint64 reference, UCalendarDateFields field, int n) const
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(UDate(reference), status);
        // Adding months or years pins the day to the length of the target month: 31 January plus
        // one month is the last day of February.
        m_calendar->add(field, n, status);
        return qint64(m_calendar->getTime(status));
    }

private:
    std::unique_ptr<icu::RelativeDateTimeFormatter> m_relative;
    std::unique_ptr<icu::DateFormat> m_dateTime;
    // Working state that the const methods change through the pointer. Each sets the time before
    // using it, so nothing carries over between calls, but one object must not be shared between
    // threads.
    std::unique_ptr<icu::Calendar> m_calendar;
};

qint64 utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

// References where a calendar is easiest to get wrong: offset changes of the zone, month and year ends,
// leap days, the day Samoa skipped, the ends of the years counted exactly.
std::vector<qint64> awkwardReferences(const char* zone)
{
    std::vector<qint64> references;
    const QTimeZone qtZone(zone);
    // A zone without offset changes in this span, such as UTC, adds nothing in this loop and
    // relies on the fixed dates below.
    for (const QTimeZone::OffsetData& t :
         qtZone.transitions(QDateTime::fromMSecsSinceEpoch(utc(2008, 1, 1), Qt::UTC),
                            QDateTime::fromMSecsSinceEpoch(utc(2027, 1, 1), Qt::UTC))) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch();
        for (const qint64 shift : {-kDay - kHour / 2, -kDay, -kHour / 2, -1LL, 0LL, kHour / 2, kDay})
            references.push_back(at + shift);
        // Wall times a month or a year away from those the change skips or repeats, so that adding months
        // or years lands in them.
        const qint64 before = qtZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(at - 1, Qt::UTC)) * kSecond;
        const qint64 after = t.offsetFromUtc * kSecond;
        // When Berlin goes from +1 to +2 hours at 01:00 UTC, these are 02:00, 02:30 and 02:59, all
        // within the skipped hour.
        for (const qint64 wall : {at + before, at + (before + after) / 2, at + after - kMinute}) {
            // UTC serves only to split the wall time into date and clock fields; the real zone is
            // applied once the months have been added.
            const QDateTime fields = QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC);
            for (const int months : {-12, -1, 1, 12})
                references.push_back(
                    QDateTime(fields.date().addMonths(months), fields.time(), qtZone).toMSecsSinceEpoch());
        }
    }
    for (const int year : {1900, 1970, 2011, 2024, 2026, 2100, 9998}) {
        for (const auto& [month, day] : std::initializer_list<std::pair<int, int>>{
                 {1, 1}, {1, 31}, {2, 28}, {2, 29}, {3, 1}, {3, 31}, {4, 30}, {12, 29}, {12, 30}, {12, 31}}) {
            // 29 February exists only in 2024 among these years; 1900 and 2100 are not leap years.
            if (!QDate(year, month, day).isValid())
                continue;
            // Subtracting the zone's offset turns a local hour into a UTC moment: midnight in
            // Kolkata, at +5:30, is 18:30 UTC on the day before.
            for (const int hour : {0, 1, 2, 3, 10, 12, 23})
                references.push_back(utc(year, month, day, hour) -
                                     qtZone.offsetFromUtc(QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC)) *
                                         kSecond);
            references.push_back(utc(year, month, day, 23, 59, 59) + 999);
        }
    }
    return references;
}

class DateTablesAgreeWithIcu : public ::testing::TestWithParam<std::tuple<const char*, AppLanguage>> {};

} // namespace

TEST_P(DateTablesAgreeWithIcu, AtRandomMomentsAndAtEveryUnitsEdge)
{
    // Not a structured binding: clang 14 cannot capture one in the lambda below.
    const char* const zone = std::get<0>(GetParam());
    const AppLanguage language = std::get<1>(GetParam());
    const std::vector<qint64> awkward = awkwardReferences(zone);
    const QString code = AppLanguages::toString(language);
    const DateFormatting ours(code, zone);
    const IcuDates icu(code, zone);
    // Compares both texts for one pair of moments and returns false after reporting a mismatch.
    // The callers then end the test, so one wrong rule does not flood the log with failures.
    const auto agree = [&](qint64 date, qint64 reference) {
        const QDateTime d = QDateTime::fromMSecsSinceEpoch(date, Qt::UTC);
        const QDateTime r = QDateTime::fromMSecsSinceEpoch(reference, Qt::UTC);
        const QString expectedAge = icu.relative(date, reference);
        const QString expectedDate = icu.mediumDateTime(date);
        if (ours.relative(d, r) != expectedAge || ours.mediumDateTime(d) != expectedDate) {
            ADD_FAILURE() << code.toStdString() << " " << zone << ": date "
                          << d.toString(Qt::ISODateWithMs).toStdString() << ", reference "
                          << r.toString(Qt::ISODateWithMs).toStdString() << ": ICU writes \""
                          << expectedAge.toStdString() << "\", \"" << expectedDate.toStdString() << "\"; the tables \""
                          << ours.relative(d, r).toStdString() << "\", \"" << ours.mediumDateTime(d).toStdString()
                          << "\"";
            return false;
        }
        return true;
    };

    // Each unit added once or twice either way, and a millisecond either side of that.
    for (const qint64 reference : awkward) {
        for (const UCalendarDateFields field : kFields) {
            for (const int n : {-2, -1, 1, 2}) {
                // The edge comes from ICU's own calendar, so it is exactly where the shown unit or
                // amount may change. An error of one millisecond in our calendar shows up in one
                // of its neighbours.
                const qint64 edge = icu.added(reference, field, n);
                for (const qint64 date : {edge - 1, edge, edge + 1})
                    if (!agree(date, reference))
                        return;
            }
        }
    }

    // Random pairs from a fixed seed, at distances from a millisecond to decades.
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<qint64> moments(utc(1900, 1, 1), utc(2100, 1, 1));
    // Drawing the logarithm evenly makes short distances as well represented as long ones. Drawn
    // directly, nearly all distances would be years, and seconds, minutes and hours would hardly
    // be tested.
    std::uniform_real_distribution<double> scale(0.0, std::log(double(60 * kYear)));
    for (int i = 0; i < 2000; ++i) {
        const qint64 reference = moments(random);
        const qint64 distance = qint64(std::exp(scale(random)));
        // The lowest bit of a further draw decides between past and future.
        const qint64 date = reference + (random() % 2 ? distance : -distance);
        if (!agree(date, reference))
            return;
    }
}

// Runs each zone with each language, so a language added to allCases() is compared with ICU
// without a change here.
INSTANTIATE_TEST_SUITE_P(ZonesAndLanguages, DateTablesAgreeWithIcu,
                         ::testing::Combine(::testing::ValuesIn(kZones), ::testing::ValuesIn(AppLanguages::allCases())),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, AppLanguage>>& param) {
                             std::string name = std::get<0>(param.param);
                             name += "_" + AppLanguages::toString(std::get<1>(param.param)).toStdString();
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so America/Sao_Paulo with pt-BR becomes
                             // America_Sao_Paulo_pt_BR.
                             for (char& c : name)
                                 if (c == '/' || c == '-')
                                     c = '_';
                             return name;
                         });

/*
 * Writes dates as relative phrases or as a medium date with a short time, from prepared tables
 * where they apply and through ICU otherwise. The constructor chooses the tables and their
 * calendar, and each formatting call first asks tablesCover() whether they fit. ICU objects are
 * built on the first call that needs them and then reused. relative() moves the shared ICU
 * calendar, so calls on one object must not run at the same time.
 */
#include "Support/DateFormatting.h"

#include "Support/DatePattern.h"
#include "Support/DateTables.h"
#include "Support/WallClockCalendar.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>

// A member stays null when ICU could not create it, and callers check the ones they use before
// formatting.
struct DateFormatting::Formatters {
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::DateFormat> dateTime;
    std::unique_ptr<icu::Calendar> calendar;
};

namespace {

// Largest unit first: tableRelative() stops at the first unit with a whole difference, so this
// order decides which unit is shown.
constexpr std::array<DateUnit, kDateUnitCount> kUnits{DateUnit::Year, DateUnit::Month,  DateUnit::Week,  DateUnit::Day,
                                                      DateUnit::Hour, DateUnit::Minute, DateUnit::Second};

QString toQString(const icu::UnicodeString& text)
{
    // The ICU buffer need not end with a NUL, so the length is passed along; the text is copied.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

UDate toUDate(const QDateTime& date)
{
    return UDate(date.toMSecsSinceEpoch());
}

// The caller owns the result, and both callers hand it straight to an ICU call that adopts it. An
// empty id means the system zone here and in qtTimeZone(); the two must agree, or tables and ICU
// would show different wall times.
icu::TimeZone* makeTimeZone(const QByteArray& id)
{
    if (id.isEmpty())
        return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString()));
}

QTimeZone qtTimeZone(const QByteArray& id)
{
    return id.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(id);
}

} // namespace

DateFormatting::DateFormatting(const QString& languageCode, const QByteArray& timeZoneId)
    : m_languageCode(languageCode), m_timeZoneId(timeZoneId), m_tables(DateTables::find(languageCode))
{
    if (m_tables) {
        m_calendar = std::make_unique<WallClockCalendar>(qtTimeZone(timeZoneId));
        // Dropping the tables keeps one rule for the rest of the class: when m_tables is set,
        // m_calendar exists and is valid.
        if (!m_calendar->isValid())
            m_tables = nullptr;
    }
}

// Defined here because destroying the Formatters pointer needs the complete type, which this file
// provides.
DateFormatting::~DateFormatting() = default;

bool DateFormatting::tablesCover(const QDateTime& date) const
{
    return m_tables && date.isValid() && WallClockCalendar::covers(date.toMSecsSinceEpoch());
}

QString DateFormatting::relative(const QDateTime& date, const QDateTime& reference) const
{
    if (tablesCover(date) && tablesCover(reference)) {
        if (std::optional<QString> text = tableRelative(date, reference))
            return *text;
    }
    const Formatters& icu = formatters();
    if (!icu.relative || !icu.calendar)
        return {};
    // Both arrays follow the same order of units, since one index picks the field to count and the
    // unit to print.
    static constexpr std::array<UCalendarDateFields, kDateUnitCount> fields{
        UCAL_YEAR, UCAL_MONTH, UCAL_WEEK_OF_YEAR, UCAL_DATE, UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND};
    static constexpr std::array<URelativeDateTimeUnit, kDateUnitCount> units{
        UDAT_REL_UNIT_YEAR, UDAT_REL_UNIT_MONTH,  UDAT_REL_UNIT_WEEK,  UDAT_REL_UNIT_DAY,
        UDAT_REL_UNIT_HOUR, UDAT_REL_UNIT_MINUTE, UDAT_REL_UNIT_SECOND};
    // Walks from reference towards date one unit size at a time, as a calendar counts whole units; the
    // first unit with a whole difference is the one shown.
    icu::Calendar& calendar = *icu.calendar;
    UErrorCode status = U_ZERO_ERROR;
    // Needed on every call, because fieldDifference() below moves the calendar forward by the
    // amount it returns.
    calendar.setTime(toUDate(reference), status);
    const UDate target = toUDate(date);
    int32_t amount = 0;
    URelativeDateTimeUnit shown = UDAT_REL_UNIT_SECOND;
    for (std::size_t i = 0; i < kDateUnitCount; ++i) {
        // From 10:00 to 11:30 on one day, year to day give 0 and hour gives 1, so one hour is
        // shown and the 30 minutes are dropped. A date before the reference gives a negative
        // amount. The status check also catches a failed setTime(), as ICU calls leave an earlier
        // error in place.
        amount = calendar.fieldDifference(target, fields[i], status);
        if (U_FAILURE(status))
            return {};
        if (amount != 0) {
            shown = units[i];
            break;
        }
    }
    icu::UnicodeString text;
    // If no unit differed, amount is still 0 and the unit is seconds, so equal times also get a
    // phrase.
    icu.relative->formatNumeric(double(amount), shown, text, status);
    return U_SUCCESS(status) ? toQString(text) : QString();
}

// The table counterpart of the ICU walk in relative(). It returns none when the calendar cannot
// count a unit or the amount lies outside the prepared texts, and the caller then turns to ICU.
std::optional<QString> DateFormatting::tableRelative(const QDateTime& date, const QDateTime& reference) const
{
    const qint64 target = date.toMSecsSinceEpoch();
    const qint64 start = reference.toMSecsSinceEpoch();
    int amount = 0;
    DateUnit shown = DateUnit::Second;
    for (const DateUnit unit : kUnits) {
        const std::optional<int> difference = m_calendar->difference(start, target, unit);
        if (!difference)
            return std::nullopt;
        if (*difference != 0) {
            amount = *difference;
            shown = unit;
            break;
        }
    }
    const RelativeTexts& texts = m_tables->relative[std::size_t(shown)];
    if (amount < -texts.bound || amount > texts.bound)
        return std::nullopt;
    // Texts run from -bound to +bound, so adding the bound gives the index: with a bound of 3,
    // amount -3 is at 0, -2 at 1, 0 at 3 and 3 at 6.
    const std::u16string_view text = texts.texts[std::size_t(amount + texts.bound)];
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

QString DateFormatting::mediumDateTime(const QDateTime& date) const
{
    if (tablesCover(date))
        return DatePattern::format(m_tables->dateTime, m_calendar->wallTime(date.toMSecsSinceEpoch()));
    const Formatters& icu = formatters();
    if (!icu.dateTime)
        return {};
    icu::UnicodeString text;
    icu.dateTime->format(toUDate(date), text);
    return toQString(text);
}

// Builds the ICU objects once. A part that fails stays null for the life of this object, as later
// calls return the stored set without trying again.
const DateFormatting::Formatters& DateFormatting::formatters() const
{
    if (m_formatters)
        return *m_formatters;
    m_formatters = std::make_unique<Formatters>();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(m_languageCode.toStdString(), status);
    const icu::Locale& chosen = U_SUCCESS(status) ? locale : icu::Locale::getRoot();

    // ICU functions do nothing when handed a failed status, so it is cleared before each
    // independent step; otherwise a bad language tag would also block the formatters for the root
    // locale.
    status = U_ZERO_ERROR;
    auto relative = std::make_unique<icu::RelativeDateTimeFormatter>(chosen, nullptr, UDAT_STYLE_SHORT,
                                                                     UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_SUCCESS(status))
        m_formatters->relative = std::move(relative);

    m_formatters->dateTime.reset(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, chosen));
    if (m_formatters->dateTime)
        m_formatters->dateTime->adoptTimeZone(makeTimeZone(m_timeZoneId));

    status = U_ZERO_ERROR;
    // The calendar takes over the time zone. It needs the same zone as the date format, because
    // where days and months begin depends on it.
    m_formatters->calendar.reset(icu::Calendar::createInstance(makeTimeZone(m_timeZoneId), chosen, status));
    if (U_FAILURE(status))
        m_formatters->calendar.reset();
    return *m_formatters;
}

#include "Support/DateFormatting.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>

struct DateFormatting::Formatters {
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::DateFormat> dateTime;
    std::unique_ptr<icu::Calendar> calendar;
};

namespace {

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

UDate toUDate(const QDateTime& date)
{
    return UDate(date.toMSecsSinceEpoch());
}

icu::TimeZone* makeTimeZone(const QByteArray& id)
{
    if (id.isEmpty())
        return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString()));
}

} // namespace

DateFormatting::DateFormatting(const QString& languageCode, const QByteArray& timeZoneId)
    : m_languageCode(languageCode), m_formatters(std::make_unique<Formatters>())
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(languageCode.toStdString(), status);
    const icu::Locale& chosen = U_SUCCESS(status) ? locale : icu::Locale::getRoot();

    status = U_ZERO_ERROR;
    auto relative = std::make_unique<icu::RelativeDateTimeFormatter>(chosen, nullptr, UDAT_STYLE_SHORT,
                                                                     UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_SUCCESS(status))
        m_formatters->relative = std::move(relative);

    m_formatters->dateTime.reset(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, chosen));
    if (m_formatters->dateTime)
        m_formatters->dateTime->adoptTimeZone(makeTimeZone(timeZoneId));

    status = U_ZERO_ERROR;
    m_formatters->calendar.reset(icu::Calendar::createInstance(makeTimeZone(timeZoneId), chosen, status));
    if (U_FAILURE(status))
        m_formatters->calendar.reset();
}

DateFormatting::~DateFormatting() = default;

QString DateFormatting::relative(const QDateTime& date, const QDateTime& reference) const
{
    if (!m_formatters->relative || !m_formatters->calendar)
        return {};
    struct Unit {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    static constexpr std::array<Unit, 7> units{{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    // Walks from reference towards date one unit size at a time, as a calendar counts whole units; the
    // first unit with a whole difference is the one shown.
    icu::Calendar& calendar = *m_formatters->calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toUDate(reference), status);
    const UDate target = toUDate(date);
    int32_t amount = 0;
    URelativeDateTimeUnit shown = UDAT_REL_UNIT_SECOND;
    for (const Unit& u : units) {
        amount = calendar.fieldDifference(target, u.field, status);
        if (U_FAILURE(status))
            return {};
        if (amount != 0) {
            shown = u.unit;
            break;
        }
    }
    icu::UnicodeString text;
    m_formatters->relative->formatNumeric(double(amount), shown, text, status);
    return U_SUCCESS(status) ? toQString(text) : QString();
}

QString DateFormatting::mediumDateTime(const QDateTime& date) const
{
    if (!m_formatters->dateTime)
        return {};
    icu::UnicodeString text;
    m_formatters->dateTime->format(toUDate(date), text);
    return toQString(text);
}

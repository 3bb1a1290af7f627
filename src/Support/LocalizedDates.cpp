/*
 * Forwards each request to a DateFormatting for the localizer's current language, replacing that
 * object when the language has changed.
 */
#include "Support/LocalizedDates.h"

#include "Support/AppLanguage.h"
#include "Support/DateFormatting.h"
#include "Support/L10n.h"

LocalizedDates::LocalizedDates(const L10n& l10n, const QByteArray& timeZoneId) : m_l10n(l10n), m_timeZoneId(timeZoneId)
{
}

// Defined here because destroying the unique_ptr needs the complete DateFormatting type, which the
// header only declares.
LocalizedDates::~LocalizedDates() = default;

QString LocalizedDates::relative(const QDateTime& date, const QDateTime& reference) const
{
    return current().relative(date, reference);
}

QString LocalizedDates::mediumDateTime(const QDateTime& date) const
{
    return current().mediumDateTime(date);
}

const DateFormatting& LocalizedDates::current() const
{
    const QString code = AppLanguages::toString(m_l10n.language());
    // Compares languages at every request, so no signal from the localizer is needed.
    if (!m_formatting || m_formatting->languageCode() != code)
        m_formatting = std::make_unique<DateFormatting>(code, m_timeZoneId);
    return *m_formatting;
}

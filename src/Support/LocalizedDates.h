#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class DateFormatting;
class L10n;

// Date texts in the current interface language. Holds the formatting of one language and builds it anew
// when the next text is asked for in another one, so a language switch reaches the next ages and dates.
// Main thread only, as the localizer.
class LocalizedDates {
public:
    // timeZoneId: an IANA zone; empty for the system's zone.
    explicit LocalizedDates(const L10n& l10n, const QByteArray& timeZoneId = {});
    ~LocalizedDates();
    LocalizedDates(const LocalizedDates&) = delete;
    LocalizedDates& operator=(const LocalizedDates&) = delete;

    // See DateFormatting.
    QString relative(const QDateTime& date, const QDateTime& reference) const;
    QString mediumDateTime(const QDateTime& date) const;

private:
    const DateFormatting& current() const;

    const L10n& m_l10n;
    QByteArray m_timeZoneId;
    mutable std::unique_ptr<DateFormatting> m_formatting;
};

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

struct LanguageDates;
class WallClockCalendar;

// Dates written for people in one interface language: relative ages in the abbreviated style ("5 min.
// ago") and medium dates with short times, the texts ICU gives. The interface languages are written from
// tables taken from ICU at build time, with the zone read by Qt; ICU itself is loaded, on first need, only
// for other languages, zones Qt does not know, and ages or dates beyond the tables.
// Build one per language and keep it. One thread at a time: ICU's calendar is reused between calls.
class DateFormatting {
public:
    // languageCode: an interface language code ("de", "zh-Hant", "pt-BR"). timeZoneId: an IANA zone such as
    // "Europe/Berlin"; empty for the system's zone.
    explicit DateFormatting(const QString& languageCode, const QByteArray& timeZoneId = {});
    ~DateFormatting();
    DateFormatting(const DateFormatting&) = delete;
    DateFormatting& operator=(const DateFormatting&) = delete;

    QString languageCode() const { return m_languageCode; }

    // How far date lies from reference, in the largest calendar unit (year, month, week, day, hour, minute,
    // second) in which they differ: "3 days ago" for a past date, "in 3 days" for a future one.
    QString relative(const QDateTime& date, const QDateTime& reference) const;

    // The medium date style with the short time style ("Dec 18, 2026, 11:20 PM").
    QString mediumDateTime(const QDateTime& date) const;

private:
    struct Formatters;
    std::optional<QString> tableRelative(const QDateTime& date, const QDateTime& reference) const;
    bool tablesCover(const QDateTime& date) const;
    const Formatters& formatters() const;

    QString m_languageCode;
    QByteArray m_timeZoneId;
    const LanguageDates* m_tables;
    std::unique_ptr<WallClockCalendar> m_calendar;
    mutable std::unique_ptr<Formatters> m_formatters;
};

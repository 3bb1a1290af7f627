#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// Dates written for people in one interface language: relative ages in the abbreviated style ("5 min.
// ago") and medium dates with short times. Build one per language and keep it; building is the costly part.
// One thread at a time: the calendar it counts with is reused between calls.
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
    QString m_languageCode;
    std::unique_ptr<Formatters> m_formatters;
};

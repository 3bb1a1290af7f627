#pragma once

#include "Core/ClipKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <optional>

// One history entry. HistoryCodec writes and reads it as one record of "history.json".
struct ClipItem {
    QUuid id;
    ClipKind kind = ClipKind::text;
    QDateTime createdAt; // UTC, whole seconds
    std::optional<QString> sourceAppBundleID{};
    std::optional<QString> sourceAppName{};
    bool pinned = false;
    std::optional<QString> text{}; // the whole text, or its first 4,096 characters when hasTextBlob
    bool hasTextBlob = false;
    bool hasRTF = false;
    bool hasHTML = false;
    bool hasImage = false;
    std::optional<QStringList> fileURLs{};
    std::optional<QString> colorHex{};
    qint64 byteSize = 0;
    std::optional<qint64> charCount{};
    std::optional<int> pixelWidth{};
    std::optional<int> pixelHeight{};
    QString contentHash;

    // The one-line title that lists show.
    QString displayTitle() const;
    // What search matches against: text, colour, file names and source application, joined by spaces.
    QString searchText() const;

    // SHA-256, as 64 lower-case hexadecimal digits, over the kind's name, the text, the image bytes and
    // the paths joined with "\n", fed one after the other with nothing between them.
    static QString hash(ClipKind kind, const std::optional<QString>& text, const std::optional<QByteArray>& imageData,
                        const std::optional<QStringList>& fileURLs);

    // The stored forms of the identifier and of a date.
    static QString idString(const QUuid& id);
    static QString dateString(const QDateTime& date);
    // The stored forms read back: the 36-character identifier in either case, the date as
    // YYYY-MM-DDThh:mm:ssZ. None for anything else.
    static std::optional<QUuid> idFromString(QStringView text);
    static std::optional<QDateTime> dateFromString(QStringView text);
    // A date cut to whole seconds in UTC, as it reads back from the record.
    static QDateTime wholeSeconds(const QDateTime& date);
    // The last component of a path ("/a/b.txt" gives "b.txt", "/a/b/" gives "b").
    static QString lastPathComponent(const QString& path);
    // A path as a one-line list shows it: each run of line breaks becomes one space (a file name may hold them).
    static QString pathLine(const QString& path);

    bool operator==(const ClipItem&) const = default;
};

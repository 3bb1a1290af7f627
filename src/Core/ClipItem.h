#pragma once

#include "Core/ClipKind.h"
#include "Core/ContentHash.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <optional>

// One history entry. HistoryCodec writes and reads it as one record of "history.json" (in the record's own
// key order; the fields here are ordered to pack tightly, as a long history holds tens of thousands).
struct ClipItem {
    QUuid id;
    ClipKind kind = ClipKind::text;
    bool pinned = false;
    bool hasTextBlob = false;
    bool hasRTF = false;
    bool hasHTML = false;
    bool hasImage = false;
    // UTF-8: the whole text, or its first 4,096 characters when hasTextBlob. Half the size of a QString for
    // most texts, and what search scans and the history file holds. Beside the kind and the pin, which search
    // looks at with it.
    std::optional<QByteArray> text{};
    QDateTime createdAt; // UTC, whole seconds
    std::optional<QString> sourceAppBundleID{};
    std::optional<QString> sourceAppName{};
    std::optional<QStringList> fileURLs{};
    std::optional<QString> colorHex{};
    qint64 byteSize = 0;
    std::optional<qint64> charCount{};
    std::optional<int> pixelWidth{};
    std::optional<int> pixelHeight{};
    ContentHash contentHash;

    // The inline text as a string; empty when there is none.
    QString inlineText() const;
    // The one-line title that lists show.
    QString displayTitle() const;
    // What search matches against: text, colour, file names and source application, joined by spaces.
    QString searchText() const;

    // SHA-256 over the kind's name, the text, the image bytes and the paths joined with "\n", fed one after the
    // other with nothing between them; stored as 64 lower-case hexadecimal digits.
    static ContentHash hash(ClipKind kind, const std::optional<QString>& text,
                            const std::optional<QByteArray>& imageData, const std::optional<QStringList>& fileURLs);

    // The stored forms of the identifier and of a date.
    static QString idString(const QUuid& id);
    static QString dateString(const QDateTime& date);
    // The stored forms read back: the 36-character identifier in either case, the date as
    // YYYY-MM-DDThh:mm:ssZ. None for anything else.
    static std::optional<QUuid> idFromString(QStringView text);
    static std::optional<QUuid> idFromUtf8(QByteArrayView text);
    static std::optional<QDateTime> dateFromUtf8(QByteArrayView text);
    // A date cut to whole seconds in UTC, as it reads back from the record.
    static QDateTime wholeSeconds(const QDateTime& date);
    // The last component of a path ("/a/b.txt" gives "b.txt", "/a/b/" gives "b").
    static QString lastPathComponent(const QString& path);
    // A path as a one-line list shows it: each run of line breaks becomes one space (a file name may hold them).
    static QString pathLine(const QString& path);

    bool operator==(const ClipItem&) const = default;
};

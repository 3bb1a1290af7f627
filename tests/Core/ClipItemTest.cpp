#include "Core/ClipItem.h"

#include "support/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
ClipItem fullItem()
{
    ClipItem item;
    item.id = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    item.kind = ClipKind::text;
    item.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 34, 56), Qt::UTC);
    item.sourceAppBundleID = QStringLiteral("org.example.Editor");
    item.sourceAppName = QStringLiteral("Editor");
    item.pinned = true;
    item.text = QByteArrayLiteral("hello");
    item.hasRTF = true;
    item.fileURLs = QStringList{QStringLiteral("/a/b.txt")};
    item.colorHex = QStringLiteral("#AABBCC");
    item.byteSize = 105;
    item.charCount = 5;
    item.pixelWidth = 640;
    item.pixelHeight = 480;
    item.contentHash = QStringLiteral("ab12");
    return item;
}

// Holds exactly the ten keys a record cannot do without. Each of them has a "missing" case in the
// reading test, so a new required key belongs in both places.
QJsonObject minimalRecord()
{
    return QJsonDocument::fromJson(R"({"id":"6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B","kind":"text",
        "createdAt":"2026-03-01T12:34:56Z","pinned":false,"hasTextBlob":false,"hasRTF":false,"hasHTML":false,
        "hasImage":false,"byteSize":0,"contentHash":"x"})")
        .object();
}

ClipItem titled(ClipKind kind, std::optional<QString> text = {}, std::optional<QStringList> files = {})
{
    ClipItem item;
    item.kind = kind;
    if (text)
        item.text = text->toUtf8();
    item.fileURLs = std::move(files);
    return item;
}
} // namespace

TEST(ClipItemJson, WritesEveryFieldUnderItsOwnNameWithIdInUpperCaseAndWholeSecondDate)
{
    const QJsonObject o = RecordJson::toJson(fullItem());
    EXPECT_EQ(o.value(QStringLiteral("id")).toString(), QStringLiteral("6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    EXPECT_EQ(o.value(QStringLiteral("kind")).toString(), QStringLiteral("text"));
    EXPECT_EQ(o.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2026-03-01T12:34:56Z"));
    EXPECT_EQ(o.value(QStringLiteral("pinned")), QJsonValue(true));
    // A flag that is false is still written, because a record without it would be refused on
    // reading.
    EXPECT_EQ(o.value(QStringLiteral("hasTextBlob")), QJsonValue(false));
    EXPECT_EQ(o.value(QStringLiteral("byteSize")), QJsonValue(105));
    EXPECT_EQ(o.value(QStringLiteral("fileURLs")).toArray(), QJsonArray{QStringLiteral("/a/b.txt")});
    // Ten required keys and eight optional ones, all present in this item.
    EXPECT_EQ(o.keys().size(), 18);
    EXPECT_EQ(RecordJson::fromJson(o), fullItem());

    // A date with milliseconds, in another zone, is written in UTC without the fraction.
    ClipItem local = fullItem();
    // 13:34:56.789 at one hour ahead of UTC is 12:34:56.789 in UTC. The fraction is cut off and
    // not rounded, as rounding would give second 57.
    local.createdAt = QDateTime(QDate(2026, 3, 1), QTime(13, 34, 56, 789), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(RecordJson::toJson(local).value(QStringLiteral("createdAt")).toString(),
              QStringLiteral("2026-03-01T12:34:56Z"));
}

TEST(ClipItemJson, AbsentOptionalsAreLeftOutButEmptyValuesAreWritten)
{
    ClipItem item = fullItem();
    item.sourceAppBundleID.reset();
    item.sourceAppName.reset();
    item.text.reset();
    item.colorHex.reset();
    item.charCount.reset();
    item.pixelWidth.reset();
    item.pixelHeight.reset();
    item.fileURLs.reset();
    const QJsonObject absent = RecordJson::toJson(item);
    for (const char* key : {"sourceAppBundleID", "sourceAppName", "text", "colorHex", "charCount", "pixelWidth",
                            "pixelHeight", "fileURLs"})
        EXPECT_FALSE(absent.contains(QLatin1String(key))) << key;
    EXPECT_EQ(RecordJson::fromJson(absent), item);

    item.text = QByteArray();
    item.fileURLs = QStringList();
    const QJsonObject empty = RecordJson::toJson(item);
    EXPECT_EQ(empty.value(QStringLiteral("text")), QJsonValue(QString()));
    EXPECT_EQ(empty.value(QStringLiteral("fileURLs")), QJsonValue(QJsonArray()));
    const auto back = RecordJson::fromJson(empty);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, QByteArray());
    EXPECT_EQ(back->fileURLs, QStringList());
}

TEST(ClipItemJson, ReadingRules)
{
    // One bad key refuses the whole record instead of falling back to a default. Optional keys may
    // be missing or null, but a value of the wrong type is refused there too. An id needs its
    // hyphens and no braces, in either letter case. A date has to be in whole seconds and end in
    // Z, and it must exist in the calendar, so 30 February fails.
    const struct {
        const char* name;
        const char* key;
        QJsonValue value; // Undefined removes the key
        bool readable;
    } cases[] = {
        {"minimal record", nullptr, {}, true},
        {"unknown keys are ignored", "extra", QJsonValue(42), true},
        {"id read in lower case", "id", QJsonValue(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b")), true},
        {"missing charCount", "charCount", QJsonValue(QJsonValue::Undefined), true},
        {"null optional reads as absent", "text", QJsonValue(QJsonValue::Null), true},
        {"missing pinned", "pinned", QJsonValue(QJsonValue::Undefined), false},
        {"missing id", "id", QJsonValue(QJsonValue::Undefined), false},
        {"missing kind", "kind", QJsonValue(QJsonValue::Undefined), false},
        {"missing createdAt", "createdAt", QJsonValue(QJsonValue::Undefined), false},
        {"missing hasTextBlob", "hasTextBlob", QJsonValue(QJsonValue::Undefined), false},
        {"missing hasRTF", "hasRTF", QJsonValue(QJsonValue::Undefined), false},
        {"missing hasHTML", "hasHTML", QJsonValue(QJsonValue::Undefined), false},
        {"missing hasImage", "hasImage", QJsonValue(QJsonValue::Undefined), false},
        {"missing byteSize", "byteSize", QJsonValue(QJsonValue::Undefined), false},
        {"missing contentHash", "contentHash", QJsonValue(QJsonValue::Undefined), false},
        {"unknown kind", "kind", QJsonValue(QStringLiteral("url")), false},
        {"kind in another case", "kind", QJsonValue(QStringLiteral("Text")), false},
        {"id in braces", "id", QJsonValue(QStringLiteral("{6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B}")), false},
        {"id without hyphens", "id", QJsonValue(QStringLiteral("6F1C2B3A4D5E4F608A7B9C0D1E2F3A4B")), false},
        {"id as a path", "id", QJsonValue(QStringLiteral("../../../../etc/passwd-0000-000000000000")), false},
        {"date with fraction", "createdAt", QJsonValue(QStringLiteral("2026-03-01T12:34:56.5Z")), false},
        {"date with offset", "createdAt", QJsonValue(QStringLiteral("2026-03-01T12:34:56+01:00")), false},
        {"date without zone", "createdAt", QJsonValue(QStringLiteral("2026-03-01T12:34:56")), false},
        {"impossible date", "createdAt", QJsonValue(QStringLiteral("2026-02-30T12:34:56Z")), false},
        {"date as number", "createdAt", QJsonValue(1.7e9), false},
        {"pinned as number", "pinned", QJsonValue(1), false},
        {"pinned as string", "pinned", QJsonValue(QStringLiteral("true")), false},
        {"byteSize with fraction", "byteSize", QJsonValue(1.5), false},
        {"byteSize as string", "byteSize", QJsonValue(QStringLiteral("5")), false},
        {"text as number", "text", QJsonValue(5), false},
        {"fileURLs holding a number", "fileURLs", QJsonValue(QJsonArray{QStringLiteral("/a"), 1}), false},
        {"fileURLs as string", "fileURLs", QJsonValue(QStringLiteral("/a")), false},
        {"pixelWidth beyond int", "pixelWidth", QJsonValue(1e12), false},
        // Far outside any integer type: refused before any conversion.
        {"byteSize far beyond an integer", "byteSize", QJsonValue(1e300), false},
        {"byteSize far below an integer", "byteSize", QJsonValue(-1e300), false},
        {"charCount at 2^63", "charCount", QJsonValue(9223372036854775808.0), false},
        {"pixelHeight far beyond an integer", "pixelHeight", QJsonValue(-1e19), false},
        {"byteSize at 2^53", "byteSize", QJsonValue(9007199254740992.0), true},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that changes do not add up.
        QJsonObject o = minimalRecord();
        if (c.key) {
            // Undefined stands for removal. Removing "charCount" changes nothing, since the
            // minimal record has no such key, and that is the case being checked.
            if (c.value.isUndefined())
                o.remove(QLatin1String(c.key));
            else
                o.insert(QLatin1String(c.key), c.value);
        }
        EXPECT_EQ(RecordJson::fromJson(o).has_value(), c.readable) << c.name;
    }

    // The has_value() checks above only show that a record was accepted. This looks at what the
    // minimal one contains.
    const auto minimal = RecordJson::fromJson(minimalRecord());
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->charCount.has_value());
    EXPECT_FALSE(minimal->text.has_value());
    EXPECT_EQ(minimal->createdAt, QDateTime(QDate(2026, 3, 1), QTime(12, 34, 56), Qt::UTC));
}

TEST(ClipItem, DisplayTitleByKind)
{
    ClipItem sized = titled(ClipKind::image);
    sized.pixelWidth = 640;
    sized.pixelHeight = 480;
    ClipItem halfSized = titled(ClipKind::image);
    halfSized.pixelWidth = 640;
    const QString twoHundredFifty = QString(250, QLatin1Char('x'));
    // Two hundred "e + combining acute" characters are 400 code units; the title cuts by characters.
    QString accented;
    for (int i = 0; i < 250; ++i)
        accented += QStringLiteral("e\u0301");
    // Long texts, of which a title needs only the start: white space before and after a short title, a title
    // whose characters take many bytes each, and a title that ends in white space that more text follows.
    const QString spaces(5000, QLatin1Char(' '));
    QString heavy;
    for (int i = 0; i < 300; ++i)
        heavy += QStringLiteral("a\u0301\u0302\u0303\u0304\u0305\u0306\u0307");
    const QString twoHundred = QString(199, QLatin1Char('y')) + QLatin1Char(' ');

    const struct {
        const char* name;
        ClipItem item;
        QString expected;
    } cases[] = {
        {"image with sizes", sized, QStringLiteral("640 \u00D7 480")},
        {"image without sizes", titled(ClipKind::image), QStringLiteral("Image")},
        {"image with one size", halfSized, QStringLiteral("Image")},
        {"file without paths", titled(ClipKind::file), QStringLiteral("File")},
        {"file with an empty list", titled(ClipKind::file, {}, QStringList()), QStringLiteral("File")},
        {"one file", titled(ClipKind::file, {}, QStringList{QStringLiteral("/a/b.txt")}), QStringLiteral("b.txt")},
        {"two files", titled(ClipKind::file, {}, QStringList{QStringLiteral("/a/b.txt"), QStringLiteral("/c/d.png")}),
         QStringLiteral("b.txt +1")},
        {"a file name with line breaks on one line",
         titled(ClipKind::file, {}, QStringList{QStringLiteral("/a/one\ntwo\r\n\u2028three"), QStringLiteral("/x")}),
         QStringLiteral("one two three +1")},
        {"three files, a folder first",
         titled(ClipKind::file, {}, QStringList{QStringLiteral("/a/dir/"), QStringLiteral("/x"), QStringLiteral("/y")}),
         QStringLiteral("dir +2")},
        {"blank text", titled(ClipKind::text, QStringLiteral(" \n\t \n")), QStringLiteral("\u2026")},
        {"absent text", titled(ClipKind::link), QStringLiteral("\u2026")},
        {"trimmed, inner newlines kept", titled(ClipKind::text, QStringLiteral("  a\nb  \n")), QStringLiteral("a\nb")},
        {"250 characters show 200", titled(ClipKind::text, twoHundredFifty), QString(200, QLatin1Char('x'))},
        {"cut by characters", titled(ClipKind::color, accented), accented.left(400)},
        {"a word between long runs of white space", titled(ClipKind::text, spaces + QStringLiteral("word") + spaces),
         QStringLiteral("word")},
        {"a word after a long run of newlines",
         titled(ClipKind::text, QString(3000, QLatin1Char('\n')) + QStringLiteral("w\u00E9")),
         QStringLiteral("w\u00E9")},
        {"characters of many bytes each", titled(ClipKind::text, heavy), heavy.left(200 * 8)},
        {"a title ending in white space, more text after it", titled(ClipKind::text, twoHundred + spaces + u'z'),
         twoHundred},
        {"a long text trimmed at its end", titled(ClipKind::text, QString(150, QLatin1Char('q')) + spaces),
         QString(150, QLatin1Char('q'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item.displayTitle(), c.expected) << c.name;
}

TEST(ClipItem, SearchTextJoinsThePresentPartsWithSpaces)
{
    ClipItem notes = titled(ClipKind::text, QStringLiteral("hello"));
    notes.sourceAppName = QStringLiteral("Notes");
    // The app's name is part of the search text, so an entry can be found by where it was copied
    // from.
    EXPECT_EQ(notes.searchText(), QStringLiteral("hello Notes"));

    ClipItem files = titled(ClipKind::file, QStringLiteral("/a/b.txt\n/c/d.png"),
                            QStringList{QStringLiteral("/a/b.txt"), QStringLiteral("/c/d.png")});
    files.colorHex = QStringLiteral("#AABBCC");
    // The order is text, colour, then the bare file names. The folders can be found here only
    // because the text holds the full paths.
    EXPECT_EQ(files.searchText(), QStringLiteral("/a/b.txt\n/c/d.png #AABBCC b.txt d.png"));

    // With no parts at all the result is empty, without stray separators.
    EXPECT_EQ(titled(ClipKind::image).searchText(), QString());
    // Case is kept: search lower-cases both sides itself.
    EXPECT_EQ(titled(ClipKind::text, QStringLiteral("MiXeD")).searchText(), QStringLiteral("MiXeD"));
}

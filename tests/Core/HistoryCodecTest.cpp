/*
 * Checks HistoryCodec in both directions. Records built by item() are encoded and compared one by
 * one with what RecordJson makes of them, as read by Qt's own JSON parser, then decoded and
 * compared with the originals. A table of hand-written documents, put together with minimal(),
 * fixes which JSON decode() accepts and which it refuses as a whole by returning an empty
 * optional. The last test decodes a stored history file and expects encode() to give back the same
 * bytes, so a change in key order, escaping or number format shows up there.
 */
#include "Core/HistoryCodec.h"
#include "support/RecordJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <climits>

namespace {
// createdAt has no fraction of a second, byteSize is the UTF-8 length of the text, and contentHash
// is a fixed value that does not depend on the text.
ClipItem item(const QString& text)
{
    ClipItem i;
    i.id = QUuid::createUuid();
    i.kind = ClipKind::text;
    i.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 1), Qt::UTC);
    i.text = text;
    i.byteSize = text.toUtf8().size();
    i.contentHash = QStringLiteral("00ff");
    return i;
}

// extra goes in just before the closing brace, after a complete member, so it must bring its own
// leading comma. A lone "," therefore gives the trailing comma case.
QByteArray minimal(const QByteArray& extra = {})
{
    return R"({"id":"6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B","kind":"text","createdAt":"2026-03-01T12:34:56Z",)"
           R"("pinned":false,"hasTextBlob":false,"hasRTF":false,"hasHTML":false,"hasImage":false,"byteSize":0,)"
           R"("contentHash":"x")" +
           extra + "}";
}
} // namespace

TEST(HistoryCodec, WritesWhatAJsonReaderReadsAsTheRecordAndReadsItBack)
{
    QList<ClipItem> items{item(QStringLiteral("quote \" backslash \\ slash / tab \t newline \n return \r")),
                          item(QStringLiteral("controls \x01\x1f\b\f and \u00E9\u65E5\U0001F600")), item(QString())};
    items[1].pinned = true;
    items[1].fileURLs = QStringList{QStringLiteral("/a \"b\""), QString()};
    items[1].colorHex = QStringLiteral("#AABBCC");
    items[1].charCount = 12;
    items[1].pixelWidth = 640;
    items[1].pixelHeight = 480;
    items[1].sourceAppBundleID = QStringLiteral("org.example.App");
    items[1].sourceAppName = QStringLiteral("App");
    // An empty list is set here, while items[0] is given no fileURLs. Comparing the optionals
    // tells the two apart, so the codec has to keep them apart as well.
    items[2].fileURLs = QStringList();

    const QByteArray bytes = HistoryCodec::encode(items);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.constData();
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(document.array().at(i).toObject(), RecordJson::toJson(items.at(i))) << i;
    // A line break within a text has to be written as an escape, and none may stand between
    // records or members.
    EXPECT_FALSE(bytes.contains('\n'));

    EXPECT_EQ(HistoryCodec::decode(bytes), items);
    // What another JSON writer makes of the same records reads the same.
    QJsonArray array;
    for (const ClipItem& i : items)
        array.append(RecordJson::toJson(i));
    EXPECT_EQ(HistoryCodec::decode(QJsonDocument(array).toJson(QJsonDocument::Indented)), items);
    // An empty array is a readable history without records: the optional must hold an empty list,
    // not be empty itself.
    EXPECT_EQ(HistoryCodec::decode("[]"), QList<ClipItem>());
    EXPECT_EQ(HistoryCodec::decode(" \n[ ]\n"), QList<ClipItem>());
}

TEST(HistoryCodec, ReadsAnyValidJsonAndNothingElse)
{
    // text is compared only where it is not null, so {} in that column means that readability
    // alone is tested. In the invalid UTF-8 text, C3 announces a two-byte character, but 28 is no
    // continuation byte.
    const struct {
        const char* name;
        QByteArray json;
        bool readable;
        QString text;
    } cases[] = {
        {"escaped text", "[" + minimal(R"(,"text":"\u00e9\ud83d\ude00\/\"")") + "]", true,
         QStringLiteral("\u00E9\U0001F600/\"")},
        {"a lone surrogate reads as the replacement character", "[" + minimal(R"(,"text":"a\ud800b")") + "]", true,
         QStringLiteral("a\uFFFDb")},
        {"unknown keys of any shape",
         "[" + minimal(R"(,"x":{"y":[1,-2.5e3,true,null,{"z":"w"}]},"q":[])") + "]",
         true,
         {}},
        {"an escaped key name", "[" + minimal(R"(,"te\u0078t":"named")") + "]", true, QStringLiteral("named")},
        {"byte order mark", "\xEF\xBB\xBF[" + minimal() + "]", true, {}},
        {"integer written with an exponent", "[" + minimal(R"(,"charCount":1e3)") + "]", true, {}},
        {"trailing garbage", "[" + minimal() + "]x", false, {}},
        {"trailing comma in the array", "[" + minimal() + ",]", false, {}},
        {"trailing comma in a record", "[" + minimal(",") + "]", false, {}},
        {"unterminated", "[" + minimal(), false, {}},
        {"raw newline inside a string", "[" + minimal(",\"text\":\"a\nb\"") + "]", false, {}},
        {"invalid UTF-8 in a text", "[" + minimal(",\"text\":\"\xC3\x28\"") + "]", false, {}},
        {"invalid UTF-8 in an unknown key", "[" + minimal(",\"\xFF\":1") + "]", false, {}},
        {"bad escape", "[" + minimal(R"(,"text":"\q")") + "]", false, {}},
        {"short unicode escape", "[" + minimal(R"(,"text":"\u12")") + "]", false, {}},
        {"leading zero", "[" + minimal(R"(,"charCount":01)") + "]", false, {}},
        {"bare dot", "[" + minimal(R"(,"charCount":1.)") + "]", false, {}},
        {"NaN", "[" + minimal(R"(,"x":NaN)") + "]", false, {}},
        {"single quotes", "[" + minimal(R"(,'x':1)") + "]", false, {}},
        {"huge number in an integer field", "[" + minimal(R"(,"charCount":1e400)") + "]", false, {}},
        {"deep nesting", "[" + minimal(",\"x\":" + QByteArray(1000, '[') + QByteArray(1000, ']')) + "]", false, {}},
        {"a record that is not an object", "[1]", false, {}},
        {"not an array", minimal(), false, {}},
        {"empty", "", false, {}},
    };
    for (const auto& c : cases) {
        const auto items = HistoryCodec::decode(c.json);
        EXPECT_EQ(items.has_value(), c.readable) << c.name;
        if (items && !c.text.isNull()) {
            ASSERT_EQ(items->size(), 1) << c.name;
            EXPECT_EQ(items->first().text, c.text) << c.name;
        }
    }
}

TEST(HistoryCodec, AHistoryFileOfEveryFieldReadsAndIsWrittenBackByteForByte)
{
    // Written by an earlier build: every kind, every optional field present and absent, empty values,
    // escapes, characters beyond the BMP, the integer limits.
    QFile file(QStringLiteral(TOVANELLE_TEST_DATA_DIR "/history-every-field.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const auto items = HistoryCodec::decode(bytes);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 7);
    EXPECT_EQ(items->at(0).sourceAppName, QStringLiteral("Editor \"Pro\""));
    // 2^53 is 9007199254740992. Above it a double no longer holds every integer, so a reader going
    // through double would start to lose digits just past this value.
    EXPECT_EQ(items->at(1).byteSize, qint64(1) << 53);
    EXPECT_EQ(items->at(2).pixelHeight, INT_MIN);
    EXPECT_EQ(items->at(3).fileURLs->size(), 3);
    // Passes only for a list that is present and empty; an absent fileURLs would compare unequal.
    EXPECT_EQ(items->at(4).fileURLs, QStringList());
    EXPECT_FALSE(items->at(4).colorHex.has_value());
    EXPECT_EQ(items->at(5).kind, ClipKind::color);
    EXPECT_EQ(HistoryCodec::encode(*items), bytes);
}

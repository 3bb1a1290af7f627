/*
 * Checks that ClipItem records survive the trip to JSON and back without loss. Records built by
 * item() go out through RecordJson::encoded() and return through HistoryCodec::decode(), while
 * hand-written JSON from minimal() settles which input is refused. decode() gives an optional
 * list, so an unreadable document and an empty history stay distinct. The byte comparisons pin the
 * exact output layout. The last test hands HistoryCodec::write() two small devices, one to measure
 * its pieces and one that starts to fail partway.
 */
#include "Core/HistoryCodec.h"
#include "support/RecordJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {
// The random id makes each record distinct, so comparing whole lists after a round trip also shows
// that ids and order survive.
ClipItem item(const QString& text)
{
    ClipItem i;
    i.id = QUuid::createUuid();
    i.kind = ClipKind::text;
    i.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 1), Qt::UTC);
    i.text = text.toUtf8();
    i.byteSize = text.toUtf8().size();
    i.contentHash = QStringLiteral("00ff");
    return i;
}

// extra lands right before the closing brace and must bring its own leading comma; minimal(",")
// therefore gives a record with a trailing comma.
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
    // Present but empty, unlike items[0], where the list is not set at all; the two must not
    // collapse into one on the way back.
    items[2].fileURLs = QStringList();
    items[2].sourceAppName = QStringLiteral("\u00C4pp \u65E5\u672C \U0001F600 \x01");

    const QByteArray bytes = RecordJson::encoded(items);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.constData();
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(document.array().at(i).toObject(), RecordJson::toJson(items.at(i))) << i;
    // The first text holds a newline, so a raw one here would mean either a missing escape or
    // output spread over several lines.
    EXPECT_FALSE(bytes.contains('\n'));

    EXPECT_EQ(HistoryCodec::decode(bytes), items);
    // What another JSON writer makes of the same records reads the same.
    QJsonArray array;
    // QJsonObject sorts its keys and Indented adds whitespace, so this input differs from
    // encoded() in both key order and spacing.
    for (const ClipItem& i : items)
        array.append(RecordJson::toJson(i));
    EXPECT_EQ(HistoryCodec::decode(QJsonDocument(array).toJson(QJsonDocument::Indented)), items);
    // An empty array is a history with no entries, not a failure: a nullopt would compare unequal
    // to the empty list.
    EXPECT_EQ(HistoryCodec::decode("[]"), QList<ClipItem>());
    EXPECT_EQ(HistoryCodec::decode(" \n[ ]\n"), QList<ClipItem>());
}

// A name with a lone surrogate, which UTF-8 cannot carry, is written with the replacement character in its place.
TEST(HistoryCodec, WritesALoneSurrogateInANameAsTheReplacementCharacter)
{
    ClipItem named = item(QStringLiteral("text"));
    named.sourceAppName = QStringLiteral("N\u00E9");
    // Appended as a code unit because a string literal cannot name a surrogate. The '!' after it
    // is no low surrogate, so the unit stays unpaired, and it shows that text beyond the bad unit
    // is kept.
    named.sourceAppName->append(QChar(0xD800));
    named.sourceAppName->append(u'!');
    const auto decoded = HistoryCodec::decode(RecordJson::encoded({named}));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 1);
    EXPECT_EQ(decoded->first().sourceAppName, QStringLiteral("N\u00E9\uFFFD!"));
}

TEST(HistoryCodec, ReadsAnyValidJsonAndNothingElse)
{
    const struct {
        const char* name;
        QByteArray json;
        bool readable;
        // Left null where only readability matters; the loop then skips the text comparison.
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
        {"a number too small for a double in an integer field",
         "[" + minimal(R"(,"charCount":1e-400)") + "]",
         false,
         {}},
        {"an integer written with a zero fraction", "[" + minimal(R"(,"charCount":5.0)") + "]", true, {}},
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
            EXPECT_EQ(items->first().inlineText(), c.text) << c.name;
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
    // 2^53 = 9,007,199,254,740,992, up to which a double holds every integer exactly.
    EXPECT_EQ(items->at(1).byteSize, qint64(1) << 53);
    EXPECT_EQ(items->at(2).pixelHeight, INT_MIN);
    EXPECT_EQ(items->at(3).fileURLs->size(), 3);
    EXPECT_EQ(items->at(4).fileURLs, QStringList());
    EXPECT_FALSE(items->at(4).colorHex.has_value());
    EXPECT_EQ(items->at(5).kind, ClipKind::color);
    // Equality of bytes is stricter than equality of records: a change of key order, spacing,
    // escape style or number format fails here even when decode() still accepts the result.
    EXPECT_EQ(RecordJson::encoded(*items), bytes);
}

TEST(HistoryCodec, AContentHashOfAnyFormIsWrittenBackAsItWasRead)
{
    const QByteArray digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    const struct {
        const char* name;
        QByteArray stored; // as it stands between the quotes
        // True just for 64 lower-case hexadecimal digits; other text must be kept verbatim.
        bool isDigest;
    } cases[] = {
        {"a SHA-256 digest", digest, true},
        {"upper-case digits", digest.toUpper(), false},
        {"one digit short", digest.left(63), false},
        {"not hexadecimal", QByteArray(64, 'g'), false},
        {"short", "x", false},
        {"empty", "", false},
        {"escapes", R"(a\"b\\c\n)", false},
        {"non-ASCII", "\xC3\xA9t\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        // Key order and spacing follow what encoded() writes, because the result is compared byte
        // for byte. Optional fields are left out, so the writer must omit them too instead of
        // writing null.
        const QByteArray json = R"([{"id":"6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B","kind":"text",)"
                                R"("createdAt":"2026-03-01T12:34:56Z","pinned":false,"hasTextBlob":false,)"
                                R"("hasRTF":false,"hasHTML":false,"hasImage":false,"byteSize":0,"contentHash":")" +
                                c.stored + "\"}]";
        const auto items = HistoryCodec::decode(json);
        ASSERT_TRUE(items) << c.name;
        EXPECT_EQ(items->first().contentHash.isDigest(), c.isDigest) << c.name;
        EXPECT_EQ(RecordJson::encoded(*items), json) << c.name;
    }
    // Two records with the same digest hold equal hashes, as de-duplication needs; the text form compares too.
    EXPECT_EQ(ContentHash::fromText(digest), ContentHash(QString::fromLatin1(digest)));
    EXPECT_EQ(ContentHash::fromText(digest).toString(), QString::fromLatin1(digest));
    EXPECT_NE(ContentHash::fromText(digest), ContentHash::fromText(digest.toUpper()));
}

TEST(HistoryCodec, ALongHistoryIsWrittenInPiecesNeverAsAWholeFile)
{
    // Records a device's writes, as a saving history file would receive them.
    class Recorder final : public QIODevice {
    public:
        QList<qint64> writes;
        QByteArray bytes;

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 size) override
        {
            // QIODevice::write() hands its block straight to writeData(), so each entry is the
            // size of one write by the codec.
            writes.append(size);
            bytes.append(data, size);
            return size;
        }
    };
    QList<ClipItem> items;
    // At least 1000 letters per record make 3000 records exceed the 3,000,000 bytes asserted
    // below.
    for (int i = 0; i < 3000; ++i)
        items.append(item(QStringLiteral("entry %1 ").arg(i) + QString(1000, QLatin1Char('t'))));
    Recorder device;
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(HistoryCodec::write(items, device));
    // A piece may run past 64 KiB by one record, never near the size of the file (several megabytes).
    ASSERT_GT(device.bytes.size(), 3'000'000);
    // 3,000,000 bytes in pieces of at most 64 * 1024 + 4096 = 69,632 need at least 44 writes. The
    // extra 4096 leaves room for one of these records of a little over 1000 letters.
    EXPECT_GT(device.writes.size(), 40);
    EXPECT_LE(*std::max_element(device.writes.begin(), device.writes.end()), 64 * 1024 + 4096);
    EXPECT_EQ(HistoryCodec::decode(device.bytes), items);

    // A device that stops taking bytes fails the write.
    class Full final : public QIODevice {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        // pos() moves on with each accepted write, so the first pieces succeed and the one that
        // would pass 200,000 bytes is refused. The error thus comes midway and must still reach
        // the caller of write().
        qint64 writeData(const char*, qint64 size) override { return pos() + size > 200'000 ? -1 : size; }
    } full;
    full.open(QIODevice::WriteOnly);
    EXPECT_FALSE(HistoryCodec::write(items, full));
}

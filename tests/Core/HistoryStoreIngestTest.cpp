/*
 * Feeds captures to HistoryStore::ingest() and checks the resulting entries, their files and the
 * events sent to the sink. A capture may be dropped for its size, move an equal entry to the top,
 * replace the newest entry as part of a burst, or become a new entry. Which of these happens
 * depends on the content, the source application and the time since earlier copies, so the burst
 * tests move the fixture's clock instead of waiting. Entries are listed newest first, which is why
 * first() after a recorded capture is the entry just handled.
 */
#include "Core/HistoryStore.h"

#include "support/HistoryFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Merging needs a source application, so typed() names this one unless a test passes another or
// nullopt.
const QString kEditor = QStringLiteral("org.example.Editor");

// A field of /proc/self/status, in KiB.
qint64 virtualMemoryKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon ends the name, so a field cannot match a longer one that starts alike. A line such
    // as "VmPeak:   1234 kB" is cut after the colon, trimmed to "1234 kB" and split at the space,
    // giving 1234.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

ClipCapture typed(const QString& text, std::optional<QString> app = kEditor)
{
    return ClipCapture{.kind = ClipKind::text, .text = text, .sourceAppBundleID = std::move(app)};
}
} // namespace

class HistoryIngestTest : public HistoryFixture {
protected:
    void SetUp() override { open(); }
    qsizetype coalescedEvents() const { return sink.named(QStringLiteral("capture.coalesced")).size(); }
};

// The limit is 10 * 1024 * 1024 = 10,485,760 bytes, with text and rich text added up: 10,485,660
// of text plus 101 of rich text make 10,485,761 and are dropped.
TEST_F(HistoryIngestTest, CapturesAboveTenMebibytesAreDropped)
{
    const struct {
        const char* name;
        ClipCapture capture;
        bool recorded;
    } cases[] = {
        {"exactly 10 MiB of text", typed(QString(10485760, QLatin1Char('a'))), true},
        {"one byte more", typed(QString(10485761, QLatin1Char('b'))), false},
        {"text and rich text together one byte over",
         ClipCapture{.text = QString(10485760 - 100, QLatin1Char('c')), .rtfData = QByteArray(101, 'r')}, false},
        {"an image of exactly 10 MiB", ClipCapture{.kind = ClipKind::image, .imageData = QByteArray(10485760, '\0')},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = store->items().size();
        // A new spy per case counts just this capture; a dropped one must not announce a change.
        QSignalSpy changed(store.get(), &HistoryStore::itemsChanged);
        store->ingest(c.capture);
        EXPECT_EQ(store->items().size(), before + (c.recorded ? 1 : 0));
        EXPECT_EQ(changed.isEmpty(), !c.recorded);
    }
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_EQ(store->items().at(1).byteSize, 10485760);
}

TEST_F(HistoryIngestTest, ARepeatedCopyMovesTheOldEntryUpAndKeepsItsPinAndFiles)
{
    store->ingest(ClipCapture{.text = QStringLiteral("again"),
                              .rtfData = QByteArray("{\\rtf1 again}"),
                              .sourceAppBundleID = QStringLiteral("org.example.Word"),
                              .sourceAppName = QStringLiteral("Word")});
    // A copy, not a reference, because the entry itself changes when the text comes again.
    const ClipItem original = store->items().first();
    store->togglePin(original.id);
    store->ingest(typed(QStringLiteral("other")));
    store->ingest(typed(QStringLiteral("third")));
    clock.advance(3600.4);

    // Same text from another application, without formatting: the same content.
    store->ingest(ClipCapture{.text = QStringLiteral("again"), .sourceAppBundleID = QStringLiteral("org.other")});
    ASSERT_EQ(store->items().size(), 3);
    const ClipItem& top = store->items().first();
    // The entry keeps its id, pin, first source and rich text although the second copy came from
    // elsewhere without formatting; its time and place are what is renewed.
    EXPECT_EQ(top.id, original.id);
    EXPECT_TRUE(top.pinned);
    EXPECT_TRUE(top.hasRTF);
    EXPECT_EQ(top.sourceAppName, QStringLiteral("Word"));
    EXPECT_EQ(top.createdAt, ClipItem::wholeSeconds(clock.now()));
    EXPECT_GT(top.createdAt, original.createdAt);
    EXPECT_EQ(readFile(store->blobPath(original.id, QStringLiteral("rtf"))), "{\\rtf1 again}");
    EXPECT_EQ(filesIn(QStringLiteral("blobs")).size(), 1);
}

TEST_F(HistoryIngestTest, FastGrowingCopiesFromOneApplicationMergeIntoOneEntry)
{
    struct Copy {
        double after; // seconds since the previous copy
        QString text;
        std::optional<QString> app = kEditor;
    };
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    const struct {
        const char* name;
        QList<Copy> copies;
        QStringList expected; // newest first
        // Copies that replaced the entry before them. For h, he, he, hel the first he merges, the
        // second is a repeat and ends the burst, so hel starts a new entry and the count stays 1.
        int coalesced;
    } cases[] = {
        {"typing at the end", {{0, s("h")}, {0.5, s("he")}, {0.5, s("hel")}}, {s("hel")}, 2},
        {"a copy 1.6 s later starts anew", {{0, s("h")}, {0.5, s("he")}, {1.6, s("hel")}}, {s("hel"), s("he")}, 1},
        {"exactly 1.5 s still merges", {{0, s("h")}, {1.5, s("he")}}, {s("he")}, 1},
        {"growth at the start", {{0, s("abc")}, {1, s("xabc")}}, {s("xabc")}, 1},
        {"shrinking at the end", {{0, s("hello")}, {1, s("hell")}}, {s("hell")}, 1},
        {"a change in the middle", {{0, s("abc")}, {1, s("axc")}}, {s("axc"), s("abc")}, 0},
        {"another application", {{0, s("h")}, {0.5, s("he"), QStringLiteral("org.other")}}, {s("he"), s("h")}, 0},
        {"no application", {{0, s("h"), std::nullopt}, {0.5, s("he"), std::nullopt}}, {s("he"), s("h")}, 0},
        {"copying the same text again ends the burst",
         {{0, s("h")}, {0.5, s("he")}, {0.5, s("he")}, {0.5, s("hel")}},
         {s("hel"), s("he")},
         1},
        {"an empty text never merges", {{0, s("h")}, {0.5, s("")}}, {s(""), s("h")}, 0},
        {"an accent added to the last letter is a new character",
         {{0, s("cafe")}, {0.5, s("cafe\u0301")}},
         {s("cafe\u0301"), s("cafe")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // expected holds the whole list and the sink is shared by all cases, so both entries and
        // events of the case before must go.
        store->clear(false);
        sink.events.clear();
        for (const Copy& copy : c.copies) {
            clock.advance(copy.after);
            store->ingest(typed(copy.text, copy.app));
        }
        EXPECT_EQ(texts(), c.expected);
        EXPECT_EQ(coalescedEvents(), c.coalesced);
    }
}

TEST_F(HistoryIngestTest, ABurstEndsThirtySecondsAfterItsFirstCopy)
{
    QString text;
    int entriesAt30 = 0;
    // A copy every 1.4 s: the 22nd comes 29.4 s after the first, the 23rd 30.8 s after.
    for (int i = 0; i < 23; ++i) {
        // 1.4 s is inside the 1.5 s allowed between copies, so the 30 s limit is all that can end
        // this burst.
        clock.advance(i == 0 ? 0 : 1.4);
        text += QLatin1Char('a' + i % 26);
        store->ingest(typed(text));
        if (i == 21)
            entriesAt30 = int(store->items().size());
    }
    EXPECT_EQ(entriesAt30, 1);
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items().first().inlineText(), text);
    // 22 copies in the first burst mean 21 merges; the 23rd opens a second entry and reports none.
    EXPECT_EQ(coalescedEvents(), 21);
    const QVariantMap props = sink.named(QStringLiteral("capture.coalesced")).first().second;
    // The whole map is compared, so an added property, such as the copied text, would fail here.
    EXPECT_EQ(props, (QVariantMap{{QStringLiteral("sourceApp"), kEditor}}));

    // The new burst carries on from its own first copy.
    clock.advance(1.0);
    // This comes 31.8 s after the very first copy, yet it merges, because the limit now runs from
    // the 23rd.
    store->ingest(typed(text + QLatin1Char('!')));
    EXPECT_EQ(store->items().size(), 2);
}

TEST_F(HistoryIngestTest, AttachmentsPinsAndLongTextsKeepABurstFromReplacingAnEntry)
{
    // Rich text is never merged and ends the burst: the plain copy after it starts a new entry.
    store->ingest(typed(QStringLiteral("h")));
    clock.advance(0.5);
    ClipCapture rich = typed(QStringLiteral("he"));
    rich.rtfData = QByteArray("{\\rtf1 he}");
    store->ingest(rich);
    clock.advance(0.5);
    store->ingest(typed(QStringLiteral("hel")));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("hel"), QStringLiteral("he"), QStringLiteral("h")}));

    // A pinned top entry stays.
    clock.advance(0.5);
    store->togglePin(store->items().first().id);
    // hell would continue hel, but merging replaces the newest entry, and a pinned one must not be
    // replaced.
    store->ingest(typed(QStringLiteral("hell")));
    EXPECT_EQ(store->items().size(), 4);
    EXPECT_TRUE(store->items().at(1).pinned);
    EXPECT_EQ(store->items().at(1).inlineText(), QStringLiteral("hel"));

    // A text over 16 KiB takes no part in a burst, neither growing into one nor being grown.
    const QString big(16385, QLatin1Char('x'));
    clock.advance(0.5);
    store->ingest(typed(big));
    clock.advance(0.5);
    store->ingest(typed(big + QLatin1Char('y')));
    // Two more entries, one for each long text: 16,385 is one byte over 16 * 1024, and the next is
    // longer still.
    EXPECT_EQ(store->items().size(), 6);
    EXPECT_EQ(coalescedEvents(), 0);
}

// Both rules are static and need no store contents: isBurstContinuation() compares the older text
// with the newer one, isCoalesceEligible() judges a single copy.
TEST_F(HistoryIngestTest, BurstRules)
{
    EXPECT_TRUE(HistoryStore::isBurstContinuation(QStringLiteral("abc"), QStringLiteral("abcd")));
    EXPECT_TRUE(HistoryStore::isBurstContinuation(QStringLiteral("abcd"), QStringLiteral("bcd")));
    EXPECT_FALSE(HistoryStore::isBurstContinuation(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(HistoryStore::isBurstContinuation(QString(), QStringLiteral("a")));
    EXPECT_FALSE(HistoryStore::isBurstContinuation(QStringLiteral("abc"), QStringLiteral("abd")));
    // Canonically equal texts are equal; a decomposed letter does not begin with its base letter.
    EXPECT_FALSE(HistoryStore::isBurstContinuation(QStringLiteral("\u00E9"), QStringLiteral("e\u0301")));
    EXPECT_FALSE(HistoryStore::isBurstContinuation(QStringLiteral("e"), QStringLiteral("e\u0301x")));

    // The size limit counts UTF-8 bytes and includes its bound: 16,384 x's pass, while 8193
    // letters of two bytes each are too long with half the characters. Empty and absent text are
    // both refused.
    const struct {
        ClipKind kind;
        std::optional<QString> text;
        bool attachments;
        bool eligible;
    } cases[] = {
        {ClipKind::text, QStringLiteral("a"), false, true},
        {ClipKind::link, QStringLiteral("https://a"), false, true},
        {ClipKind::color, QStringLiteral("#AABBCC"), false, false},
        {ClipKind::file, QStringLiteral("/a"), false, false},
        {ClipKind::text, QStringLiteral("a"), true, false},
        {ClipKind::text, QString(), false, false},
        {ClipKind::text, std::nullopt, false, false},
        {ClipKind::text, QString(16384, QLatin1Char('x')), false, true},
        {ClipKind::text, QString(8193, QChar(0x00E9)), false, false}, // 16,386 UTF-8 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryStore::isCoalesceEligible(c.kind, c.text, c.attachments), c.eligible)
            << toString(c.kind).toStdString() << " "
            << c.text.value_or(QStringLiteral("<none>")).left(10).toStdString();
}

TEST_F(HistoryIngestTest, EntryFieldsAndFilesOfANewCapture)
{
    // 654 ms would round up to second 10; the entry must show 9, so the fraction is cut off.
    clock.setNow(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 654), Qt::UTC));
    store->ingest(ClipCapture{.kind = ClipKind::text,
                              .text = QStringLiteral("bold"),
                              .rtfData = QByteArray("{\\rtf1 \\b bold}"),
                              .htmlData = QByteArray("<b>bold</b>"),
                              .sourceAppBundleID = kEditor,
                              .sourceAppName = QStringLiteral("Editor")});
    const ClipItem item = store->items().first();
    EXPECT_EQ(item.createdAt, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC));
    EXPECT_EQ(item.inlineText(), QStringLiteral("bold"));
    EXPECT_EQ(item.charCount, 4);
    // byteSize spans all three parts, while charCount is of the plain text alone.
    EXPECT_EQ(item.byteSize, 4 + 15 + 11);
    EXPECT_TRUE(item.hasRTF);
    EXPECT_TRUE(item.hasHTML);
    EXPECT_FALSE(item.hasTextBlob);
    EXPECT_FALSE(item.hasImage);
    EXPECT_FALSE(item.pinned);
    EXPECT_EQ(item.sourceAppName, QStringLiteral("Editor"));
    // The hash is taken without the rich text and HTML, which lets a later plain copy of bold
    // count as the same content.
    EXPECT_EQ(item.contentHash, ClipItem::hash(ClipKind::text, QStringLiteral("bold"), std::nullopt, std::nullopt));
    EXPECT_EQ(readFile(store->blobPath(item.id, QStringLiteral("rtf"))), "{\\rtf1 \\b bold}");
    EXPECT_EQ(readFile(store->blobPath(item.id, QStringLiteral("html"))), "<b>bold</b>");

    store->ingest(ClipCapture{.kind = ClipKind::file,
                              .text = QStringLiteral("/a/b.txt\n/c/d.png"),
                              .fileURLs = QStringList{QStringLiteral("/a/b.txt"), QStringLiteral("/c/d.png")}});
    store->ingest(
        ClipCapture{.kind = ClipKind::color, .text = QStringLiteral("#abc"), .colorHex = QStringLiteral("#AABBCC")});
    EXPECT_EQ(store->items().at(1).fileURLs->size(), 2);
    EXPECT_EQ(store->items().at(1).displayTitle(), QStringLiteral("b.txt +1"));
    EXPECT_EQ(store->items().at(0).colorHex, QStringLiteral("#AABBCC"));
    // The text stays as copied, #abc with its 4 characters, beside the seven-character colorHex.
    EXPECT_EQ(store->items().at(0).charCount, 4);

    // All of it reaches the disk by the debounced save and reads back the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyOnDisk().size() == 3; }, 5000));
    EXPECT_EQ(historyOnDisk(), store->items());
}

TEST_F(HistoryIngestTest, ALongTextGoesToItsFileWithTheFirst4096CharactersInline)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QLatin1Char('a' + i % 26);
    store->ingest(typed(text));
    const ClipItem item = store->items().first();
    EXPECT_TRUE(item.hasTextBlob);
    // Just the opening is inline, but charCount and byteSize still describe the whole text, and
    // the txt file holds all of it.
    EXPECT_EQ(item.inlineText(), text.left(4096));
    EXPECT_EQ(item.charCount, 20000);
    EXPECT_EQ(item.byteSize, 20000);
    EXPECT_EQ(readFile(store->blobPath(item.id, QStringLiteral("txt"))), text.toUtf8());

    // The inline part is cut between characters: 4,096 flags are 8,192 code units.
    QString flags;
    // A flag is two regional indicators, each a surrogate pair in UTF-16, so it takes four code
    // units and counts as one character.
    for (int i = 0; i < 5000; ++i)
        flags += QStringLiteral("\U0001F1EB\U0001F1F7");
    store->ingest(typed(flags));
    // 4096 flags of four units are 16,384 units; a cut after 4096 units would leave just 1024
    // flags.
    EXPECT_EQ(store->items().first().inlineText().size(), 4096 * 4);
    EXPECT_EQ(store->items().first().charCount, 5000);
}

TEST_F(HistoryIngestTest, ALongTextWhoseFileCannotBeWrittenStaysWholeInline)
{
    // A plain file where the folder should be makes every per-entry write fail.
    QDir(store->blobsDir()).removeRecursively();
    // The folder's path now names a file, so nothing can be created beneath it, whatever rights
    // the test runs with.
    writeFile(store->blobsDir(), "not a folder");
    const QString text(20000, QLatin1Char('z'));
    store->ingest(ClipCapture{.text = text, .rtfData = QByteArray("{\\rtf1}")});
    const ClipItem item = store->items().first();
    EXPECT_FALSE(item.hasTextBlob);
    // All 20,000 letters instead of the usual 4096: with no file behind the entry, a shortened
    // text would be lost for good.
    EXPECT_EQ(item.inlineText(), text);
    // The flag of the rich text stays: readers treat the missing file as missing content.
    EXPECT_TRUE(item.hasRTF);
}

TEST_F(HistoryIngestTest, ImagesGetSizesAndAThumbnailThatFitsIn320)
{
    const struct {
        const char* name;
        QByteArray bytes;
        // Absent when no size may be recorded: the bytes are unreadable as an image or hold too
        // large a picture. For the icon, the 256 x 256 of its directory is not recorded either.
        std::optional<QSize> pixels;
        // Scaled so that the longer side is 320 at most, keeping proportions: 4000 x 1000 shrinks
        // by 12.5 to 320 x 80.
        std::optional<QSize> thumb;
    } cases[] = {
        {"wide image", png(4000, 1000), QSize(4000, 1000), QSize(320, 80)},
        {"tall image", png(500, 1000), QSize(500, 1000), QSize(160, 320)},
        {"small image is not enlarged", png(100, 50), QSize(100, 50), QSize(100, 50)},
        {"not an image", QByteArray("definitely not a PNG"), std::nullopt, std::nullopt},
        {"a tiny file declaring 60000 x 60000",
         readFile(QStringLiteral(TOVANELLE_TEST_DATA_DIR "/huge-declared-size.png")), std::nullopt, std::nullopt},
        // Its directory names 256 x 256; the PNG inside is 6000 x 6000, 144 MB of pixels.
        {"an icon hiding a picture larger than Qt's default limit",
         readFile(QStringLiteral(TOVANELLE_TEST_DATA_DIR "/icon-hiding-large-picture.ico")), std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A test picture that failed to load would look like the cases without a size, so empty
        // bytes stop the test here.
        ASSERT_FALSE(c.bytes.isEmpty());
        store->ingest(ClipCapture{.kind = ClipKind::image, .imageData = c.bytes});
        const ClipItem item = store->items().first();
        EXPECT_TRUE(item.hasImage);
        EXPECT_EQ(readFile(store->blobPath(item.id, QStringLiteral("png"))), c.bytes);
        EXPECT_EQ(item.pixelWidth.has_value(), c.pixels.has_value());
        EXPECT_EQ(item.pixelHeight.has_value(), c.pixels.has_value());
        if (c.pixels) {
            EXPECT_EQ(QSize(*item.pixelWidth, *item.pixelHeight), *c.pixels);
            EXPECT_EQ(item.displayTitle(),
                      QStringLiteral("%1 \u00D7 %2").arg(c.pixels->width()).arg(c.pixels->height()));
        }
        EXPECT_EQ(QFileInfo::exists(store->thumbPath(item.id)), c.thumb.has_value());
        if (c.thumb) {
            EXPECT_EQ(QImageReader(store->thumbPath(item.id)).format(), "png");
            const auto thumb = store->thumbnail(item);
            ASSERT_TRUE(thumb.has_value());
            EXPECT_EQ(thumb->size(), *c.thumb);
        } else {
            EXPECT_FALSE(store->thumbnail(item).has_value());
        }
    }
}

TEST_F(HistoryIngestTest, AnImageDeclaringGigabytesIsKeptWithoutDecodingWhateverQtsLimit)
{
    // The declared size is refused before Qt allocates anything, even with Qt's own limit switched off.
    const int qtLimit = QImageReader::allocationLimit();
    // Zero switches the check off for the whole process, hence the saved value.
    QImageReader::setAllocationLimit(0);
    // VmPeak is a high-water mark that does not fall again, so an earlier test may have left it
    // high. The bound is therefore that old peak or the present size plus 256 * 1024 KiB = 256
    // MiB, whichever is larger, and has to be read before ingest().
    const qint64 allowed = std::max(virtualMemoryKiB("VmPeak"), virtualMemoryKiB("VmSize") + 256 * 1024);
    // 60000 x 60000 declared in 93 bytes: 14.4 GB of pixels.
    const QByteArray bytes = readFile(QStringLiteral(TOVANELLE_TEST_DATA_DIR "/huge-declared-size.png"));
    store->ingest(ClipCapture{.kind = ClipKind::image, .imageData = bytes});
    const qint64 peakAfter = virtualMemoryKiB("VmPeak");
    // Put back ahead of the assertions, as a failing ASSERT returns at once and would leave later
    // tests without Qt's limit.
    QImageReader::setAllocationLimit(qtLimit);

    ASSERT_FALSE(bytes.isEmpty());
    const ClipItem item = store->items().first();
    EXPECT_TRUE(item.hasImage);
    EXPECT_EQ(readFile(store->blobPath(item.id, QStringLiteral("png"))), bytes);
    EXPECT_FALSE(item.pixelWidth.has_value());
    EXPECT_FALSE(item.pixelHeight.has_value());
    EXPECT_FALSE(QFileInfo::exists(store->thumbPath(item.id)));
    // The address space, not the resident set: an allocation nobody touches is still one.
    EXPECT_LE(peakAfter, allowed);
}

TEST_F(HistoryIngestTest, EachNewEntryIsFollowedByAPrune)
{
    settings().setHistoryLimit(2);
    for (const char* text : {"one", "two", "three"}) {
        clock.advance(5);
        store->ingest(typed(QLatin1String(text)));
    }
    // Recording three brings the list to 3 entries, one over the limit, and the oldest goes.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("three"), QStringLiteral("two")}));
}

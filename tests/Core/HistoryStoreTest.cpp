/*
 * Runs a HistoryStore on real files in the fixture's folder and compares what it holds in memory
 * with what reaches the disk. A test usually puts a history file, blobs and settings in place
 * first and then calls open(), because loading, moving a broken file aside and pruning happen
 * there. Saves come later by a delay, so tests either force them with saveNow(), poll the file
 * with waitFor(), or step a manual scheduler through the delay. The fixture holds the current
 * store in `store`, which is reset before the folder under it is rebuilt for another round.
 */
#include "Core/HistoryStore.h"

#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Polls the condition and runs the Qt event loop for 10 ms between tries, so timers and queued
// calls of this thread can go on; a plain sleep would hold them up. The condition is tested before
// the clock, so one that already holds returns at once, and one that comes true during the last
// wait still counts.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}
} // namespace

using HistoryStoreTest = HistoryFixture;

TEST_F(HistoryStoreTest, FoldersAreMadePrivateAndAMissingFileGivesAnEmptyHistory)
{
    HistoryStore& s = open();
    EXPECT_TRUE(s.items().isEmpty());
    EXPECT_EQ(s.dir(), historyDir());
    EXPECT_EQ(s.fileURL(), historyDir() + QStringLiteral("/history.json"));
    EXPECT_EQ(s.blobsDir(), historyDir() + QStringLiteral("/blobs"));
    EXPECT_EQ(s.thumbsDir(), historyDir() + QStringLiteral("/thumbs"));
    for (const QString& dir : {s.dir(), s.blobsDir(), s.thumbsDir()}) {
        const QFileInfo info(dir);
        EXPECT_TRUE(info.isDir()) << dir.toStdString();
        // Each of the three bits has to be clear: a folder of mode 0700 gives 0 here, while 0755
        // would leave the two read bits set.
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    }
    // Opening creates the folders but not the file; that comes with the first save.
    EXPECT_FALSE(QFileInfo::exists(historyFile()));

    // The identifier is given in lower case on purpose: blob names carry it in upper case and
    // without braces, and on a case-sensitive file system another spelling would be another file.
    const QUuid id = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
    EXPECT_EQ(s.blobPath(id, QStringLiteral("txt")),
              historyDir() + QStringLiteral("/blobs/6F1C2B3A-4D5E-4F60-8A7B-9C0D1E2F3A4B.txt"));
}

TEST_F(HistoryStoreTest, SaveWritesACompactArrayNewestFirstThatTheNextRunReadsBack)
{
    // The pinned entry stands in the middle, so the comparison after loading also shows that pins
    // are not moved to the front of the stored order.
    const QList<ClipItem> items{entry(QStringLiteral("newest")), entry(QStringLiteral("pinned"), true),
                                entry(QStringLiteral("oldest"))};
    writeHistory(items);
    HistoryStore& s = open();
    EXPECT_EQ(s.items(), items);

    // Gives the store a change to save. Pinning leaves the entry at index 2, which is why
    // `expected` differs from `items` in that one flag and not in its order.
    s.togglePin(items.at(2).id);
    s.saveNow();
    const QByteArray json = readFile(historyFile());
    EXPECT_TRUE(json.startsWith("[{"));
    EXPECT_FALSE(json.contains('\n'));
    QList<ClipItem> expected = items;
    expected[2].pinned = true;
    EXPECT_EQ(historyOnDisk(), expected);
    EXPECT_EQ(open().items(), expected);
    // Nothing but the history file is left in the folder: the write went through a temporary file.
    EXPECT_EQ(historyFolderFiles(), QStringList{QStringLiteral("history.json")});
}

TEST_F(HistoryStoreTest, ABrokenHistoryFileIsMovedAsideAndNeverOverwritten)
{
    const ClipItem good = entry(QStringLiteral("kept"));
    QJsonObject noHash = RecordJson::toJson(entry(QStringLiteral("no hash")));
    noHash.remove(QStringLiteral("contentHash"));
    QJsonObject badKind = RecordJson::toJson(entry(QStringLiteral("bad kind")));
    badKind.insert(QStringLiteral("kind"), QStringLiteral("url"));
    // Puts a sound record ahead of the bad one. The history must still come up empty, so one
    // unreadable record rejects the whole file rather than being skipped.
    const auto arrayOf = [&](const QJsonObject& bad) {
        return QJsonDocument(QJsonArray{RecordJson::toJson(good), bad}).toJson(QJsonDocument::Compact);
    };
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"not JSON", "[{\"id\":"},
        {"an object, not an array", "{\"items\":[]}"},
        {"a record without contentHash", arrayOf(noHash)},
        {"a record with an unknown kind", arrayOf(badKind)},
        {"an element that is not an object", "[1]"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store of the previous round has to let go of the folder before it is deleted and
        // filled again.
        store.reset();
        QDir(historyDir()).removeRecursively();
        writeFile(historyFile(), c.contents);
        // This blob belongs to the sound record, which the store does not hold after the failed
        // load. It must not be taken for a leftover and deleted, since the file moved aside still
        // refers to it.
        const QString blob =
            historyDir() + QStringLiteral("/blobs/") + ClipItem::idString(good.id) + QStringLiteral(".rtf");
        writeFile(blob, "{\\rtf1}");

        HistoryStore& s = open();
        EXPECT_TRUE(s.items().isEmpty());
        ASSERT_TRUE(s.movedAsidePath().has_value());
        EXPECT_EQ(readFile(*s.movedAsidePath()), c.contents);
        EXPECT_TRUE(
            QFileInfo(*s.movedAsidePath()).fileName().startsWith(QStringLiteral("history.json.corrupt-20260301T")));

        // Forces a save after the failure. It has to start a new history.json with this single
        // entry and leave the bytes moved aside as they were.
        s.ingest(ClipCapture{.text = QStringLiteral("after")});
        s.saveNow();
        EXPECT_EQ(historyOnDisk().size(), 1);
        EXPECT_EQ(readFile(*s.movedAsidePath()), c.contents);
        EXPECT_TRUE(QFileInfo::exists(blob));
    }

    // A second broken file in the same second does not replace the first one moved aside.
    store.reset();
    QDir(historyDir()).removeRecursively();
    writeFile(historyFile(), "first");
    // The path is copied into a string of its own, so it stays valid when the store it came from
    // is reset on the next line.
    const QString first = *open().movedAsidePath();
    store.reset();
    // The folder is not emptied this time: the first file moved aside is still there, so the
    // second needs a different name.
    writeFile(historyFile(), "second");
    const QString second = *open().movedAsidePath();
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first), "first");
    EXPECT_EQ(readFile(second), "second");
}

// The debounced save on a manual clock.
class HistorySaveTimingTest : public HistoryFixture {
protected:
    // The scheduler has to be in place before a test calls open(), or the store would not run on
    // the manual clock.
    HistorySaveTimingTest() { scheduler = &manual; }
    // `manual` is a member of this class and is destroyed before the base class that holds the
    // store. Resetting the store here keeps it from outliving the scheduler it points to.
    ~HistorySaveTimingTest() override { store.reset(); }

    ManualScheduler manual;
};

TEST_F(HistorySaveTimingTest, SaveIsDebouncedToHalfASecondAfterTheLastChange)
{
    const QList<ClipItem> items{entry(QStringLiteral("a")), entry(QStringLiteral("b"))};
    writeHistory(items);
    const QByteArray before = readFile(historyFile());
    HistoryStore& s = open();

    // Changes fall at 0 s and 0.2 s, so the save is due at 0.7 s. The steps below look at 0.5 s,
    // where a delay counted from the first change would end, then at 0.699 s, and last at 0.7 s.
    s.touch(items.at(1).id);
    manual.advance(0.2);
    s.togglePin(items.at(0).id);
    // A save timed from the first change would come now.
    manual.advance(0.3);
    EXPECT_EQ(readFile(historyFile()), before);
    manual.advance(0.199);
    EXPECT_EQ(readFile(historyFile()), before);
    manual.advance(0.001);
    // The file is polled because the write need not be finished when advance() returns.
    ASSERT_TRUE(waitFor([&] { return readFile(historyFile()) != before; }));
    const QList<ClipItem> onDisk = historyOnDisk();
    ASSERT_EQ(onDisk.size(), 2);
    // The touch moved the second entry to the front, so the entry pinned afterwards is now at
    // index 1.
    EXPECT_EQ(onDisk.at(0).id, items.at(1).id);
    EXPECT_TRUE(onDisk.at(1).pinned);

    // saveNow takes the pending save with it.
    s.togglePin(items.at(0).id);
    s.saveNow();
    EXPECT_EQ(manual.pending(), 0);
    // With the file gone, a save that was still scheduled would show itself by creating it again.
    QFile::remove(historyFile());
    manual.advance(5);
    EXPECT_FALSE(QFileInfo::exists(historyFile()));
}

// Covers both limits on a save: the delay that restarts with every change, and the longest wait,
// which keeps a steady run of changes from putting the save off for ever.
TEST_F(HistorySaveTimingTest, ASaveComesHalfASecondAfterTheLastChangeAndAtMostTwoSecondsAfterAnyChange)
{
    HistoryStore& s = open();
    s.ingest(ClipCapture{.text = QStringLiteral("alone")});
    manual.advance(0.499);
    EXPECT_FALSE(QFileInfo::exists(historyFile()));
    manual.advance(0.001);
    ASSERT_TRUE(waitFor([&] { return historyOnDisk().size() == 1; }));

    // Copies 0.3 s apart for 30 s: each is on disk no later than 2 s after it was made.
    QList<std::pair<int, QString>> made; // milliseconds from the first copy, text
    // The gap of 0.3 s is shorter than the delay of 0.5 s, so the delay alone would never run out
    // during the loop. Each round looks for the earlier copies again, so the history limit in
    // force must leave room for all 101 of them.
    for (int ms = 0; ms <= 30000; ms += 300) {
        const QString text = QStringLiteral("copy at %1 ms").arg(ms);
        s.ingest(ClipCapture{.text = text});
        made.append({ms, text});
        manual.advance(0.3);
        // The clock stands at ms + 300 when this runs. With a limit of 2000 and ms = 1800 it is
        // 2100: the copy made at 0 is 2100 ms old and must be in the file, while the one made at
        // 300 is 1800 ms old and may still be waiting.
        const auto dueOnDisk = [&] {
            QStringList onDisk;
            for (const ClipItem& item : historyOnDisk())
                onDisk.append(item.inlineText());
            for (const auto& [at, copied] : std::as_const(made))
                if (ms + 300 - at >= HistoryStore::kLongestSaveWaitMs && !onDisk.contains(copied))
                    return false;
            return true;
        };
        ASSERT_TRUE(waitFor(dueOnDisk)) << "a copy is unsaved at " << ms + 300 << " ms";
    }
    // The longest wait only comes into play for a run of changes: it never saves sooner than the delay.
    manual.advance(5);
    // Toggles at 0, 0.3 and 0.6 s leave the entry pinned, with the save due at 1.1 s, well before
    // the longest wait ends. At 1.099 s the file must still show it unpinned.
    s.togglePin(s.items().at(0).id);
    manual.advance(0.3);
    s.togglePin(s.items().at(0).id);
    manual.advance(0.3);
    s.togglePin(s.items().at(0).id);
    manual.advance(0.499);
    EXPECT_FALSE(historyOnDisk().at(0).pinned);
    manual.advance(0.001);
    EXPECT_TRUE(waitFor([&] { return historyOnDisk().at(0).pinned; }));
    // Once the save is done nothing may stay scheduled, neither for the delay nor for the longest
    // wait.
    EXPECT_EQ(manual.pending(), 0);
}

TEST_F(HistoryStoreTest, PruneKeepsPinsAndTheNewestWithinTheLimit)
{
    const ClipItem a = entry(QStringLiteral("A")), b = entry(QStringLiteral("B")), c = entry(QStringLiteral("C")),
                   p = entry(QStringLiteral("P"), true);
    // With a limit of 2, A and B fill it and C goes. P is further back than C but stays, as pins
    // do not count towards the limit: three entries remain.
    writeHistory({a, b, c, p});
    for (const ClipItem& item : {a, b, c, p})
        writeFile(historyDir() + QStringLiteral("/blobs/") + ClipItem::idString(item.id) + QStringLiteral(".txt"), "x");
    // Set before open(), because the test makes no other call that would prune.
    settings().setHistoryLimit(2);

    open();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P")}));
    EXPECT_EQ(filesIn(QStringLiteral("blobs")).size(), 3);
    EXPECT_FALSE(filesIn(QStringLiteral("blobs")).contains(ClipItem::idString(c.id) + QStringLiteral(".txt")));
    // The removal reaches the disk by the debounced save.
    ASSERT_TRUE(waitFor([&] { return historyOnDisk().size() == 3; }));
}

TEST_F(HistoryStoreTest, PruneByRetention)
{
    // Taken once, so that every case counts its age back from the same instant and the one-second
    // difference at the boundary is exact.
    const QDateTime now = clock.now();
    // Zero days switches retention off. Otherwise an unpinned entry goes when its age exceeds the
    // limit: for one day, 86400 s stays and 86401 s goes.
    const struct {
        const char* name;
        int days;
        qint64 ageSeconds;
        bool pinned;
        bool kept;
    } cases[] = {
        {"retention off keeps everything", 0, 10 * 365 * 86400LL, false, true},
        {"one day: a day and a second old goes", 1, 86401, false, false},
        {"one day: exactly a day old stays", 1, 86400, false, true},
        {"one day: a pinned entry of any age stays", 1, 10 * 365 * 86400LL, true, true},
        {"seven days: six days old stays", 7, 6 * 86400, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        settings().setHistoryRetentionDays(c.days);
        const ClipItem old = entry(QStringLiteral("old"), c.pinned, now.addSecs(-c.ageSeconds));
        writeHistory({entry(QStringLiteral("new")), old});
        writeFile(historyDir() + QStringLiteral("/blobs/") + ClipItem::idString(old.id) + QStringLiteral(".rtf"), "r");
        HistoryStore& s = open();
        EXPECT_EQ(s.items().size(), c.kept ? 2 : 1);
        // The blob shares the fate of its entry: removed with it, untouched otherwise.
        EXPECT_EQ(QFileInfo::exists(s.blobPath(old.id, QStringLiteral("rtf"))), c.kept);
    }
}

// Results list the pins first and then the rest, each group in history order. Every token must
// occur somewhere in the entry, but different tokens may be found in different parts of it, such
// as the text and the application name.
TEST_F(HistoryStoreTest, SearchMatchesEveryTokenInAnyCaseAndListsPinsFirst)
{
    ClipItem notes = entry(QStringLiteral("Buy FOO and bar"));
    notes.sourceAppName = QStringLiteral("Notes");
    ClipItem pinnedBar = entry(QStringLiteral("bar then foo"), true);
    ClipItem onlyFoo = entry(QStringLiteral("just foo"));
    ClipItem link = entry(QStringLiteral("https://foo.example/bar"));
    link.kind = ClipKind::link;
    ClipItem colour = entry(QStringLiteral("#aabbcc"));
    colour.kind = ClipKind::color;
    colour.colorHex = QStringLiteral("#AABBCC");
    ClipItem files = entry(QStringLiteral("/home/u/Report.PDF"));
    files.kind = ClipKind::file;
    files.fileURLs = QStringList{QStringLiteral("/home/u/Report.PDF")};
    ClipItem accented = entry(QStringLiteral("\u00C9COLE"));
    writeHistory({notes, pinnedBar, onlyFoo, link, colour, files, accented});
    HistoryStore& s = open();

    // Reduces a result to identifiers, so a case checks which entries are found and in what order.
    const auto ids = [](const QList<ClipItem>& list) {
        QList<QUuid> out;
        for (const ClipItem& item : list)
            out.append(item.id);
        return out;
    };
    const struct {
        const char* name;
        QString query;
        // Empty stands for any kind. The kind and `pinnedOnly` narrow the result further, so an
        // empty query with `pinnedOnly` lists just the pins.
        std::optional<ClipKind> kind;
        bool pinnedOnly;
        QList<QUuid> expected;
    } cases[] = {
        {"two tokens, any case and order", QStringLiteral("foo  BAR"), {}, false, {pinnedBar.id, notes.id, link.id}},
        {"tokens split at newlines and tabs",
         QStringLiteral("bar\n\tfoo"),
         {},
         false,
         {pinnedBar.id, notes.id, link.id}},
        {"blank query: everything, pins first",
         QStringLiteral(" \n "),
         {},
         false,
         {pinnedBar.id, notes.id, onlyFoo.id, link.id, colour.id, files.id, accented.id}},
        {"kind filter", QStringLiteral("foo"), ClipKind::link, false, {link.id}},
        {"pinned only", QString(), {}, true, {pinnedBar.id}},
        {"source application name", QStringLiteral("notes"), {}, false, {notes.id}},
        {"colour", QStringLiteral("#aabb"), ClipKind::color, false, {colour.id}},
        {"file name", QStringLiteral("report.pdf"), ClipKind::file, false, {files.id}},
        {"non-ASCII case", QStringLiteral("\u00E9cole"), {}, false, {accented.id}},
        {"no match", QStringLiteral("foo qux"), {}, false, {}},
        {"tokens do not span parts", QStringLiteral("bar notes"), {}, false, {notes.id}},
        {"a no-break space separates tokens too", QStringLiteral("bar\u00A0notes"), {}, false, {notes.id}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(s.search(c.query, c.kind, c.pinnedOnly)), c.expected) << c.name;
}

// Search finds exactly the entries whose lower-cased search text holds every lower-cased word, whether an entry
// was read from the file or copied since, and after entries moved and went.
TEST_F(HistoryStoreTest, SearchFindsWhatTheLowerCasedSearchTextHoldsAfterEveryChange)
{
    // Puts the word between two long runs of one letter. The query "e quartz e" is three separate
    // words, one of them repeated, so it also fits "Quartz NEBULA", which has no such runs.
    const QString longText = QString(40, QLatin1Char('e')) + QStringLiteral(" Quartz ") + QString(40, QLatin1Char('e'));
    const QStringList texts = {
        QStringLiteral("Quartz NEBULA"),
        QStringLiteral("\u00C9T\u00C9 \u00E0 Paris"), // É and À lower-case beyond A to Z
        QStringLiteral("Stra\u00DFe STRASSE"),        // ß has no ASCII lower-case
        QStringLiteral("20 \u212A cold"),             // the Kelvin sign lower-cases to k
        QStringLiteral("\u0130stanbul"),              // İ lower-cases to i and a combining dot
        QStringLiteral("\u03A3\u039F\u03A6\u0399\u0391 \u03C3\u03BF\u03C6\u03AF\u03B1"), // Greek
        QStringLiteral("na\u00EFve d\u00E9j\u00E0 vu NA\u00CFVE"),
        longText,
        QStringLiteral("plain lower case"),
        QString(),
    };
    QList<ClipItem> items;
    for (const QString& text : texts) {
        ClipItem item = entry(text);
        // The names alternate by index, starting with the accented one. The entry with "cold" is
        // at index 3 and gets "Text Editor", so "éditeur" and "cold" stand in different entries.
        item.sourceAppName = items.size() % 2 ? QStringLiteral("Text Editor") : QStringLiteral("\u00C9diteur");
        items.append(item);
    }
    ClipItem picture = entry(QString());
    // Drops the text altogether, which is not the same as the empty string of the entry before;
    // this one can be found by its application name.
    picture.text.reset();
    picture.kind = ClipKind::image;
    picture.hasImage = true;
    picture.sourceAppName = QStringLiteral("Viewer");
    items.append(picture);
    writeHistory(items);
    HistoryStore& s = open();
    // These three enter through ingest() and not through the file, so search has to work for
    // entries from either way in.
    s.ingest(ClipCapture{.text = QStringLiteral("K\u00D6NIG copied"), .sourceAppName = QStringLiteral("Viewer")});
    s.ingest(
        ClipCapture{.kind = ClipKind::color, .text = QStringLiteral("#aBcDeF"), .colorHex = QStringLiteral("#ABCDEF")});
    s.ingest(ClipCapture{.kind = ClipKind::file,
                         .text = QStringLiteral("/home/u/R\u00C9PORT.pdf"),
                         .fileURLs = QStringList{QStringLiteral("/home/u/R\u00C9PORT.pdf")}});

    // Several queries differ from the stored text only by case mapping. The Kelvin sign and "k"
    // both become "k", so they find the same entries. "istanbul" must not find the dotted capital
    // form, whose lower case has a combining dot between the "i" and the "s".
    const QStringList queries = {
        QStringLiteral("quartz"),
        QStringLiteral("NEBULA quartz"),
        QStringLiteral("\u00E9t\u00E9"),
        QStringLiteral("\u00C9T\u00C9"),
        QStringLiteral("stra\u00DFe"),
        QStringLiteral("strasse"),
        QStringLiteral("k"),
        QStringLiteral("\u212A"),
        QStringLiteral("i\u0307stanbul"),
        QStringLiteral("istanbul"),
        QStringLiteral("\u03C3\u03BF\u03C6\u03B9\u03B1"),
        QStringLiteral("na\u00EFve"),
        QStringLiteral("editor"),
        QStringLiteral("\u00E9diteur cold"),
        QStringLiteral("viewer"),
        QStringLiteral("viewer k\u00F6nig"),
        QStringLiteral("#abcdef"),
        QStringLiteral("r\u00E9port.pdf"),
        QStringLiteral("e quartz e"),
        QStringLiteral("eeee"),
        QStringLiteral("lower plain"),
        QStringLiteral("case text"),
        QString(),
    };
    // Works out the expected result by a plain scan of the store's current entries, so the same
    // queries can be repeated after any change without fixed lists.
    const auto check = [&](const char* when) {
        for (const QString& query : queries) {
            QList<QUuid> expected;
            QList<QUuid> unpinned;
            const QStringList words =
                query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            for (const ClipItem& item : s.items()) {
                const QString haystack = item.searchText().toLower();
                // For the empty query `words` is empty and all_of is true, so every entry matches.
                // Pins and the rest are collected apart and joined below, which puts pins first
                // and keeps history order within each.
                if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return haystack.contains(w); }))
                    (item.pinned ? expected : unpinned).append(item.id);
            }
            expected.append(unpinned);
            QList<QUuid> found;
            for (const ClipItem& item : s.search(query, std::nullopt, false))
                found.append(item.id);
            EXPECT_EQ(found, expected) << when << ": " << query.toStdString();
        }
    };
    check("as loaded and copied");
    // Each index refers to the order left by the line before. With the three copies in front,
    // index 5 is the "Straße" entry, which moves to the front; index 2 is then the colour, and
    // after its removal index 7 is the Greek entry.
    s.touch(s.items().at(5).id);
    s.deleteItem(s.items().at(2).id);
    s.togglePin(s.items().at(7).id);
    s.ingest(ClipCapture{.text = texts.at(3)}); // a repeat moves the entry up
    check("after moves, a deletion and a pin");
}

TEST_F(HistoryStoreTest, PinDeleteAndTouchChangeOneEntryAndIgnoreUnknownIds)
{
    const ClipItem a = entry(QStringLiteral("a")), b = entry(QStringLiteral("b"));
    ClipItem image = entry(QStringLiteral("c"));
    image.hasImage = true;
    image.hasRTF = true;
    writeHistory({a, b, image});
    HistoryStore& s = open();
    // All four kinds of blob are written although the test flags only an image and RTF on the
    // entry, so deletion has to clear every one of them.
    for (const char* ext : {"png", "rtf", "html", "txt"})
        writeFile(s.blobPath(image.id, QLatin1String(ext)), "x");
    writeFile(s.thumbPath(image.id), png(4, 4));
    // A blob of another entry, which must survive the deletion below.
    writeFile(s.blobPath(a.id, QStringLiteral("txt")), "a");
    // Watching starts after the load, so the count covers just the calls made below.
    QSignalSpy changed(&s, &HistoryStore::itemsChanged);

    const QUuid unknown = QUuid::createUuid();
    s.togglePin(unknown);
    s.deleteItem(unknown);
    s.touch(unknown);
    EXPECT_EQ(changed.count(), 0);

    s.togglePin(b.id);
    EXPECT_TRUE(s.items().at(1).pinned);
    s.togglePin(b.id);
    EXPECT_FALSE(s.items().at(1).pinned);

    // The fraction matters: it shows that touch() stamps the entry with the time cut to whole
    // seconds.
    clock.advance(90.7);
    s.touch(image.id);
    EXPECT_EQ(s.items().at(0).id, image.id);
    EXPECT_EQ(s.items().at(0).createdAt, ClipItem::wholeSeconds(clock.now()));
    EXPECT_EQ(s.items().at(0).createdAt.time().msec(), 0);

    ASSERT_TRUE(s.thumbnail(s.items().at(0)).has_value());
    s.deleteItem(image.id);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(filesIn(QStringLiteral("blobs")), QStringList{ClipItem::idString(a.id) + QStringLiteral(".txt")});
    EXPECT_TRUE(filesIn(QStringLiteral("thumbs")).isEmpty());
    // Two pin toggles, one touch and one deletion make four signals. The unknown identifiers and
    // the loading of the thumbnail add none.
    EXPECT_EQ(changed.count(), 4);

    ASSERT_TRUE(waitFor([&] { return historyOnDisk().size() == 2; }));
}

TEST_F(HistoryStoreTest, ClearDropsEntriesWithTheirFilesAndCanKeepPins)
{
    const struct {
        const char* name;
        bool keepPinned;
        bool withPin;
        QStringList left;
    } cases[] = {
        {"keep pins", true, true, {QStringLiteral("pinned")}},
        {"keep pins, none pinned", true, false, {}},
        {"everything", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        QDir(historyDir()).removeRecursively();
        // `withPin` decides whether the second entry really is pinned, whatever its text says.
        const ClipItem loose = entry(QStringLiteral("loose")), pinned = entry(QStringLiteral("pinned"), c.withPin);
        writeHistory({loose, pinned});
        HistoryStore& s = open();
        writeFile(s.blobPath(loose.id, QStringLiteral("html")), "h");
        writeFile(s.blobPath(pinned.id, QStringLiteral("html")), "h");
        s.clear(c.keepPinned);
        EXPECT_EQ(texts(), c.left);
        // Each entry was given one blob, so the number of files left must equal the number of
        // entries left.
        EXPECT_EQ(filesIn(QStringLiteral("blobs")).size(), c.left.size());
        ASSERT_TRUE(waitFor([&] { return historyOnDisk().size() == c.left.size(); }));
    }
}

// A failed lookup must not be remembered: the picture asked for before its file exists is found
// once the file is written.
TEST_F(HistoryStoreTest, ThumbnailsAreLoadedOnceAndAMissingFileIsNotCached)
{
    ClipItem image = entry(QStringLiteral("img"));
    image.hasImage = true;
    const ClipItem text = entry(QStringLiteral("text"));
    writeHistory({image, text});
    HistoryStore& s = open();

    EXPECT_FALSE(s.thumbnail(text).has_value());
    EXPECT_FALSE(s.thumbnail(image).has_value());
    // Unequal sides, so a picture with width and height swapped would be noticed.
    writeFile(s.thumbPath(image.id), png(32, 16));
    const auto first = s.thumbnail(image);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(32, 16));
    // Served from memory once decoded.
    QFile::remove(s.thumbPath(image.id));
    const auto cached = s.thumbnail(image);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->size(), QSize(32, 16));
}

TEST_F(HistoryStoreTest, OfEntriesSharingAnIdentifierOnlyTheFirstIsKeptAndItsFilesStay)
{
    // The limit equals the number of distinct identifiers, so the later duplicates must not use up
    // room that belongs to `other`.
    settings().setHistoryLimit(2);
    ClipItem first = entry(QStringLiteral("first"));
    first.hasTextBlob = true;
    const ClipItem other = entry(QStringLiteral("other"));
    ClipItem copy = entry(QStringLiteral("a later record of the same id"));
    copy.id = first.id;
    // Pinned, and still dropped: among records with one identifier the position decides, not the
    // pin.
    ClipItem another = entry(QStringLiteral("another later one"), true);
    another.id = first.id;
    writeHistory({first, other, copy, another});
    // The path is built from the identifier alone, so all three records share this file. Deleting
    // files along with a dropped duplicate would take the text of the entry that stays.
    const QString blob =
        historyDir() + QStringLiteral("/blobs/") + ClipItem::idString(first.id) + QStringLiteral(".txt");
    writeFile(blob, "the whole text of the first entry");

    HistoryStore& s = open();
    EXPECT_EQ(s.items(), (QList<ClipItem>{first, other}));
    EXPECT_EQ(readFile(blob), "the whole text of the first entry");
    s.deleteItem(other.id);
    s.saveNow();
    EXPECT_EQ(historyOnDisk(), QList<ClipItem>{first});
    EXPECT_TRUE(QFileInfo::exists(blob));
}

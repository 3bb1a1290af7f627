/*
 * Runs the paste service against a fake clipboard, a fake key injector and a clock moved by hand,
 * so that pauses can be checked to the millisecond. A paste goes through the fixture's paste(),
 * which notes the clipboard's change count. While that count stands still, the entry has not been
 * written and the service is still waiting for a snapshot of the old contents. That snapshot is
 * read on a real thread, so runUntil() waits for it in real time before it moves the manual clock.
 * The second fixture checks copy(), whose result is on the clipboard as soon as the call returns.
 */
#include "Core/PasteService.h"

#include "Core/SecurityPolicy.h"
#include "Platform/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/FakeAccessTrust.h"
#include "support/FakeKeyInjector.h"
#include "support/FakePasteboard.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"

namespace {
using Contents = QList<std::pair<QString, QByteArray>>;

// Two representations, so a restore that brought back the text but lost the HTML would show up as
// a difference.
const Contents original{{PasteboardType::plainText, "what was there before"}, {PasteboardType::html, "<b>before</b>"}};

// Keeps the order in which the types were written, so comparisons also check which representation
// comes first.
QStringList typesOf(const Contents& contents)
{
    QStringList out;
    for (const auto& [type, bytes] : contents)
        out.append(type);
    return out;
}

class PasteServiceTest : public HistoryFixture {
protected:
    // The history has to be open before the first call of paster(), which dereferences the store.
    void SetUp() override
    {
        pasteboard.set(original);
        open();
    }
    // The service works on the store and the fakes by reference, so it goes while the base class
    // and the members are still whole.
    ~PasteServiceTest() override { service.reset(); }

    PasteService& paster()
    {
        // Made at first use, which lets a test reset the service and get a fresh one with its next
        // paste. The store is bound here, so a test that opens the history again does so before
        // this point.
        if (!service)
            service = std::make_unique<PasteService>(pasteboard, *store, settings(), keys, trust, ignored, scheduler);
        return *service;
    }

    // Starts a paste; the fixture knows from then on whether it waits for its snapshot.
    void paste(const ClipItem& item, bool plainText, std::function<void(PasteService::Outcome)> completion)
    {
        // Taken only when idle: a paste asked for while another runs must not move the mark that
        // the running one is measured against.
        if (!paster().isPasting())
            m_countAtStart = pasteboard.changeCount();
        // The test's completion runs first, then the mark moves on. The finished paste has raised
        // the count by its own writes, and without a new mark a queued paste waiting for its
        // snapshot would look as if it had already written.
        paster().paste(item, plainText, [this, completion = std::move(completion)](PasteService::Outcome o) {
            completion(o);
            m_countAtStart = pasteboard.changeCount(); // a queued paste starts now
        });
    }

    // A paste under way that has not written its entry yet waits for the snapshot, read on a thread.
    bool waitingForSnapshot() { return service && service->isPasting() && pasteboard.changeCount() == m_countAtStart; }

    // Moves the manual clock on in steps of 10 ms until done holds. A snapshot being read is waited for
    // on the real clock first, so the deadline only passes for one that is held back.
    bool runUntil(const std::function<bool()>& done, double seconds = 10)
    {
        // The default of 10 seconds gives 1000 steps. The condition is checked before the clock
        // moves, so one that already holds costs no manual time.
        for (int step = 0; step < int(seconds * 100); ++step) {
            // Gives up when the snapshot does not arrive in real time. A test that holds snapshots
            // back therefore has to move the scheduler itself until the entry is written.
            if (!EventLoop::waitUntil([&] { return !waitingForSnapshot(); }))
                return false;
            if (done())
                return true;
            scheduler.advance(0.01);
        }
        // The last step has moved the clock once more since the last check.
        return done();
    }
    // The condition never holds, so the clock runs through the whole time. This is how the tests
    // show that nothing more happens later.
    void run(double seconds)
    {
        runUntil([] { return false; }, seconds);
    }

    // What a pasting application finds on the clipboard now.
    Contents contents()
    {
        Contents out;
        // An unreadable type list counts as an empty clipboard, and a type without data as empty
        // bytes.
        for (const QString& type : pasteboard.types().value_or(QStringList()))
            out.append({type, pasteboard.data(type).value_or(QByteArray())});
        return out;
    }

    // Pastes and waits for the outcome.
    std::optional<PasteService::Outcome> pasteAndWait(const ClipItem& item, bool plainText = false)
    {
        std::optional<PasteService::Outcome> outcome;
        paste(item, plainText, [&](PasteService::Outcome o) { outcome = o; });
        // Ends as soon as the outcome is there, so a pause still to come after it has not passed
        // yet.
        if (!runUntil([&] { return outcome.has_value(); }))
            ADD_FAILURE() << "the paste did not complete";
        return outcome;
    }

    // What the target application found on the clipboard at each Ctrl+V.
    QList<Contents> seenAtPost;

    // The service is built on these objects, and the tests steer it by changing them between or
    // during pastes.
    FakePasteboard pasteboard;
    FakeKeyInjector keys;
    FakeAccessTrust trust{true};
    QSet<qint64> ignored;
    ManualScheduler scheduler;
    std::unique_ptr<PasteService> service;

private:
    // Change count at the start of the paste under way. Equal to the current count means that its
    // entry is not on the clipboard yet.
    qint64 m_countAtStart = 0;
};

// Modifier down, letter down, letter up, modifier up: the letter has to lie wholly inside the time
// the modifier is held.
const QList<KeyEvent> commandV{{55, true}, {9, true}, {9, false}, {55, false}};

TEST_F(PasteServiceTest, WithoutRestoreTheEntryIsWrittenWithoutMarkersAndCtrlVFollows)
{
    settings().setRestoreClipboardAfterPaste(false);
    keys.onPost = [&] { seenAtPost.append(contents()); };
    std::optional<PasteService::Outcome> outcome;
    paste(entry(QStringLiteral("hello")), false, [&](PasteService::Outcome o) { outcome = o; });
    // Stops one millisecond short of the pause; the first round of the loop adds the missing one.
    scheduler.advance((PasteService::pasteDelayMs - 1) / 1000.0);
    EXPECT_TRUE(keys.posts.isEmpty()); // not before the pause
    // One key at each turn of the scheduler, keyPauseMs apart; nothing waits in between.
    for (qsizetype n = 1; n <= commandV.size(); ++n) {
        // The first key is due after that single millisecond, the others one key pause apart, so
        // key n goes out at pasteDelayMs + (n - 1) * keyPauseMs.
        scheduler.advance(n == 1 ? 0.001 : PasteService::keyPauseMs / 1000.0);
        // The fake gathers the keys of one combination in one entry, which grows from one key to
        // four.
        ASSERT_EQ(keys.posts.size(), 1);
        EXPECT_EQ(keys.posts.first(), commandV.first(n));
    }
    // The pause after the last key belongs to the paste too.
    scheduler.advance((PasteService::keyPauseMs - 1) / 1000.0);
    // Four key pauses after the first key the paste is complete, and one millisecond earlier it is
    // not.
    EXPECT_FALSE(outcome.has_value());
    scheduler.advance(0.001);
    ASSERT_TRUE(outcome.has_value());

    EXPECT_EQ(*outcome, PasteService::Outcome::pasted);
    ASSERT_EQ(keys.posts.size(), 1);
    EXPECT_EQ(keys.posts.first(), commandV);
    ASSERT_EQ(seenAtPost.size(), 1);
    EXPECT_EQ(seenAtPost.first(), (Contents{{PasteboardType::plainText, "hello"}}));
    // Goes well past the time at which a restore would have happened.
    run(PasteService::restoreDelayMs / 1000.0 + 1);
    EXPECT_EQ(contents(), (Contents{{PasteboardType::plainText, "hello"}})); // stays
    // The service's own write is listed by its change count, even when nothing is restored.
    EXPECT_TRUE(ignored.contains(pasteboard.changeCount()));
}

TEST_F(PasteServiceTest, WithRestoreTheWriteIsMarkedAndThePreviousContentsComeBack)
{
    settings().setRestoreClipboardAfterPaste(true);
    qint64 writeCount = 0;
    keys.onPost = [&] {
        seenAtPost.append(contents());
        // Read while the keys go out, so it is the count of the entry's write and not yet that of
        // the restore.
        writeCount = pasteboard.changeCount();
    };
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("hello"))), PasteService::Outcome::pasted);

    ASSERT_EQ(seenAtPost.size(), 1);
    // The markers carry no data; their presence among the types is the message.
    EXPECT_EQ(seenAtPost.first(), (Contents{{PasteboardType::plainText, "hello"},
                                            {SecurityPolicy::transientType(), QByteArray()},
                                            {SecurityPolicy::autoGeneratedType(), QByteArray()}}));
    EXPECT_EQ(contents(), original);
    // Exactly one more change: both representations come back in a single write.
    EXPECT_EQ(pasteboard.changeCount(), writeCount + 1);
    EXPECT_TRUE(ignored.contains(writeCount));               // the entry's write
    EXPECT_TRUE(ignored.contains(pasteboard.changeCount())); // the restore
    EXPECT_EQ(scheduler.pending(), 0);                       // the snapshot came in time: its deadline went with it
}

TEST_F(PasteServiceTest, AServiceThatGoesDuringAPasteLeavesNothingToRunAfterIt)
{
    constexpr int ctrlV = PasteService::pasteDelayMs;
    constexpr int pause = PasteService::keyPauseMs;
    // Times count from the moment the entry is written. Keys go out at ctrlV, then at one, two and
    // three pauses after it, so a service that goes at ctrlV + pause has posted two of the four.
    const struct {
        bool restore;
        int goneAtMs; // after the entry is written
        qsizetype keysPosted;
    } cases[] = {
        {false, 0, 0},
        {false, ctrlV - 10, 0},
        {false, ctrlV, 1},         // Ctrl is down
        {false, ctrlV + pause, 2}, // Ctrl and V are down
        {false, ctrlV + 3 * pause, 4},
        {true, 0, 0},
        {true, ctrlV + 4 * pause + 10, 4}, // waiting to restore
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "restore " << c.restore << ", gone at " << c.goneAtMs << " ms");
        settings().setRestoreClipboardAfterPaste(c.restore);
        pasteboard.set(original);
        keys.posts.clear();
        bool completed = false;
        paste(entry(QStringLiteral("hello")), false, [&](PasteService::Outcome) { completed = true; });
        // With restore on, the entry is written only once the snapshot is read. The condition
        // holds before the first step, so the manual clock has not moved and goneAtMs counts from
        // the write.
        ASSERT_TRUE(runUntil([&] { return !waitingForSnapshot(); }));
        scheduler.advance(c.goneAtMs / 1000.0);
        const qsizetype postsBefore = keys.posts.size();
        // value(0) gives an empty list when no combination was begun, which covers the rows that
        // expect 0 keys.
        EXPECT_EQ(keys.posts.value(0).size(), c.keysPosted);
        service.reset();
        // Work left in the scheduler would run on a service that no longer exists.
        EXPECT_EQ(scheduler.pending(), 0);
        // Whatever the combination pressed is let go; nothing of it comes after.
        const QList<KeyEvent> typed = keys.posts.value(0);
        QList<quint32> down;
        // Replays presses and releases. For a service that went after two keys, the list has to
        // hold two releases as well, or a key would stay in down.
        for (const KeyEvent& event : typed) {
            if (event.down)
                down.append(event.keyCode);
            else
                down.removeOne(event.keyCode);
        }
        EXPECT_TRUE(down.isEmpty()) << down.size() << " keys left down";
        scheduler.advance(PasteService::restoreDelayMs / 1000.0 + 1);
        // The releases belong to the combination already begun, so the number of combinations does
        // not change either.
        EXPECT_EQ(keys.posts.size(), postsBefore);
        EXPECT_EQ(keys.posts.value(0), typed);
        // The entry stays even in the rows with restore on, because the restore went with the
        // service.
        EXPECT_EQ(contents().first().second, "hello");
        // Destroying the service does not count as an outcome: the completion is not called.
        EXPECT_FALSE(completed);
    }
}

TEST_F(PasteServiceTest, RestoreWaitsTheFullPauseAfterCtrlV)
{
    settings().setRestoreClipboardAfterPaste(true);
    std::optional<PasteService::Outcome> outcome;
    paste(entry(QStringLiteral("hello")), false, [&](PasteService::Outcome o) { outcome = o; });
    // Ctrl+V ends with the pause after its last key.
    ASSERT_TRUE(runUntil([&] { return keys.posts.value(0) == commandV; }));
    // One millisecond before the restore is due, counted from the last key. This needs that key to
    // go out on one of the 10 ms steps of runUntil(), or the clock would already stand past it.
    scheduler.advance((PasteService::keyPauseMs + PasteService::restoreDelayMs - 1) / 1000.0);
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(contents().first().second, "hello");
    scheduler.advance(0.001);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(contents(), original);
}

TEST_F(PasteServiceTest, AnotherCopyDuringThePauseCancelsTheRestore)
{
    settings().setRestoreClipboardAfterPaste(true);
    const Contents theirs{{PasteboardType::plainText, "copied by another application"}};
    // Set off by the keys, so the foreign copy falls into the pause between Ctrl+V and the
    // restore.
    keys.onPost = [&] { scheduler.after(200, [&] { pasteboard.set(theirs); }); };
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("hello"))), PasteService::Outcome::pasted);
    EXPECT_EQ(contents(), theirs);
    // The foreign copy must not be listed among the service's own writes, or it would be passed
    // over as one of them.
    EXPECT_FALSE(ignored.contains(pasteboard.changeCount()));
}

TEST_F(PasteServiceTest, WithoutTrustTheEntryStaysAndNothingIsRestored)
{
    // The setting makes no difference here: without keys the entry on the clipboard is all that
    // the paste gives, so restoring would take it away again.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        settings().setRestoreClipboardAfterPaste(restore);
        pasteboard.set(original);
        trust.trusted = false;
        EXPECT_EQ(pasteAndWait(entry(QStringLiteral("hello"))), PasteService::Outcome::copiedOnly);
        EXPECT_TRUE(keys.posts.isEmpty());
        run(PasteService::restoreDelayMs / 1000.0 + 1);
        // Looks at the first type only, so the check holds with or without markers behind the
        // text.
        EXPECT_EQ(typesOf(contents()).first(), PasteboardType::plainText);
        EXPECT_EQ(contents().first().second, "hello");
    }
}

TEST_F(PasteServiceTest, KeysThatCannotBeMadeGiveCopiedOnly)
{
    settings().setRestoreClipboardAfterPaste(true);
    // Trust is given here and the failure comes from the injector, yet the outcome is the same as
    // without trust.
    keys.fails = true;
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("hello"))), PasteService::Outcome::copiedOnly);
    run(PasteService::restoreDelayMs / 1000.0 + 1);
    EXPECT_EQ(contents().first().second, "hello");
}

TEST_F(PasteServiceTest, ASnapshotPastTheDeadlineIsDroppedAndNothingIsRestored)
{
    settings().setRestoreClipboardAfterPaste(true);
    pasteboard.holdSnapshots(true);
    // Differs from both the entry and the original contents, so a restore made from it could not
    // go unnoticed.
    pasteboard.lateSnapshot = {{PasteboardType::plainText, "late snapshot"}};
    keys.onPost = [&] { seenAtPost.append(contents()); };
    std::optional<PasteService::Outcome> outcome;
    paste(entry(QStringLiteral("hello")), false, [&](PasteService::Outcome o) { outcome = o; });
    // Moved directly, because runUntil() would wait in real time for the snapshot that is held
    // back.
    scheduler.advance((PasteService::snapshotDeadlineMs - 1) / 1000.0);
    EXPECT_EQ(contents(), original);
    // Written at the deadline, and completed without a restore pause.
    scheduler.advance(0.001);
    EXPECT_EQ(contents().first().second, "hello");
    // The way from the write to the end is the delay before the keys and four key pauses. The
    // outcome is there without restoreDelayMs having passed.
    scheduler.advance((PasteService::pasteDelayMs + 4 * PasteService::keyPauseMs) / 1000.0);
    EXPECT_EQ(outcome, PasteService::Outcome::pasted);
    ASSERT_EQ(seenAtPost.size(), 1);
    // The slow reader's answer, once it comes, changes nothing.
    pasteboard.holdSnapshots(false);
    // The answer comes through the real event loop; only after it has arrived does the run below
    // prove anything.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return pasteboard.snapshotsAnswered == 1; }));
    run(PasteService::restoreDelayMs / 1000.0 + 1);
    EXPECT_EQ(contents().first().second, "hello");
}

TEST_F(PasteServiceTest, AnEmptyClipboardIsRestoredEmpty)
{
    settings().setRestoreClipboardAfterPaste(true);
    // An empty snapshot is not the same as a missing one: the entry is taken off again instead of
    // being left there.
    pasteboard.set({});
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("hello"))), PasteService::Outcome::pasted);
    EXPECT_TRUE(contents().isEmpty());
    EXPECT_TRUE(ignored.contains(pasteboard.changeCount()));
}

// Pastes never queue up either: of those asked for while the first is under way, the newest alone follows.
TEST_F(PasteServiceTest, PastesRunOneAtATimeAndTheFirstClipboardIsTheOneRestored)
{
    settings().setRestoreClipboardAfterPaste(true);
    struct Timing {
        const char* what;
        bool duringFirstRestorePause; // else: asked for right after the first
        int replaced;                 // pastes asked for before the second, after the first
    };
    for (const Timing& timing : {Timing{"at once", false, 0}, Timing{"while the first waits for its restore", true, 0},
                                 Timing{"after fifty others, at once", false, 50},
                                 Timing{"after fifty others, while the first waits for its restore", true, 50}}) {
        SCOPED_TRACE(timing.what);
        pasteboard.set(original);
        seenAtPost.clear();
        keys.posts.clear();
        QStringList completed;
        const auto askFor = [&](const QString& text) {
            // The text is captured by value, since the completion runs long after askFor() has
            // returned.
            paste(entry(text), false, [&completed, text](PasteService::Outcome) { completed.append(text); });
        };
        const auto askForTheOthers = [&] {
            // With 50 replaced, the texts "replaced 0" to "replaced 49" come before "second", and
            // none of them may be pasted or completed.
            for (int i = 0; i < timing.replaced; ++i)
                askFor(QStringLiteral("replaced %1").arg(i));
            askFor(QStringLiteral("second"));
        };
        keys.onPost = [&] {
            seenAtPost.append(contents());
            // Ctrl+V is done by then.
            if (timing.duringFirstRestorePause && seenAtPost.size() == 1)
                scheduler.after(100, askForTheOthers);
        };
        askFor(QStringLiteral("first"));
        if (!timing.duringFirstRestorePause)
            askForTheOthers();
        ASSERT_TRUE(runUntil([&] { return completed.size() == 2; }));
        // Time for a third paste to show itself, should one have stayed in the queue.
        run(PasteService::restoreDelayMs / 1000.0 + 1);

        EXPECT_EQ(completed, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        ASSERT_EQ(seenAtPost.size(), 2);
        EXPECT_EQ(seenAtPost.at(0).first().second, "first");
        EXPECT_EQ(seenAtPost.at(1).first().second, "second");
        // Would be "first" if the second paste had taken the first one's entry for the contents to
        // bring back.
        EXPECT_EQ(contents(), original);
        EXPECT_FALSE(paster().isPasting());
        EXPECT_EQ(scheduler.pending(), 0);
    }
}

TEST_F(PasteServiceTest, MovesThePastedEntryToTheTopWhenAsked)
{
    const ClipItem newer = entry(QStringLiteral("newer"));
    const ClipItem older = entry(QStringLiteral("older"));
    writeHistory({newer, older});
    open();
    settings().setRestoreClipboardAfterPaste(false);
    // False has to come first: once the entry has moved to the top, the round that expects it to
    // stay below could not be checked.
    for (const bool moveToTop : {false, true}) {
        SCOPED_TRACE(moveToTop);
        settings().setMoveToTopOnPaste(moveToTop);
        service.reset();
        pasteAndWait(older);
        EXPECT_EQ(store->items().first().id, moveToTop ? older.id : newer.id);
    }
}

TEST_F(PasteServiceTest, OwnWritesGoIntoTheIgnoredSetWhichIsEmptiedAtNine)
{
    struct Case {
        int before;
        bool emptied;
    };
    // The write itself counts. With 7 before it the set holds 8 and stays; with 8 it reaches 9 and
    // is emptied, the new count included.
    for (const Case& c : {Case{0, false}, Case{7, false}, Case{8, true}, Case{20, true}}) {
        SCOPED_TRACE(c.before);
        ignored.clear();
        // Gives -1, -2 and so on, all different and none equal to the count of the write, so the
        // size below is exact.
        for (int i = 0; i < c.before; ++i)
            ignored.insert(-1 - i);
        paster().copy(entry(QStringLiteral("x")), false);
        if (c.emptied) {
            EXPECT_TRUE(ignored.isEmpty());
        } else {
            EXPECT_EQ(ignored.size(), c.before + 1);
            EXPECT_TRUE(ignored.contains(pasteboard.changeCount()));
        }
    }
}

// The representations each kind of entry is written with.
class PasteServiceWrite : public PasteServiceTest {
protected:
    // Puts a file where the store looks for it. The flag in the item that announces the file is
    // set separately, so a test can have one without the other.
    void blob(const ClipItem& item, const char* ext, const QByteArray& bytes)
    {
        writeFile(store->blobPath(item.id, QLatin1String(ext)), bytes);
    }
    Contents copied(const ClipItem& item, bool plainText = false)
    {
        paster().copy(item, plainText);
        return contents();
    }
};

TEST_F(PasteServiceWrite, TextWithItsFiles)
{
    ClipItem rich = entry(QStringLiteral("inline"));
    rich.hasRTF = rich.hasHTML = true;
    blob(rich, "rtf", "{\\rtf1 rich}");
    blob(rich, "html", "<p>rich</p>");
    EXPECT_EQ(copied(rich), (Contents{{PasteboardType::plainText, "inline"},
                                      {PasteboardType::rtf, "{\\rtf1 rich}"},
                                      {PasteboardType::html, "<p>rich</p>"}}));
    // The files are there, but a plain-text copy leaves them out.
    EXPECT_EQ(copied(rich, true), (Contents{{PasteboardType::plainText, "inline"}}));

    ClipItem missingFiles = entry(QStringLiteral("inline only"));
    // The flags promise files that do not exist. The inline text steps in, and no empty RTF or
    // HTML is offered.
    missingFiles.hasRTF = missingFiles.hasHTML = missingFiles.hasTextBlob = true;
    EXPECT_EQ(copied(missingFiles), (Contents{{PasteboardType::plainText, "inline only"}}));

    ClipItem longText = entry(QString(4096, u'a'));
    longText.hasTextBlob = true;
    // Longer than the inline text and with another ending, so the result shows that the file was
    // used and read to its end. The last letter takes two bytes in UTF-8.
    const QByteArray whole = QString(5000, u'a').toUtf8() + QStringLiteral(" ende \u00e4").toUtf8();
    blob(longText, "txt", whole);
    EXPECT_EQ(copied(longText), (Contents{{PasteboardType::plainText, whole}}));

    ClipItem noText = entry(QString());
    noText.text.reset();
    // An entry without text still writes the plain-text type, with no bytes in it.
    EXPECT_EQ(copied(noText), (Contents{{PasteboardType::plainText, QByteArray()}}));

    for (const ClipKind kind : {ClipKind::link, ClipKind::color}) {
        ClipItem other =
            entry(kind == ClipKind::link ? QStringLiteral("https://example.org") : QStringLiteral("#FF8800"));
        other.kind = kind;
        EXPECT_EQ(copied(other), (Contents{{PasteboardType::plainText, *other.text}}));
    }
}

TEST_F(PasteServiceWrite, FilesAsAFileManagerOffersThemWhileTheyExistElseTheirPathsAsText)
{
    // Space, percent sign and hash all have to be escaped in a URL: %20, %25 and %23. The second
    // name adds a letter outside ASCII, which becomes the two bytes %C3%A9.
    const QString a = m_dir.filePath(QStringLiteral("a file 100% #1.txt"));
    const QString b = m_dir.filePath(QStringLiteral("b\u00e9.txt"));
    const QString gone = m_dir.filePath(QStringLiteral("gone.txt"));
    writeFile(a, "a");
    writeFile(b, "b");
    // The missing file stands between the two others, and its path is in the stored text. It has
    // to drop out of the text as well, so the text is built from the files that exist.
    ClipItem files = entry(a + u'\n' + gone + u'\n' + b);
    files.kind = ClipKind::file;
    files.fileURLs = QStringList{a, gone, b};
    const QByteArray dir = QUrl::fromLocalFile(m_dir.path()).toEncoded();
    // The names are escaped by hand, so the expected value does not come from the same conversion
    // as the result.
    const QByteArray urlA = dir + "/a%20file%20100%25%20%231.txt";
    const QByteArray urlB = dir + "/b%C3%A9.txt";
    // In the URL list each line ends in CRLF, the last one too. The file manager's format starts
    // with the word copy and has no line end after the last URL.
    EXPECT_EQ(copied(files), (Contents{{PasteboardType::fileURL, urlA + "\r\n" + urlB + "\r\n"},
                                       {PasteboardType::copiedFiles, "copy\n" + urlA + "\n" + urlB},
                                       {PasteboardType::plainText, (a + u'\n' + b).toUtf8()}}));
    // A plain-text paste of files is the same: the paths are their text.
    EXPECT_EQ(copied(files, true), copied(files));

    ClipItem allGone = files;
    allGone.fileURLs = QStringList{gone};
    allGone.text = gone.toUtf8();
    EXPECT_EQ(copied(allGone), (Contents{{PasteboardType::plainText, gone.toUtf8()}}));
    // With neither files nor text nothing is offered, and the contents of the previous copy are
    // gone too.
    allGone.text.reset();
    EXPECT_TRUE(copied(allGone).isEmpty());
}

TEST_F(PasteServiceWrite, ImagesAsPNGAndTIFF)
{
    ClipItem image = entry(QString());
    image.kind = ClipKind::image;
    image.text.reset();
    image.hasImage = true;
    EXPECT_TRUE(copied(image).isEmpty()); // its file is missing

    const QByteArray bytes = png(12, 8);
    blob(image, "png", bytes);
    const Contents written = copied(image);
    // An assertion, because the lines below reach for the second representation.
    ASSERT_EQ(typesOf(written), (QStringList{PasteboardType::png, PasteboardType::tiff}));
    EXPECT_EQ(written.at(0).second, bytes);
    // Decoding with the format named shows that the bytes really are TIFF and not the PNG under
    // another type.
    const QImage tiff = QImage::fromData(written.at(1).second, "TIFF");
    EXPECT_EQ(tiff.size(), QSize(12, 8));

    blob(image, "png", "not an image");
    // The bytes of the file are passed on as they are, while the TIFF, which needs a decoded
    // picture, is left out.
    EXPECT_EQ(copied(image), (Contents{{PasteboardType::png, "not an image"}}));
}
} // namespace

/*
 * Runs a ClipboardMonitor against the real X11 clipboard and checks what reaches the history store
 * and the event sink. The fixture builds a started monitor; copy() and own() then play the other
 * application: they take the clipboard, wait for the pasteboard's change count to move, and let
 * settle() hold the test until the monitor has caught up with no read under way. Tests about the
 * timing between owners start them directly instead, since settling in between would remove the
 * overlap they need.
 */
#include "Core/ClipboardMonitor.h"
#include "Platform/PasteboardType.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11Workspace.h"
#include "support/EventLoop.h"
#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/TestClipboardOwner.h"
#include "support/TestTextField.h"
#include "support/Xclip.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Gives the four channels as raw 16-bit units in the machine's byte order, 8 bytes together, with
// alpha fixed at full. The offer that carries them has to state 16 bits per unit, as the colour
// object case does.
QByteArray colorChannels(quint16 r, quint16 g, quint16 b)
{
    const quint16 rgba[4] = {r, g, b, 0xffff};
    return QByteArray(reinterpret_cast<const char*>(rgba), sizeof rgba);
}

// The real clipboard of the headless desktop, with xclip and hand-made owners as the other applications.
class ClipboardMonitorX11Test : public HistoryFixture {
protected:
    void SetUp() override
    {
        // A fatal check here ends SetUp before a monitor is built on a pasteboard without a
        // working connection.
        ASSERT_TRUE(pasteboard.isValid());
        open();
        monitor =
            std::make_unique<ClipboardMonitor>(pasteboard, workspace, settings(), *store, Scheduler::main(), sink);
        monitor->start();
    }
    // The monitor goes here, while the pasteboard and the store it was built on still exist.
    void TearDown() override { monitor.reset(); }

    // Another application copies; returns once the monitor has looked at the change.
    std::unique_ptr<Xclip> copy(const QString& target, const QByteArray& bytes)
    {
        // The clock moves on before the copy, so that two copies in a row do not carry the same
        // reading.
        clock.advance(10);
        // Taken before the process starts. Read afterwards, the count could already include the
        // new copy, and the wait below would be for a change that never comes.
        const qint64 before = pasteboard.changeCount();
        auto xclip = std::make_unique<Xclip>(target, bytes);
        EXPECT_TRUE(xclip->started());
        EXPECT_TRUE(EventLoop::waitForChange(pasteboard, before));
        settle();
        // Under X11 the contents stay with the owner, which hands them out on request, so callers
        // keep the returned object for as long as the copy should be readable.
        return xclip;
    }
    // Works like copy(), but one owner can offer several targets at once, choose how it answers
    // and report which targets it was asked for.
    std::unique_ptr<TestClipboardOwner> own(const QList<TestClipboardOwner::Offer>& offers,
                                            TestClipboardOwner::Mode mode = TestClipboardOwner::Mode::answers)
    {
        clock.advance(10);
        const qint64 before = pasteboard.changeCount();
        auto owner = std::make_unique<TestClipboardOwner>(offers, mode);
        EXPECT_TRUE(owner->start());
        EXPECT_TRUE(EventLoop::waitForChange(pasteboard, before));
        settle();
        return owner;
    }
    // Waits until a tick has seen the latest change.
    void settle()
    {
        // There is no monitor while a test puts something on the clipboard before starting its
        // own; then there is nothing to wait for.
        if (monitor) {
            // Both conditions are needed: the change may have been noticed while its data is still
            // being read, and checks made then would miss the entry.
            EXPECT_TRUE(EventLoop::waitUntil(
                [&] { return monitor->lastChangeCount() == pasteboard.changeCount() && !monitor->readInFlight(); }));
        }
    }

    // Gives the fields of the skip events in the order they were sent. Tests compare the whole
    // list, so an unexpected extra skip fails them too.
    QList<QVariantMap> skips() const
    {
        QList<QVariantMap> out;
        for (const auto& e : sink.named(u"capture.skipped"_s))
            out.append(e.second);
        return out;
    }

    X11Pasteboard pasteboard;
    FakeWorkspace workspace;
    std::unique_ptr<ClipboardMonitor> monitor;
};

TEST_F(ClipboardMonitorX11Test, RecordsTextAnotherProcessCopiesButNotWhatWasThereAtStart)
{
    // Without a monitor the next copy goes unseen, which makes it the content already present when
    // the new monitor starts.
    monitor.reset();
    const auto before = copy(u"UTF8_STRING"_s, "on the clipboard at start");
    monitor = std::make_unique<ClipboardMonitor>(pasteboard, workspace, settings(), *store, Scheduler::main(), sink);
    monitor->start();
    // Three poll intervals give the monitor the chance to pick up the old content, so the empty
    // store below means it was left alone rather than not yet reached.
    EventLoop::spin(3 * ClipboardMonitor::kPollIntervalMs);
    EXPECT_TRUE(store->items().isEmpty());

    workspace.setFront(u"org.example.Editor"_s, u"Editor"_s);
    const auto next = copy(u"UTF8_STRING"_s, "copied by xclip");
    ASSERT_EQ(texts(), QStringList{u"copied by xclip"_s});
    EXPECT_EQ(store->items()[0].kind, ClipKind::text);
    EXPECT_EQ(store->items()[0].sourceAppBundleID, u"org.example.Editor"_s);
    EXPECT_EQ(store->items()[0].sourceAppName, u"Editor"_s);
}

TEST_F(ClipboardMonitorX11Test, StampsTheActiveWindowsApplicationAndHonoursItsExclusion)
{
    // An empty folder gives the catalog no desktop entries, so the name the window was started
    // with has to serve as both identifier and display name.
    QTemporaryDir noEntries;
    AppCatalog catalog(clock, {noEntries.path()}, u"en_US"_s);
    X11Workspace desktop(catalog);
    monitor = std::make_unique<ClipboardMonitor>(pasteboard, desktop, settings(), *store, Scheduler::main(), sink);
    monitor->start();
    TestTextField source({u"--app-name"_s, u"CopySource"_s});
    ASSERT_TRUE(source.waitForWindow());
    // The window must be the active one before the copy; otherwise the entry would be stamped with
    // whatever had the focus.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return desktop.activeWindow() == source.window(); }));

    const auto first = copy(u"UTF8_STRING"_s, "from the active window");
    ASSERT_EQ(texts(), QStringList{u"from the active window"_s});
    EXPECT_EQ(store->items()[0].sourceAppBundleID, u"CopySource"_s);
    EXPECT_EQ(store->items()[0].sourceAppName, u"CopySource"_s);

    // Changed on the running monitor: the new exclusion applies from the next copy on, and the
    // entry recorded earlier from the same application stays.
    settings().setExcludedBundleIDs({u"CopySource"_s});
    const auto second = copy(u"UTF8_STRING"_s, "while excluded");
    EXPECT_EQ(texts(), QStringList{u"from the active window"_s});
    EXPECT_EQ(skips(),
              QList<QVariantMap>{QVariantMap({{u"reason"_s, u"excludedApp"_s}, {u"sourceApp"_s, u"CopySource"_s}})});
}

TEST_F(ClipboardMonitorX11Test, CopiesFromAPasswordManagersWindowAreNotRecorded)
{
    // The window is matched to its desktop entry by WM_CLASS, as the managers' own entries declare it.
    QTemporaryDir entries;
    // Written before the catalog is built on this folder. The window's class SecretsWindow matches
    // StartupWMClass, and the identifier is the file name without its ending:
    // org.gnome.World.Secrets.
    writeFile(entries.filePath(u"applications/org.gnome.World.Secrets.desktop"_s),
              "[Desktop Entry]\nType=Application\nName=Secrets\nExec=secrets\nStartupWMClass=SecretsWindow\n");
    AppCatalog catalog(clock, {entries.path()}, u"en_US"_s);
    X11Workspace desktop(catalog);
    monitor = std::make_unique<ClipboardMonitor>(pasteboard, desktop, settings(), *store, Scheduler::main(), sink);
    monitor->start();
    TestTextField source({u"--app-name"_s, u"SecretsWindow"_s});
    ASSERT_TRUE(source.waitForWindow());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return desktop.activeWindow() == source.window(); }));

    const auto secret = copy(u"UTF8_STRING"_s, "a password");
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(skips(), QList<QVariantMap>{QVariantMap(
                           {{u"reason"_s, u"excludedApp"_s}, {u"sourceApp"_s, u"org.gnome.World.Secrets"_s}})});

    // The test itself excluded nothing, so the skip above came from the built-in list. With that
    // list off, the same window's next copy is recorded, and the skipped one is not brought back.
    settings().setBuiltInExclusionsEnabled(false);
    const auto recorded = copy(u"UTF8_STRING"_s, "recorded once allowed");
    ASSERT_EQ(texts(), QStringList{u"recorded once allowed"_s});
    EXPECT_EQ(store->items()[0].sourceAppBundleID, u"org.gnome.World.Secrets"_s);
}

TEST_F(ClipboardMonitorX11Test, ConcealedCopiesAreSkippedUnderEveryMarker)
{
    for (const QString& marker : {u"org.nspasteboard.ConcealedType"_s, u"x-kde-passwordManagerHint"_s,
                                  u"application/x-nspasteboard-concealed-type"_s}) {
        SCOPED_TRACE(marker.toStdString());
        // skips() reads everything the sink holds, so events of the previous marker would spoil
        // the exact comparison below.
        sink.events.clear();
        const auto owner = own({{u"UTF8_STRING"_s, "hunter2"}, {marker, "secret"}});
        EXPECT_TRUE(store->items().isEmpty());
        // The fake workspace has been given no front application here, hence "?" as the source.
        EXPECT_EQ(skips(), QList<QVariantMap>{QVariantMap({{u"reason"_s, u"concealed"_s}, {u"sourceApp"_s, u"?"_s}})});
        // Neither the secret nor the marker's value was asked for.
        EXPECT_EQ(owner->requestedTargets(), QStringList{u"TARGETS"_s});
    }
}

TEST_F(ClipboardMonitorX11Test, OwnWritesAreNotRecorded)
{
    const qint64 written = pasteboard.write({{PasteboardType::plainText, "our own paste"}});
    // Registered before settle() runs the event loop, so the tick that sees this change finds its
    // count in the set.
    monitor->ignoredChangeCounts().insert(written);
    settle();
    EventLoop::spin(2 * ClipboardMonitor::kPollIntervalMs);
    EXPECT_TRUE(store->items().isEmpty());
    // A count is used up when its change has been passed over, so the set does not grow with the
    // application's own writes. No skip is reported for them either.
    EXPECT_TRUE(monitor->ignoredChangeCounts().isEmpty());
    EXPECT_TRUE(sink.events.isEmpty());
}

// One copy and the entry expected from it. A text of nullopt means the entry must have no text at
// all, which is not the same as an empty one.
struct KindCase {
    const char* name;
    QList<TestClipboardOwner::Offer> offers;
    ClipKind kind;
    std::optional<QString> text;
};

TEST_F(ClipboardMonitorX11Test, EachKindOfCopyBecomesTheRightEntry)
{
    const QByteArray png = HistoryFixture::png(6, 4);
    // The order matters, because the checks after the loop pick entries by position. With seven
    // cases and the newest first, the second case ends at index 5, the fifth at 2 and the sixth at
    // 1. The expected texts also show file addresses turned into paths, %20 into a space, and a
    // link stripped of the blanks around it.
    const QList<KindCase> cases = {
        {"PNG", {{u"image/png"_s, png}}, ClipKind::image, std::nullopt},
        {"HTML with its text",
         {{u"text/html"_s, "<b>bold</b>"}, {u"UTF8_STRING"_s, "bold"}},
         ClipKind::text,
         u"bold"_s},
        {"files",
         {{u"text/uri-list"_s, "file:///tmp/one.txt\r\nfile:///tmp/two%20words.txt\r\n"}},
         ClipKind::file,
         u"/tmp/one.txt\n/tmp/two words.txt"_s},
        {"file icon beside the files",
         {{u"image/png"_s, png}, {u"text/uri-list"_s, "file:///tmp/icon.txt\r\n"}},
         ClipKind::file,
         u"/tmp/icon.txt"_s},
        {"colour object",
         {{u"application/x-color"_s, colorChannels(0xffff, 0x8000, 0), 16}},
         ClipKind::color,
         u"#FF8000"_s},
        {"colour text", {{u"text/plain;charset=utf-8"_s, "#0a0B0c"}}, ClipKind::color, u"#0a0B0c"_s},
        {"link", {{u"UTF8_STRING"_s, " https://example.com/page \n"}}, ClipKind::link, u"https://example.com/page"_s},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = store->items().size();
        const auto owner = own(c.offers);
        // Exactly one more entry: several targets offered together are one copy, not one entry for
        // each target.
        ASSERT_TRUE(EventLoop::waitUntil([&] { return store->items().size() == before + 1; }, 3000));
        const ClipItem& item = store->items()[0];
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_EQ(item.text, c.text ? std::optional<QByteArray>(c.text->toUtf8()) : std::nullopt);
    }
    // Newest first: the HTML copy is the sixth from the top, the colour object the third.
    EXPECT_TRUE(store->items()[5].hasHTML);
    // Each 16-bit channel comes down to two hex digits: 0xffff gives FF, 0x8000 gives 80 and 0
    // gives 00.
    EXPECT_EQ(store->items()[2].colorHex, u"#FF8000"_s);
    // The text keeps the copied spelling #0a0B0c, while colorHex is in upper case.
    EXPECT_EQ(store->items()[1].colorHex, u"#0A0B0C"_s);
}

TEST_F(ClipboardMonitorX11Test, XclipCopiesOfImagesAndFilesAreRecorded)
{
    const auto image = copy(u"image/png"_s, HistoryFixture::png(3, 3));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return store->items().size() == 1; }, 3000));
    EXPECT_EQ(store->items()[0].kind, ClipKind::image);
    // The list ends in a bare line feed here, whereas the owners above end their lines with CR LF;
    // both have to be understood.
    const auto files = copy(u"text/uri-list"_s, "file:///etc/hostname\n");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return store->items().size() == 2; }, 3000));
    EXPECT_EQ(store->items()[0].kind, ClipKind::file);
    EXPECT_EQ(store->items()[0].fileURLs, QStringList{u"/etc/hostname"_s});

    // Another machine's file is none of ours, not the local path "//otherhost/etc/passwd".
    const auto remote = copy(u"text/uri-list"_s, "file://otherhost/etc/passwd\nfile://localhost/tmp/new%0Aline\n");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return store->items().size() == 3; }, 3000));
    // Of two addresses one is left: localhost counts as this machine. %0A becomes a real line
    // break in the path, and the title on the next line shows it as a space.
    EXPECT_EQ(store->items()[0].fileURLs, QStringList{u"/tmp/new\nline"_s});
    EXPECT_EQ(store->items()[0].displayTitle(), u"new line"_s);
}

TEST_F(ClipboardMonitorX11Test, AnOwnerThatNeverAnswersNeitherFreezesNorRecords)
{
    // A heartbeat on the main thread shows how long the event loop was held up.
    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(20);
    // restart() returns the time since the previous beat and begins the next measurement, so the
    // largest value is the longest stretch in which the loop could not run a 20 ms timer.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });
    sinceBeat.start();
    heartbeat.start();

    // own() returns once no read is in flight, so by then the unanswered request has been given
    // up.
    const auto silent = own({{u"UTF8_STRING"_s, "never sent"}}, TestClipboardOwner::Mode::silent);
    EventLoop::spin(5 * ClipboardMonitor::kPollIntervalMs);
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(sink.events.isEmpty());
    // Well under the 5 s a toolkit's own clipboard would wait.
    EXPECT_LT(longestGap, 2000);

    // The given-up read must not leave the monitor stuck: the next ordinary copy is still
    // recorded.
    const auto next = copy(u"UTF8_STRING"_s, "after the silent owner");
    EXPECT_TRUE(EventLoop::waitUntil([&] { return texts() == QStringList{u"after the silent owner"_s}; }, 3000));
}

TEST_F(ClipboardMonitorX11Test, TenMebibytesAreRecordedElevenAreDropped)
{
    // Exactly the limit, which still counts as allowed.
    const QByteArray ten(HistoryStore::kLargestCapture, 't');
    const auto first = copy(u"UTF8_STRING"_s, ten);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return store->items().size() == 1; }, 5000));
    EXPECT_EQ(store->items()[0].byteSize, HistoryStore::kLargestCapture);

    const QByteArray eleven(11 * 1024 * 1024, 'e');
    const auto second = copy(u"UTF8_STRING"_s, eleven);
    // A dropped copy produces no entry to wait for, so the test allows two more polls before
    // checking that nothing was added.
    EventLoop::spin(2 * ClipboardMonitor::kPollIntervalMs);
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items()[0].byteSize, HistoryStore::kLargestCapture);
}
TEST_F(ClipboardMonitorX11Test, TwoOwnersCopying50MsApartAreBothRecorded)
{
    QStringList expected;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const QString first = u"first of round %1"_s.arg(round);
        const QString second = u"second of round %1"_s.arg(round);
        clock.advance(10);
        // Started directly, because own() would wait for the first copy to be recorded and leave
        // no narrow gap to test.
        TestClipboardOwner firstOwner({{u"UTF8_STRING"_s, first.toUtf8()}});
        ASSERT_TRUE(firstOwner.start());
        EventLoop::spin(50);
        clock.advance(10);
        TestClipboardOwner secondOwner({{u"UTF8_STRING"_s, second.toUtf8()}});
        ASSERT_TRUE(secondOwner.start());
        // The store lists the newest first, so after round 0 the expected list is "second of round
        // 0", "first of round 0".
        expected.prepend(first);
        expected.prepend(second);
        EXPECT_TRUE(EventLoop::waitUntil([&] { return store->items().size() == expected.size(); }, 3000));
        settle();
    }
    EXPECT_EQ(texts(), expected);
}

struct RaceCase {
    const char* name;
    int takeoverMs;
};

TEST_F(ClipboardMonitorX11Test, AConcealedOwnerTakingOverDuringASlowReadIsNeverRecorded)
{
    // The monitor polls by hand here, so the takeover falls inside the slow owner's answer every time.
    monitor = std::make_unique<ClipboardMonitor>(pasteboard, workspace, settings(), *store, Scheduler::main(), sink);
    const auto pollUntilSettled = [&] {
        return EventLoop::waitUntil([&] {
            monitor->tick();
            return monitor->lastChangeCount() == pasteboard.changeCount() && !monitor->readInFlight();
        });
    };
    const QList<RaceCase> cases = {{"early in the answer", 50}, {"mid-answer", 120}, {"late in the answer", 200}};
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        const qint64 before = pasteboard.changeCount();
        TestClipboardOwner slow({{u"UTF8_STRING"_s, "public"}});
        // The 250 ms delay is longer than the latest takeover at 200 ms, so each case changes the
        // owner while the answer is still outstanding.
        slow.setDelays(250, 0);
        ASSERT_TRUE(slow.start());
        ASSERT_TRUE(EventLoop::waitForChange(pasteboard, before));
        TestClipboardOwner concealed({{u"UTF8_STRING"_s, "hunter2"}, {u"x-kde-passwordManagerHint"_s, "secret"}});
        // A separate thread makes the takeover happen on time whatever the main thread is doing.
        // It uses objects of this scope and has to be joined before they go, so no fatal check may
        // stand between here and join().
        std::thread takeover([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.takeoverMs));
            EXPECT_TRUE(concealed.start());
        });
        monitor->tick();
        takeover.join();
        ASSERT_TRUE(pollUntilSettled());
        // Whether "public" was recorded is left open. What matters is that the second owner's text
        // is not stored as the answer to the first, and that its marker is noticed.
        EXPECT_FALSE(texts().contains(u"hunter2"_s));
        EXPECT_EQ(skips(), QList<QVariantMap>{QVariantMap({{u"reason"_s, u"concealed"_s}, {u"sourceApp"_s, u"?"_s}})});
    }
}

TEST_F(ClipboardMonitorX11Test, ASlowOwnerThatKeepsRetakingTheClipboardNeverHoldsUpTheMainThread)
{
    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(20);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });

    // About a second a read, yet well inside the reader's limits (300 ms for the targets, 1 s for the data),
    // so a loaded machine does not turn the owner into a hung one.
    TestClipboardOwner slow({{u"UTF8_STRING"_s, "slow to come"}});
    // 200 ms and 800 ms add up to the second a read takes, while the owner retakes the clipboard
    // every 250 ms, so several changes fall into each read.
    slow.setDelays(200, 800);
    ASSERT_TRUE(slow.start());
    QTimer retake;
    retake.setInterval(250);
    QObject::connect(&retake, &QTimer::timeout, [&] { EXPECT_TRUE(slow.retake()); });
    sinceBeat.start();
    heartbeat.start();
    retake.start();
    EventLoop::spin(3000);
    retake.stop();
    // Reads wait on the owner for about a second each; the main loop does not.
    EXPECT_LT(longestGap, 250);
    // Changes that came during a read were folded into one read after it.
    EXPECT_LE(slow.requestedTargets().count(u"TARGETS"_s), 4);
    // Once it stops changing, the last change is read and recorded.
    EXPECT_TRUE(EventLoop::waitUntil([&] { return texts() == QStringList{u"slow to come"_s}; }, 5000));
}

// declaredBytes is the size the owner announces, which need not match what it would send;
// mostChunks is the highest number of chunks it may get rid of.
struct HugeCase {
    const char* name;
    qint64 declaredBytes;
    int mostChunks;
};

TEST_F(ClipboardMonitorX11Test, AHugeIncrementalCopyIsGivenUpAtTheCaptureLimit)
{
    // One mebibyte, so the whole offer is 64 MiB.
    const int chunk = 1 << 20;
    const QByteArray huge(64 * chunk, 'h');
    // With a limit of ten mebibytes the second case allows 10 + 1 = 11 chunks: ten just fill the
    // limit and the eleventh shows that it is passed. The announced 1024 bytes must not be relied
    // on.
    const QList<HugeCase> cases = {
        {"announced size above the limit: not one chunk", huge.size(), 0},
        {"announced too small: chunks stop once they pass the limit", 1024,
         int(HistoryStore::kLargestCapture / chunk) + 1},
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto owner = own({{u"UTF8_STRING"_s, huge, 8, chunk, c.declaredBytes}});
        EXPECT_LE(owner->chunksSent(), c.mostChunks);
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_TRUE(sink.events.isEmpty());
    }
}
} // namespace

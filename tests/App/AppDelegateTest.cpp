#include "App/AppDelegate.h"

#include "App/LaunchStep.h"
#include "App/MonitorStep.h"
#include "Core/ClipCapture.h"
#include "Core/ClipboardMonitor.h"
#include "Core/HistoryStore.h"
#include "support/EventLoop.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/RecordingUsageSink.h"
#include "support/SettingsFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Captures made here differ only in their text, which is enough to give them different content
// hashes and so separate entries in the history.
ClipCapture textCapture(const QString& text)
{
    ClipCapture c;
    c.kind = ClipKind::text;
    c.text = text;
    c.sourceAppBundleID = QStringLiteral("org.example.Editor");
    return c;
}

// Member order matters: the folder, settings, clock and sink are constructed before the history
// that is built on them, and destroyed after it.
class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest()
        : history(dir.filePath(QStringLiteral("history")), settings.settings(), clock, sink, Scheduler::main())
    {
        // A store reads its file on a later turn of the loop. Waiting here lets the tests ingest
        // and count entries straight away.
        history.waitUntilReady();
    }

    // Reads the file afresh on each call, past the store's own memory. A file that cannot be
    // opened gives an empty array, just like a history without entries.
    QJsonArray historyOnDisk() const
    {
        QFile f(history.fileURL());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array() : QJsonArray{};
    }

    QTemporaryDir dir;
    SettingsFixture settings;
    ManualClock clock;
    RecordingUsageSink sink;
    HistoryStore history;
    ManualScheduler scheduler;
};
} // namespace

TEST_F(AppDelegateTest, LaunchStepsRunOnceInTheirOrder)
{
    class Named final : public LaunchStep {
    public:
        Named(QStringList& calls, QString name) : m_calls(calls), m_name(std::move(name)) {}
        void launch() override { m_calls << m_name; }

    private:
        QStringList& m_calls;
        QString m_name;
    };

    QStringList calls;
    AppDelegate delegate(settings.settings(), history, scheduler);
    delegate.addLaunchStep(QStringLiteral("localizer"), [&] { calls << QStringLiteral("localizer"); });
    delegate.addLaunchStep(QStringLiteral("statusItem"), std::make_unique<Named>(calls, QStringLiteral("statusItem")));
    delegate.addLaunchStep(QStringLiteral("monitor"), [&] { calls << QStringLiteral("monitor"); });
    delegate.addLaunchStep(QStringLiteral("hotKey"), std::make_unique<Named>(calls, QStringLiteral("hotKey")));
    EXPECT_TRUE(calls.isEmpty()); // adding runs nothing
    const QStringList order{QStringLiteral("localizer"), QStringLiteral("statusItem"), QStringLiteral("monitor"),
                            QStringLiteral("hotKey")};
    EXPECT_EQ(delegate.launchStepNames(), order);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(calls, order);
}

TEST_F(AppDelegateTest, QuitWritesTheHistoryAtOnceAndClearsWhenAsked)
{
    history.ingest(textCapture(QStringLiteral("keep me")));
    // Pinned while it is the only entry, so first() can be no other. The pin is what lets it
    // survive the clearing further down.
    history.togglePin(history.items().first().id);
    history.ingest(textCapture(QStringLiteral("drop me")));
    history.saveNow();
    // Added after saveNow(), so the file still holds 2 entries while memory holds 3. The
    // difference shows whether termination writes.
    history.ingest(textCapture(QStringLiteral("unsaved yet")));
    ASSERT_EQ(historyOnDisk().size(), 2);

    {
        AppDelegate delegate(settings.settings(), history, scheduler);
        delegate.applicationWillTerminate();
        // Without clearOnQuit the change made just now is on disk, not 0.5 s later.
        EXPECT_EQ(historyOnDisk().size(), 3);
    }

    settings.settings().setClearOnQuit(true);
    // The earlier delegate has already done its quit work, so the second quit needs a new one. Of
    // the 3 entries only the pinned one is left on disk.
    AppDelegate delegate(settings.settings(), history, scheduler);
    delegate.applicationWillTerminate();
    const QJsonArray onDisk = historyOnDisk();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk.first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("keep me"));

    // Quitting is reported more than once (signal, loop end, exit): the work runs once.
    history.ingest(textCapture(QStringLiteral("after quit")));
    delegate.applicationWillTerminate();
    EXPECT_EQ(historyOnDisk().size(), 1);
}

TEST_F(AppDelegateTest, TerminationStepsRunOnceAfterTheHistoryIsOnDisk)
{
    history.ingest(textCapture(QStringLiteral("unsaved yet")));
    AppDelegate delegate(settings.settings(), history, scheduler);
    // The first step records how many entries the file holds when it runs, and the second adds -1
    // as a marker.
    QList<qsizetype> onDiskAtStep;
    delegate.addTerminationStep([&] { onDiskAtStep << historyOnDisk().size(); });
    delegate.addTerminationStep([&] { onDiskAtStep << -1; });
    delegate.applicationWillTerminate();
    delegate.applicationWillTerminate();
    // The 1 shows that the entry was written before the first step ran, the -1 that steps keep the
    // order they were added in. Two values after two calls show that the steps ran once.
    EXPECT_EQ(onDiskAtStep, (QList<qsizetype>{1, -1}));
}

TEST_F(AppDelegateTest, PruneTimerAppliesASmallerLimit)
{
    for (int i = 0; i < 5; ++i) {
        history.ingest(textCapture(QStringLiteral("entry %1").arg(i)));
        // Moves on five seconds, so that each entry gets a creation time of its own.
        clock.advance(5);
    }
    ASSERT_EQ(history.items().size(), 5);
    AppDelegate delegate(settings.settings(), history, scheduler);
    delegate.applicationDidFinishLaunching();
    settings.settings().setHistoryLimit(2);
    // The setting alone removes nothing; the next timer prune does.
    scheduler.advance((AppDelegate::kPruneIntervalMs - 1) / 1000.0);
    EXPECT_EQ(history.items().size(), 5);
    // The interval is in milliseconds and advance() takes seconds. The step above stopped one
    // millisecond short, and this one completes the interval, which takes the history from 5
    // entries to 2.
    scheduler.advance(0.001);
    EXPECT_EQ(history.items().size(), 2);
}

TEST_F(AppDelegateTest, TheHistoryIsPrunedEveryHourWhileTheDelegateLives)
{
    settings.settings().setHistoryRetentionDays(1);
    {
        AppDelegate delegate(settings.settings(), history, scheduler);
        delegate.applicationDidFinishLaunching();
        // Two rounds are needed: a timer that fired once and was not repeated would pass the first
        // and fail the second.
        for (const QString& text : {QStringLiteral("first day"), QStringLiteral("second day")}) {
            history.ingest(textCapture(text));
            // One second past 24 hours makes the entry older than the one-day retention. It still
            // stays in the list until the timer fires, because the clock and the scheduler move
            // separately.
            clock.advance(24 * 3600 + 1);
            scheduler.advance((AppDelegate::kPruneIntervalMs - 1) / 1000.0);
            EXPECT_EQ(history.items().size(), 1) << qPrintable(text);
            scheduler.advance(0.001);
            EXPECT_TRUE(history.items().isEmpty()) << qPrintable(text);
        }
        // After two firings exactly one timer is waiting, so repeating does not pile timers up.
        EXPECT_EQ(scheduler.pending(), 1);
    }
    // Destroying the delegate cancels its timer. Otherwise the callback could run later against a
    // delegate that is gone.
    EXPECT_EQ(scheduler.pending(), 0);
}

// A store made just now has not read its file yet: its ready() comes on a later turn of the loop.
TEST_F(AppDelegateTest, MonitoringStartsOnceTheHistoryIsReadyAndNoOtherStepWaitsForIt)
{
    HistoryStore loading(dir.filePath(QStringLiteral("loading")), settings.settings(), clock, sink, Scheduler::main());
    ASSERT_FALSE(loading.isReady());
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardMonitor monitor(pasteboard, workspace, settings.settings(), loading, scheduler, sink);
    QStringList calls;
    AppDelegate delegate(settings.settings(), loading, scheduler);
    delegate.addLaunchStep(QStringLiteral("statusItem"), [&] { calls << QStringLiteral("statusItem"); });
    delegate.addLaunchStep(QStringLiteral("monitor"), std::make_unique<MonitorStep>(monitor, loading));
    delegate.addLaunchStep(QStringLiteral("hotKey"), [&] { calls << QStringLiteral("hotKey"); });
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("statusItem"), QStringLiteral("hotKey")}));
    EXPECT_FALSE(monitor.isRunning());

    ASSERT_TRUE(EventLoop::waitUntil([&] { return loading.isReady(); }));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return monitor.isRunning(); }));

    // With the history ready already, the step starts the monitor at once.
    ClipboardMonitor second(pasteboard, workspace, settings.settings(), loading, scheduler, sink);
    MonitorStep(second, loading).launch();
    EXPECT_TRUE(second.isRunning());
}

TEST_F(AppDelegateTest, AQuitBeforeTheHistoryIsReadWritesTheHistoryNotAnEmptyOne)
{
    for (const bool clearOnQuit : {false, true}) {
        SCOPED_TRACE(clearOnQuit ? "clear on quit" : "keep");
        // Both rounds fill the folder with clearing switched off. The value under test is set only
        // once the file holds its three entries.
        settings.settings().setClearOnQuit(false);
        const QString folder = dir.filePath(clearOnQuit ? QStringLiteral("cleared") : QStringLiteral("kept"));
        {
            // Lives in its own block, so it is gone before the next store opens the same folder.
            HistoryStore earlier(folder, settings.settings(), clock, sink, Scheduler::main());
            earlier.ingest(textCapture(QStringLiteral("pinned")));
            earlier.togglePin(earlier.items().first().id);
            earlier.ingest(textCapture(QStringLiteral("second")));
            earlier.ingest(textCapture(QStringLiteral("third")));
            earlier.saveNow();
        }
        settings.settings().setClearOnQuit(clearOnQuit);
        HistoryStore loading(folder, settings.settings(), clock, sink, Scheduler::main());
        // The precondition of the whole test: with the file already read, the quit below would not
        // meet an unfinished load.
        ASSERT_FALSE(loading.isReady());
        AppDelegate delegate(settings.settings(), loading, scheduler);
        delegate.applicationWillTerminate();
        QFile f(loading.fileURL());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Three entries were stored and one of them is pinned, so a plain quit leaves 3 and a
        // clearing quit leaves 1. Writing the not yet loaded list would give 0 in both rounds.
        EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).array().size(), clearOnQuit ? 1 : 3);
    }
}

#include "App/AppDelegate.h"

#include "Core/ClipCapture.h"
#include "Core/HistoryStore.h"
#include "support/EventLoop.h"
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
ClipCapture textCapture(const QString& text)
{
    ClipCapture c;
    c.kind = ClipKind::text;
    c.text = text;
    c.sourceAppBundleID = QStringLiteral("org.example.Editor");
    return c;
}

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() : history(dir.filePath(QStringLiteral("history")), settings.settings(), clock, &sink)
    {
        history.waitUntilReady();
    }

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

TEST_F(AppDelegateTest, TheHistoryIsPrunedEveryHourWhileTheDelegateLives)
{
    settings.settings().setHistoryRetentionDays(1);
    {
        AppDelegate delegate(settings.settings(), history, scheduler, {});
        delegate.applicationDidFinishLaunching();
        for (const QString& text : {QStringLiteral("first day"), QStringLiteral("second day")}) {
            history.ingest(textCapture(text));
            clock.advance(24 * 3600 + 1);
            scheduler.advance((AppDelegate::kPruneIntervalMs - 1) / 1000.0);
            EXPECT_EQ(history.items().size(), 1) << qPrintable(text);
            scheduler.advance(0.001);
            EXPECT_TRUE(history.items().isEmpty()) << qPrintable(text);
        }
        EXPECT_EQ(scheduler.pending(), 1);
    }
    EXPECT_EQ(scheduler.pending(), 0);
}

TEST_F(AppDelegateTest, LaunchStepsRunOnceInTheirOrder)
{
    QStringList calls;
    AppDelegate::Hooks h;
    const auto step = [&calls](const char* name) { return [&calls, name] { calls << QString::fromLatin1(name); }; };
    h.bootstrapLocalizer = step("localizer");
    h.installEditMenu = step("editMenu");
    h.createStatusItem = [&](std::function<void()>) { calls << QStringLiteral("statusItem"); };
    h.startMonitoring = step("monitor");
    h.registerHotKey = [&](std::function<void()>) { calls << QStringLiteral("hotKey"); };
    h.onboardingForced = [] { return false; };
    h.accessibilityTrusted = [] { return true; };
    h.showOnboarding = [&](bool) { calls << QStringLiteral("onboarding"); };
    h.hasUpdateFeed = [] { return true; };
    h.createUpdater = step("updater");
    h.startCompanionBridge = step("bridge");
    h.createCloudAccount = step("account");
    h.hasCloudToken = [] { return true; };
    h.refreshCloudAccount = step("refresh");
    h.startCloudSync = step("sync");
    h.subscribeCrashReporter = step("crash");
    h.startUsageReporter = step("usage");
    h.startTesterMode = step("tester");
    settings.settings().setOnboardingCompleted(true);

    AppDelegate delegate(settings.settings(), history, scheduler, h);
    delegate.applicationDidFinishLaunching();
    const QStringList expected = {
        QStringLiteral("localizer"), QStringLiteral("editMenu"), QStringLiteral("statusItem"),
        QStringLiteral("monitor"),   QStringLiteral("hotKey"),   QStringLiteral("updater"),
        QStringLiteral("bridge"),    QStringLiteral("account"),  QStringLiteral("refresh"),
        QStringLiteral("sync"),      QStringLiteral("crash"),    QStringLiteral("usage"),
        QStringLiteral("tester"),
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(AppDelegateTest, NoFeedMeansNoUpdaterAndNoTokenMeansNoRefresh)
{
    bool updater = false, refresh = false, sync = false;
    AppDelegate::Hooks h;
    h.hasUpdateFeed = [] { return false; };
    h.createUpdater = [&] { updater = true; };
    h.hasCloudToken = [] { return false; };
    h.refreshCloudAccount = [&] { refresh = true; };
    h.startCloudSync = [&] { sync = true; };
    AppDelegate delegate(settings.settings(), history, scheduler, h);
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(updater);
    EXPECT_FALSE(refresh);
    EXPECT_TRUE(sync); // synchronisation starts in every case
}

TEST_F(AppDelegateTest, OnboardingDecision)
{
    enum Expect { none, firstPage, permissionPage };
    const struct {
        bool forced, completed, trusted;
        Expect expected;
        bool trustAsked;
    } cases[] = {
        {true, false, false, firstPage, false},     {true, true, true, firstPage, false},
        {false, false, true, firstPage, false},     {false, false, false, firstPage, false},
        {false, true, false, permissionPage, true}, {false, true, true, none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forced << c.completed << c.trusted);
        settings.settings().setOnboardingCompleted(c.completed);
        std::optional<bool> shown;
        bool asked = false;
        AppDelegate::Hooks h;
        h.onboardingForced = [&] { return c.forced; };
        h.accessibilityTrusted = [&] {
            asked = true;
            return c.trusted;
        };
        h.showOnboarding = [&](bool atPermissions) { shown = atPermissions; };
        AppDelegate delegate(settings.settings(), history, scheduler, h);
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(asked, c.trustAsked);
        switch (c.expected) {
        case none:
            EXPECT_FALSE(shown.has_value());
            break;
        case firstPage:
            EXPECT_EQ(shown, false);
            break;
        case permissionPage:
            EXPECT_EQ(shown, true);
            break;
        }
    }
}

TEST_F(AppDelegateTest, HotKeyTogglesThePaletteOnALaterTurnOfTheLoop)
{
    std::function<void()> trigger;
    bool visible = false;
    QStringList calls;
    AppDelegate::Hooks h;
    h.registerHotKey = [&](std::function<void()> t) { trigger = std::move(t); };
    h.paletteVisible = [&] { return visible; };
    h.showPalette = [&](const QString& why) {
        calls << QStringLiteral("show:") + why;
        visible = true;
    };
    h.closePalette = [&] {
        calls << QStringLiteral("close");
        visible = false;
    };
    settings.settings().setOnboardingCompleted(true);
    AppDelegate delegate(settings.settings(), history, scheduler, h);
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(trigger);

    trigger();
    EXPECT_TRUE(calls.isEmpty());
    QCoreApplication::processEvents();
    trigger();
    QCoreApplication::processEvents();
    trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("show:hotkey"), QStringLiteral("close"), QStringLiteral("show:hotkey")}));
}

TEST_F(AppDelegateTest, TrayGuideClosureOpensTheFirstPage)
{
    std::function<void()> guide;
    std::optional<bool> shown;
    AppDelegate::Hooks h;
    h.createStatusItem = [&](std::function<void()> g) { guide = std::move(g); };
    h.showOnboarding = [&](bool atPermissions) { shown = atPermissions; };
    settings.settings().setOnboardingCompleted(true);
    AppDelegate delegate(settings.settings(), history, scheduler, h);
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(guide);
    EXPECT_FALSE(shown.has_value());
    guide();
    EXPECT_EQ(shown, false);
}

TEST_F(AppDelegateTest, QuitWritesTheHistoryAtOnceAndClearsWhenAsked)
{
    history.ingest(textCapture(QStringLiteral("keep me")));
    history.togglePin(history.items().first().id);
    history.ingest(textCapture(QStringLiteral("drop me")));
    history.saveNow();
    history.ingest(textCapture(QStringLiteral("unsaved yet")));
    ASSERT_EQ(historyOnDisk().size(), 2);

    {
        AppDelegate delegate(settings.settings(), history, scheduler, {});
        delegate.applicationWillTerminate();
        // Without clearOnQuit the change made just now is on disk, not 0.5 s later.
        EXPECT_EQ(historyOnDisk().size(), 3);
    }

    settings.settings().setClearOnQuit(true);
    AppDelegate delegate(settings.settings(), history, scheduler, {});
    delegate.applicationWillTerminate();
    const QJsonArray onDisk = historyOnDisk();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_EQ(onDisk.first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("keep me"));

    // Quitting is reported more than once (signal, loop end, exit): the work runs once.
    history.ingest(textCapture(QStringLiteral("after quit")));
    delegate.applicationWillTerminate();
    EXPECT_EQ(historyOnDisk().size(), 1);
}

TEST_F(AppDelegateTest, SignInCallbackOpensTheAccountPaneOnlyWhenAccepted)
{
    const struct {
        const char* text;
        bool accepted;
        bool handled;
        bool opened;
    } cases[] = {
        {"tovanelle://auth?code=a&state=b", true, true, true},
        {"tovanelle://auth?code=a&state=b", false, true, false},
        {"", true, false, false},
        {"not a url at all", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool handled = false, opened = false;
        AppDelegate::Hooks h;
        h.handleCallback = [&](const QString&) {
            handled = true;
            return c.accepted;
        };
        h.showAccountSettings = [&] { opened = true; };
        AppDelegate delegate(settings.settings(), history, scheduler, h);
        delegate.handleGetURLEvent(QString::fromLatin1(c.text));
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(AppDelegateTest, PruneTimerAppliesASmallerLimit)
{
    for (int i = 0; i < 5; ++i) {
        history.ingest(textCapture(QStringLiteral("entry %1").arg(i)));
        clock.advance(5);
    }
    ASSERT_EQ(history.items().size(), 5);
    AppDelegate delegate(settings.settings(), history, scheduler, {});
    delegate.applicationDidFinishLaunching();
    settings.settings().setHistoryLimit(2);
    // The setting alone removes nothing; the next timer prune does.
    scheduler.advance((AppDelegate::kPruneIntervalMs - 1) / 1000.0);
    EXPECT_EQ(history.items().size(), 5);
    scheduler.advance(0.001);
    EXPECT_EQ(history.items().size(), 2);
}

// A store made just now has not read its file yet: its ready() comes on a later turn of the loop.
TEST_F(AppDelegateTest, MonitoringStartsOnceTheHistoryIsReadyAndNoOtherStepWaitsForIt)
{
    QStringList calls;
    AppDelegate::Hooks h;
    h.createStatusItem = [&](std::function<void()>) { calls << QStringLiteral("statusItem"); };
    h.startMonitoring = [&] { calls << QStringLiteral("monitor"); };
    h.registerHotKey = [&](std::function<void()>) { calls << QStringLiteral("hotKey"); };
    h.startTesterMode = [&] { calls << QStringLiteral("tester"); };
    settings.settings().setOnboardingCompleted(true);

    HistoryStore loading(dir.filePath(QStringLiteral("loading")), settings.settings(), clock, &sink);
    ASSERT_FALSE(loading.isReady());
    AppDelegate delegate(settings.settings(), loading, scheduler, h);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("statusItem"), QStringLiteral("hotKey"), QStringLiteral("tester")}));

    ASSERT_TRUE(EventLoop::waitUntil([&] { return loading.isReady(); }));
    EventLoop::spin(20);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("statusItem"), QStringLiteral("hotKey"), QStringLiteral("tester"),
                                  QStringLiteral("monitor")}));
}

TEST_F(AppDelegateTest, AQuitBeforeTheHistoryIsReadWritesTheHistoryNotAnEmptyOne)
{
    for (const bool clearOnQuit : {false, true}) {
        SCOPED_TRACE(clearOnQuit ? "clear on quit" : "keep");
        settings.settings().setClearOnQuit(false);
        const QString folder = dir.filePath(clearOnQuit ? QStringLiteral("cleared") : QStringLiteral("kept"));
        {
            HistoryStore earlier(folder, settings.settings(), clock, &sink);
            earlier.ingest(textCapture(QStringLiteral("pinned")));
            earlier.togglePin(earlier.items().first().id);
            earlier.ingest(textCapture(QStringLiteral("second")));
            earlier.ingest(textCapture(QStringLiteral("third")));
            earlier.saveNow();
        }
        settings.settings().setClearOnQuit(clearOnQuit);
        HistoryStore loading(folder, settings.settings(), clock, &sink);
        ASSERT_FALSE(loading.isReady());
        AppDelegate delegate(settings.settings(), loading, scheduler, {});
        delegate.applicationWillTerminate();
        QFile f(loading.fileURL());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).array().size(), clearOnQuit ? 1 : 3);
    }
}

// Settings synchronisation against the local fake web service, with the token in the desktop's Secret
// Service, the settings in a real defaults file and the push debounce on a manual clock.
#include "Core/Online/CloudAccount.h"
#include "Core/Online/CloudSync.h"
#include "Core/Online/Keychain.h"
#include "Core/Online/SyncPayload.h"
#include "Core/Online/WebClient.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingUrlOpener.h"
#include "support/SettingsFixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
using Status = CloudSync::Status;
// Pulls are GETs and pushes are PUTs on this one path, so the tests tell them apart by method. An
// answer set without a method serves both, which means that a reply meant for a pull also meets
// the push that may follow it.
const QByteArray kSync = "/api/sync/tovanelle";

QByteArray record(qint64 version, const QString& blob)
{
    return QJsonDocument(QJsonObject{{u"version"_s, version}, {u"blob"_s, blob}}).toJson(QJsonDocument::Compact);
}

// A synchronisation over settings, a service and an account of its own, for one case of a table.
struct SyncOfItsOwn {
    // The keychain, opener and scheduler are shared with the fixture, so a token changed in one
    // case is seen by the next, and advancing the clock acts on the fixture's scheduler.
    SyncOfItsOwn(Keychain& keychain, UrlOpener& opener, Scheduler& scheduler)
        : account(keychain, client, opener),
          sync(local.settings(), account, keychain, client, *local.defaults, scheduler)
    {
    }
    // Members are built in this order, whatever the initialiser list says: the service before the
    // client that needs its origin, and the account before the synchronisation that uses it.
    SettingsFixture local;
    FakeWebService service;
    WebClient client{ServiceOrigin(service.origin())};
    CloudAccount account;
    CloudSync sync;
};

// Starts a test with a stored token and builds the account and the synchronisation together on
// first use. Until then a test can prepare the keychain and the defaults as an earlier run would
// have left them. Two clocks are at work: the scheduler moves the push delay by hand, while
// network replies need the real event loop, so a test usually advances one and then spins or waits
// on the other.
class CloudSyncTest : public ::testing::Test {
protected:
    CloudSyncTest() { keychain.set(u"tok"_s, u"cloudToken"_s); }
    // These entries outlast the process in the Secret Service, so they are deleted by key while
    // the keychain member still exists.
    ~CloudSyncTest() override
    {
        for (const QString& key : {u"cloudToken"_s, u"cloudEmail"_s, u"cloudTier"_s, u"cloudDeviceID"_s})
            keychain.remove(key);
    }

    AppSettings& settings() { return f.settings(); }
    UserDefaults& defaults() { return *f.defaults; }

    CloudSync& sync()
    {
        if (!m_sync) {
            // The account comes first because the synchronisation is constructed with a reference
            // to the object it points to.
            m_account = std::make_unique<CloudAccount>(keychain, web, opener);
            m_sync = std::make_unique<CloudSync>(settings(), *m_account, keychain, web, defaults(), scheduler);
        }
        return *m_sync;
    }
    CloudAccount& account()
    {
        // Builds both objects, so a test cannot sign out an account that has no synchronisation
        // attached to it.
        sync();
        return *m_account;
    }

    // As if the last synchronisation left this blob at this version.
    void synchronised(qint64 version, const QString& blob)
    {
        // Both keys belong together: the version decides whether a pulled record is newer, and the
        // blob whether the local values have changed. The tests call this before the first use of
        // sync().
        defaults().setInteger(u"cloudSyncBaseVersion"_s, version);
        defaults().setString(u"cloudSyncLastBlob"_s, blob);
    }
    // Computed from the settings as they are at the call, so a reply built with it keeps the
    // values from before a later change.
    QString localBlob() { return SyncPayload::from(settings()).blob(); }

    qsizetype count(const QByteArray& method) const
    {
        qsizetype n = 0;
        for (const auto& r : fake.requests(kSync))
            n += r.method == method;
        return n;
    }
    // The number is a total since the test began: after one pull, waiting for the next one takes
    // 2.
    bool waitFor(const QByteArray& method, qsizetype n)
    {
        return EventLoop::waitUntil([&] { return count(method) >= n; });
    }
    // Use it after waitFor(), because a status that has not yet become syncing would end this wait
    // at once.
    bool settle()
    {
        return EventLoop::waitUntil([&] { return sync().status() != Status::syncing; });
    }
    // Searches from the newest request backwards and gives an empty request if there was no push.
    FakeWebService::Request lastPut() const
    {
        for (qsizetype i = fake.requests(kSync).size() - 1; i >= 0; --i)
            if (fake.requests(kSync)[i].method == "PUT")
                return fake.requests(kSync)[i];
        return {};
    }

    // The client needs the fake's origin and the keychain needs the backend, so these stay in this
    // order.
    SettingsFixture f;
    FakeWebService fake;
    WebClient web{ServiceOrigin(fake.origin())};
    QtKeychainBackend backend{10000, 10000};
    Keychain keychain{backend, u"app.tovanelle.Tovanelle.test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    RecordingUrlOpener opener;
    ManualScheduler scheduler;

private:
    std::unique_ptr<CloudAccount> m_account;
    // Declared after the account so that it is destroyed first, while the account it uses still
    // exists.
    std::unique_ptr<CloudSync> m_sync;
};

TEST_F(CloudSyncTest, ChangesCloseTogetherMakeOnePushTwoSecondsAfterTheLast)
{
    // Version and blob match the reply below, so the first pull finds nothing to do in either
    // direction.
    synchronised(4, localBlob());
    fake.setAnswer(kSync, {200, record(4, localBlob())});
    sync().start();
    ASSERT_TRUE(waitFor("GET", 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sync().status(), Status::idle);
    EXPECT_EQ(count("PUT"), 0) << "unchanged: nothing pushed";

    fake.setAnswer(kSync, {200, R"({"version":5})"});
    // The changes fall at 0, 0.4 and 0.8 s. A delay counted from the first would end at 2.0 s,
    // within the 1.9 s step below; counted from the last it ends at 2.8 s, after the final 0.1 s
    // step.
    settings().setHistoryLimit(100);
    scheduler.advance(0.4);
    settings().setClearOnQuit(true);
    scheduler.advance(0.4);
    settings().setExcludedBundleIDs({u"org.example.Secret"_s});
    scheduler.advance(1.9);
    // The manual clock only fires the timer. A push sent too early would need real event loop time
    // to reach the fake and be counted.
    EventLoop::spin(200);
    EXPECT_EQ(count("PUT"), 0);
    scheduler.advance(0.1);
    ASSERT_TRUE(waitFor("PUT", 1));
    ASSERT_TRUE(settle());

    const auto put = lastPut();
    EXPECT_EQ(put.header("Authorization"), "Bearer tok");
    const QJsonObject body = put.json();
    EXPECT_EQ(body.keys(), (QStringList{u"baseVersion"_s, u"blob"_s, u"deviceId"_s}));
    // The push names the version its values build on, here the 4 stored before; the 5 from the
    // reply becomes the base only afterwards.
    EXPECT_EQ(body.value(u"baseVersion"_s).toInteger(), 4);
    EXPECT_EQ(body.value(u"blob"_s).toString(), localBlob());
    const auto sent = SyncPayload::fromBlob(body.value(u"blob"_s).toString());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->historyLimit, 100);
    EXPECT_EQ(sent->clearOnQuit, true);
    EXPECT_EQ(sent->excludedBundleIDs, QStringList{u"org.example.Secret"_s});
    EXPECT_EQ(body.value(u"deviceId"_s).toString(), keychain.get(u"cloudDeviceID"_s));
    EXPECT_EQ(defaults().integer(u"cloudSyncBaseVersion"_s), 5);
    EXPECT_EQ(defaults().string(u"cloudSyncLastBlob"_s), localBlob());

    // A setting that is not synchronised: the push finds the blob unchanged and sends nothing.
    settings().setMonitoringPaused(true);
    scheduler.advance(2.5);
    EventLoop::spin(200);
    EXPECT_EQ(count("PUT"), 1);
}

TEST_F(CloudSyncTest, NothingIsSentWhileSwitchedOffOrWithoutATokenAndSwitchingOnPulls)
{
    // The blob is taken before the limit becomes 42 and no base version is stored, so the pull
    // after switching on finds a newer record and has nothing to push.
    fake.setAnswer(kSync, {200, record(1, localBlob())});
    defaults().setBool(u"cloudSyncEnabled"_s, false);
    sync().start();
    settings().setHistoryLimit(42);
    // Well past the two seconds of the push delay, so a push scheduled in spite of the switch
    // would have fired.
    scheduler.advance(5);
    EventLoop::spin(200);
    EXPECT_TRUE(fake.requests().isEmpty());

    // Switching on pulls without any advance of the clock; the delay applies to pushes of local
    // changes.
    sync().setEnabled(true);
    EXPECT_EQ(defaults().boolean(u"cloudSyncEnabled"_s), true);
    ASSERT_TRUE(waitFor("GET", 1));
    ASSERT_TRUE(settle());

    // The token disappears while the synchronisation is running, so it has to be looked up at the
    // time of sending and not just at the start.
    keychain.remove(u"cloudToken"_s);
    settings().setHistoryLimit(43);
    scheduler.advance(5);
    sync().setEnabled(true);
    EventLoop::spin(200);
    // The one request is the pull made when it was switched on.
    EXPECT_EQ(fake.requests().size(), 1);

    // An empty token is none: nothing goes out without credentials.
    keychain.set(QString(), u"cloudToken"_s);
    settings().setHistoryLimit(44);
    scheduler.advance(5);
    sync().setEnabled(true);
    EventLoop::spin(200);
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(CloudSyncTest, APullDecidesBetweenPushingTheLocalValuesKeepingThemAndApplyingTheRemoteOnes)
{
    // Stands for another device: its limit and language differ from a fresh fixture's, so applied
    // values can be told from kept ones.
    SettingsFixture remoteDevice;
    remoteDevice.settings().setHistoryLimit(77);
    remoteDevice.settings().setLanguageCode(u"ja"_s);
    const QString remote = SyncPayload::from(remoteDevice.settings()).blob();

    enum class Expect { push, idle, apply };
    struct Case {
        const char* name;
        QByteArray reply;
        bool localChanged; // local values differ from the last synchronised blob
        Expect expect;
    };
    // Every case starts from base version 3. A reply without a blob, or without a numeric version
    // above 0, counts as no record and is answered with a push. Versions 2 and 3 keep the local
    // values and push only if these changed; version 4 is applied even over a local change.
    const Case cases[] = {
        {"no record yet (version 0)", record(0, remote), false, Expect::push},
        {"no record yet (no blob)", R"({"version":9})", false, Expect::push},
        {"version not a number", R"({"version":"9","blob":"{}"})", false, Expect::push},
        {"same version, nothing changed", record(3, remote), false, Expect::idle},
        {"older version, nothing changed", record(2, remote), false, Expect::idle},
        {"same version, local change", record(3, remote), true, Expect::push},
        {"newer version", record(4, remote), false, Expect::apply},
        {"newer version over a local change", record(4, remote), true, Expect::apply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncOfItsOwn own(keychain, opener, scheduler);
        own.local.defaults->setInteger(u"cloudSyncBaseVersion"_s, 3);
        own.local.defaults->setString(u"cloudSyncLastBlob"_s, SyncPayload::from(own.local.settings()).blob());
        // Changed after the blob was stored as the last synchronised one, which is what makes it
        // count as a local change.
        if (c.localChanged)
            own.local.settings().setAlwaysPlainText(true);
        // Taken before the start, because a pull that applies the remote record overwrites these
        // settings.
        const QString localValues = SyncPayload::from(own.local.settings()).blob();
        own.service.setAnswer(kSync, {200, c.reply});

        own.sync.start();
        ASSERT_TRUE(EventLoop::waitUntil([&] { return !own.service.requests(kSync).isEmpty(); }));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return own.sync.status() != Status::syncing; }));
        // A push that follows the pull gets time to reach the service before the requests are
        // counted.
        EventLoop::spin(100);
        // Applied values are not pushed back.
        scheduler.advance(3);
        EventLoop::spin(200);

        const auto requests = own.service.requests(kSync);
        switch (c.expect) {
        case Expect::push:
            ASSERT_EQ(requests.size(), 2);
            EXPECT_EQ(requests[1].method, "PUT");
            EXPECT_EQ(requests[1].json().value(u"blob"_s).toString(), localValues);
            break;
        case Expect::idle:
            EXPECT_EQ(requests.size(), 1);
            EXPECT_EQ(own.sync.status(), Status::idle);
            break;
        case Expect::apply:
            // Applying changes the settings just as a user would, yet no push may follow, or
            // devices would keep sending each other their own values.
            EXPECT_EQ(requests.size(), 1);
            EXPECT_EQ(own.sync.status(), Status::idle);
            EXPECT_EQ(own.local.settings().historyLimit(), 77);
            EXPECT_EQ(own.local.settings().languageCode(), u"ja"_s);
            // The remote device left this setting off, so the local change to true is overwritten
            // in the case that made one.
            EXPECT_FALSE(own.local.settings().alwaysPlainText());
            EXPECT_EQ(own.local.defaults->integer(u"cloudSyncBaseVersion"_s), 4);
            EXPECT_EQ(own.local.defaults->string(u"cloudSyncLastBlob"_s), remote);
            break;
        }
    }
}

TEST_F(CloudSyncTest, AConflictingPushEndsWithTheServicesValuesApplied)
{
    SettingsFixture remoteDevice;
    remoteDevice.settings().setHistoryRetentionDays(14);
    const QString remote = SyncPayload::from(remoteDevice.settings()).blob();
    // Base version 6 is the same as that of the remote record used later, so an ordinary pull
    // would keep the local values and push them.
    synchronised(6, localBlob());
    fake.setAnswer(kSync, {200, record(6, localBlob())});
    sync().start();
    ASSERT_TRUE(waitFor("GET", 1));
    ASSERT_TRUE(settle());

    // The service's record moved on meanwhile; its version is not even newer than ours.
    // The conflict's reply comes late enough for the pull that follows it to find the record.
    fake.setAnswer(kSync, {409, "{}", 300});
    settings().setRestoreClipboardAfterPaste(true);
    scheduler.advance(2);
    ASSERT_TRUE(waitFor("PUT", 1));
    // Swapped while the 409 is still held back for 300 ms: the push gets its conflict, and the
    // pull it causes gets this record.
    fake.setAnswer(kSync, {200, record(6, remote)});
    ASSERT_TRUE(waitFor("GET", 2));
    ASSERT_TRUE(settle());

    EXPECT_EQ(sync().status(), Status::idle);
    // Applied although version 6 is not above the base 6, so a pull after a conflict does not go
    // by the version comparison.
    EXPECT_EQ(settings().historyRetentionDays(), 14);
    EXPECT_FALSE(settings().restoreClipboardAfterPaste()) << "the local change is lost to the service's";
    EXPECT_EQ(defaults().string(u"cloudSyncLastBlob"_s), remote);
    scheduler.advance(3);
    EventLoop::spin(200);
    EXPECT_EQ(count("PUT"), 1);
}

TEST_F(CloudSyncTest, RepliesWithoutVersionAndRefusedTokensLeaveTheAccountAlone)
{
    synchronised(8, u"{}"_s);
    fake.setAnswer(kSync, {200, "{}"}); // no record: pushes; the push reply has no version either
    sync().start();
    ASSERT_TRUE(waitFor("PUT", 1));
    ASSERT_TRUE(settle());
    // A push reply without a version leaves the base at 8, but the blob just sent is still
    // remembered, so the same values are not taken for a change next time.
    EXPECT_EQ(defaults().integer(u"cloudSyncBaseVersion"_s), 8);
    EXPECT_EQ(defaults().string(u"cloudSyncLastBlob"_s), localBlob());

    fake.setAnswer(kSync, {401, "{}"});
    // Calling this while it is already on serves as a way to ask for another pull.
    sync().setEnabled(true);
    ASSERT_TRUE(waitFor("GET", 2));
    ASSERT_TRUE(settle());
    // A 401 ends a pull as idle, while the same status on a push and a 503 on a pull end as error
    // further down.
    EXPECT_EQ(sync().status(), Status::idle);
    // A refusal on this path does not sign the user out and leaves the token in the keychain.
    EXPECT_TRUE(account().state().signedIn);
    EXPECT_EQ(keychain.get(u"cloudToken"_s), u"tok"_s);

    settings().setHistoryLimit(12);
    scheduler.advance(2);
    ASSERT_TRUE(waitFor("PUT", 2));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sync().status(), Status::error);

    fake.setAnswer(kSync, {503, "{}"});
    sync().setEnabled(true);
    ASSERT_TRUE(waitFor("GET", 3));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sync().status(), Status::error);
}

TEST_F(CloudSyncTest, SigningOutForgetsWhatWasSynchronisedAndLateRepliesDoNotBringItBack)
{
    synchronised(3, u"{}"_s);
    // Version 9 is above the base 3, so without the sign-out this record would be applied and its
    // version stored. The 400 ms keep it under way until then.
    fake.setAnswer(kSync, {200, record(9, localBlob()), 400});
    sync().start();
    ASSERT_TRUE(waitFor("GET", 1));
    account().signOut();
    // Checked straight after signOut(), without the event loop: both entries are cleared within
    // that call.
    EXPECT_EQ(defaults().integer(u"cloudSyncBaseVersion"_s), std::nullopt);
    EXPECT_EQ(defaults().string(u"cloudSyncLastBlob"_s), std::nullopt);
    // Outlasts the 400 ms, so the late record has arrived and had its chance to write the entries
    // again.
    EventLoop::spin(700);
    EXPECT_EQ(defaults().integer(u"cloudSyncBaseVersion"_s), std::nullopt);
    EXPECT_EQ(defaults().string(u"cloudSyncLastBlob"_s), std::nullopt);

    // A push pending at the sign-out is dropped with it.
    keychain.set(u"tok-2"_s, u"cloudToken"_s);
    settings().setHistoryLimit(31);
    // The change above has started the two-second delay; the 3 s that follow would fire it if the
    // sign-out had left it scheduled.
    account().signOut();
    scheduler.advance(3);
    EventLoop::spin(200);
    EXPECT_EQ(count("PUT"), 0);
}

// A launch with a stored token publishes the account twice (read from the keychain, then refreshed): one pull
// serves both, whichever answer comes first, and a new token pulls again.
TEST_F(CloudSyncTest, ALaunchWithAStoredTokenPullsOnceWhicheverAnswerComesFirst)
{
    // The two delays put the answers 300 ms apart in either order, so neither result depends on
    // chance timing.
    const struct {
        const char* name;
        int refreshDelayMs;
        int pullDelayMs;
    } orders[] = {{"refresh answered first", 0, 300}, {"pull answered first", 300, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        SyncOfItsOwn own(keychain, opener, scheduler);
        own.service.setAnswer(kSync, {200, R"({"version":0})", order.pullDelayMs}); // no record: the pull pushes
        // A separate answer for PUT lets the push succeed with a version while pulls on the same
        // path still report no record.
        own.service.setAnswer("PUT", kSync, {200, R"({"version":1})"});
        own.service.setAnswer("/api/me", {200, R"({"email":"a@example.org","tier":"free"})", order.refreshDelayMs});
        QSignalSpy published(&own.account, &CloudAccount::stateChanged);

        own.sync.start();
        own.account.start();
        ASSERT_TRUE(EventLoop::waitUntil([&] { return published.size() == 1; }));
        // Both conditions are needed: idle alone also holds before the pull begins, and two
        // requests alone may leave the push unanswered.
        ASSERT_TRUE(EventLoop::waitUntil(
            [&] { return own.service.requests(kSync).size() == 2 && own.sync.status() == Status::idle; }));
        // Longer than the 300 ms of the slower answer, so a second pull caused by it would show up
        // in the count.
        EventLoop::spin(500);
        scheduler.advance(3);
        EventLoop::spin(200);
        const auto requests = own.service.requests(kSync);
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[1].method, "PUT");
        for (const auto& r : requests)
            EXPECT_EQ(r.header("Authorization"), "Bearer tok");

        // Signed in again with another token: that is a sign-in of its own and pulls.
        keychain.set(u"tok-2"_s, u"cloudToken"_s);
        // The reply is the same as before, so it is the changed token, not the email or tier, that
        // leads to the new pull.
        own.account.refresh();
        ASSERT_TRUE(EventLoop::waitUntil([&] { return own.service.requests(kSync).size() == 3; }));
        EXPECT_EQ(own.service.requests(kSync)[2].method, "GET");
        EXPECT_EQ(own.service.requests(kSync)[2].header("Authorization"), "Bearer tok-2");
        ASSERT_TRUE(EventLoop::waitUntil([&] { return own.sync.status() == Status::idle; }));
        // The next order expects "Bearer tok" again, and the keychain is shared between them.
        keychain.set(u"tok"_s, u"cloudToken"_s);
    }
}

// A service that answers every push with a conflict and every pull with "no record" would have the pushes
// and forced pulls chase each other at network speed: the forced pull's push goes out once, and then
// nothing more until a local change, which waits longer after each conflict in a row.
TEST_F(CloudSyncTest, AServiceThatRefusesEveryPushIsNotAskedAgainUntilTheNextChangeAndThenLater)
{
    fake.setAnswer("GET", kSync, {200, R"({"version":0})"});
    fake.setAnswer("PUT", kSync, {409, "{}"});
    sync().start();
    // Pull, push (refused), forced pull, its one push (refused): then it waits.
    ASSERT_TRUE(waitFor("PUT", 2));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return sync().status() == Status::error; }));
    // Real time would expose a loop driven by replies, and the 60 s on the manual clock a retry
    // left on a timer.
    EventLoop::spin(1000);
    scheduler.advance(60);
    EventLoop::spin(300);
    EXPECT_EQ(count("GET"), 2);
    EXPECT_EQ(count("PUT"), 2);

    // Two conflicts in a row: a local change waits 2 s × 2² before it is pushed.
    settings().setHistoryLimit(61);
    // The wait is 8 s, so 7.9 s must send nothing and the next 0.1 s must send the push.
    scheduler.advance(7.9);
    EventLoop::spin(300);
    EXPECT_EQ(count("PUT"), 2);
    scheduler.advance(0.1);
    // The total goes from 2 to 4: the change is pushed and refused, a forced pull follows, and its
    // single push is refused as well. That makes four conflicts in a row.
    ASSERT_TRUE(waitFor("PUT", 4));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return sync().status() == Status::error; }));
    EventLoop::spin(500);
    EXPECT_EQ(count("GET"), 3);
    EXPECT_EQ(count("PUT"), 4);

    // Four in a row: 2 s × 2⁴. Once the service takes a push, the next change waits the usual 2 s.
    fake.setAnswer("PUT", kSync, {200, R"({"version":3})"});
    settings().setHistoryLimit(62);
    // The wait has grown to 2 × 16 = 32 s, reached by 31.9 and 0.1.
    scheduler.advance(31.9);
    EventLoop::spin(300);
    EXPECT_EQ(count("PUT"), 4);
    scheduler.advance(0.1);
    ASSERT_TRUE(waitFor("PUT", 5));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return sync().status() == Status::idle; }));
    EXPECT_EQ(defaults().integer(u"cloudSyncBaseVersion"_s), 3);
    settings().setHistoryLimit(63);
    // The accepted push has reset the row of conflicts; otherwise 2 s would be too short for this
    // push to go out.
    scheduler.advance(2);
    ASSERT_TRUE(waitFor("PUT", 6));
    // Still the three pulls from the conflicts: a push that succeeds is not followed by one.
    EXPECT_EQ(count("GET"), 3);
}

} // namespace

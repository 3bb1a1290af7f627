// The built application with a token in the desktop's Secret Service and its web service origin at the
// local fake service: the launch refreshes the account and pulls the settings with that token, also when an
// earlier build stored it.
#include "Core/Online/Keychain.h"
#include "Platform/AppInfo.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/TempHome.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Each test runs the real binary as a child process against two outside parties: a fake web
// service that records requests, and the desktop's keychain, which the test reads and writes
// directly. The fixture points the child at both through its environment, waits for the instance
// socket, then judges the launch by recorded requests and keychain entries. A token has to be
// stored before the start, since the launch itself is what uses it.
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");
const QByteArray kSync = "/api/sync/tovanelle";

// Unreadable files are skipped, so false means that no file which could be opened contains the
// text.
bool anyFileHolds(const QString& folder, const QByteArray& text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

class AccountLaunch : public ::testing::Test {
protected:
    AccountLaunch()
    {
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/runtime"_s);
        env.insert(u"TOVANELLE_SERVICE_ORIGIN"_s, fake.origin());
    }
    ~AccountLaunch() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
        for (const QString& key : {u"cloudToken"_s, u"cloudEmail"_s, u"cloudTier"_s, u"cloudDeviceID"_s}) {
            keychain.remove(key);
            earlierBuilds.remove(key);
        }
    }

    // The socket file appearing under the private runtime folder is the sign that the instance is
    // up; false after ten seconds without it.
    bool startApp()
    {
        app.setProcessEnvironment(env);
        app.start(kBinary, {});
        return EventLoop::waitUntil(
            [&] { return QFile::exists(home.path() + u"/runtime/app.tovanelle.Tovanelle/instance.sock"_s); }, 10000);
    }
    qsizetype requests(const QByteArray& path, const QByteArray& method) const
    {
        qsizetype n = 0;
        for (const auto& r : fake.requests(path))
            n += r.method == method;
        return n;
    }

    TempHome home;
    FakeWebService fake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QtKeychainBackend backend{10000, 10000};
    Keychain keychain{backend, Keychain::serviceFor(AppInfo::bundleIdentifier())};
    // Where builds before the service name had its suffix kept the items.
    Keychain earlierBuilds{backend, AppInfo::bundleIdentifier()};
    QProcess app;
};

TEST_F(AccountLaunch, AStoredTokenIsRefreshedAndCarriedByThePullsAndTheFirstPush)
{
    const QString token = u"e2e-token-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    keychain.set(token, u"cloudToken"_s);
    fake.setAnswer("/api/me", {200, R"({"email":"e2e@example.org","tier":"pro"})"});
    fake.setAnswer(kSync, {200, R"({"version":0})"}); // no record yet: the launch pushes the local values

    ASSERT_TRUE(startApp());
    const QByteArray bearer = "Bearer " + token.toUtf8();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !fake.requests("/api/me").isEmpty(); }, 10000));
    EXPECT_EQ(fake.requests("/api/me").first().header("Authorization"), bearer);
    ASSERT_TRUE(
        EventLoop::waitUntil([&] { return requests(kSync, "GET") >= 1 && requests(kSync, "PUT") >= 1; }, 10000));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return keychain.get(u"cloudTier"_s) == u"pro"_s; }, 10000));
    EXPECT_EQ(keychain.get(u"cloudEmail"_s), u"e2e@example.org"_s);
    // The refresh publishes the account once more; the pull made when synchronisation started serves it.
    EventLoop::spin(1000);
    EXPECT_EQ(requests(kSync, "GET"), 1);
    EXPECT_EQ(requests(kSync, "PUT"), 1);
    for (const auto& r : fake.requests(kSync))
        EXPECT_EQ(r.header("Authorization"), bearer) << r.method.constData();

    // A callback when no sign-in is pending is refused: nothing is exchanged.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(kBinary, {u"tovanelle://auth?code=abc&state=def"_s});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EventLoop::spin(300);
    EXPECT_TRUE(fake.requests("/api/app/token").isEmpty());

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(5000));
    EXPECT_FALSE(anyFileHolds(home.path(), token.toUtf8()));
}

// Builds before this one kept the items under the bare bundle identifier: the launch moves them, so the user
// stays signed in, and leaves nothing behind under the old name.
TEST_F(AccountLaunch, ItemsAnEarlierBuildStoredAreMovedAndKeepTheUserSignedIn)
{
    const QString token = u"e2e-earlier-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QList<std::pair<QString, QString>> items = {{u"cloudToken"_s, token},
                                                      {u"cloudEmail"_s, u"old@example.org"_s},
                                                      {u"cloudTier"_s, u"team"_s},
                                                      {u"cloudDeviceID"_s, u"EARLIER-DEVICE"_s}};
    for (const auto& [key, value] : items)
        earlierBuilds.set(value, key);
    fake.setAnswer("/api/me", {500, "{}"}); // the refresh changes nothing: what is stored is what was moved
    fake.setAnswer(kSync, {200, R"({"version":0})"});

    ASSERT_TRUE(startApp());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !fake.requests("/api/me").isEmpty(); }, 10000))
        << "the moved token did not count as signed in";
    EXPECT_EQ(fake.requests("/api/me").first().header("Authorization"), "Bearer " + token.toUtf8());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return requests(kSync, "PUT") >= 1; }, 10000));
    EXPECT_EQ(fake.requests(kSync).last().json().value(u"deviceId"_s).toString(), u"EARLIER-DEVICE"_s);
    for (const auto& [key, value] : items) {
        EXPECT_EQ(keychain.get(key), value) << key.toStdString();
        EXPECT_EQ(earlierBuilds.get(key), std::nullopt) << key.toStdString();
    }

    // The next launch finds everything in place and moves nothing back.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(5000));
    const qsizetype before = fake.requests("/api/me").size();
    ASSERT_TRUE(startApp());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return fake.requests("/api/me").size() > before; }, 10000));
    EXPECT_EQ(keychain.get(u"cloudToken"_s), token);
    EXPECT_EQ(earlierBuilds.get(u"cloudToken"_s), std::nullopt);
}

TEST_F(AccountLaunch, WithoutATokenNothingIsAsked)
{
    ASSERT_TRUE(startApp());
    // Absence can only be shown by waiting: a launch that did send something gets 1.5 seconds to
    // do so.
    EventLoop::spin(1500);
    EXPECT_TRUE(fake.requests().isEmpty());
}

} // namespace

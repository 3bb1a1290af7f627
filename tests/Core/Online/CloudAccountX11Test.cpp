// The account against the local fake web service, with its credentials in the desktop's Secret Service.
#include "Core/Online/CloudAccount.h"
#include "Core/Online/Keychain.h"
#include "Core/Online/WebClient.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/RecordingUrlOpener.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
using State = CloudAccount::State;

// Gives a test its own fake service, a keychain under a random service name and an account that is
// built on first use. A sign-in runs from the page the opener recorded, through a callback with
// that page's state value, to a POST at the fake's token path, and its result shows in the
// account's state and in the keychain. Entries a test wants the account to find must be stored
// before the first call of account(). Requests and replies move only while the event loop runs,
// hence the waits between a step and its check.
class CloudAccountTest : public ::testing::Test {
protected:
    // The entries live in the Secret Service and outlast the process, so they are removed by name
    // here, also after a failed assertion. The body runs before the members are destroyed, so the
    // keychain still works. A new key that the account stores has to join this list.
    ~CloudAccountTest() override
    {
        for (const QString& key : {u"cloudToken"_s, u"cloudEmail"_s, u"cloudTier"_s, u"cloudDeviceID"_s})
            keychain.remove(key);
    }

    CloudAccount& account()
    {
        if (!m_account)
            m_account = std::make_unique<CloudAccount>(keychain, web, opener);
        return *m_account;
    }

    // Starts a sign-in; the state value of the page it opened.
    QString signIn()
    {
        // The page is opened before this call returns, so the address can be read on the next line
        // without running the event loop.
        account().signIn();
        // The last address counts because a test may start several sign-ins. The value uses the
        // base64url alphabet, which needs no escaping, so it can be pasted straight into a
        // callback.
        return QUrlQuery(opener.opened.last()).queryItemValue(u"state"_s);
    }

    // Signs in through the browser and the exchange; true once signed in.
    bool signInAs(const QByteArray& tokenReply)
    {
        fake.setAnswer("/api/app/token", {200, tokenReply});
        // A test may sign in twice, so the exchange is recognised by growth of the count: with one
        // earlier request, the wait below ends at the second.
        const qsizetype before = fake.requests("/api/app/token").size();
        if (!account().handleCallback(u"tovanelle://auth?code=the-code&state="_s + signIn()))
            return false;
        // The signed-in state alone would not do as a first condition, since an account that is
        // signed in already meets it before the new exchange has gone out.
        return EventLoop::waitUntil([&] { return fake.requests("/api/app/token").size() > before; }) &&
               EventLoop::waitUntil([&] { return account().state().signedIn; });
    }

    // Returns void because ASSERT_TRUE needs it. A timeout marks the test as failed but leaves
    // only this helper, so the caller's next lines still run. The count is a total since the test
    // began, not the number of new requests.
    void waitForRequests(const QByteArray& path, qsizetype count)
    {
        ASSERT_TRUE(EventLoop::waitUntil([&] { return fake.requests(path).size() >= count; })) << path.constData();
    }

    // The order of these members matters: the client takes the fake's origin and the keychain
    // takes the backend, so each must be constructed before its user.
    FakeWebService fake;
    WebClient web{ServiceOrigin(fake.origin())};
    QtKeychainBackend backend{10000, 10000};
    // A fresh UUID for each test keeps entries of other tests, parallel runs and the desktop's
    // user out of sight.
    Keychain keychain{backend, u"app.tovanelle.Tovanelle.test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    RecordingUrlOpener opener;

private:
    // Declared after the objects it is built from, so it is destroyed before them.
    std::unique_ptr<CloudAccount> m_account;
};

// Every message this process logs while it lives.
class LoggedMessages {
public:
    // The old handler is saved by the initialiser and the list is emptied afterwards, so messages
    // left by an earlier instance do not count.
    LoggedMessages() : m_previous(qInstallMessageHandler(&LoggedMessages::record)) { all().clear(); }
    ~LoggedMessages() { qInstallMessageHandler(m_previous); }
    static QStringList& all()
    {
        // Static because a Qt message handler is a plain function pointer and has no object to
        // write to. The list therefore also survives the instance.
        static QStringList messages;
        return messages;
    }

private:
    // Nothing is passed on to the previous handler, so these messages do not show in the test's
    // output while an instance lives.
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { all().append(message); }
    QtMessageHandler m_previous;
};

// Accepts the unpadded URL form: "+", "/" and "=" fail the pattern. The length is compared first
// and must match exactly.
bool isBase64Url(const QString& text, qsizetype length)
{
    static const QRegularExpression alphabet(u"^[A-Za-z0-9_-]+$"_s);
    return text.size() == length && alphabet.match(text).hasMatch();
}

TEST_F(CloudAccountTest, SignInSendsTheVerifierBehindThePagesChallengeAndKeepsTheTokenInTheKeychain)
{
    // Has to exist before the sign-in starts, or messages from its first steps would escape the
    // search for secrets at the end.
    LoggedMessages logged;
    account().signIn();
    ASSERT_EQ(opener.opened.size(), 1);
    const QUrl page = opener.opened.first();
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), fake.origin() + u"/app/connect"_s);
    const QUrlQuery query(page);
    const auto items = query.queryItems();
    // Exactly three items, in a fixed order: the checks below go by index, and an extra parameter
    // on the page's address fails here.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], qMakePair(u"app"_s, u"tovanelle"_s));
    EXPECT_EQ(items[1].first, u"challenge"_s);
    EXPECT_EQ(items[2].first, u"state"_s);
    // A SHA-256 digest has 32 bytes, or 256 bits. At 6 bits a character that takes 43 characters
    // once the padding is left off.
    EXPECT_TRUE(isBase64Url(items[1].second, 43)) << items[1].second.toStdString();
    EXPECT_TRUE(isBase64Url(items[2].second, 22)) << items[2].second.toStdString();

    fake.setAnswer("/api/app/token", {200, R"({"token":"tok-1","email":"ann@example.org","tier":"pro"})"});
    EXPECT_TRUE(account().handleCallback(u"tovanelle://auth?code=c0de&state="_s + items[2].second));
    waitForRequests("/api/app/token", 1);
    const auto exchange = fake.requests("/api/app/token").first();
    EXPECT_EQ(exchange.method, "POST");
    // There is no token yet at this point; the code and the verifier are what the exchange has to
    // show.
    EXPECT_FALSE(exchange.hasHeader("Authorization"));
    const QJsonObject body = exchange.json();
    // QJsonObject returns its keys sorted, so this comparison does not depend on the order in the
    // body, and an additional field would fail it.
    EXPECT_EQ(body.keys(), (QStringList{u"code"_s, u"deviceId"_s, u"verifier"_s}));
    EXPECT_EQ(body.value(u"code"_s).toString(), u"c0de"_s);
    const QString verifier = body.value(u"verifier"_s).toString();
    EXPECT_TRUE(isBase64Url(verifier, 43));
    // The page saw only the hash, and the verifier itself first leaves in the exchange, which lets
    // a service tie the two together. The hash is taken over the verifier's text, not over the
    // bytes that text decodes to.
    EXPECT_EQ(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
              items[1].second.toLatin1());

    // The request reaching the fake does not mean that its reply has been handled, so the state
    // needs a wait of its own.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return account().state().signedIn; }));
    EXPECT_EQ(account().state(), State::signedInAs(u"ann@example.org"_s, u"pro"_s));
    EXPECT_EQ(keychain.get(u"cloudToken"_s), u"tok-1"_s);
    EXPECT_EQ(keychain.get(u"cloudEmail"_s), u"ann@example.org"_s);
    EXPECT_EQ(keychain.get(u"cloudTier"_s), u"pro"_s);
    EXPECT_EQ(keychain.get(u"cloudDeviceID"_s), body.value(u"deviceId"_s).toString());
    EXPECT_EQ(body.value(u"deviceId"_s).toString().size(), 36);

    // The token, the code and the verifier would each be enough to act for the user or help finish
    // a sign-in, so none may appear even inside a longer message.
    for (const QString& secret : {u"tok-1"_s, u"c0de"_s, verifier})
        for (const QString& message : LoggedMessages::all())
            EXPECT_FALSE(message.contains(secret)) << message.toStdString();

    // A new account object reads the same state back from the keychain, without a request.
    const qsizetype requests = fake.requests().size();
    CloudAccount again(keychain, web, opener);
    EXPECT_EQ(again.state(), State::signedInAs(u"ann@example.org"_s, u"pro"_s));
    EXPECT_EQ(fake.requests().size(), requests);
}

TEST_F(CloudAccountTest, OnlyTheCallbackOfThePendingSignInIsAccepted)
{
    EXPECT_FALSE(account().handleCallback(u"tovanelle://auth?code=c&state=anything"_s)) << "nothing pending";

    const QString first = signIn();
    const QString second = signIn();
    // With equal values the first row below would carry the pending state and prove nothing about
    // earlier sign-ins.
    ASSERT_NE(first, second);
    // Most rows are one change away from a callback that would be accepted, so a refusal can be
    // put down to that change. The spellings "Auth" and "AUTH" need a look at the raw text,
    // because QUrl lowers the case of a host when it parses.
    const QString refused[] = {
        u"tovanelle://auth?code=c&state="_s + first, // an earlier sign-in's
        u"tovanelle://Auth?code=c&state="_s + second,
        u"tovanelle://AUTH?code=c&state="_s + second,
        u"tovanelle://login?code=c&state="_s + second,
        u"tovanelle://auth.example?code=c&state="_s + second,
        u"tovanelle://auth?state="_s + second,
        u"tovanelle://auth?code=c"_s,
        u"tovanelle://auth?code&state="_s + second,
        u"tovanelle://auth?code=&state="_s + second,
        u"tovanelle://auth?code=c&state="_s,
        u"tovanelle://auth?code=c&state=x&state="_s + second, // the first "state" counts
        u"tovanelle://auth?code=c&state="_s + second + u"x"_s,
        u"tovanelle:auth?code=c&state="_s + second,
        u"not a url"_s,
    };
    // A row accepted by mistake would use up the pending sign-in and make the acceptance below
    // fail too, so the first failure is the one to read.
    for (const QString& url : refused)
        EXPECT_FALSE(account().handleCallback(url)) << url.toStdString();
    EXPECT_TRUE(fake.requests("/api/app/token").isEmpty());

    // Refusals leave the pending sign-in as it was; the first "code" counts.
    const QString accepted = u"tovanelle://auth?code=c1&code=c2&state="_s + second;
    // Acceptance uses up the pending sign-in, which is why the same address is refused on the next
    // line.
    EXPECT_TRUE(account().handleCallback(accepted));
    EXPECT_FALSE(account().handleCallback(accepted)) << "the same callback twice";
    waitForRequests("/api/app/token", 1);
    EXPECT_EQ(fake.requests("/api/app/token").first().json().value(u"code"_s).toString(), u"c1"_s);
}

TEST_F(CloudAccountTest, ExchangeRepliesDecideTheState)
{
    struct Case {
        FakeWebService::Answer answer;
        State expected;
    };
    // A sign-in needs a successful status (200 and 201 both count) and a JSON object with a
    // non-empty string as token. The email and tier are optional: a missing or wrongly typed one
    // becomes an empty email or the tier "free".
    const Case cases[] = {
        {{200, R"({"token":"t"})"}, State::signedInAs(QString(), u"free"_s)},
        {{200, R"({"token":"t","email":"b@example.org","tier":"team"})"},
         State::signedInAs(u"b@example.org"_s, u"team"_s)},
        {{201, R"({"token":"t","email":7,"tier":null})"}, State::signedInAs(QString(), u"free"_s)},
        {{200, "not json"}, State::signedOut()},
        {{200, R"(["token","t"])"}, State::signedOut()},
        {{200, R"({"email":"b@example.org"})"}, State::signedOut()},
        {{200, R"({"token":42})"}, State::signedOut()},
        // An empty token would sign in an account whose requests then go out without credentials.
        {{200, R"({"token":"","email":"b@example.org"})"}, State::signedOut()},
        {{500, R"({"token":"t"})"}, State::signedOut()},
        {{401, "{}"}, State::signedOut()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.body.toStdString() + " " + std::to_string(c.answer.status));
        // The value comes first and the key second; both are strings, so swapping them would still
        // compile. The old token is put back for each case to show whether a failure touches it.
        keychain.set(u"old-token"_s, u"cloudToken"_s);
        CloudAccount acc(keychain, web, opener);
        QSignalSpy published(&acc, &CloudAccount::stateChanged);
        fake.setAnswer("/api/app/token", c.answer);
        acc.signIn();
        ASSERT_TRUE(acc.handleCallback(u"tovanelle://auth?code=c&state="_s +
                                       QUrlQuery(opener.opened.last()).queryItemValue(u"state"_s)));
        // A failed exchange is published as well, and with the stored token unchanged that signal
        // is what the test can wait for.
        ASSERT_TRUE(EventLoop::waitUntil([&] { return published.size() == 1; }));
        EXPECT_EQ(acc.state(), c.expected);
        if (c.expected.signedIn) {
            EXPECT_EQ(keychain.get(u"cloudToken"_s), u"t"_s);
            EXPECT_EQ(keychain.get(u"cloudEmail"_s), c.expected.email);
            EXPECT_EQ(keychain.get(u"cloudTier"_s), c.expected.tier);
        } else {
            EXPECT_EQ(keychain.get(u"cloudToken"_s), u"old-token"_s) << "a failed exchange keeps what was stored";
        }
    }
}

// A keychain that holds an empty token (as an earlier build stored one a service answered with) signs no one
// in, and no request that needs the account goes out anonymously.
TEST_F(CloudAccountTest, AnEmptyStoredTokenIsNoSignInAndAuthorisesNothing)
{
    // An empty value is still an entry, unlike a missing key, so a check for mere presence would
    // take it for a token.
    keychain.set(QString(), u"cloudToken"_s);
    keychain.set(u"b@example.org"_s, u"cloudEmail"_s);
    EXPECT_EQ(account().state(), State::signedOut());
    EXPECT_EQ(account().storedToken(), std::nullopt);
    account().start();
    account().refresh();
    account().signOut();
    // The absence of a request has no event to wait for, so the loop simply gets time in which one
    // could have gone out.
    EventLoop::spin(300);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(CloudAccountTest, RefreshKeepsEverythingOnAServerErrorAndSignsOutOnlyWhenTheTokenIsRefused)
{
    keychain.set(u"tok"_s, u"cloudToken"_s);
    keychain.set(u"old@example.org"_s, u"cloudEmail"_s);
    keychain.set(u"free"_s, u"cloudTier"_s);
    keychain.set(u"DEVICE"_s, u"cloudDeviceID"_s);
    // The first call of account() builds it here, after the four entries are in place.
    QSignalSpy removed(&account(), &CloudAccount::credentialsRemoved);
    EXPECT_EQ(account().state(), State::signedInAs(u"old@example.org"_s, u"free"_s));

    fake.setAnswer("/api/me", {500, "{}"});
    account().start();
    waitForRequests("/api/me", 1);
    EXPECT_EQ(fake.requests("/api/me").first().header("Authorization"), "Bearer tok");
    // A 500 changes nothing that could be waited for, so the reply gets a fixed time to arrive.
    EventLoop::spin(200);
    EXPECT_EQ(account().state(), State::signedInAs(u"old@example.org"_s, u"free"_s));
    EXPECT_EQ(keychain.get(u"cloudToken"_s), u"tok"_s);

    fake.setAnswer("/api/me", {200, R"({"email":"new@example.org","tier":"pro"})"});
    account().refresh();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return account().state().tier == u"pro"_s; }));
    EXPECT_EQ(keychain.get(u"cloudEmail"_s), u"new@example.org"_s);

    fake.setAnswer("/api/me", {401, "{}"});
    account().refresh();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !account().state().signedIn; }));
    EXPECT_EQ(removed.size(), 1);
    for (const QString& key : {u"cloudToken"_s, u"cloudEmail"_s, u"cloudTier"_s})
        EXPECT_EQ(keychain.get(key), std::nullopt) << key.toStdString();
    // The identifier belongs to the device and not to the sign-in, so it outlives the token.
    EXPECT_EQ(keychain.get(u"cloudDeviceID"_s), u"DEVICE"_s);

    // Without a token nothing is asked.
    account().start();
    EventLoop::spin(200);
    // The three are the start answered 500, the refresh answered 200 and the refresh answered 401;
    // the last start adds none.
    EXPECT_EQ(fake.requests("/api/me").size(), 3);
}

TEST_F(CloudAccountTest, SignOutForgetsAtOnceEvenOfflineAndTheDeviceIdentifierIsReused)
{
    ASSERT_TRUE(signInAs(R"({"token":"tok-a","email":"a@example.org"})"));
    const QString device = *keychain.get(u"cloudDeviceID"_s);

    // The service cannot be reached: the sign-out does not wait for it.
    fake.setAnswer("/api/app/logout", FakeWebService::Answer::silent());
    QSignalSpy published(&account(), &CloudAccount::stateChanged);
    account().signOut();
    // Checked without running the event loop, which proves that the state is published inside
    // signOut() itself.
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(account().state(), State::signedOut());
    for (const QString& key : {u"cloudToken"_s, u"cloudEmail"_s, u"cloudTier"_s})
        EXPECT_EQ(keychain.get(key), std::nullopt) << key.toStdString();
    waitForRequests("/api/app/logout", 1);
    const auto logout = fake.requests("/api/app/logout").first();
    // The keychain entry is gone by now, so the token has to be read for this request before it is
    // removed.
    EXPECT_EQ(logout.header("Authorization"), "Bearer tok-a");
    EXPECT_EQ(logout.body, "{}");

    ASSERT_TRUE(signInAs(R"({"token":"tok-b"})"));
    EXPECT_EQ(fake.requests("/api/app/token").last().json().value(u"deviceId"_s).toString(), device);

    // Signed out already: no request.
    account().signOut();
    account().signOut();
    EventLoop::spin(100);
    // One logout for "tok-a" and one for "tok-b"; the second of the two calls above finds no token
    // and sends nothing.
    EXPECT_EQ(fake.requests("/api/app/logout").size(), 2);
}

TEST_F(CloudAccountTest, AReplyThatArrivesAfterASignOutOrANewerSignInChangesNothing)
{
    // A refresh answered 200 after the user signed out does not sign them back in.
    keychain.set(u"tok-old"_s, u"cloudToken"_s);
    // The last value holds the reply back for 400 ms, which leaves time to sign out while the
    // request is under way.
    fake.setAnswer("/api/me", {200, R"({"email":"old@example.org","tier":"pro"})", 400});
    account().start();
    waitForRequests("/api/me", 1);
    account().signOut();
    // Longer than the 400 ms delay, so the late reply has come in by the time the state is
    // checked.
    EventLoop::spin(700);
    EXPECT_EQ(account().state(), State::signedOut());
    EXPECT_EQ(keychain.get(u"cloudEmail"_s), std::nullopt);

    // An exchange answered after the user signed out does not store its token.
    fake.setAnswer("/api/app/token", {200, R"({"token":"tok-late"})", 400});
    ASSERT_TRUE(account().handleCallback(u"tovanelle://auth?code=c&state="_s + signIn()));
    waitForRequests("/api/app/token", 1);
    account().signOut();
    EventLoop::spin(700);
    EXPECT_EQ(account().state(), State::signedOut());
    EXPECT_EQ(keychain.get(u"cloudToken"_s), std::nullopt);

    // A refresh of the old token answered 401 after a newer sign-in leaves the new token alone.
    keychain.set(u"tok-old"_s, u"cloudToken"_s);
    // The 600 ms must outlast the whole sign-in below, so that the refusal of the old token
    // arrives when the new one is already stored.
    fake.setAnswer("/api/me", {401, "{}", 600});
    account().refresh();
    // The count runs over the whole test: one request from the start above and one from this
    // refresh.
    waitForRequests("/api/me", 2);
    ASSERT_TRUE(signInAs(R"({"token":"tok-new","email":"new@example.org"})"));
    EventLoop::spin(900);
    EXPECT_EQ(account().state(), State::signedInAs(u"new@example.org"_s, u"free"_s));
    EXPECT_EQ(keychain.get(u"cloudToken"_s), u"tok-new"_s);
}

} // namespace

/*
 * Sends requests through the web client to a fake service on the same machine, then checks the
 * reply, the headers and bytes that arrived, and the thread the callback ran on. An Exchange
 * starts a request with run() and keeps what the callback was given; wait() spins the event loop
 * until that has happened. Replies come through the event loop of the context's thread, so a test
 * that does not spin it sees none. Other tests withhold the answer, cut it short or destroy the
 * context to check that failures are reported once and in order.
 */
#include "Core/Online/WebClient.h"

#include "support/EventLoop.h"
#include "support/FakeWebService.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
using Outcome = WebReply::Outcome;

// Sends one request and waits for its reply on this thread.
struct Exchange {
    // Stays empty until the callback has run, so it must not be dereferenced before wait() has
    // returned true.
    std::optional<WebReply> reply;
    QThread* deliveredOn = nullptr;
    bool deliveredInsideSend = false;
    // True only while send() is on the stack. A callback made from inside send() copies that,
    // which is how the tests notice a reply that did not go through the event loop.
    bool sending = false;

    // The callback keeps a pointer to this object, so the Exchange has to live until the reply has
    // come or the context is gone.
    void run(WebClient& client, const WebRequest& request, QObject* context)
    {
        sending = true;
        client.send(request, context, [this](const WebReply& r) {
            reply = r;
            deliveredOn = QThread::currentThread();
            deliveredInsideSend = sending;
        });
        sending = false;
    }
    bool wait(int timeoutMs = 5000)
    {
        return EventLoop::waitUntil([this] { return reply.has_value(); }, timeoutMs);
    }
};

// No token means a request without authorization. An empty token is a different case, which the
// client refuses.
WebRequest post(const QString& path, const QJsonObject& body, std::optional<QString> token = std::nullopt)
{
    WebRequest r;
    r.method = "POST";
    r.path = path;
    r.body = body;
    r.bearerToken = std::move(token);
    r.timeoutMs = 5000;
    return r;
}

class WebClientTest : public ::testing::Test {
protected:
    // The client needs the origin of a running service, so the fake comes first. The context comes
    // last and is destroyed first, so a reply still on its way has no receiver by the time the
    // client goes.
    FakeWebService fake;
    WebClient client{ServiceOrigin(fake.origin())};
    QObject context;
};

TEST_F(WebClientTest, PostsCompactJsonWithBearerAndAnswersOnTheCallersThread)
{
    fake.setAnswer("/api/app/token", {200, R"({"token":"abc","email":"a@b.c"})"});
    Exchange x;
    x.run(client,
          post(QStringLiteral("/api/app/token"), {{u"code"_s, u"c1"_s}, {u"list"_s, QJsonArray{1, 2}}}, u"tok"_s),
          &context);
    ASSERT_TRUE(x.wait());
    // Callers may rely on send() returning before their callback runs.
    EXPECT_FALSE(x.deliveredInsideSend);
    EXPECT_EQ(x.deliveredOn, QThread::currentThread());
    EXPECT_EQ(x.reply->outcome, Outcome::success);
    EXPECT_EQ(x.reply->status, 200);
    EXPECT_EQ(x.reply->object().value(u"token"_s).toString(), u"abc"_s);

    const auto requests = fake.requests("/api/app/token");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
    // A QJsonObject keeps its keys sorted, so this text does not depend on the order in which they
    // were added.
    EXPECT_EQ(requests[0].body, R"({"code":"c1","list":[1,2]})");
}

TEST_F(WebClientTest, NoTokenNoAuthorizationNoBodyNoContentType)
{
    Exchange x;
    // The method is left alone here, and the check below shows that it defaults to GET.
    WebRequest get;
    get.path = QStringLiteral("/api/me");
    x.run(client, get, &context);
    ASSERT_TRUE(x.wait());
    const auto requests = fake.requests("/api/me");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
    EXPECT_TRUE(requests[0].body.isEmpty());
}

// A request meant for an account never goes out without its token.
TEST_F(WebClientTest, ABearerRequestWithAnEmptyTokenIsNotSent)
{
    Exchange x;
    WebRequest get;
    get.path = QStringLiteral("/api/sync/tovanelle");
    // This sets the token to an empty string, which is not the same as leaving it unset: the
    // caller meant to be signed in.
    get.bearerToken = QString();
    x.run(client, get, &context);
    ASSERT_TRUE(x.wait());
    EXPECT_FALSE(x.deliveredInsideSend);
    EXPECT_EQ(x.reply->outcome, Outcome::refused);
    // Gives a request that was sent by mistake the time to arrive before the list is checked.
    EventLoop::spin(100);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(WebClientTest, StatusesMapToOutcomes)
{
    // Any 2xx is a success, 401 and 409 have outcomes of their own, and the other failures share
    // http, where the caller can look at the status.
    const struct {
        int status;
        Outcome outcome;
    } cases[] = {{200, Outcome::success},      {204, Outcome::success},  {299, Outcome::success},
                 {401, Outcome::unauthorized}, {409, Outcome::conflict}, {404, Outcome::http},
                 {400, Outcome::http},         {500, Outcome::http},     {503, Outcome::http}};
    for (const auto& c : cases) {
        fake.setAnswer("/api/status", {c.status, "{}"});
        Exchange x;
        x.run(client, post(QStringLiteral("/api/status"), {}), &context);
        ASSERT_TRUE(x.wait()) << c.status;
        EXPECT_EQ(x.reply->status, c.status);
        EXPECT_EQ(x.reply->outcome, c.outcome) << c.status;
    }
}

TEST_F(WebClientTest, ARedirectIsNotFollowed)
{
    FakeWebService::Answer redirect{302, "{}"};
    // The target is on the same fake service, so a client that followed the redirect would show up
    // in its list of requests.
    redirect.headers.append({QByteArray("Location"), (fake.origin() + u"/elsewhere"_s).toUtf8()});
    fake.setAnswer("/api/me", redirect);
    Exchange x;
    WebRequest get;
    get.path = QStringLiteral("/api/me");
    get.bearerToken = QStringLiteral("secret");
    x.run(client, get, &context);
    ASSERT_TRUE(x.wait());
    EXPECT_EQ(x.reply->status, 302);
    EXPECT_EQ(x.reply->outcome, Outcome::http);
    EXPECT_TRUE(fake.requests("/elsewhere").isEmpty());
}

TEST_F(WebClientTest, AServiceThatNeverAnswersTimesOut)
{
    fake.setAnswer("/api/improve", FakeWebService::Answer::silent());
    WebRequest r = post(QStringLiteral("/api/improve"), {});
    // Far shorter than the 5 seconds wait() allows, so the client's own timeout is what ends the
    // exchange.
    r.timeoutMs = 300;
    Exchange x;
    x.run(client, r, &context);
    ASSERT_TRUE(x.wait());
    EXPECT_EQ(x.reply->outcome, Outcome::timedOut);
    // Status 0 means that no answer was received.
    EXPECT_EQ(x.reply->status, 0);
}

TEST_F(WebClientTest, AReplyAboveTheLimitIsAFailureAndNotKept)
{
    // A JSON object of the given size, as a hostile or broken origin might send at full speed.
    const auto objectOf = [](qsizetype size) {
        // The padding makes the total exact: head and tail take 12 bytes, so a size of 20 gets 8
        // letters. The result is valid JSON, so only its size can make it fail.
        const QByteArray head = R"({"email":")", tail = R"("})";
        return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
    };
    // The limit is inclusive: a reply of exactly kMaxReplyBytes is accepted, and one byte more is
    // a failure. The three sizes are run with unsized off and on and must end the same way.
    const struct {
        qsizetype size;
        bool unsized;
        Outcome outcome;
    } cases[] = {{WebClient::kMaxReplyBytes, false, Outcome::success},
                 {WebClient::kMaxReplyBytes + 1, false, Outcome::network},
                 {64 * WebClient::kMaxReplyBytes, false, Outcome::network},
                 {WebClient::kMaxReplyBytes, true, Outcome::success},
                 {WebClient::kMaxReplyBytes + 1, true, Outcome::network},
                 {64 * WebClient::kMaxReplyBytes, true, Outcome::network}};
    for (const auto& c : cases) {
        FakeWebService::Answer answer{200, objectOf(c.size)};
        answer.unsized = c.unsized;
        fake.setAnswer("/api/me", answer);
        Exchange x;
        WebRequest get;
        get.path = QStringLiteral("/api/me");
        x.run(client, get, &context);
        // Waits longer than usual because the largest reply is 64 times the limit.
        ASSERT_TRUE(x.wait(10000)) << c.size << " unsized " << c.unsized;
        EXPECT_EQ(x.reply->outcome, c.outcome) << c.size << " unsized " << c.unsized;
        // A failed reply carries no body at all, not the part that had arrived.
        EXPECT_EQ(x.reply->body.size(), c.outcome == Outcome::success ? c.size : 0)
            << c.size << " unsized " << c.unsized;
    }
}

TEST_F(WebClientTest, AnAnswerCutShortIsANetworkFailure)
{
    // Half a reply is not the service's reply: read as one, it would look like an empty account record.
    FakeWebService::Answer cut{200, R"({"version":7,"blob":"{\"historyLimit\":50}"})"};
    cut.cutShort = true;
    fake.setAnswer("/api/sync/tovanelle", cut);
    Exchange x;
    WebRequest get;
    get.path = QStringLiteral("/api/sync/tovanelle");
    x.run(client, get, &context);
    ASSERT_TRUE(x.wait());
    EXPECT_EQ(x.reply->outcome, Outcome::network);
    // The service began a 200, but the caller is told 0, so a check of the status alone does not
    // take the half reply for a good one.
    EXPECT_EQ(x.reply->status, 0);
    EXPECT_TRUE(x.reply->body.isEmpty());
}

TEST_F(WebClientTest, RequestsGoOutWhileTheCallersThreadIsBlocked)
{
    Exchange x;
    x.run(client, post(QStringLiteral("/api/crash"), {{u"k"_s, 1}}), &context);
    // No event loop runs here: the request must be made on another thread.
    const QDeadlineTimer deadline(5000);
    // Sleeps instead of spinning the event loop, which keeps this thread blocked in the way the
    // test needs.
    while (fake.requests("/api/crash").isEmpty() && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(fake.requests("/api/crash").size(), 1);
    // The answer may be back already, but it cannot be delivered until this thread runs its event
    // loop, as wait() then does.
    EXPECT_FALSE(x.reply.has_value());
    ASSERT_TRUE(x.wait());
    EXPECT_EQ(x.reply->outcome, Outcome::success);
}

TEST_F(WebClientTest, NoCallbackOnceTheContextIsGone)
{
    fake.setAnswer("/api/slow", {200, "{}", 300});
    auto gone = std::make_unique<QObject>();
    Exchange x;
    x.run(client, post(QStringLiteral("/api/slow"), {}), gone.get());
    // The request has to reach the service first, so that the context is destroyed between the
    // request and its answer.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !fake.requests("/api/slow").isEmpty(); }));
    gone.reset();
    // Twice the delay of the answer, so a callback that still came would have come by now.
    EventLoop::spin(600);
    EXPECT_FALSE(x.reply.has_value());
}

// A crash report is sent without a context or a callback: it goes out, and nothing is called or complained of
// (every message of the process goes into the log that tester mode uploads).
TEST_F(WebClientTest, ARequestWithoutAContextGoesOutAndItsAnswerIsDropped)
{
    // Qt takes the message handler as a plain function pointer, so the lambda can capture nothing
    // and the list has to be static.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); });
    client.send(post(QStringLiteral("/api/crash"), {{u"k"_s, 1}}), nullptr, {});
    // The client refuses this origin, so the path that answers without sending is also run with no
    // context and no callback.
    WebClient refusing{ServiceOrigin(QStringLiteral("http://tovanelle.example"))};
    refusing.send(post(QStringLiteral("/api/crash"), {}), nullptr, {});
    const bool sent = EventLoop::waitUntil([&] { return !fake.requests("/api/crash").isEmpty(); });
    // Put back before the checks, so that later tests do not write into this list.
    qInstallMessageHandler(before);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
}

// Replies come back on the context's own thread, and a context that its thread destroys while they arrive is
// never touched: whatever is still on its way for it is dropped. Many rounds, each ending at another moment
// among the replies.
TEST_F(WebClientTest, AContextDestroyedOnItsOwnThreadWhileItsRepliesArriveIsNeverTouched)
{
    QThread owner;
    owner.start();
    QObject janitor; // runs the rounds' work on the owner's thread
    janitor.moveToThread(&owner);
    constexpr int kRounds = 40;
    constexpr int kRequests = 8;
    // Atomic because the callbacks count on the owner's thread while the results are read on this
    // one.
    std::atomic<int> late{0};
    std::atomic<int> elsewhere{0};
    std::atomic<int> delivered{0};
    for (int round = 0; round < kRounds; ++round) {
        // The callbacks refer to this variable, so the context has to be deleted before the round
        // leaves its scope.
        std::atomic<bool> gone{false};
        QObject* context = nullptr;
        // The context is created on the owner's thread and so belongs to it. The blocking call
        // makes sure that the pointer is set and all eight requests are handed over before the
        // round goes on.
        QMetaObject::invokeMethod(
            &janitor,
            [&] {
                context = new QObject;
                for (int i = 0; i < kRequests; ++i) {
                    WebRequest get;
                    get.path = QStringLiteral("/api/me");
                    client.send(get, context, [&](const WebReply&) {
                        // Adds 1 if the callback runs after the context was deleted.
                        late += gone.load();
                        elsewhere += QThread::currentThread() != &owner;
                        ++delivered;
                    });
                }
            },
            Qt::BlockingQueuedConnection);
        const QDeadlineTimer deadline(5000);
        // Ends the wait at a different request in each round: round 0 goes on after the first of
        // its eight, and round 10 after the third, when 80 + 1 + 2 = 83 have arrived in all.
        while (fake.requests().size() < qsizetype(round) * kRequests + 1 + round % kRequests && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QMetaObject::invokeMethod(
            &janitor,
            [&] {
                // Flag and deletion happen in one call on the thread that runs the callbacks, so
                // no callback can come between them.
                gone = true;
                delete context;
            },
            Qt::BlockingQueuedConnection);
        // Every reply of the round has come back to the client before the next round starts.
        ASSERT_TRUE(EventLoop::waitUntil([&] { return fake.requests().size() == qsizetype(round + 1) * kRequests; }));
    }
    // Lets replies that are still on their way arrive while the owner's thread runs, so that a
    // late callback would be counted.
    EventLoop::spin(300);
    // A QThread must not be destroyed while it runs, so its loop is ended and waited for.
    owner.quit();
    owner.wait();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(elsewhere, 0);
    // Only an upper bound of 320, because how many replies are dropped depends on timing.
    EXPECT_LE(delivered, kRounds * kRequests);
}

TEST(WebClient, NoServiceListeningIsANetworkFailure)
{
    quint16 port;
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, so
        // nothing listens there when the request is made.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    WebClient client{ServiceOrigin(QStringLiteral("http://127.0.0.1:%1").arg(port))};
    QObject context;
    Exchange x;
    x.run(client, post(QStringLiteral("/api/improve"), {}), &context);
    ASSERT_TRUE(x.wait());
    EXPECT_EQ(x.reply->outcome, Outcome::network);
    EXPECT_EQ(x.reply->status, 0);
}

TEST(WebClient, ARefusedOriginAnswersRefusedWithoutSending)
{
    WebClient client{ServiceOrigin(QStringLiteral("http://tovanelle.example"))};
    QObject context;
    Exchange x;
    x.run(client, post(QStringLiteral("/api/improve"), {}), &context);
    ASSERT_TRUE(x.wait());
    // Even an answer that needs no network comes through the event loop, so callers have only one
    // order of events to deal with.
    EXPECT_FALSE(x.deliveredInsideSend);
    EXPECT_EQ(x.reply->outcome, Outcome::refused);
}
} // namespace

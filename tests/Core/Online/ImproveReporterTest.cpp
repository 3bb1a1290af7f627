/*
 * Runs the event reporter against a fake web service and checks both the queue file and the
 * batches that arrive. An event is appended to the queue as one line of JSON; a flush posts the
 * oldest lines, at most 200 at a time, and the answer decides whether they leave the file. The
 * reporter works on a thread of its own, so tests use a blocking flush as a barrier before they
 * read the file. Many tests plant numbered lines directly, which lets them tell by index what was
 * sent and what stayed.
 */
#include "Core/Online/ImproveReporter.h"

#include "Core/Online/WebClient.h"
#include "Platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/FileModes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// A missing file reads as empty, so tests that care whether the queue was deleted also ask
// QFileInfo::exists.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Seconds since the epoch with the milliseconds as a fraction, the same unit as the "t" of an
// event.
double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
// One time for every line the tests write, so a line written twice has the same bytes.
double recent()
{
    static const double t = now();
    return t;
}
// The index under "p" is what sentIndexes() reads back. Compact JSON contains no line break, so
// one event is one line of the queue.
QByteArray eventLine(int i, double t = recent())
{
    return QJsonDocument(QJsonObject{{u"t"_s, t}, {u"n"_s, u"paste.result"_s}, {u"p"_s, QJsonObject{{u"i"_s, i}}}})
        .toJson(QJsonDocument::Compact);
}
// The range is half open: lines(0, 3) holds the indexes 0, 1 and 2. Equal bounds give no bytes,
// which the flush cases use to say that nothing is left.
QByteArray lines(int from, int to)
{
    QByteArray out;
    for (int i = from; i < to; ++i)
        out += eventLine(i) + '\n';
    return out;
}
// A missing field turns into 0 instead of failing, so an event without an index looks like index
// 0.
QList<int> sentIndexes(const FakeWebService::Request& request)
{
    QList<int> out;
    for (const QJsonValue& e : request.json().value(u"events"_s).toArray())
        out.append(e.toObject().value(u"p"_s).toObject().value(u"i"_s).toInt());
    return out;
}
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i < to; ++i)
        out.append(i);
    return out;
}

class ImproveReporterTest : public ::testing::Test {
protected:
    // With this answer a flush takes the sent lines out of the queue. A test that wants to look at
    // recorded lines has to switch sharing off or set a 503 before it calls settle().
    ImproveReporterTest() { fake.setAnswer("/api/improve", {200, "{}"}); }

    // Built on first use, so a test that makes a reporter of its own does not start this one as
    // well.
    ImproveReporter& reporter()
    {
        if (!m_reporter)
            m_reporter = std::make_unique<ImproveReporter>(client, defaults, dir.path() + u"/app"_s);
        return *m_reporter;
    }
    QString queue() { return reporter().queueFile(); }
    // Every call to the reporter is queued on its thread: once a flush there has answered, the earlier
    // work is done too.
    void settle() { reporter().flushNow(true); }
    QList<FakeWebService::Request> batches() const { return fake.requests("/api/improve"); }
    // Returns as soon as at least n batches have arrived, and false when the wait runs out. More
    // than n also passes, so tests that need an exact number compare the size themselves.
    bool waitForBatches(int n)
    {
        return EventLoop::waitUntil([&] { return batches().size() >= n; });
    }

    // The order of these members matters: the client needs the origin of the running fake, and the
    // reporter, declared last, is destroyed before the client and the defaults it was given.
    QTemporaryDir dir;
    UserDefaults defaults{dir.path() + u"/defaults.json"_s};
    FakeWebService fake;
    WebClient client{ServiceOrigin(fake.origin())};
    std::unique_ptr<ImproveReporter> m_reporter;
};

TEST_F(ImproveReporterTest, RecordFiltersPropertiesIntoOneLine)
{
    const QString longText = QString(300, u'a');
    // Each family is one visible character made of eight UTF-16 units. The 256 limit counts
    // visible characters, so 256 whole families stay, 2048 units in all, and none is cut in the
    // middle.
    QString emoji;
    for (int i = 0; i < 300; ++i)
        emoji += QString::fromUtf8("👩‍👩‍👧");
    reporter().record(u"capture.skipped"_s, {{u"reason"_s, u"concealed"_s},
                                             {u"long"_s, longText},
                                             {u"family"_s, emoji},
                                             {u"flag"_s, true},
                                             {u"count"_s, 7},
                                             {u"big"_s, qint64(1) << 40},
                                             {u"ratio"_s, 0.5},
                                             {u"nan"_s, std::nan("")},
                                             {u"inf"_s, std::numeric_limits<double>::infinity()},
                                             {u"list"_s, QStringList{u"x"_s}},
                                             {u"date"_s, QDateTime::currentDateTimeUtc()},
                                             {u"none"_s, QVariant()}});
    // Switched off only after record(), which drops events while sharing is off. It has to be off
    // before settle(), or the flush there would send the line and remove it from the file.
    defaults.setBool(u"improveDataSharing"_s, false);
    settle();
    const QList<QByteArray> file = readBytes(queue()).split('\n');
    // One event and the empty piece after its newline.
    ASSERT_EQ(file.size(), 2);
    EXPECT_TRUE(file[1].isEmpty());
    const QJsonObject event = QJsonDocument::fromJson(file[0]).object();
    EXPECT_EQ(event.value(u"n"_s).toString(), u"capture.skipped"_s);
    EXPECT_NEAR(event.value(u"t"_s).toDouble(), now(), 60);
    const QJsonObject p = event.value(u"p"_s).toObject();
    // keys() is sorted. The values that are not finite, the list, the date and the null are left
    // out together with their keys rather than written as null.
    EXPECT_EQ(p.keys(),
              QStringList({u"big"_s, u"count"_s, u"family"_s, u"flag"_s, u"long"_s, u"ratio"_s, u"reason"_s}));
    EXPECT_EQ(p.value(u"long"_s).toString(), QString(256, u'a'));
    EXPECT_EQ(p.value(u"family"_s).toString().size(), QString::fromUtf8("👩‍👩‍👧").size() * 256);
    EXPECT_TRUE(p.value(u"flag"_s).isBool());
    // Checked in the raw text, because a parsed number would not show whether it was written as a
    // plain integer or in exponent form.
    EXPECT_TRUE(file[0].contains(R"("count":7)") && file[0].contains(R"("big":1099511627776)"));
    EXPECT_EQ(p.value(u"ratio"_s).toDouble(), 0.5);
}

TEST_F(ImproveReporterTest, StatisticsOffRecordNothingAndStartDeletesTheQueue)
{
    defaults.setBool(u"improveDataSharing"_s, false);
    reporter().record(u"palette.open"_s, {{u"trigger"_s, u"hotkey"_s}});
    settle();
    EXPECT_FALSE(QFileInfo::exists(queue()));

    // Planted past the reporter, as if left over from a time when sharing was on.
    writeBytes(queue(), lines(0, 3));
    reporter().start();
    settle();
    EXPECT_FALSE(QFileInfo::exists(queue()));
    EXPECT_TRUE(batches().isEmpty());
}

TEST_F(ImproveReporterTest, EnvelopeDescribesTheInstallationWithoutAuthorization)
{
    writeBytes(queue(), lines(0, 2));
    // The blocking flush returns after the answer has been dealt with, so the batch and the file
    // can be checked without waiting.
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_EQ(batches().size(), 1);
    const FakeWebService::Request sent = batches()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    const QJsonObject body = sent.json();
    EXPECT_EQ(body.value(u"app"_s).toString(), u"tovanelle"_s);
    // The fallback text makes the comparison fail if the reporter sends an ID without storing it
    // in the defaults.
    EXPECT_EQ(body.value(u"installID"_s).toString(), defaults.string(u"crashInstallID"_s).value_or(u"missing"_s));
    // A UUID written without braces is 36 characters long.
    EXPECT_EQ(body.value(u"installID"_s).toString().size(), 36);
    EXPECT_EQ(body.value(u"arch"_s).toString(), QSysInfo::buildCpuArchitecture());
#if defined(__x86_64__)
    EXPECT_EQ(body.value(u"arch"_s).toString(), u"x86_64"_s);
#endif
    EXPECT_FALSE(body.value(u"os"_s).toString().isEmpty());
    EXPECT_FALSE(body.value(u"locale"_s).toString().isEmpty());
    EXPECT_EQ(sentIndexes(sent), range(0, 2));
    // A queue with nothing left is deleted, not kept as an empty file.
    EXPECT_FALSE(QFileInfo::exists(queue()));
}

TEST_F(ImproveReporterTest, ATokenFromTheProviderIsSentAsBearer)
{
    reporter().setTokenProvider([] { return std::optional<QString>(u"tok-1"_s); });
    writeBytes(queue(), lines(0, 1));
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(batches()[0].header("Authorization"), "Bearer tok-1");
}

// The flush rules, one queue and one answer each.
struct FlushCase {
    // Becomes part of the test's name, so it must be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    int status;
    int linesBefore;
    int batchLines;
    int linesLeft; // -1: the file is byte-for-byte what it was
};

// Each case runs on a fresh fixture, so no queue or request count carries over from one to the
// next.
class ImproveReporterFlush : public ImproveReporterTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(ImproveReporterFlush, AnswerDecidesWhatStays)
{
    const FlushCase c = GetParam();
    fake.setAnswer("/api/improve", {c.status, "{}"});
    const QByteArray before = lines(0, c.linesBefore);
    writeBytes(queue(), before);
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(sentIndexes(batches()[0]), range(0, c.batchLines));
    // A kept queue is compared as bytes, which also rules out a rewrite with the same events in
    // another form. Otherwise the rest must begin right after the batch: 450 lines with 200 sent
    // leave the indexes 200 to 449.
    if (c.linesLeft < 0) {
        EXPECT_EQ(readBytes(queue()), before);
    } else {
        EXPECT_EQ(readBytes(queue()), lines(c.batchLines, c.batchLines + c.linesLeft));
        EXPECT_EQ(QFileInfo::exists(queue()), c.linesLeft > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ImproveReporterFlush,
                         ::testing::Values(FlushCase{"ok", 200, 150, 150, 0},
                                           FlushCase{"accepted_450_first_batch", 202, 450, 200, 250},
                                           FlushCase{"not_found_discards", 404, 20, 20, 0},
                                           FlushCase{"bad_request_discards", 499, 20, 20, 0},
                                           FlushCase{"unavailable_keeps_bytes", 503, 20, 20, -1},
                                           FlushCase{"server_error_keeps_bytes", 500, 250, 200, -1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ImproveReporterTest, FourHundredFiftyLinesGoInTwoBatchesInOrder)
{
    // Each flush sends one batch, so 450 lines need three: 200, 200 and 50.
    writeBytes(queue(), lines(0, 450));
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_EQ(batches().size(), 3);
    EXPECT_EQ(sentIndexes(batches()[0]), range(0, 200));
    EXPECT_EQ(sentIndexes(batches()[1]), range(200, 400));
    EXPECT_EQ(sentIndexes(batches()[2]), range(400, 450));
    EXPECT_FALSE(QFileInfo::exists(queue()));
}

TEST_F(ImproveReporterTest, NoAnswerKeepsTheFileByteForByte)
{
    // The port was in use a moment ago and is released when the block ends, so connecting to it is
    // refused at once instead of timing out.
    quint16 closedPort;
    {
        FakeWebService gone;
        closedPort = QUrl(gone.origin()).port();
    }
    WebClient nowhere{ServiceOrigin(QStringLiteral("http://127.0.0.1:%1").arg(closedPort))};
    ImproveReporter offline(nowhere, defaults, dir.path() + u"/offline"_s);
    const QByteArray before = lines(0, 30);
    writeBytes(offline.queueFile(), before);
    // True means that the flush came to an end within its time, not that anything was delivered.
    ASSERT_TRUE(offline.flushNow(true));
    EXPECT_EQ(readBytes(offline.queueFile()), before);
}

TEST_F(ImproveReporterTest, TheTwoHundredthLineFlushesAtOnce)
{
    // The planted lines count towards the 200: 198 and one recorded event make 199, and the next
    // event completes the batch.
    writeBytes(queue(), lines(0, 198));
    reporter().record(u"palette.open"_s, {{u"i"_s, 198}});
    // That nothing is sent cannot be waited for, so this lets a fixed time pass.
    EventLoop::spin(300);
    EXPECT_TRUE(batches().isEmpty()) << "199 lines wait for the timer";
    reporter().record(u"palette.open"_s, {{u"i"_s, 199}});
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_EQ(sentIndexes(batches()[0]), range(0, 200));
}

TEST_F(ImproveReporterTest, LinesRecordedWhileABatchIsOnItsWayStay)
{
    // The delayed answer leaves a window in which events are recorded while the first 200 lines
    // are still on their way.
    fake.setAnswer("/api/improve", {200, "{}", 400});
    writeBytes(queue(), lines(0, 210));
    reporter().flushNow(false);
    ASSERT_TRUE(waitForBatches(1));
    reporter().record(u"paste.result"_s, {{u"i"_s, 1000}});
    reporter().record(u"paste.result"_s, {{u"i"_s, 1001}});
    // A flush asked for meanwhile returns at once, without reading or sending.
    ASSERT_TRUE(reporter().flushNow(true));
    EXPECT_EQ(batches().size(), 1);
    // Of 210 lines ten were not in the batch, and two were recorded meanwhile, which makes 12.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return readBytes(queue()).count('\n') == 12; }));
    const QList<QByteArray> left = readBytes(queue()).split('\n');
    EXPECT_EQ(left[0], eventLine(200));
    EXPECT_EQ(left[9], eventLine(209));
    // Read by index and not compared as bytes, because record() stamps the event with its own
    // time.
    EXPECT_EQ(QJsonDocument::fromJson(left[10]).object().value(u"p"_s).toObject().value(u"i"_s).toInt(), 1000);
    EXPECT_EQ(QJsonDocument::fromJson(left[11]).object().value(u"p"_s).toObject().value(u"i"_s).toInt(), 1001);
}

TEST_F(ImproveReporterTest, ClearingWhileABatchIsOnItsWayStaysCleared)
{
    fake.setAnswer("/api/improve", {200, "{}", 400});
    writeBytes(queue(), lines(0, 250));
    reporter().flushNow(false);
    ASSERT_TRUE(waitForBatches(1));
    defaults.setBool(u"improveDataSharing"_s, false);
    // The answer to the batch is still to come. If it then removed the first 200 lines of whatever
    // the queue holds, it would take the event recorded below with it.
    reporter().clearQueue();
    // Switched on again before the answer: only what is recorded from now on may be queued.
    defaults.setBool(u"improveDataSharing"_s, true);
    reporter().record(u"palette.open"_s, {{u"i"_s, 5000}});
    // Long enough for the delayed answer to arrive and be dealt with.
    EventLoop::spin(800);
    // Set before settle(), whose own flush would otherwise send the one line this test wants to
    // find.
    fake.setAnswer("/api/improve", {503, "{}"});
    settle();
    const QList<QByteArray> left = readBytes(queue()).split('\n');
    ASSERT_EQ(left.size(), 2) << readBytes(queue()).left(300).toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(left[0]).object().value(u"p"_s).toObject().value(u"i"_s).toInt(), 5000);
}

TEST_F(ImproveReporterTest, InvalidAndOldLinesAreNeverSent)
{
    const double eightDaysAgo = now() - 8 * 86400;
    // In order: no time, not JSON, an array instead of an object, a time that is text, an event
    // that is too old, and an empty line. Only index 2 is fit to send, and the others leave the
    // queue along with it.
    writeBytes(queue(), "{\"n\":\"no.time\",\"p\":{}}\n"
                        "not json\n"
                        "[1,2,3]\n"
                        "{\"t\":\"soon\",\"n\":\"x\",\"p\":{}}\n" +
                            eventLine(1, eightDaysAgo) + "\n\n" + eventLine(2) + "\n");
    ASSERT_TRUE(reporter().flushNow(true));
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(sentIndexes(batches()[0]), QList<int>{2});
    EXPECT_FALSE(QFileInfo::exists(queue()));

    // With no line fit to send there is no request, so the count stays at 1, but the file is still
    // deleted.
    writeBytes(queue(), "not json\n" + eventLine(1, eightDaysAgo) + "\n");
    ASSERT_TRUE(reporter().flushNow(true));
    EXPECT_EQ(batches().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(queue()));
}

TEST_F(ImproveReporterTest, TheQueueAndItsFolderAreTheUsersAloneWhateverTheUmask)
{
    const FileModes::Umask umask(022);
    // The 503 makes the flush in settle() leave the file in place, so that its mode can be read.
    fake.setAnswer("/api/improve", {503, "{}"});
    reporter().record(u"palette.open"_s, {{u"i"_s, 1}});
    settle();
    EXPECT_EQ(FileModes::notPrivate(dir.path() + u"/app"_s), "");
    EXPECT_EQ(FileModes::of(queue()), 0600);

    // A queue an earlier version left readable to others is closed when it is next appended to or rewritten
    // (what is left after a batch).
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? "append" : "rewrite");
        // A file that exists keeps its mode, so it is removed first to let the next one take 0644
        // from the umask.
        ASSERT_TRUE(QFile::remove(queue()));
        ASSERT_TRUE(FileModes::writeWithUmask(queue(), lines(0, 450)));
        ASSERT_EQ(FileModes::of(queue()), 0644);
        // For the append case the 503 keeps everything, 450 lines and one more. For the rewrite
        // case the 200 takes 200 lines away and the other 250 are written back.
        fake.setAnswer("/api/improve", {append ? 503 : 200, "{}"});
        if (append)
            reporter().record(u"palette.open"_s, {{u"i"_s, 450}});
        settle();
        EXPECT_EQ(readBytes(queue()).count('\n'), append ? 451 : 250);
        EXPECT_EQ(FileModes::of(queue()), 0600);
    }
}

TEST_F(ImproveReporterTest, TheQueueKeepsOnlyTheNewestLines)
{
    fake.setAnswer("/api/improve", {503, "{}"});
    writeBytes(queue(), lines(0, ImproveReporter::maxQueuedLines));
    reporter().record(u"palette.open"_s, {{u"i"_s, 77777}});
    settle();
    const QList<QByteArray> left = readBytes(queue()).split('\n');
    ASSERT_EQ(left.size(), ImproveReporter::trimmedQueueLines + 1);
    // The queue held one line too many when it was trimmed from the front. With a limit of 10
    // trimmed to 8, the indexes 0 to 10 would leave 3 to 10, and 10 + 1 - 8 is 3.
    EXPECT_EQ(left[0], eventLine(ImproveReporter::maxQueuedLines + 1 - ImproveReporter::trimmedQueueLines));
    EXPECT_EQ(QJsonDocument::fromJson(left[left.size() - 2]).object().value(u"p"_s).toObject().value(u"i"_s).toInt(),
              77777);
}

TEST_F(ImproveReporterTest, TheTerminationFlushGivesUpAfterTwoSeconds)
{
    fake.setAnswer("/api/improve", FakeWebService::Answer::silent());
    writeBytes(queue(), lines(0, 5));
    QElapsedTimer clock;
    clock.start();
    // False tells the caller that the wait ran out. The request itself did go out, as the batch
    // count below shows.
    EXPECT_FALSE(reporter().flushNow(true));
    // The lower bound shows that the reporter really waited; the 50 ms allow for coarse timers,
    // and the upper bound leaves room for a busy machine.
    EXPECT_GE(clock.elapsed(), ImproveReporter::terminationWaitMs - 50);
    EXPECT_LT(clock.elapsed(), ImproveReporter::terminationWaitMs + 1500);
    EXPECT_EQ(batches().size(), 1);
}
} // namespace

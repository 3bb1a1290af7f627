/*
 * Drives a TesterMode against a fake web service, a manual clock and a temporary home, and checks
 * what it stores, logs and uploads. A toggle, or a start with the stored flag set, leads to an
 * upload, and the tests read its log text back from the requests the fake recorded. The half-hour
 * repeat runs on the manual scheduler while requests travel in real time, so a test advances the
 * one and waits for the other. Stored defaults and the state of the process log are prepared
 * before the first call of mode(), which builds the object.
 */
#include "Core/Online/TesterMode.h"

#include "Core/Online/DebugLog.h"
#include "Core/Online/WebClient.h"
#include "Platform/Qt/QtProcessLog.h"
#include "Platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/ManualScheduler.h"
#include "support/TempHome.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The category name reappears in brackets in the exported process log lines, where a pattern below
// expects it.
Q_LOGGING_CATEGORY(testerCategory, "tovanelle.testermode")

QString debugLogText()
{
    // Read afresh at each call. A file that cannot be opened gives an empty string, so a check
    // that some text is absent also passes when nothing was ever logged.
    QFile f(DebugLog::directory() + u"/tester.log"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TesterModeTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so processLog exists when it is installed.
    TesterModeTest() { processLog.install(); }

    TesterMode& mode()
    {
        // Built on first use, so a test can set a stored flag or uninstall the process log before
        // the mode sees them.
        if (!m_mode)
            m_mode = std::make_unique<TesterMode>(defaults, client, processLog, scheduler);
        return *m_mode;
    }
    QList<FakeWebService::Request> uploads() const { return fake.requests("/api/testlog"); }
    bool waitForUploads(int n)
    {
        // At least n, so a surplus upload goes unnoticed here; a test that rules one out compares
        // the exact count afterwards.
        return EventLoop::waitUntil([&] { return uploads().size() >= n; });
    }
    QString uploadedLog(int i) const { return uploads().value(i).json().value(u"log"_s).toString(); }

    // Declaration order matters: the defaults path comes from home and the client's origin from
    // fake. m_mode stands last, so it is destroyed before the objects it was built with.
    TempHome home;
    UserDefaults defaults{home.path() + u"/defaults.json"_s};
    FakeWebService fake;
    WebClient client{ServiceOrigin(fake.origin())};
    QtProcessLog processLog;
    ManualScheduler scheduler;
    std::unique_ptr<TesterMode> m_mode;
};

TEST_F(TesterModeTest, SwitchingOnAndOffLogsStoresAndUploadsEachTime)
{
    // The spy has to be connected before the first toggle, or the ON signal would be missing from
    // the two counted below.
    QSignalSpy changed(&mode(), &TesterModeSwitch::enabledChanged);
    mode().toggle();
    EXPECT_TRUE(mode().enabled());
    EXPECT_EQ(defaults.boolean(u"testerModeEnabled"_s), std::optional<bool>(true));
    EXPECT_TRUE(mode().uploadsScheduled());
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_TRUE(debugLogText().contains(u"Z tester: mode ON\n"_s));

    mode().toggle();
    EXPECT_FALSE(mode().enabled());
    EXPECT_EQ(defaults.boolean(u"testerModeEnabled"_s), std::optional<bool>(false));
    EXPECT_FALSE(mode().uploadsScheduled());
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_TRUE(debugLogText().contains(u"Z tester: mode OFF\n"_s));
    EXPECT_TRUE(uploadedLog(1).contains(u"tester: mode OFF"_s));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toBool(), true);
    EXPECT_EQ(changed[1][0].toBool(), false);

    // The timer is gone: half an hour later nothing more is sent.
    scheduler.advance(TesterMode::uploadIntervalMs / 1000.0 + 1);
    // The manual clock fires timers at once, but a request sent by mistake would need real time to
    // reach the fake.
    EventLoop::spin(200);
    EXPECT_EQ(uploads().size(), 2);
}

TEST_F(TesterModeTest, TheUploadDescribesTheInstallationWithoutAuthorization)
{
    mode().toggle();
    ASSERT_TRUE(waitForUploads(1));
    const FakeWebService::Request sent = uploads()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    const QJsonObject body = sent.json();
    EXPECT_EQ(body.value(u"type"_s).toString(), u"testlog"_s);
    EXPECT_EQ(body.value(u"app"_s).toString(), u"tovanelle"_s);
    // The id in the body has to equal the stored one. With nothing stored the expected text is
    // "none", so an empty field cannot pass for a match.
    EXPECT_EQ(body.value(u"installID"_s).toString(), defaults.string(u"crashInstallID"_s).value_or(u"none"_s));
    EXPECT_FALSE(body.value(u"appVersion"_s).toString().isEmpty());
    EXPECT_FALSE(body.value(u"build"_s).toString().isEmpty());
    EXPECT_FALSE(body.value(u"osVersion"_s).toString().isEmpty());
    EXPECT_TRUE(body.value(u"log"_s).toString().startsWith(u"== app log (DebugLog) ==\n"_s));
}

TEST_F(TesterModeTest, EveryHalfHourWhileOn)
{
    mode().toggle();
    ASSERT_TRUE(waitForUploads(1));
    // The first upload came from the toggle without any clock movement. Each further one takes a
    // whole interval, and waiting for it before the next advance ties it to that interval.
    scheduler.advance(TesterMode::uploadIntervalMs / 1000.0);
    ASSERT_TRUE(waitForUploads(2));
    scheduler.advance(TesterMode::uploadIntervalMs / 1000.0);
    ASSERT_TRUE(waitForUploads(3));
}

TEST_F(TesterModeTest, ALaunchWithTheModeOffWritesAndSendsNothing)
{
    // Nothing is stored in the defaults here, so a missing flag has to count as off.
    mode().start();
    EventLoop::spin(200);
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_FALSE(debugLogText().contains(u"tester:"_s));
    EXPECT_FALSE(mode().uploadsScheduled());
}

TEST_F(TesterModeTest, TheFirstLaunchWithTheModeOnExportsTheLastHalfHour)
{
    // Stored before mode() is first called, so start() finds the flag as a previous run would have
    // left it. No last export date is set, which is the case that falls back to half an hour.
    defaults.setBool(u"testerModeEnabled"_s, true);
    const QDateTime made = QDateTime::currentDateTimeUtc();
    mode().start();
    EXPECT_TRUE(mode().uploadsScheduled());
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_TRUE(debugLogText().contains(u" tester: session start (v"_s));
    static const QRegularExpression header(uR"(== unified log \(own process, since (.+) \+0000\) ==\n)"_s);
    const auto match = header.match(uploadedLog(0));
    ASSERT_TRUE(match.hasMatch()) << uploadedLog(0).left(400).toStdString();
    QDateTime since = QDateTime::fromString(match.captured(1), u"yyyy-MM-dd HH:mm:ss"_s);
    // fromString yields local time. setTimeZone keeps the clock reading and only changes its zone,
    // so 10:00 stays 10:00 but now means UTC; without it the difference would be off by the
    // machine's UTC offset.
    since.setTimeZone(QTimeZone::utc());
    EXPECT_NEAR(double(since.secsTo(made)), 1800.0, 5.0);
    // The export also records its own time, from which the next one continues.
    const auto stored = defaults.date(u"testerLastExport"_s);
    ASSERT_TRUE(stored.has_value());
    EXPECT_LE(std::abs(stored->secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(TesterModeTest, TheProcessLogGivesItsFirstEntriesSinceTheLastExport)
{
    // One second back puts the entries logged next inside the exported span.
    defaults.setDate(u"testerLastExport"_s, QDateTime::currentDateTimeUtc().addSecs(-1));
    for (int i = 0; i < 10000; ++i)
        qCInfo(testerCategory, "entry %d", i);
    mode().toggle();
    ASSERT_TRUE(waitForUploads(1));
    const QString log = uploadedLog(0);
    // The marker that ends the header is 10 characters long, newline included, so the text starts
    // with the first exported line.
    const QString exported = log.mid(log.indexOf(u"+0000) ==\n"_s) + 10);
    const QStringList lines = exported.split(u'\n');
    // Splitting a text that ended in a newline would give one more, empty element, so the equal
    // count also shows that the last line has none.
    ASSERT_EQ(lines.size(), TesterMode::maxExportLines);
    static const QRegularExpression line(uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ \[tovanelle\.testermode\] entry 0$)"_s);
    EXPECT_TRUE(line.match(lines.first()).hasMatch()) << lines.first().toStdString();
    // Entries 0 to 3999 are 4000 lines: past the limit the oldest are kept and the newest dropped.
    EXPECT_TRUE(lines.last().endsWith(u"] entry 3999"_s)) << lines.last().toStdString();
}

TEST_F(TesterModeTest, WithoutTheProcessLogTheTextEndsWithTheFailure)
{
    processLog.uninstall();
    DebugLog::log(u"bridge: paste command"_s);
    mode().toggle();
    ASSERT_TRUE(waitForUploads(1));
    const QString log = uploadedLog(0);
    EXPECT_TRUE(log.contains(u"bridge: paste command"_s));
    // The failure text stands in place of the process log, after the app log, which is still sent.
    const QString last = log.mid(log.lastIndexOf(u'\n') + 1);
    EXPECT_TRUE(last.startsWith(u"(oslog export failed: "_s)) << last.toStdString();
}

TEST_F(TesterModeTest, ALongLogIsCutToItsLastBytesOnACharacter)
{
    // 3-byte characters, and both generations nearly full: the debug log's tail alone is above the byte limit.
    for (int i = 0; i < 340; ++i)
        DebugLog::log(QString(1000, u'€') + QString::number(i));
    mode().toggle();
    ASSERT_TRUE(waitForUploads(1));
    const QByteArray body = uploads()[0].body;
    const QString log = uploads()[0].json().value(u"log"_s).toString();
    const QByteArray utf8 = log.toUtf8();
    EXPECT_LE(utf8.size(), TesterMode::maxLogBytes);
    // Leaving out a partly cut 3-byte character costs at most 2 bytes, so a result much shorter
    // than the limit means that too much was dropped.
    EXPECT_GE(utf8.size(), TesterMode::maxLogBytes - 3);
    EXPECT_FALSE(log.contains(QChar::ReplacementCharacter));
    // The cut falls inside one of the long runs, so the text has to begin with a whole character
    // of it.
    EXPECT_TRUE(log.startsWith(u'€')) << log.left(60).toStdString();
    EXPECT_TRUE(log.contains(u"tester: mode ON"_s));
}

TEST(TesterModeUtf8Tail, CutsOnCharacterBoundaries)
{
    const QString text = u"aé€😀"_s; // 1 + 2 + 3 + 4 bytes
    // The limit counts bytes and a character that does not fit whole is left out. With 8, the cut
    // falls inside the 2-byte character, so the tail starts at the next one and has 7 bytes; with
    // 3, not even the last character fits and the result is empty.
    const struct {
        qsizetype max;
        QString expected;
    } cases[] = {{10, u"aé€😀"_s}, {9, u"é€😀"_s}, {8, u"€😀"_s}, {7, u"€😀"_s}, {6, u"😀"_s}, {4, u"😀"_s}, {3, QString()}};
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(TesterMode::utf8Tail(text, c.max)), c.expected) << c.max;
}
} // namespace

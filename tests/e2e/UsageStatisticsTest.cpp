// Usage statistics end to end: the real application on the headless desktop, its service origin at a local
// fake. A copy is picked in the palette and pasted, then the application is ended with SIGTERM.
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/TempHome.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");
const QString kSecret = u"confidential words 4711"_s;

// Each test calls start() itself rather than leaving it to SetUp(), so that it can first set how
// the fake answers. From then on the application is watched only from outside: through its files
// under the temporary home, its X windows and the requests that reach the fake.
class UsageStatistics : public ::testing::Test {
protected:
    void start()
    {
        ASSERT_TRUE(home.completeOnboarding());
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/runtime"_s);
        env.insert(u"TOVANELLE_SERVICE_ORIGIN"_s, fake.origin());
        m_process.setProcessEnvironment(env);
        m_process.start(kBinary, {});
        // The socket lies under the XDG_RUNTIME_DIR set above, so the two paths must change
        // together. Its appearance is the sign that the application is up; the state check after
        // the short spin catches one that exits right afterwards.
        const QString socket = home.path() + u"/runtime/app.tovanelle.Tovanelle/instance.sock"_s;
        ASSERT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
        EventLoop::spin(300);
        ASSERT_EQ(m_process.state(), QProcess::Running);
    }
    // Does nothing after a completed terminate(); it ends the process of a test that stopped
    // earlier, by SIGKILL, which leaves the application no chance to send its queue.
    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // A missing file reads as an empty string, so polling may begin before the first event is
    // written, and an emptied queue and a removed one compare alike.
    QString queueText() const
    {
        QFile f(home.dataHome() + u"/app.tovanelle.Tovanelle/improve-queue.jsonl"_s);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A missing or unparsable file gives an empty list, so a poll that meets one simply tries
    // again.
    QStringList history() const
    {
        QFile f(home.dataHome() + u"/Tovanelle/history.json"_s);
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
                out << v.toObject().value(u"text"_s).toString();
        return out;
    }
    // The palette is told from the process's other visible windows by its size alone; a change to
    // its dimensions has to be repeated here.
    bool paletteShown() const
    {
        const QString windows = X11TestTools::output(
            u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(m_process.processId())});
        for (const QString& window : windows.split(u'\n', Qt::SkipEmptyParts))
            if (X11TestTools::output(u"xdotool"_s, {u"getwindowgeometry"_s, window}).contains(u"Geometry: 680x440"_s))
                return true;
        return false;
    }
    bool waitForPalette(bool shown)
    {
        return EventLoop::waitUntil([&] { return paletteShown() == shown; }, 5000);
    }
    // Ends the application as the session does; how long it took to exit.
    qint64 terminate()
    {
        // Started before the signal, so the result covers the whole shutdown. A process that
        // outlasts the ten seconds fails the expectation and is left to TearDown().
        QElapsedTimer clock;
        clock.start();
        m_process.terminate();
        EXPECT_TRUE(m_process.waitForFinished(10000));
        return clock.elapsed();
    }

    // Members are destroyed in reverse order: the process goes first, while its home and the
    // service it talks to still exist.
    TempHome home;
    FakeWebService fake;
    QProcess m_process;
};

TEST_F(UsageStatistics, QuittingSendsOneAnonymousBatchWithoutClipboardContents)
{
    start();
    TestTextField field;
    ASSERT_TRUE(field.waitForWindow());
    ASSERT_TRUE(X11TestTools::run(u"xdotool"_s,
                                  {u"windowmove"_s, u"--sync"_s, QString::number(field.window()), u"10"_s, u"40"_s}));
    // The field must be active before the palette opens, since the pasted text is later expected
    // in it.
    ASSERT_TRUE(X11TestTools::run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(field.window())}));

    Xclip clip(u"UTF8_STRING"_s, kSecret.toUtf8());
    ASSERT_TRUE(clip.started());
    // Also proves that the application really held the text, without which its absence from the
    // batch would mean nothing.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return history().contains(kSecret); }));

    // One opening in ten is reported: open and close until one is queued.
    for (int i = 0; i < 80 && !queueText().contains(u"palette.open"_s); ++i) {
        // Waiting for each change keeps Escape from being sent before the palette is there. At one
        // in ten, 80 independent openings all go unreported with a chance of 0.9^80, about 1 in
        // 4,600.
        ASSERT_TRUE(X11TestTools::key(u"ctrl+shift+v"_s));
        ASSERT_TRUE(waitForPalette(true));
        ASSERT_TRUE(X11TestTools::key(u"Escape"_s));
        ASSERT_TRUE(waitForPalette(false));
        EventLoop::spin(100);
    }
    // Tells a loop that found the event from one that used up its rounds.
    ASSERT_TRUE(queueText().contains(u"palette.open"_s));

    ASSERT_TRUE(X11TestTools::key(u"ctrl+shift+v"_s));
    ASSERT_TRUE(waitForPalette(true));
    ASSERT_TRUE(X11TestTools::key(u"Return"_s));
    ASSERT_TRUE(field.waitForText(kSecret, 5000)) << qPrintable(field.text());
    // The event must be queued before the termination, or the batch could leave without it.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return queueText().contains(u"paste.result"_s); }));
    EXPECT_TRUE(fake.requests("/api/improve").isEmpty()) << "nothing is sent before the termination flush";

    terminate();
    const auto batches = fake.requests("/api/improve");
    ASSERT_EQ(batches.size(), 1);
    EXPECT_FALSE(batches[0].hasHeader("Authorization"));
    // The two parts of the text are looked for separately, so a shortened copy of it is noticed
    // too.
    EXPECT_FALSE(batches[0].body.contains("confidential")) << batches[0].body.toStdString();
    EXPECT_FALSE(batches[0].body.contains("4711"));
    QStringList names;
    for (const QJsonValue& e : batches[0].json().value(u"events"_s).toArray())
        names << e.toObject().value(u"n"_s).toString();
    EXPECT_TRUE(names.contains(u"app.env"_s)) << qPrintable(names.join(u' '));
    EXPECT_TRUE(names.contains(u"palette.open"_s));
    EXPECT_TRUE(names.contains(u"paste.result"_s));
    EXPECT_EQ(queueText(), QString()) << "a 2xx answer empties the queue";
}

TEST_F(UsageStatistics, QuittingWaitsAtMostTwoSecondsForAServiceThatNeverAnswers)
{
    fake.setAnswer("/api/improve", FakeWebService::Answer::silent());
    start();
    // Waits for something to send: with an empty queue, quitting would not show how long an
    // unanswered request is waited for.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return queueText().contains(u"app.env"_s); }));
    const qint64 took = terminate();
    EXPECT_EQ(fake.requests("/api/improve").size(), 1);
    // Two seconds of waiting, plus the rest of quitting.
    EXPECT_LT(took, 3500);
    EXPECT_TRUE(queueText().contains(u"app.env"_s)) << "what was not answered stays queued";
}
} // namespace

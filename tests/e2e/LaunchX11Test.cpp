#include "Core/HistoryFile.h"
#include "support/EventLoop.h"
#include "support/HistoryTexts.h"
#include "support/TempHome.h"
#include "support/Xclip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

// The real application, started in a fresh home of its own.
class AppProcess {
public:
    explicit AppProcess(const TempHome& home) : m_home(home)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        m_process.setProcessEnvironment(env);
        m_process.start(kBinary, {});
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess& process() { return m_process; }
    QString socketFile() const
    {
        return m_home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
    }
    QString defaultsFile() const
    {
        return m_home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json");
    }
    QString historyFile() const { return m_home.dataHome() + QStringLiteral("/Tovanelle/history.json"); }
    QProcessEnvironment environment() const { return m_process.processEnvironment(); }

    // Ready once its single-instance socket exists.
    bool waitUntilReady()
    {
        if (!EventLoop::waitUntil([&] { return QFile::exists(socketFile()); }, 10000))
            return false;
        EventLoop::spin(300);
        return m_process.state() == QProcess::Running;
    }

private:
    const TempHome& m_home;
    QProcess m_process;
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second instance, to its end; false when it does not end within ten seconds.
bool runSecondInstance(const AppProcess& first, const QStringList& args, int* exitCode)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.setProcessEnvironment(first.environment());
    second.start(kBinary, args);
    if (!second.waitForStarted() ||
        !EventLoop::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 10000)) {
        second.kill();
        second.waitForFinished();
        return false;
    }
    *exitCode = second.exitCode();
    return true;
}

// A history large enough that reading it takes a while: 10,000 texts of 4 KiB.
void writeLargeHistory(const QString& path, int entries)
{
    QList<ClipItem> items;
    const QString filler(4096, QLatin1Char('x'));
    for (int i = 0; i < entries; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = ClipKind::text;
        item.createdAt = ClipItem::wholeSeconds(QDateTime::currentDateTimeUtc());
        const QString text = QStringLiteral("stored %1 ").arg(i) + filler;
        item.text = text.toUtf8();
        item.byteSize = item.text->size();
        item.contentHash = ClipItem::hash(ClipKind::text, text, std::nullopt, std::nullopt);
        items.append(item);
    }
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(HistoryFile::save(path, items));
}

constexpr int kLargeHistory = 10000;
} // namespace

TEST(Launch, ACopyMadeWhileALargeHistoryLoadsIsRecorded)
{
    TempHome home;
    writeLargeHistory(home.dataHome() + QStringLiteral("/Tovanelle/history.json"), kLargeHistory);
    AppProcess app(home);
    const QString socket = home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
    EventLoop::spin(50);
    Xclip copy(QStringLiteral("UTF8_STRING"), QByteArray("copied during the load"));
    ASSERT_TRUE(copy.started());
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] { return textsIn(app.historyFile()).value(0) == QStringLiteral("copied during the load"); }, 15000));
    // The rest of the stored history follows it (as far as the history limit keeps it).
    EXPECT_TRUE(textsIn(app.historyFile()).value(1).startsWith(QStringLiteral("stored 0 ")));
}

TEST(Launch, AQuitWhileALargeHistoryLoadsLeavesItOnDisk)
{
    TempHome home;
    const QString file = home.dataHome() + QStringLiteral("/Tovanelle/history.json");
    writeLargeHistory(file, kLargeHistory);
    AppProcess app(home);
    const QString socket = home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
    // Past the installation of the quit signals, well before 40 MB are read.
    EventLoop::spin(50);
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(10000));
    EXPECT_EQ(app.process().exitCode(), 0);
    EXPECT_TRUE(textsIn(file).value(0).startsWith(QStringLiteral("stored 0 ")));
}

TEST(Launch, ACopyMadeJustBeforeSigtermIsOnDisk)
{
    TempHome home;
    AppProcess app(home);
    ASSERT_TRUE(app.waitUntilReady());

    {
        // The first copy warms the application up (desktop entries are indexed on first use).
        Xclip first(QStringLiteral("UTF8_STRING"), QByteArray("an earlier copy"));
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(EventLoop::waitUntil([&] { return textsIn(app.historyFile()).size() == 1; }, 10000));
    }
    Xclip copy(QStringLiteral("UTF8_STRING"), QByteArray("copied just before the end"));
    ASSERT_TRUE(copy.started());
    // Recorded within a poll or two; the debounced save would come 0.5 s after that.
    EventLoop::spin(350);
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(5000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);
    EXPECT_TRUE(textsIn(app.historyFile()).contains(QStringLiteral("copied just before the end")));
}

TEST(Launch, ASecondInstanceHandsOverItsUrlAndLeaves)
{
    TempHome home;
    AppProcess app(home);
    ASSERT_TRUE(app.waitUntilReady());

    QProcess second;
    second.setProcessEnvironment(app.environment());
    second.start(kBinary, {QStringLiteral("tovanelle://auth?code=abc&state=def")});
    ASSERT_TRUE(second.waitForStarted());
    EXPECT_TRUE(EventLoop::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

TEST(Launch, ASecondInstanceHandsOverBeforeItWritesAnySetting)
{
    TempHome home;
    QDir().mkpath(home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle"));
    {
        QFile f(home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"languageCode": "de"})");
    }
    AppProcess app(home);
    ASSERT_TRUE(app.waitUntilReady());
    // What a second instance would write at its start (the first wrote the same a moment ago).
    QJsonObject stored = QJsonDocument::fromJson(contents(app.defaultsFile())).object();
    ASSERT_EQ(stored.value(QStringLiteral("AppleLanguages")).toArray(), QJsonArray{QStringLiteral("de")});
    stored.remove(QStringLiteral("AppleLanguages"));
    {
        QFile f(app.defaultsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(stored).toJson());
    }
    const QByteArray before = contents(app.defaultsFile());

    int exitCode = -1;
    ASSERT_TRUE(runSecondInstance(app, {}, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(contents(app.defaultsFile()), before);
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

// Idle connections by the thousand, with the instance out of file descriptors, do not shut its socket:
// a second instance still finds it and hands over instead of running beside it.
TEST(Launch, AFloodOfIdleConnectionsWithNoDescriptorsLeftLeavesTheInstanceSocketOpen)
{
    TempHome home;
    AppProcess app(home);
    ASSERT_TRUE(app.waitUntilReady());
    const pid_t pid = pid_t(app.process().processId());
    const qsizetype open =
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    rlimit limit{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
    const rlimit restored = limit;
    limit.rlim_cur = rlim_t(open + 3);
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

    QProcess flood;
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    flood.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import socket,sys,time\nheld=[]\nfor _ in range(1100):\n"
                                "    s=socket.socket(socket.AF_UNIX)\n    s.connect(sys.argv[1])\n    held.append(s)\n"
                                "time.sleep(2)\n"),
                 app.socketFile()});
    ASSERT_TRUE(flood.waitForStarted());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return flood.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(flood.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(app.socketFile()));

    // Still short of descriptors, the instance answers once the flood is gone.
    int exitCode = -1;
    ASSERT_TRUE(runSecondInstance(app, {}, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(app.process().state(), QProcess::Running);
    ::prlimit(pid, RLIMIT_NOFILE, &restored, nullptr);
}

TEST(Launch, CopiesThatKeepComingFasterThanTheSaveDelayAreOnDiskWhenTheProcessIsKilled)
{
    TempHome home;
    AppProcess app(home);
    ASSERT_TRUE(app.waitUntilReady());
    {
        Xclip first(QStringLiteral("UTF8_STRING"), QByteArray("warm-up"));
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(EventLoop::waitUntil([&] { return textsIn(app.historyFile()).size() == 1; }, 10000));
    }
    // A copy every 0.3 s for 4 s, then SIGKILL: no quit save, only what the running saves wrote.
    QStringList copied;
    for (int i = 0; i < 14; ++i) {
        const QByteArray text = "fast copy " + QByteArray::number(i);
        Xclip copy(QStringLiteral("UTF8_STRING"), text);
        ASSERT_TRUE(copy.started());
        EventLoop::spin(300);
        copied.append(QString::fromUtf8(text));
    }
    app.process().kill(); // SIGKILL
    ASSERT_TRUE(app.process().waitForFinished(5000));

    const QStringList onDisk = textsIn(app.historyFile());
    // Everything copied more than 2 s (and a poll) before the kill was saved.
    for (qsizetype i = 0; i < copied.size() - 8; ++i)
        EXPECT_TRUE(onDisk.contains(copied.at(i))) << copied.at(i).toStdString();
}

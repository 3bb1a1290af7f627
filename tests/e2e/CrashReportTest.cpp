/*
 * Kills a real run with SIGSEGV and checks that it leaves one crash file, which the next launch
 * sends to the service once and then removes. App starts the binary with its runtime directory
 * inside a TempHome and its service origin set to a FakeWebService. Both launches share that home
 * and that service, so the second can find what the first left behind. The first process must have
 * ended before the second starts.
 */
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

// The real application in a home of its own, talking to the fake service.
class App {
public:
    App(const TempHome& home, const FakeWebService& service) : m_home(home)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TOVANELLE_SERVICE_ORIGIN"), service.origin());
        m_process.setProcessEnvironment(env);
        m_process.start(kBinary, {});
    }
    ~App()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess& process() { return m_process; }
    bool waitUntilReady()
    {
        const QString socket = m_home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
        if (!EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000))
            return false;
        // The socket can exist in a process that dies right after, so the state is read 300 ms
        // later.
        EventLoop::spin(300);
        return m_process.state() == QProcess::Running;
    }

private:
    // Held by reference: the TempHome must outlive the App.
    const TempHome& m_home;
    QProcess m_process;
};
} // namespace

TEST(CrashReport, ARunKilledBySigsegvIsReportedAtTheNextLaunch)
{
    TempHome home;
    FakeWebService service;
    const QDir crashes(home.dataHome() + QStringLiteral("/app.tovanelle.Tovanelle/crashes"));
    {
        App first(home, service);
        ASSERT_TRUE(first.waitUntilReady());
        ::kill(static_cast<pid_t>(first.process().processId()), SIGSEGV);
        ASSERT_TRUE(EventLoop::waitUntil([&] { return first.process().state() == QProcess::NotRunning; }, 10000));
        // CrashExit with the signal number as exit code means the signal itself ended the process;
        // a handler that called exit() would give NormalExit.
        EXPECT_EQ(first.process().exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(first.process().exitCode(), SIGSEGV);
    }
    ASSERT_EQ(crashes.entryList({QStringLiteral("*.crash")}, QDir::Files).size(), 1);
    // The dying run sends nothing itself.
    EXPECT_TRUE(service.requests("/api/crash").isEmpty());

    App second(home, service);
    ASSERT_TRUE(second.waitUntilReady());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !service.requests("/api/crash").isEmpty(); }, 10000));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return crashes.entryList(QDir::Files).isEmpty(); }, 5000));
    // Leaves time for a duplicate report to arrive before the count is checked.
    EventLoop::spin(500);
    const auto reports = service.requests("/api/crash");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().json().value(QLatin1String("signal")).toInt(), SIGSEGV);
    EXPECT_EQ(reports.first().json().value(QLatin1String("terminationReason")).toString(), QStringLiteral("SIGSEGV"));
    EXPECT_FALSE(reports.first().hasHeader("Authorization"));
}

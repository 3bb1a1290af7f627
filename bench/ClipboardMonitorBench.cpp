// Speed of the clipboard monitor on a real X display (run through scripts/measure-clipboard.sh):
// idle CPU use and wake-ups, copy-to-history latency, two quick copies, and how long a large copy holds up
// the main thread.
#include "Core/AppSettings.h"
#include "Core/ClipboardMonitor.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/AppCatalog.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11Workspace.h"
#include "support/TestClipboardOwner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {
// Times this thread gave up the processor of its own accord: once per wake-up of an idle event loop.
long voluntarySwitches()
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLong();
    return -1;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Lets the event loop run undisturbed, as it does in the application.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// The monitor with real parts: the X11 clipboard and desktop, settings and history in a temporary folder.
struct MonitorRig {
    MonitorRig()
        : defaults(dir.filePath(QStringLiteral("defaults.json"))),
          loginItem(QStringLiteral("/bin/true"), dir.filePath(QStringLiteral("autostart"))),
          settings(defaults, loginItem, UsageSink::shared()),
          history(dir.filePath(QStringLiteral("Tovanelle")), settings, Clock::system(), UsageSink::shared(),
                  Scheduler::main()),
          catalog(Clock::system(), {dir.path()}), connection(xcb_connect(nullptr, nullptr)),
          workspace(catalog, connection),
          monitor(pasteboard, workspace, settings, history, Scheduler::main(), UsageSink::shared())
    {
        history.waitUntilReady();
        QObject::connect(&history, &HistoryStore::itemsChanged, [this] { ++changes; });
    }
    ~MonitorRig() { xcb_disconnect(connection); }

    bool usable() const { return pasteboard.isValid() && !xcb_connection_has_error(connection); }

    QTemporaryDir dir;
    UserDefaults defaults;
    XdgLoginItem loginItem;
    AppSettings settings;
    HistoryStore history;
    AppCatalog catalog;
    xcb_connection_t* connection;
    X11Workspace workspace;
    X11Pasteboard pasteboard;
    ClipboardMonitor monitor;
    int changes = 0;
};

// CPU used by this process while the monitor watches a clipboard on which nothing happens, in percent of
// one core, and the main thread's wake-ups per second, over $TOVANELLE_IDLE_SECONDS (default 60) seconds.
void BM_ClipboardMonitorIdle(benchmark::State& state)
{
    MonitorRig rig;
    if (!rig.usable()) {
        state.SkipWithError("needs an X display with XFixes");
        return;
    }
    const int idleSeconds = qEnvironmentVariableIntValue("TOVANELLE_IDLE_SECONDS");
    rig.monitor.start();
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const long switchesBefore = voluntarySwitches();
        QElapsedTimer wall;
        wall.start();
        runEventLoop((idleSeconds > 0 ? idleSeconds : 60) * 1000);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_core"] = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
        state.counters["wakeups_per_s"] = double(voluntarySwitches() - switchesBefore) / seconds;
    }
}
BENCHMARK(BM_ClipboardMonitorIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// From the moment another client owns the clipboard with new text to the entry being in the history.
void BM_ClipboardCopyToHistory(benchmark::State& state)
{
    MonitorRig rig;
    if (!rig.usable()) {
        state.SkipWithError("needs an X display with XFixes");
        return;
    }
    rig.monitor.start();
    QList<double> latencies;
    for (auto _ : state) {
        // Copies come at any moment, as they would between two polls.
        state.PauseTiming();
        runEventLoop(QRandomGenerator::global()->bounded(ClipboardMonitor::kPollIntervalMs));
        state.ResumeTiming();
        const int before = rig.changes;
        TestClipboardOwner owner({{QStringLiteral("UTF8_STRING"), QUuid::createUuid().toByteArray()}});
        QElapsedTimer timer;
        if (!owner.start()) {
            state.SkipWithError("could not take the clipboard");
            return;
        }
        timer.start();
        spinUntil([&] { return rig.changes > before; }, 5000);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        latencies.append(seconds * 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["worst_ms"] = latencies.last();
}
BENCHMARK(BM_ClipboardCopyToHistory)->Iterations(25)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two owners copy 50 ms apart, ten times: how many of the first copies reach the history.
void BM_ClipboardTwoQuickCopies(benchmark::State& state)
{
    MonitorRig rig;
    if (!rig.usable()) {
        state.SkipWithError("needs an X display with XFixes");
        return;
    }
    rig.monitor.start();
    constexpr int kRounds = 10;
    int firstKept = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const QByteArray first = QUuid::createUuid().toByteArray();
            TestClipboardOwner firstOwner({{QStringLiteral("UTF8_STRING"), first}});
            TestClipboardOwner secondOwner({{QStringLiteral("UTF8_STRING"), QUuid::createUuid().toByteArray()}});
            if (!firstOwner.start()) {
                state.SkipWithError("could not take the clipboard");
                return;
            }
            runEventLoop(50);
            if (!secondOwner.start()) {
                state.SkipWithError("could not take the clipboard");
                return;
            }
            // Long enough for the second copy's read and for a poll to have come.
            runEventLoop(3 * ClipboardMonitor::kPollIntervalMs);
            const QList<ClipItem> items = rig.history.items();
            firstKept +=
                std::any_of(items.begin(), items.end(), [&](const ClipItem& item) { return item.text == first; });
        }
    }
    state.counters["first_kept_of_10"] = double(firstKept) / double(state.iterations());
}
BENCHMARK(BM_ClipboardTwoQuickCopies)->Iterations(1)->Unit(benchmark::kMillisecond);

// The longest the main loop stood still (a 1 ms heartbeat's largest gap) while a large text copied by
// xclip is read and ingested. Argument: MiB of text; 10 is recorded, 11 dropped.
void BM_ClipboardLargeTextRead(benchmark::State& state)
{
    MonitorRig rig;
    if (!rig.usable()) {
        state.SkipWithError("needs an X display with XFixes");
        return;
    }
    const QString path = rig.dir.filePath(QStringLiteral("large.txt"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(state.range(0) * 1024 * 1024, 'x'));
    }
    QElapsedTimer sinceBeat;
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceBeat.nsecsElapsed());
        sinceBeat.restart();
    });
    double readMs = 0;
    for (auto _ : state) {
        const qint64 before = rig.pasteboard.changeCount();
        QProcess xclip;
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-i"), path});
        spinUntil([&] { return rig.pasteboard.changeCount() != before; }, 5000);
        longestGapNs = 0;
        sinceBeat.start();
        heartbeat.start();
        QElapsedTimer timer;
        timer.start();
        rig.monitor.tick();
        spinUntil([&] { return !rig.monitor.readInFlight(); }, 10000);
        readMs = std::max(readMs, double(timer.nsecsElapsed()) / 1e6);
        heartbeat.stop();
        longestGapNs = std::max(longestGapNs, sinceBeat.nsecsElapsed());
        state.SetIterationTime(double(longestGapNs) / 1e9);
        xclip.kill();
        xclip.waitForFinished();
    }
    state.counters["entries"] = double(rig.history.items().size());
    state.counters["read_worst_ms"] = readMs;
}
BENCHMARK(BM_ClipboardLargeTextRead)->Arg(10)->Arg(11)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// How late a 10 ms main-loop timer fires while an owner that answers its target list in 280 ms and its data
// in 900 ms takes the clipboard again four times a second, over 10 s.
void BM_ClipboardSlowRetakingOwner(benchmark::State& state)
{
    MonitorRig rig;
    if (!rig.usable()) {
        state.SkipWithError("needs an X display with XFixes");
        return;
    }
    rig.monitor.start();
    TestClipboardOwner owner({{QStringLiteral("UTF8_STRING"), QByteArrayLiteral("slow to come")}});
    owner.setDelays(280, 900);
    if (!owner.start()) {
        state.SkipWithError("could not take the clipboard");
        return;
    }
    QList<double> lateMs;
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setInterval(10);
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        lateMs.append(std::max(0.0, double(sinceBeat.nsecsElapsed()) / 1e6 - 10.0));
        sinceBeat.restart();
    });
    QTimer retake;
    retake.setInterval(250);
    QObject::connect(&retake, &QTimer::timeout, [&] { owner.retake(); });
    for (auto _ : state) {
        sinceBeat.start();
        beat.start();
        retake.start();
        runEventLoop(10000);
        retake.stop();
        beat.stop();
    }
    std::sort(lateMs.begin(), lateMs.end());
    const double median = lateMs.isEmpty() ? 0 : lateMs[lateMs.size() / 2];
    const double worst = lateMs.isEmpty() ? 0 : lateMs.last();
    state.SetIterationTime(worst / 1e3);
    state.counters["late_median_ms"] = median;
    state.counters["late_worst_ms"] = worst;
}
BENCHMARK(BM_ClipboardSlowRetakingOwner)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

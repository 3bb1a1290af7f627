// The settings window: its first and later openings, switching panes, a language switch while it is open,
// and what ten openings and closings leave behind.
#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Core/Permissions.h"
#include "Core/UsageSink.h"
#include "Platform/AppCatalog.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/Scheduler.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Settings/SettingsRouter.h"
#include "UI/Settings/SettingsWindowController.h"
#include "support/FakeAccessTrust.h"
#include "support/RecordingUrlOpener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures the settings window by driving a SettingsWindowController over temporary folders. Each
// benchmark creates its own SettingsBench, whose open shows the window and draws it, and whose
// close waits until the window object is gone, so one round leaves no window to the next. Four
// benchmarks time just the opening or switching and hand over the seconds themselves; the last
// compares resident memory instead.
class NoUsage final : public UsageSink {
public:
    void record(const QString&, const QVariantMap&) override {}
    void clearQueue() override {}
};

// Resident memory in MB. From "VmRSS: 204800 kB" the six-character label is cut off and the first
// word taken; 204800 / 1024 gives 200. Without the file or the line the result is -1.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// One application's worth of settings services over temporary folders.
struct SettingsBench {
    // The services are passed as plain pointers to members, so these must outlive the controller,
    // which is declared last and destroyed first.
    SettingsBench()
    {
        SettingsServices s;
        s.settings = &settings;
        s.l10n = &l10n;
        s.router = &router;
        s.history = &history;
        s.permissions = &permissions;
        s.catalog = &AppCatalog::shared();
        s.icons = &AppIconCache::shared();
        s.opener = &opener;
        s.scheduler = &Scheduler::main();
        s.clock = &Clock::system();
        controller = std::make_unique<SettingsWindowController>(s);
        history.waitUntilReady();
    }
    // Runs before the members are destroyed, so the window goes while its services still exist.
    ~SettingsBench() { close(); }

    // Shown and drawn once.
    void open(std::optional<SettingsTab> tab = std::nullopt)
    {
        controller->show(tab);
        settle();
    }
    void close()
    {
        // QPointer turns null when the widget is deleted. The loop below sends deferred deletions
        // until then, so closing the window must lead to its deletion.
        QPointer<QWidget> window = controller->window();
        if (!window)
            return;
        window->close();
        while (window)
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    void settle()
    {
        // Pending events come first, then an immediate repaint, so that painting falls inside the
        // caller's timing.
        QApplication::processEvents();
        if (QWidget* window = controller->window())
            window->repaint();
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    XdgLoginItem loginItem{QStringLiteral("/bin/true"), dir.filePath(QStringLiteral("autostart"))};
    NoUsage usage;
    AppSettings settings{defaults, loginItem, usage};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    HistoryStore history{dir.filePath(QStringLiteral("Tovanelle")), settings, Clock::system(), usage,
                         Scheduler::main()};
    SettingsRouter router;
    FakeAccessTrust trust{true};
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};
    std::unique_ptr<SettingsWindowController> controller;
};

// The first opening in the process: the window, the sidebar and the general pane, built and drawn.
void BM_SettingsFirstOpen(benchmark::State& state)
{
    SettingsBench bench;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bench.open();
        // The library expects seconds: 25,000,000 ns becomes 0.025, shown as 25 ms. Closing comes
        // after the reading and stays out of it.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        bench.close();
    }
}
BENCHMARK(BM_SettingsFirstOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SettingsReopen(benchmark::State& state)
{
    SettingsBench bench;
    // An untimed first round keeps one-time building costs out of the measured openings.
    bench.open();
    bench.close();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bench.open();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        bench.close();
    }
}
BENCHMARK(BM_SettingsReopen)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SettingsSwitchPane(benchmark::State& state)
{
    SettingsBench bench;
    bench.open();
    // Starts at the second case and wraps around: five cases would give 1, 2, 3, 4, 0, 1.
    size_t next = 1;
    double worst = 0;
    for (auto _ : state) {
        const SettingsTab tab = SettingsTabs::allCases()[next++ % SettingsTabs::allCases().size()];
        QElapsedTimer timer;
        timer.start();
        bench.router.setSelectedTab(tab);
        bench.settle();
        const double seconds = timer.nsecsElapsed() / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SettingsSwitchPane)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SettingsLanguageSwitch(benchmark::State& state)
{
    SettingsBench bench;
    bench.open(SettingsTab::history);
    bool german = false;
    double worst = 0;
    for (auto _ : state) {
        // Flipped before use, so the rounds go "de", "en", "de" and each asks for a different
        // language than the round before.
        german = !german;
        QElapsedTimer timer;
        timer.start();
        bench.l10n.apply(german ? QStringLiteral("de") : QStringLiteral("en"));
        bench.settle();
        const double seconds = timer.nsecsElapsed() / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_SettingsLanguageSwitch)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ten openings and closings after a first one: what the resident set keeps of them.
void BM_SettingsOpenCloseMemory(benchmark::State& state)
{
    SettingsBench bench;
    // Every pane is shown once before the baseline, so that what is built once and kept does not
    // count as growth.
    for (SettingsTab tab : SettingsTabs::allCases())
        bench.open(tab);
    bench.close();
    const double before = residentMB();
    double open = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            for (SettingsTab tab : SettingsTabs::allCases())
                bench.open(tab);
            // Read before closing, with every pane visited; the highest round is kept.
            open = std::max(open, residentMB());
            bench.close();
        }
    }
    state.counters["rss_open_MB"] = open - before;
    // With 120 MB before, 150 at the highest and 122 now, the counters give 30 and 2. Growth can
    // include freed memory that the allocator still holds.
    state.counters["rss_growth_MB"] = residentMB() - before;
}
BENCHMARK(BM_SettingsOpenCloseMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

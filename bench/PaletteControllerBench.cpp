// Opening the palette over a history of 10,000 entries: the model's refresh, the placement and the
// showing of the panel, as the "ms" property of "palette.open" measures it.
#include "Core/AppSettings.h"
#include "Core/HistoryFile.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/Scheduler.h"
#include "Platform/UserDefaults.h"
#include "Platform/Workspace.h"
#include "Support/L10n.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PaletteController.h"
#include "UI/Palette/PaletteView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Times opening the palette over a history written to a temporary folder beforehand. Setup writes
// the entries, lets a HistoryStore load them and hands the store to a PaletteController, together
// with paste, copy and desktop services that do nothing. Openings reach the sink as "palette.open"
// events, whose "ms" values OpeningTimes collects; the benchmark reports the first, worst and mean
// from that list, beside the library's own timing of the show call.
class NoDesktop final : public Workspace {
public:
    std::optional<RunningApp> frontmostApplication() override { return std::nullopt; }
    std::optional<quint32> activeWindow() override { return std::nullopt; }
    bool activate(quint32) override { return false; }
    std::optional<QRect> frameOf(quint32) override { return std::nullopt; }
};

class OpeningTimes final : public UsageSink {
public:
    void record(const QString& event, const QVariantMap& properties) override
    {
        // Other events reaching the sink are dropped; an opening without an "ms" property would
        // count as 0.
        if (event == QStringLiteral("palette.open"))
            ms.append(properties.value(QStringLiteral("ms")).toInt());
    }
    void clearQueue() override {}
    QList<int> ms;
};

void writeHistory(const QString& dir, int count, const QDateTime& now)
{
    QList<ClipItem> items;
    for (int i = 0; i < count; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid();
        // Entry 0 is dated now and entry 9,999 lies 369,963 seconds, a little over four days,
        // before it, so the list is written newest first.
        item.createdAt = ClipItem::wholeSeconds(now.addSecs(-i * 37));
        const QString text = QStringLiteral("entry %1: some copied text with a few words in it").arg(i);
        item.text = text.toUtf8();
        item.byteSize = item.text->size();
        item.pinned = i % 97 == 0;
        // The number in each text keeps the 10,000 hashed contents distinct.
        item.contentHash = ClipItem::hash(item.kind, text, std::nullopt, std::nullopt);
        items.append(item);
    }
    QDir().mkpath(dir);
    HistoryFile::save(dir + QStringLiteral("/history.json"), items);
}

struct Setup {
    Setup()
    {
        // Keep every entry: the default limit would prune the history to 500 when the store opens.
        settings.setHistoryLimit(20000);
        writeHistory(dir.filePath(QStringLiteral("Tovanelle")), 10000, clock.now());
        // The store is created once the file is written and the limit set; the wait keeps loading
        // out of the measured openings.
        history = std::make_unique<HistoryStore>(dir.filePath(QStringLiteral("Tovanelle")), settings, clock, sink,
                                                 Scheduler::main());
        history->waitUntilReady();
        controller = std::make_unique<PaletteController>(PaletteController::Dependencies{
            .history = *history,
            .settings = settings,
            .l10n = l10n,
            .workspace = desktop,
            .clock = clock,
            .scheduler = Scheduler::main(),
            .toast = toast,
            .sink = sink,
            .paste = [](const ClipItem&, bool, std::function<void(bool)> done) { done(true); },
            .copy = [](const ClipItem&, bool) {},
            .drawSample = [] { return 0; },
            .visibleFrame = {},
            .makeContent =
                [this](PaletteModel& model) {
                    return new PaletteView(model, l10n, settings, *history, Scheduler::main());
                },
        });
    }

    // Members are built from top to bottom and destroyed in reverse: the controller goes before
    // the history, the history before the services it refers to, and the temporary folder last.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    XdgLoginItem loginItem{QStringLiteral("/bin/true"), dir.filePath(QStringLiteral("autostart"))};
    OpeningTimes sink;
    AppSettings settings{defaults, loginItem, sink};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    SystemClock clock;
    NoDesktop desktop;
    HUDToast toast{Scheduler::main()};
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PaletteController> controller;
};
} // namespace

static void BM_PaletteOpen(benchmark::State& state)
{
    Setup setup;
    // The first opening builds the panel; the target is for every opening after it.
    setup.controller->show(QStringLiteral("hotkey"));
    setup.controller->close();
    const int first = setup.sink.ms.value(0);
    // Drops the first opening, so that worst and mean describe the loop's openings alone.
    setup.sink.ms.clear();
    for (auto _ : state) {
        setup.controller->show(QStringLiteral("hotkey"));
        // Closing is untimed but needed: the next show has to start from a closed panel.
        state.PauseTiming();
        setup.controller->close();
        state.ResumeTiming();
    }
    int worst = 0;
    qint64 total = 0;
    for (const int ms : std::as_const(setup.sink.ms)) {
        worst = std::max(worst, ms);
        total += ms;
    }
    state.counters[std::string("entries")] = double(setup.history->items().size());
    state.counters[std::string("ms_first")] = first;
    state.counters[std::string("ms_worst")] = worst;
    // The samples are whole milliseconds, the mean need not be: 3, 4 and 4 give 3.67. The check
    // avoids a division by zero when no event arrived.
    state.counters[std::string("ms_mean")] = setup.sink.ms.isEmpty() ? 0.0 : double(total) / setup.sink.ms.size();
}
BENCHMARK(BM_PaletteOpen)->Unit(benchmark::kMillisecond)->Iterations(50);

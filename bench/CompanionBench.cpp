#include "Core/AppSettings.h"
#include "Core/ClipItem.h"
#include "Core/Companion/CompanionConnection.h"
#include "Core/Companion/CompanionState.h"
#include "Core/Companion/QuenbyBridge.h"
#include "Core/Companion/WidgetMessage.h"
#include "Core/HistoryFile.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "support/FakeCompanion.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// The companion's state message over a history of 10,000 entries, built and encoded as the bridge does at every
// change and tick, the decoding of one 4 KiB command line from the companion, and a flood of commands through
// the bridge's socket.
namespace {
constexpr int kEntries = 10000;

// AppSettings needs a login item; this one answers without changing anything on the desktop.
class NoLoginItem final : public LoginItem {
public:
    bool registerItem(QString*) override { return true; }
    bool unregisterItem(QString*) override { return true; }
    bool isRegistered() const override { return false; }
};

ClipItem makeEntry(int i, ClipKind kind)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = kind;
    item.createdAt = ClipItem::wholeSeconds(QDateTime::currentDateTimeUtc().addSecs(-60 * i));
    if (kind == ClipKind::image) {
        item.hasImage = true;
        item.pixelWidth = 800;
        item.pixelHeight = 600;
    } else if (kind == ClipKind::color) {
        item.colorHex = QStringLiteral("#112233");
    } else {
        item.text = QByteArrayLiteral("  entry ") + QByteArray::number(i) +
                    " with a first line of some length to cut\nand a second line\n" + QByteArray(400, 'x');
    }
    item.contentHash = QString::number(i);
    return item;
}

// rest: the kind of every entry after the first ten (colours carry neither text nor image, so a history of
// them makes the walk go to the end).
struct World {
    explicit World(ClipKind rest)
    {
        QList<ClipItem> items;
        for (int i = 0; i < kEntries; ++i)
            items.append(makeEntry(i, i < 10 ? (i % 4 == 1 ? ClipKind::image : ClipKind::text) : rest));
        if (rest == ClipKind::color)
            std::rotate(items.begin(), items.begin() + 10, items.end());
        const QString historyDir = dir.filePath(QStringLiteral("Tovanelle"));
        QDir().mkpath(historyDir);
        HistoryFile::save(historyDir + QStringLiteral("/history.json"), items);
        settings.setHistoryLimit(kEntries);
        store = std::make_unique<HistoryStore>(historyDir, settings, Clock::system(), UsageSink::shared(),
                                               Scheduler::main());
        store->waitUntilReady();
        if (store->items().size() != kEntries)
            qFatal("the history holds %lld entries", qlonglong(store->items().size()));
    }
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NoLoginItem loginItem;
    AppSettings settings{defaults, loginItem, UsageSink::shared()};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<HistoryStore> store;
};

void stateMessage(benchmark::State& state, ClipKind rest)
{
    World world(rest);
    CompanionState companion(world.l10n, QStringLiteral("app.tovanelle.Tovanelle"));
    // After SkipWithError the loop below does not run, so a message with too few entries is never
    // timed.
    if (CompanionState::recentEntries(world.store->items()).size() != CompanionState::kRecentCount)
        state.SkipWithError("not ten recent entries");
    for (auto _ : state) {
        const QList<const ClipItem*> recent = CompanionState::recentEntries(world.store->items());
        const std::optional<QByteArray> line =
            companion.message(recent, *world.store, QDateTime::currentDateTimeUtc()).encode();
        benchmark::DoNotOptimize(line);
    }
}

void BM_CompanionStateMessage(benchmark::State& state)
{
    stateMessage(state, ClipKind::text);
}
BENCHMARK(BM_CompanionStateMessage)->Unit(benchmark::kMicrosecond);

// The ten recent entries are the oldest: the whole history is walked.
void BM_CompanionStateMessageRecentAtTheEnd(benchmark::State& state)
{
    stateMessage(state, ClipKind::color);
}
BENCHMARK(BM_CompanionStateMessageRecentAtTheEnd)->Unit(benchmark::kMicrosecond);

void BM_CompanionDecodeCommand4KiB(benchmark::State& state)
{
    QByteArray line =
        R"({"v":1,"type":"widget.command","app":"com.quenbyhurst.host",)"
        R"("itemId":"0B5C2A84-1A44-4C36-8E4B-6F1B0E7C9D21","actionId":"openPalette","rect":[0,0,1280,800],)"
        R"("sessions":[)";
    // Sessions are added until the line has at least 3,896 bytes. The 200 bytes held back cover
    // the overrun of the last session (about 90 bytes) and the closing part (51 bytes), so the
    // padding below never gets a negative count.
    for (int i = 0; line.size() < 4096 - 200; ++i)
        line += QStringLiteral(
                    R"({"id":"s%1","title":"Session %1","panes":[{"id":"p%1","title":"pane","frame":[1,2,3.5,4]}]},)")
                    .arg(i)
                    .toUtf8();
    // Every session ends in a comma, which JSON does not allow after the last one.
    line.chop(1);
    line += R"(],"placedIds":["a","b"],"data":{"facts":{"k":"v"}}})";
    // Trailing blanks are valid after a JSON value and bring the line to exactly 4,096 bytes.
    line += QByteArray(4096 - line.size(), ' ');
    if (!WidgetMessage::decode(line))
        state.SkipWithError("the line does not decode");
    for (auto _ : state)
        benchmark::DoNotOptimize(WidgetMessage::decode(line));
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_CompanionDecodeCommand4KiB)->Unit(benchmark::kMicrosecond);

// 300 commands in one go from a companion on the real socket, read, decoded, logged and carried out by the
// bridge over a history of 10,000 entries, until the bridge has answered the language message sent after them.
// "carried_out": how many of each flood were carried out (a palette opening or a paste costs far more than
// reading a command: see BM_PaletteOpen).
void commandFlood(benchmark::State& state, bool pastes)
{
    constexpr int kCommands = 300;
    TempHome home; // the debug log that every command goes to
    World world(ClipKind::text);
    FakeCompanion companion(home.dataHome() + QStringLiteral("/Quenbyhurst/bridge.sock"));
    qint64 carriedOut = 0;
    QuenbyBridge bridge(QuenbyBridge::Dependencies{
        .history = *world.store,
        .l10n = world.l10n,
        .clock = Clock::system(),
        .scheduler = Scheduler::main(),
        .socketPath = home.dataHome() + QStringLiteral("/Quenbyhurst/bridge.sock"),
        .appID = QStringLiteral("app.tovanelle.Tovanelle"),
        .confirm = [&](const ClipItem&, bool, bool) { ++carriedOut; },
        .showPalette = [&](const QString&) { ++carriedOut; },
    });
    bridge.start();
    if (!companion.waitForLines(1))
        state.SkipWithError("the bridge did not connect");

    QByteArray flood;
    for (int i = 0; i < kCommands; ++i) {
        if (pastes)
            flood += R"({"v":1,"type":"widget.command","app":"q","itemId":")" +
                     ClipItem::idString(world.store->items().at(i % 10).id).toUtf8() + "\"}\n";
        else
            flood += R"({"v":1,"type":"widget.command","app":"q","actionId":"openPalette"})"
                     "\n";
    }
    bool german = false;
    for (auto _ : state) {
        german = !german;
        const qsizetype before = companion.lines().size();
        companion.send(flood + R"({"v":1,"type":"widget.hostinfo","app":"q","lang":")" + (german ? "de" : "fr") +
                       "\"}\n");
        while (companion.lines().size() == before)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the newest command, waiting for the loop to come round
    }
    state.counters[std::string("carried_out")] = double(carriedOut) / double(state.iterations());
    state.counters[std::string("reads")] = double(flood.size() / CompanionConnection::kReadSize + 1);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_CompanionFloodOfOpenings(benchmark::State& state)
{
    commandFlood(state, false);
}
BENCHMARK(BM_CompanionFloodOfOpenings)->Unit(benchmark::kMillisecond);

void BM_CompanionFloodOfPastes(benchmark::State& state)
{
    commandFlood(state, true);
}
BENCHMARK(BM_CompanionFloodOfPastes)->Unit(benchmark::kMillisecond);

} // namespace

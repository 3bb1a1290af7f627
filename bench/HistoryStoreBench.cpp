/*
 * Measures a HistoryStore over a generated history: memory, load, search, save and ingest.
 * BenchHistory::shared keeps one temporary folder with settings for each mix, a forked child fills
 * it, and open() hands a benchmark a loaded store on it. The folder outlives the stores, so
 * whatever one store saves there is what a later open() reads. HeldScheduler replaces the main
 * scheduler where a benchmark must decide itself when delayed work runs.
 */
#include "Core/AppSettings.h"
#include "Core/ClipItem.h"
#include "Core/HistoryFile.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/Scheduler.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

// A history of 10,000 text entries, one in twenty pinned, in two mixes of lengths between 4 bytes and 16 KiB:
//   typical: three quarters short (4-128 bytes), a fifth medium (128 B-2 KiB), one in twenty long (2-16 KiB),
//            log-uniform within each band, about 0.5 KiB on average;
//   heavy:   log-uniform over the whole range (every order of magnitude equally common), about 2 KiB on average.
// The file is written by a child process, so the figures of this process show the store alone.
namespace {
constexpr int kEntries = 10000;
// The values double as benchmark arguments: Arg(heavy) passes 1, and Mix(state.range(0)) turns it
// back.
enum Mix { typical = 0, heavy = 1 };

class NoLoginItem final : public LoginItem {
public:
    bool registerItem(QString*) override { return true; }
    bool unregisterItem(QString*) override { return true; }
    bool isRegistered() const override { return false; }
};

// Holds scheduled work until the benchmark runs it, as the main loop would once its time has come.
class HeldScheduler final : public Scheduler {
public:
    // The delay is ignored. IDs only grow, so the map's key order is the order of scheduling.
    TaskID after(int, std::function<void()> task) override
    {
        m_tasks.insert(m_next, std::move(task));
        return m_next++;
    }
    void cancel(TaskID id) override { m_tasks.remove(id); }
    void runAll()
    {
        // Each task leaves the map before it is called, so it may schedule or cancel others. Tasks
        // added meanwhile run too: with 1 and 2 held and 1 scheduling 3, the order is 1, 2, 3.
        while (!m_tasks.isEmpty())
            m_tasks.take(m_tasks.firstKey())();
    }

private:
    QMap<TaskID, std::function<void()>> m_tasks;
    TaskID m_next = 1;
};

// Kilobytes from /proc/self/status ("VmRSS", "VmHWM").
double procStatusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The field is passed with its colon, and the figure comes back in MiB: "VmRSS:", a tab and
    // "2048 kB" give 2.0. A missing field or an unreadable file gives -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Writing 5 to clear_refs sets the kernel's VmHWM back to the current resident size, so a later
// reading shows the peak since this call and not that of the whole process.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Adds words until the UTF-8 size, separators included, reaches the wanted bytes, so the result
// can overshoot by part of a word: 4 bytes may come out as "copy ", which is 5.
QString words(QRandomGenerator& random, qsizetype bytes)
{
    // "quartz" and "nebula" must stay at indexes 36 and 37, which the loop below thins out and
    // BM_HistorySearch looks for.
    static const char* const vocabulary[] = {
        "the",        "of",        "and",        "clip",   "board",   "copy",
        "paste",      "window",    "struct",     "return", "const",   "value",
        "Lorem",      "ipsum",     "dolor",      "sit",    "amet",    "https://example.org/path",
        "function",   "QString",   "Meeting",    "notes",  "release", "build",
        "error:",     "warning:",  "include",    "TODO",   "address", "invoice",
        "2026-03-01", "password?", "Straße",     "naïve",  "日本語",  "données",
        "quartz",     "nebula",    "0xDEADBEEF", "x",      "{",       "}",
        ";"};
    constexpr int count = int(sizeof vocabulary / sizeof *vocabulary);
    QString out;
    out.reserve(bytes + 16);
    qsizetype utf8 = 0;
    while (utf8 < bytes) {
        // The two search words are rare: about one entry in a hundred holds both.
        int index = random.bounded(count);
        if ((index == 36 || index == 37) && random.bounded(40) != 0)
            index = 0;
        const QString word = QString::fromUtf8(vocabulary[index]);
        out += word;
        out += random.bounded(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        utf8 += word.toUtf8().size() + 1;
    }
    return out;
}

// Needs low above 0. Equal ratios are equally likely: a draw of 0.5 between 4 and 16384 gives 256,
// their geometric mean.
double logUniform(QRandomGenerator& random, double low, double high)
{
    return std::exp(std::log(low) + random.generateDouble() * (std::log(high) - std::log(low)));
}

qsizetype textLength(QRandomGenerator& random, Mix mix)
{
    if (mix == heavy)
        return qsizetype(logUniform(random, 4, 16384));
    const int band = random.bounded(100);
    if (band < 75)
        return qsizetype(logUniform(random, 4, 128));
    if (band < 95)
        return qsizetype(logUniform(random, 128, 2048));
    return qsizetype(logUniform(random, 2048, 16384));
}

void writeHistory(const QString& path, Mix mix)
{
    // The fixed seed repeats the same texts and lengths in every run; IDs and creation times still
    // differ.
    QRandomGenerator random(20260301);
    QList<ClipItem> items;
    items.reserve(kEntries);
    const QDateTime created = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kEntries; ++i) {
        QString text = words(random, textLength(random, mix));
        // Undoes the overshoot of words() at the upper end, measured in UTF-8 because a character
        // such as "ß" takes two bytes.
        while (text.toUtf8().size() > 16384)
            text.chop(1);
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = i % 17 == 0 ? ClipKind::link : ClipKind::text;
        // One minute older per entry, so the list runs from newest to oldest.
        item.createdAt = ClipItem::wholeSeconds(created.addSecs(-i * 60));
        item.sourceAppBundleID = QStringLiteral("org.example.App%1").arg(i % 7);
        item.sourceAppName = QStringLiteral("App %1").arg(i % 7);
        item.pinned = i % 20 == 0;
        item.text = text.toUtf8();
        item.byteSize = text.toUtf8().size();
        item.charCount = text.size();
        item.contentHash = ClipItem::hash(item.kind, text, std::nullopt, std::nullopt);
        items.append(std::move(item));
    }
    HistoryFile::save(path, items);
}

// Member order matters: settings refers to defaults and loginItem and is destroyed before them,
// and the folder goes last. A store from open() must not outlive this object.
struct BenchHistory {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    NoLoginItem loginItem;
    std::unique_ptr<AppSettings> settings;
    QString historyDir;
    qint64 fileBytes = 0;

    explicit BenchHistory(Mix mix)
    {
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        settings = std::make_unique<AppSettings>(*defaults, loginItem, UsageSink::shared());
        // Leaves room for 90,000 entries beyond the generated ones before the limit is reached.
        settings->setHistoryLimit(100000);
        historyDir = dir.filePath(QStringLiteral("Tovanelle"));
        QDir().mkpath(historyDir);
        const QString file = historyDir + QStringLiteral("/history.json");
        const pid_t child = fork();
        if (child == 0) {
            writeHistory(file, mix);
            // _exit skips static destructors. With exit(), the child that writes the heavy history
            // would also destroy its copy of typicalHistory, whose QTemporaryDir would delete the
            // folder the parent still uses.
            _exit(0);
        }
        int status = 0;
        // The size may be read only once the child has finished writing.
        waitpid(child, &status, 0);
        fileBytes = QFileInfo(file).size();
    }

    // Returns only after loading is done, so a timed call covers the whole load. Without a
    // scheduler the store gets the main one.
    std::unique_ptr<HistoryStore> open(Scheduler* scheduler = nullptr)
    {
        auto store = std::make_unique<HistoryStore>(historyDir, *settings, Clock::system(), UsageSink::shared(),
                                                    scheduler ? *scheduler : Scheduler::main());
        store->waitUntilReady();
        return store;
    }

    static BenchHistory& shared(Mix mix)
    {
        // The first call builds both histories, whichever mix it asks for; callers make it before
        // their timed loop.
        static BenchHistory typicalHistory(typical);
        static BenchHistory heavyHistory(heavy);
        return mix == typical ? typicalHistory : heavyHistory;
    }
};

double heapMB()
{
    // Blocks that glibc maps separately are counted in hblkhd and not in uordblks, so a sum
    // without it would miss large buffers.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// First, while nothing else has used the heap: what the loaded store holds and what loading it peaks at.
void BM_HistoryMemory(benchmark::State& state)
{
    BenchHistory& history = BenchHistory::shared(Mix(state.range(0)));
    for (auto _ : state) {
        // Gives free pages back first; otherwise the load could fill them without raising the
        // resident size, and the differences would come out too small.
        malloc_trim(0);
        const double rssBefore = procStatusMB("VmRSS:");
        const double heapBefore = heapMB();
        resetPeak();
        auto store = history.open();
        state.counters["load_peak_MB"] = procStatusMB("VmHWM:") - rssBefore;
        state.counters["store_heap_MB"] = heapMB() - heapBefore;
        // Comes after the peak is read: it drops what loading left free, so that store_rss_MB
        // shows what the store keeps.
        malloc_trim(0);
        state.counters["store_rss_MB"] = procStatusMB("VmRSS:") - rssBefore;
        state.counters["file_MB"] = double(history.fileBytes) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(store->items().size());
    }
}
// One iteration, since a second would start from a heap the first had used and overwrite its
// counters.
BENCHMARK(BM_HistoryMemory)->Arg(typical)->Arg(heavy)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HistoryLoad(benchmark::State& state)
{
    BenchHistory& history = BenchHistory::shared(Mix(state.range(0)));
    for (auto _ : state) {
        // The store is destroyed at the end of each pass, so its teardown is timed along with the
        // load.
        auto store = history.open();
        benchmark::DoNotOptimize(store->items().size());
    }
    state.counters["file_MB"] = double(history.fileBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HistoryLoad)->Arg(typical)->Arg(heavy)->Unit(benchmark::kMillisecond);

void BM_HistorySearch(benchmark::State& state)
{
    auto store = BenchHistory::shared(Mix(state.range(0))).open();
    // The words are capitalised differently from the vocabulary and seldom adjacent in the texts;
    // the matches counter shows how many entries the search still finds.
    const QString query = QStringLiteral("Quartz nebula");
    qsizetype matches = 0;
    for (auto _ : state) {
        const QList<ClipItem> found = store->search(query, std::nullopt, false);
        matches = found.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_HistorySearch)->Arg(typical)->Arg(heavy)->Unit(benchmark::kMillisecond);

void BM_HistorySave(benchmark::State& state)
{
    auto store = BenchHistory::shared(Mix(state.range(0))).open();
    for (auto _ : state)
        store->saveNow();
}
BENCHMARK(BM_HistorySave)->Arg(typical)->Arg(heavy)->Unit(benchmark::kMillisecond);

// What the debounced save after a copy holds the main thread for: the snapshot handed to the writer, and the
// copy of the list that the next change makes because the writer still shares it.
void BM_HistorySaveAfterCopy(benchmark::State& state)
{
    // Declared before the store, which keeps using it until destroyed.
    HeldScheduler scheduler;
    auto store = BenchHistory::shared(Mix(state.range(0))).open(&scheduler);
    // Clears whatever opening the store scheduled, so that the first pass times only its own save.
    scheduler.runAll();
    int n = 0;
    double worstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The number makes each text new, so each pass adds an entry; the save this schedules
        // stays held until the timed runAll().
        store->ingest(ClipCapture{.text = QStringLiteral("copied %1").arg(++n)});
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        scheduler.runAll();
        // Must follow the save at once, while the writer still shares the list: this change is
        // what forces the copy. constLast() reads the ID without detaching the list itself.
        store->togglePin(store->items().constLast().id);
        worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // The pin change scheduled a save of its own, which runs here untimed instead of in the
        // next pass.
        scheduler.runAll();
        // The writer's thread stays out of the next measurement.
        store->saveNow();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_HistorySaveAfterCopy)->Arg(typical)->Arg(heavy)->Unit(benchmark::kMillisecond);

void BM_HistoryIngest(benchmark::State& state)
{
    auto store = BenchHistory::shared(Mix(state.range(0))).open();
    QRandomGenerator random(7);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Built while timing is paused, so generating the words costs nothing in the result; the
        // running number keeps the texts distinct.
        const ClipCapture capture{.kind = ClipKind::text,
                                  .text = QStringLiteral("new copy %1 ").arg(++n) + words(random, 200),
                                  .sourceAppBundleID = QStringLiteral("org.example.Bench"),
                                  .sourceAppName = QStringLiteral("Bench")};
        state.ResumeTiming();
        store->ingest(capture);
    }
    // The list grows during the run, so later passes work on a longer one; this shows the length
    // reached.
    state.counters["entries_after"] = double(store->items().size());
}
BENCHMARK(BM_HistoryIngest)->Arg(typical)->Arg(heavy)->Unit(benchmark::kMicrosecond);
} // namespace

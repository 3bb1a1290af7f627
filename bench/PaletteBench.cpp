// The palette's list over a history of 10,000 entries: one typed character to a refreshed list (model and
// view), how many rows a scroll paints, and how much memory showing 1,000 image entries costs.
#include "Core/AppSettings.h"
#include "Core/ClipItem.h"
#include "Core/HistoryFile.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/Clock.h"
#include "Platform/LoginItem.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "Support/LocalizedDates.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Palette/PaletteModel.h"
#include "UI/Palette/PaletteRowDelegate.h"
#include "UI/Palette/PaletteView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace {
constexpr int kEntries = 10000;
constexpr int kImages = 1000;

class NoLoginItem final : public LoginItem {
public:
    bool registerItem(QString*) override { return true; }
    bool unregisterItem(QString*) override { return true; }
    bool isRegistered() const override { return false; }
};

class NoUsage final : public UsageSink {
public:
    void record(const QString&, const QVariantMap&) override {}
    void clearQueue() override {}
};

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

// Mostly texts of a few words, with links, files and colours among them, a few pinned, from a few
// applications, one every 37 seconds going back.
ClipItem textEntry(int i, const QDateTime& now, QRandomGenerator& random)
{
    static const char* const words[] = {"meeting", "notes",  "invoice", "release", "palette", "review",
                                        "draft",   "budget", "travel",  "search",  "ticket",  "launch"};
    ClipItem item;
    item.id = QUuid::createUuid();
    item.createdAt = ClipItem::wholeSeconds(now.addSecs(-qint64(i) * 37));
    item.pinned = i % 97 == 0;
    item.sourceAppBundleID = QStringLiteral("org.example.App%1").arg(i % 5);
    item.sourceAppName = QStringLiteral("App %1").arg(i % 5);
    QString text;
    const int count = 3 + int(random.bounded(20));
    for (int w = 0; w < count; ++w)
        text += QLatin1String(words[random.bounded(int(std::size(words)))]) + QLatin1Char(' ');
    text += QString::number(i);
    switch (i % 20) {
    case 0:
        item.kind = ClipKind::link;
        text = QStringLiteral("https://example.org/") + text.replace(QLatin1Char(' '), QLatin1Char('/'));
        break;
    case 1:
        item.kind = ClipKind::file;
        item.fileURLs = QStringList{QStringLiteral("/home/user/") + text.replace(QLatin1Char(' '), QLatin1Char('_'))};
        text = item.fileURLs->first();
        break;
    case 2:
        item.kind = ClipKind::color;
        item.colorHex = QStringLiteral("#%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0')).toUpper();
        text = *item.colorHex;
        break;
    default:
        item.kind = ClipKind::text;
    }
    item.text = text.toUtf8();
    item.charCount = text.size();
    item.byteSize = item.text->size();
    item.contentHash = ClipItem::hash(item.kind, text, std::nullopt, std::nullopt);
    return item;
}

// A photo-like thumbnail: smooth gradients with noise, so its file is as large as a real one.
QImage thumbnail(int i, QRandomGenerator& random)
{
    QImage image(320, 213, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 213);
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    for (int n = 0; n < 400; ++n)
        image.setPixel(int(random.bounded(320)), int(random.bounded(213)), random.generate());
    return image;
}

struct Palette {
    explicit Palette(bool images, bool withView = true)
    {
        settings.setHistoryLimit(kEntries);
        QRandomGenerator random(7);
        const QString historyDir = dir.filePath(QStringLiteral("Tovanelle"));
        QDir().mkpath(historyDir + QStringLiteral("/thumbs"));
        QList<ClipItem> items;
        const QDateTime now = clock.now();
        for (int i = 0; i < (images ? kImages : kEntries); ++i) {
            ClipItem item = textEntry(i, now, random);
            if (images) {
                item.kind = ClipKind::image;
                item.text.reset();
                item.charCount.reset();
                item.fileURLs.reset();
                item.colorHex.reset();
                item.hasImage = true;
                item.pixelWidth = 3000;
                item.pixelHeight = 2000;
                item.contentHash = ClipItem::hash(ClipKind::image, std::nullopt, item.id.toByteArray(), std::nullopt);
                thumbnail(i, random).save(historyDir + QStringLiteral("/thumbs/") + ClipItem::idString(item.id) +
                                          QStringLiteral(".png"));
            }
            items.append(item);
        }
        HistoryFile::save(historyDir + QStringLiteral("/history.json"), items);
        store = std::make_unique<HistoryStore>(historyDir, settings, clock, usage, Scheduler::main());
        store->waitUntilReady();
        model = std::make_unique<PaletteModel>(*store, clock);
        if (!withView)
            return;
        view = std::make_unique<PaletteView>(*model, l10n, settings, *store, Scheduler::main(), icons, dates);
        view->show();
        view->grab();
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    NoLoginItem loginItem;
    NoUsage usage;
    AppSettings settings{defaults, loginItem, usage};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    SystemClock clock;
    AppIconCache icons{[](const QString&) { return std::optional<QIcon>(); }};
    LocalizedDates dates{l10n};
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<PaletteModel> model;
    std::unique_ptr<PaletteView> view;
};

// Counts the rows the list asks to be painted.
class CountingDelegate final : public PaletteRowDelegate {
public:
    using PaletteRowDelegate::PaletteRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        PaletteRowDelegate::paint(painter, option, index);
    }
    mutable int painted = 0;
};
} // namespace

// Typing a query one character at a time, each character a new search over the whole history. The view
// is attached, so each step includes the list reset, the chip counts and the preview of the first entry.
static void BM_PaletteTypedCharacter(benchmark::State& state)
{
    Palette palette(false, state.range(0) != 0);
    const QString typed = QStringLiteral("meeting notes 42");
    qsizetype length = 0;
    double worst = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        QElapsedTimer timer;
        timer.start();
        palette.model->setQuery(typed.left(length));
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(palette.model->visible().size());
    }
    state.counters["ms_worst"] = worst;
    state.counters["entries"] = double(palette.store->items().size());
}
// Argument 1: with the view attached; 0: the model alone.
BENCHMARK(BM_PaletteTypedCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(160);

// The same character with the whole history matching ("e" is in nearly every entry): the largest list.
static void BM_PaletteTypedCharacterBroad(benchmark::State& state)
{
    Palette palette(false);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        palette.model->setQuery(flip ? QStringLiteral("e") : QStringLiteral("E"));
        benchmark::DoNotOptimize(palette.model->visible().size());
    }
    state.counters["visible"] = double(palette.model->visible().size());
}
BENCHMARK(BM_PaletteTypedCharacterBroad)->Unit(benchmark::kMillisecond)->Iterations(50);

// "e" typed into the empty search field, with the view attached: nearly every entry stays in the list.
static void BM_PaletteBroadQueryFromEmpty(benchmark::State& state)
{
    Palette palette(false);
    for (auto _ : state) {
        state.PauseTiming();
        palette.model->setQuery(QString());
        state.ResumeTiming();
        palette.model->setQuery(QStringLiteral("e"));
        benchmark::DoNotOptimize(palette.model->visible().size());
    }
    state.counters["visible"] = double(palette.model->visible().size());
}
BENCHMARK(BM_PaletteBroadQueryFromEmpty)->Unit(benchmark::kMillisecond)->Iterations(50);

// Scrolling through the 10,000 rows a page at a time and painting the list: the rows painted per page
// stay those in view, whatever the length of the history.
static void BM_PaletteScrollPage(benchmark::State& state)
{
    Palette palette(false);
    QListView* list = palette.view->list();
    auto* counting = new CountingDelegate(
        *palette.model, PaletteSources{*palette.store, palette.l10n, palette.icons, palette.dates}, list);
    list->setItemDelegate(counting);
    QScrollBar* bar = list->verticalScrollBar();
    int pages = 0;
    int worst = 0;
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        counting->painted = 0;
        list->viewport()->grab();
        worst = std::max(worst, counting->painted);
        ++pages;
    }
    const int rowHeight = list->sizeHintForRow(0);
    state.counters["rows_in_view"] = double(list->viewport()->height() / std::max(1, rowHeight) + 2);
    state.counters["rows_painted_worst"] = worst;
    state.counters["rows_total"] = list->model()->rowCount();
}
BENCHMARK(BM_PaletteScrollPage)->Unit(benchmark::kMillisecond)->Iterations(200);

// Walking the selection through 1,000 image entries, painting the list and the preview at each step:
// the growth of the resident set once every entry has been shown.
static void BM_PaletteImageMemory(benchmark::State& state)
{
    Palette palette(true);
    malloc_trim(0);
    const double before = residentMB();
    double peak = before;
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i) {
            palette.model->moveSelection(1);
            palette.view->grab();
            if (i % 50 == 0)
                peak = std::max(peak, residentMB());
        }
    }
    const double after = residentMB();
    peak = std::max(peak, after);
    state.counters["rss_before_MB"] = before;
    state.counters["rss_growth_MB"] = after - before;
    state.counters["rss_peak_growth_MB"] = peak - before;
}
BENCHMARK(BM_PaletteImageMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

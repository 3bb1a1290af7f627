// Arbitrary bytes as "history.json", optionally followed by kThumbSeparator and the bytes every image entry
// finds as its thumbnail, through the reader, the store's load and a few of its operations.
#include "Core/AppSettings.h"
#include "Core/HistoryCodec.h"
#include "Core/HistoryFile.h"
#include "Core/HistoryStore.h"
#include "Core/UsageSink.h"
#include "Platform/Qt/TimerScheduler.h"
#include "Platform/UserDefaults.h"
#include "support/FakeLoginItem.h"
#include "support/ManualClock.h"
#include "support/RecordJson.h"
#include "support/RecordingUsageSink.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
constexpr QByteArrayView kThumbSeparator = "\n--thumb--\n";

struct World {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeLoginItem loginItem;
    AppSettings settings{defaults, loginItem, UsageSink::shared()};
    ManualClock clock;
    RecordingUsageSink sink;
};

World* world = nullptr;

void writeFile(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), bytes.size());
}

// A history written from what was read must read back as the same entries, or the next start loses it.
void checkRoundTrip(const QList<ClipItem>& items)
{
    const std::optional<QList<ClipItem>> once = HistoryCodec::decode(RecordJson::encoded(items));
    if (!once)
        std::abort();
    const std::optional<QList<ClipItem>> twice = HistoryCodec::decode(RecordJson::encoded(*once));
    if (!twice || *twice != *once)
        std::abort();
}

void exercise(HistoryStore& store)
{
    store.search(QStringLiteral("a  B"), std::nullopt, false);
    store.search(QString(), ClipKind::image, true);
    if (!store.items().isEmpty()) {
        const ClipItem first = store.items().first();
        const ClipItem last = store.items().last();
        store.thumbnail(first);
        store.thumbnail(last);
        store.togglePin(last.id);
        store.touch(last.id);
        store.deleteItem(first.id);
    }
    store.ingest(ClipCapture{.text = QStringLiteral("fuzz"), .sourceAppBundleID = QStringLiteral("org.example.Fuzz")});
    store.prune();
    store.clear(true);
    store.saveNow();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every broken image would log a decoder warning; the fuzzer's own output is what counts.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    new QGuiApplication(*argc, *argv);
    Scheduler::setMain(new TimerScheduler); // the store's debounced saves
    world = new World;
    world->settings.setHistoryLimit(3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(kThumbSeparator);
    const QByteArrayView json = cut < 0 ? input : input.first(cut);
    const QByteArrayView thumb = cut < 0 ? QByteArrayView() : input.sliced(cut + kThumbSeparator.size());

    if (const std::optional<QList<ClipItem>> items = HistoryCodec::decode(json))
        checkRoundTrip(*items);

    const QString historyDir = world->dir.filePath(QStringLiteral("Tovanelle"));
    QDir(historyDir).removeRecursively();
    QDir().mkpath(historyDir + QStringLiteral("/thumbs"));
    const QString historyFile = historyDir + QStringLiteral("/history.json");
    writeFile(historyFile, json);
    const HistoryFile::Contents contents = HistoryFile::load(historyFile);
    if (cut >= 0) {
        for (const ClipItem& item : contents.items)
            if (item.hasImage)
                writeFile(historyDir + QStringLiteral("/thumbs/") + item.id.toString(QUuid::WithoutBraces).toUpper() +
                              QStringLiteral(".png"),
                          thumb);
    }

    HistoryStore store(historyDir, world->settings, world->clock, world->sink, Scheduler::main());
    store.waitUntilReady(); // the load runs on a worker
    exercise(store);
    // What the store saved is what the next start reads.
    HistoryStore reopened(historyDir, world->settings, world->clock, world->sink, Scheduler::main());
    reopened.waitUntilReady();
    if (reopened.movedAsidePath() || reopened.items() != store.items())
        std::abort();
    world->sink.events.clear();
    return 0;
}

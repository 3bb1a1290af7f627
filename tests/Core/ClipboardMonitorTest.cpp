#include "Core/ClipboardMonitor.h"
#include "Platform/PasteboardType.h"
#include "support/EventLoop.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
using Items = QList<std::pair<QString, QByteArray>>;

QByteArray channels(quint16 r, quint16 g, quint16 b, quint16 a = 0xffff)
{
    const quint16 rgba[4] = {r, g, b, a};
    return QByteArray(reinterpret_cast<const char*>(rgba), sizeof rgba);
}

QByteArray encoded(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(ClipboardMonitorColor, ColorHexFromText)
{
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {u"#abc"_s, u"#AABBCC"_s},
        {u"  #abc \n"_s, u"#AABBCC"_s},
        {u"#A1b2C3"_s, u"#A1B2C3"_s},
        {u"#aabbccdd"_s, u"#AABBCC"_s},
        {u"#12345"_s, std::nullopt},
        {u"#abcd"_s, std::nullopt},
        {u"#GGHHII"_s, std::nullopt},
        {u"abc"_s, std::nullopt},
        {u"#"_s, std::nullopt},
        {u"##abc"_s, std::nullopt},
        {u"# abc"_s, std::nullopt},
        {u"#\uFF11\uFF12\uFF13"_s, std::nullopt}, // full-width digits are not hexadecimal digits here
        {u""_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ClipboardMonitor::colorHex(text), expected) << text.toStdString();
}

TEST(ClipboardMonitorColor, HexStringFromSixteenBitChannels)
{
    const QList<std::pair<QByteArray, std::optional<QString>>> cases = {
        {channels(0xffff, 0x8000, 0x0000), u"#FF8000"_s},
        {channels(0, 0, 0, 0), u"#000000"_s}, // alpha plays no part
        {channels(0xffff, 0xffff, 0xffff), u"#FFFFFF"_s},
        {channels(32767, 32768, 257), u"#7F8001"_s}, // 127.498 rounds down, 127.502 up
        {channels(0x1234, 0xabcd, 0x0f0f), u"#12AB0F"_s},
        {channels(1, 2, 3).left(6), std::nullopt},
        {channels(1, 2, 3) + "xx", std::nullopt},
        {QByteArray(), std::nullopt},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(ClipboardMonitor::hexString(bytes), expected) << bytes.toHex().toStdString();
}

TEST(ClipboardMonitorColor, HexStringFromColorObjectsClampsExtendedRange)
{
    EXPECT_EQ(ClipboardMonitor::hexString(QColor(255, 128, 0)), u"#FF8000"_s);
    EXPECT_EQ(ClipboardMonitor::hexString(QColor::fromHsv(0, 255, 255)), u"#FF0000"_s);
    EXPECT_EQ(ClipboardMonitor::hexString(QColor()), std::nullopt);
    const QColor extended = QColor::fromRgbF(1.5f, -0.25f, 0.5f);
    ASSERT_EQ(extended.spec(), QColor::ExtendedRgb);
    EXPECT_EQ(ClipboardMonitor::hexString(extended), u"#FF0080"_s);
}

TEST(ClipboardMonitorLinks, IsSingleLink)
{
    const QList<std::pair<QString, bool>> cases = {
        {u"https://example.com"_s, true},
        {u"  http://example.com/path?q=1#top \n"_s, true},
        {u"HTTPS://EXAMPLE.COM"_s, true},
        {u"https://user@example.com:8080/"_s, true},
        {u"see https://example.com"_s, false},
        {u"https://example.com\nhttps://example.org"_s, false},
        {u"ftp://example.com"_s, false},
        {u"http://"_s, false},
        {u"https:///path"_s, false},
        {u"example.com"_s, false},
        {u"mailto:someone@example.com"_s, false},
        {u"https://exa mple.com"_s, false},
        {u"   "_s, false},
        {u""_s, false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ClipboardMonitor::isSingleLink(text), expected) << text.toStdString();
}

struct ReadCase {
    const char* name;
    Items items;
    std::optional<ClipCapture> expected;
};

TEST(ClipboardMonitorRead, FirstRuleWithContentWins)
{
    const QByteArray png = encoded(4, 3, "PNG");
    const QList<ReadCase> cases = {
        {"a file copy with an icon image and text is a file",
         {{PasteboardType::fileURL, "file:///tmp/a%20b.txt\r\n# comment\r\nfile:///tmp/c\r\n"},
          {PasteboardType::png, png},
          {PasteboardType::plainText, "a b.txt"}},
         ClipCapture{.kind = ClipKind::file,
                     .text = u"/tmp/a b.txt\n/tmp/c"_s,
                     .fileURLs = QStringList{u"/tmp/a b.txt"_s, u"/tmp/c"_s}}},
        {"only files of this machine are files, a line break in a path kept",
         {{PasteboardType::fileURL, "file://otherhost/etc/passwd\r\nfile://localhost/tmp/a%0Ab\r\n"
                                    "file://LOCALHOST/tmp/c\r\nfile:relative\r\nfile:/tmp/d\r\n"}},
         ClipCapture{.kind = ClipKind::file,
                     .text = u"/tmp/a\nb\n/tmp/c\n/tmp/d"_s,
                     .fileURLs = QStringList{u"/tmp/a\nb"_s, u"/tmp/c"_s, u"/tmp/d"_s}}},
        {"files of another host alone are no files",
         {{PasteboardType::fileURL, "file://otherhost/x\r\n"}, {PasteboardType::plainText, "file://otherhost/x"}},
         ClipCapture{.kind = ClipKind::text, .text = u"file://otherhost/x"_s}},
        {"web addresses in the URL list are not files",
         {{PasteboardType::fileURL, "https://example.com/\r\n"}, {PasteboardType::plainText, "hello"}},
         ClipCapture{.kind = ClipKind::text, .text = u"hello"_s}},
        {"an image beats colour and text",
         {{PasteboardType::color, channels(0xffff, 0, 0)},
          {PasteboardType::png, png},
          {PasteboardType::plainText, "t"}},
         ClipCapture{.kind = ClipKind::image, .imageData = png}},
        {"an empty PNG falls back to the TIFF",
         {{PasteboardType::png, QByteArray()},
          {PasteboardType::tiff, "not an image"},
          {PasteboardType::plainText, "t"}},
         ClipCapture{.kind = ClipKind::text, .text = u"t"_s}},
        {"a colour object beats text",
         {{PasteboardType::color, channels(0xffff, 0x8000, 0)}, {PasteboardType::plainText, "orange"}},
         ClipCapture{.kind = ClipKind::color, .text = u"#FF8000"_s, .colorHex = u"#FF8000"_s}},
        {"a malformed colour object falls through to text",
         {{PasteboardType::color, "abc"}, {PasteboardType::plainText, "orange"}},
         ClipCapture{.kind = ClipKind::text, .text = u"orange"_s}},
        {"colour text keeps its spaces",
         {{PasteboardType::plainText, " #abc "}},
         ClipCapture{.kind = ClipKind::color, .text = u" #abc "_s, .colorHex = u"#AABBCC"_s}},
        {"not quite a colour is text",
         {{PasteboardType::plainText, "#12345"}},
         ClipCapture{.kind = ClipKind::text, .text = u"#12345"_s}},
        {"a link drops its rich text and is trimmed",
         {{PasteboardType::plainText, " https://example.com/a \n"},
          {PasteboardType::rtf, "{\\rtf1 x}"},
          {PasteboardType::html, "<a>x</a>"}},
         ClipCapture{.kind = ClipKind::link, .text = u"https://example.com/a"_s}},
        {"text keeps its rich text and HTML",
         {{PasteboardType::plainText, "see https://example.com"},
          {PasteboardType::rtf, "{\\rtf1 x}"},
          {PasteboardType::html, "<a>x</a>"}},
         ClipCapture{.kind = ClipKind::text,
                     .text = u"see https://example.com"_s,
                     .rtfData = QByteArray("{\\rtf1 x}"),
                     .htmlData = QByteArray("<a>x</a>")}},
        {"UTF-8 text as copied",
         {{PasteboardType::plainText, "  grüße\n"}},
         ClipCapture{.kind = ClipKind::text, .text = u"  grüße\n"_s}},
        {"empty text is nothing", {{PasteboardType::plainText, ""}, {PasteboardType::html, "<br>"}}, std::nullopt},
        {"an empty clipboard is nothing", {}, std::nullopt},
        {"HTML alone is nothing", {{PasteboardType::html, "<b>x</b>"}}, std::nullopt},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard pasteboard;
        pasteboard.set(c.items);
        EXPECT_EQ(ClipboardMonitor::read(pasteboard), c.expected);
    }
}

TEST(ClipboardMonitorRead, TiffOnlyIsStoredAsPng)
{
    FakePasteboard pasteboard;
    pasteboard.set({{PasteboardType::tiff, encoded(7, 5, "TIFF")}});
    const std::optional<ClipCapture> capture = ClipboardMonitor::read(pasteboard);
    ASSERT_TRUE(capture && capture->imageData);
    EXPECT_EQ(capture->kind, ClipKind::image);
    EXPECT_TRUE(capture->imageData->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*capture->imageData, "PNG").size(), QSize(7, 5));
}

TEST(ClipboardMonitorRead, WithoutATypeListOnlyTextIsRead)
{
    FakePasteboard pasteboard;
    pasteboard.set({{PasteboardType::png, encoded(2, 2, "PNG")}, {PasteboardType::plainText, "words"}});
    pasteboard.setNoTypeList(true);
    EXPECT_EQ(ClipboardMonitor::read(pasteboard), (ClipCapture{.kind = ClipKind::text, .text = u"words"_s}));
}

class ClipboardMonitorTick : public HistoryFixture {
protected:
    ClipboardMonitor& monitor()
    {
        if (!m_monitor) {
            open();
            m_monitor = std::make_unique<ClipboardMonitor>(pasteboard, workspace, settings(), *store, scheduler, sink);
        }
        return *m_monitor;
    }
    // One poll, and the read it started handed back to this thread.
    void tick()
    {
        monitor().tick();
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !monitor().readInFlight(); }));
    }
    // Another application copies text; the clock moves on so copies never merge into one entry.
    void copy(const QByteArray& text, Items more = {})
    {
        clock.advance(10);
        more.prepend({PasteboardType::plainText, text});
        pasteboard.set(more);
    }
    QList<QVariantMap> skips() const
    {
        QList<QVariantMap> out;
        for (const auto& e : sink.named(u"capture.skipped"_s))
            out.append(e.second);
        return out;
    }
    static QVariantMap skip(const QString& reason, const QString& app)
    {
        return {{u"reason"_s, reason}, {u"sourceApp"_s, app}};
    }

    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ManualScheduler scheduler;
    std::unique_ptr<ClipboardMonitor> m_monitor;
};

TEST_F(ClipboardMonitorTick, RecordsNewCopiesWithTheirSourceButNotWhatWasThereAtStart)
{
    copy("there before");
    tick();
    EXPECT_TRUE(store->items().isEmpty());

    workspace.setFront(u"org.example.Editor"_s, u"Editor"_s);
    copy("first");
    tick();
    tick();
    ASSERT_EQ(texts(), QStringList{u"first"_s});
    EXPECT_EQ(store->items()[0].sourceAppBundleID, u"org.example.Editor"_s);
    EXPECT_EQ(store->items()[0].sourceAppName, u"Editor"_s);

    // Several changes between two ticks: only what is there at the tick.
    workspace.front.reset();
    copy("second");
    copy("third");
    tick();
    EXPECT_EQ(texts(), QStringList({u"third"_s, u"first"_s}));
    EXPECT_EQ(store->items()[0].sourceAppBundleID, std::nullopt);
    EXPECT_EQ(store->items()[0].sourceAppName, std::nullopt);
    EXPECT_TRUE(skips().isEmpty());
}

TEST_F(ClipboardMonitorTick, OwnWritesAreDroppedOnceAndLeaveTheSet)
{
    monitor();
    const qint64 own = pasteboard.write({{PasteboardType::plainText, "mine"}});
    monitor().ignoredChangeCounts().insert(own);
    monitor().ignoredChangeCounts().insert(own + 100);
    tick();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(monitor().ignoredChangeCounts(), QSet<qint64>{own + 100});
    EXPECT_EQ(monitor().lastChangeCount(), own);

    copy("theirs");
    tick();
    EXPECT_EQ(texts(), QStringList{u"theirs"_s});
    EXPECT_TRUE(skips().isEmpty());
}

TEST_F(ClipboardMonitorTick, PausedCopiesAreReportedAndNeverRecordedLater)
{
    settings().setMonitoringPaused(true);
    workspace.setFront(u"org.example.Editor"_s);
    copy("while paused");
    monitor();
    copy("while paused, seen");
    tick();
    workspace.front.reset();
    copy("no front application");
    tick();
    settings().setMonitoringPaused(false);
    tick();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(skips(), QList<QVariantMap>({skip(u"paused"_s, u"org.example.Editor"_s), skip(u"paused"_s, u"?"_s)}));
}

struct SkipCase {
    const char* name;
    Items extra;
    std::optional<QString> front;
    QVariantMap event;
};

TEST_F(ClipboardMonitorTick, PolicySkipsAreReportedWithoutAnEntry)
{
    const auto ev = [](const char* reason, const char* app) {
        return skip(QString::fromLatin1(reason), QString::fromLatin1(app));
    };
    settings().setExcludedBundleIDs({u"org.example.Secret"_s});
    const QList<SkipCase> cases = {
        {"concealed",
         {{PasteboardType::concealed, {}}},
         u"org.example.Editor"_s,
         ev("concealed", "org.example.Editor")},
        {"concealed and transient",
         {{PasteboardType::transient, {}}, {PasteboardType::concealed, {}}},
         std::nullopt,
         ev("concealed", "?")},
        {"transient", {{PasteboardType::transient, {}}}, std::nullopt, ev("transient", "?")},
        {"auto-generated",
         {{PasteboardType::autoGenerated, {}}},
         u"org.example.Editor"_s,
         ev("transient", "org.example.Editor")},
        {"built-in password manager", {}, u"org.keepassxc.KeePassXC"_s, ev("excludedApp", "org.keepassxc.KeePassXC")},
        {"user exclusion", {}, u"org.example.Secret"_s, ev("excludedApp", "org.example.Secret")},
    };
    monitor();
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        workspace.front.reset();
        if (c.front)
            workspace.setFront(*c.front);
        copy("secret", c.extra);
        tick();
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_EQ(skips(), QList<QVariantMap>{c.event});
    }
}

TEST_F(ClipboardMonitorTick, NothingReadableIsNeitherRecordedNorReported)
{
    monitor();
    clock.advance(10);
    pasteboard.set({{PasteboardType::html, "<b>only html</b>"}});
    tick();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(sink.events.isEmpty());
}

TEST_F(ClipboardMonitorTick, StartPollsOnTheTimer)
{
    EXPECT_FALSE(monitor().isRunning());
    monitor().start();
    monitor().start();
    EXPECT_TRUE(monitor().isRunning());
    EXPECT_EQ(scheduler.pending(), 1);
    for (const QByteArray text : {"polled", "polled again"}) {
        copy(text);
        scheduler.advance((ClipboardMonitor::kPollIntervalMs - 1) / 1000.0);
        EXPECT_FALSE(monitor().readInFlight());
        scheduler.advance(0.001);
        EXPECT_TRUE(monitor().readInFlight());
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !monitor().readInFlight(); }));
        EXPECT_EQ(texts().first(), QString::fromUtf8(text));
    }
}

TEST_F(ClipboardMonitorTick, AMonitorThatGoesLeavesNoPollBehind)
{
    monitor().start();
    ASSERT_EQ(scheduler.pending(), 1);
    m_monitor.reset();
    EXPECT_EQ(scheduler.pending(), 0);
    copy("after the monitor");
    scheduler.advance(1);
    EXPECT_TRUE(store->items().isEmpty());
}
// A pasteboard that reports its changes, as the X11 one does: the monitor looks only when told to.
class ClipboardMonitorReported : public HistoryFixture {
protected:
    void SetUp() override
    {
        open();
        monitor = std::make_unique<ClipboardMonitor>(pasteboard, workspace, settings(), *store, scheduler, sink);
    }
    void copy(const QByteArray& text)
    {
        clock.advance(10);
        pasteboard.set({{PasteboardType::plainText, text}});
    }

    FakePasteboard pasteboard{true};
    FakeWorkspace workspace;
    ManualScheduler scheduler;
    std::unique_ptr<ClipboardMonitor> monitor;
};

TEST_F(ClipboardMonitorReported, StartReadsACopyMadeBeforeItAtOnce)
{
    copy("copied while the history loaded");
    monitor->start();
    EXPECT_TRUE(monitor->readInFlight());
    EXPECT_TRUE(EventLoop::waitUntil([&] { return !monitor->readInFlight(); }));
    EXPECT_EQ(texts(), QStringList{u"copied while the history loaded"_s});
}

TEST_F(ClipboardMonitorReported, AQuietClipboardIsNotLookedAtAndAReportedCopyIsRead)
{
    monitor->start();
    const int looks = pasteboard.looks;
    EXPECT_EQ(scheduler.pending(), 0); // no poll
    scheduler.advance(5 * ClipboardMonitor::kPollIntervalMs / 1000.0);
    EXPECT_EQ(pasteboard.looks, looks);

    copy("reported");
    EXPECT_TRUE(EventLoop::waitUntil([&] { return !store->items().isEmpty() && !monitor->readInFlight(); }));
    EXPECT_EQ(texts(), QStringList{u"reported"_s});
}
} // namespace

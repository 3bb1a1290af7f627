// The bridge against a real Unix socket peer (FakeCompanion), over a real history store, with the bridge's
// timers on a manual scheduler.
#include "Core/Companion/QuenbyBridge.h"
#include "Core/Companion/CompanionConnection.h"
#include "Core/HistoryStore.h"
#include "Core/Online/DebugLog.h"
#include "Support/DateFormatting.h"
#include "Support/L10n.h"
#include "Support/LocalizationTables.h"
#include "support/EventLoop.h"
#include "support/FakeCompanion.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// fields is pasted in as raw JSON members without escaping, so callers pass complete, quoted
// pairs. The line feed ends the message; without it the bridge would go on waiting for the rest.
QByteArray command(const QString& fields)
{
    return R"({"v":1,"type":"widget.command","app":"q",)" + fields.toUtf8() + "}\n";
}

// A null string leaves the "lang" member out altogether, which lets tests tell a missing language
// from an unknown one.
QByteArray hostInfo(const QString& lang)
{
    if (lang.isNull())
        return R"({"v":1,"type":"widget.hostinfo","app":"q"})"
               "\n";
    return R"({"v":1,"type":"widget.hostinfo","app":"q","lang":")" + lang.toUtf8() + "\"}\n";
}

// Keeps the order in which the items were sent; an item without a title gives an empty string.
QStringList itemTitles(const QJsonObject& state)
{
    QStringList out;
    for (const QJsonValue& v : state.value(u"items").toArray())
        out.append(v.toObject().value(u"title").toString());
    return out;
}

class QuenbyBridgeTest : public HistoryFixture {
protected:
    // The members exist by the time this body runs, and the store is opened later, so it gets the
    // manual scheduler from the start.
    QuenbyBridgeTest() { scheduler = &manual; }
    // The store saves through the manual scheduler, which goes before the fixture's store would.
    ~QuenbyBridgeTest() override
    {
        // The bridge was given the store, so it goes first.
        bridge.reset();
        store.reset();
    }

    QString socketPath() const { return m_dir.path() + u"/Quenbyhurst/bridge.sock"_s; }

    // Builds and starts a bridge whose actions are just noted in the lists below. A test that
    // needs certain entries writes its history first; otherwise an empty store is opened here.
    // Connecting also needs a FakeCompanion at the path, either already there or found at a later
    // tick.
    QuenbyBridge& startBridge(const QString& path = {})
    {
        if (!store)
            open();
        bridge = std::make_unique<QuenbyBridge>(QuenbyBridge::Dependencies{
            *store, l10n, clock, manual, path.isEmpty() ? socketPath() : path, u"app.tovanelle.Tovanelle"_s,
            [this](const ClipItem& item, bool copyOverride, bool plainOverride) {
                // Commands from the companion ask for a plain confirmation of the entry, so
                // neither override may be set.
                EXPECT_FALSE(copyOverride);
                EXPECT_FALSE(plainOverride);
                confirmed.append(item.id);
                // confirmed and shown cannot tell whether a paste came before an opening; this
                // common list can.
                carried.append(u"paste "_s + ClipItem::idString(item.id));
            },
            [this](const QString& trigger) {
                shown.append(trigger);
                carried.append(u"open "_s + trigger);
            },
            [this](const QString& line) { systemLog.append(line); }});
        bridge->start();
        return *bridge;
    }

    // A history of n texts, "entry 0" the newest, and the bridge connected to the companion, whose first state
    // has come in.
    QList<ClipItem> startWithEntries(FakeCompanion& companion, int n)
    {
        QList<ClipItem> items;
        for (int i = 0; i < n; ++i)
            items.append(entry(u"entry %1"_s.arg(i)));
        // The entries are written before the bridge starts, so its first state already contains
        // them.
        writeHistory(items);
        startBridge();
        EXPECT_TRUE(companion.waitForLines(1));
        return items;
    }

    // Six seconds on the bridge's clock, then the loop runs so the peer sees what came of it.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // The scheduler counts in seconds and fires the bridge's timer without real waiting.
            // The socket does need real time, hence the short spin.
            manual.advance(QuenbyBridge::kTickMs / 1000.0);
            EventLoop::spin(20);
        }
    }

    // Everything the peer sent before this was handled once the state that a new language brings comes in,
    // and a command that waited for the loop to come round was carried out after one more turn.
    void sync(FakeCompanion& companion)
    {
        const qsizetype before = companion.lines().size();
        // A language equal to the current one sends nothing, and the wait below would fail. So
        // German is followed by French, and anything else, including no language yet, by German. A
        // call therefore changes the bridge's host language and adds one line to those received.
        companion.send(
            hostInfo(bridge->hostLanguage().value_or(AppLanguage::en) == AppLanguage::de ? u"fr"_s : u"de"_s));
        ASSERT_TRUE(companion.waitForLines(before + 1));
        EventLoop::spin(20);
    }

    ClipItem image(const QString& text = {}) const
    {
        ClipItem item = entry(text);
        item.kind = ClipKind::image;
        // Without text the item has none at all, and its title has to come from the pixel size:
        // "40 × 30".
        item.text = text.isEmpty() ? std::nullopt : std::optional<QByteArray>(text.toUtf8());
        item.hasImage = true;
        item.pixelWidth = 40;
        item.pixelHeight = 30;
        // A fresh hash for each picture, so that no two of them look like the same content.
        item.contentHash = QUuid::createUuid().toString();
        return item;
    }

    // The debug log's lines that begin with prefix (after the time stamp).
    static QStringList logLines(const QString& prefix)
    {
        QStringList out;
        for (const QString& line : DebugLog::tail().split(u'\n', Qt::SkipEmptyParts)) {
            // A log line is a time stamp, a blank and the message. Matching just the start of the
            // message keeps text that imitates an entry in the middle of a line from being
            // counted.
            const qsizetype blank = line.indexOf(u' ');
            if (blank > 0 && line.mid(blank + 1).startsWith(prefix))
                out.append(line.mid(blank + 1));
        }
        return out;
    }

    TempHome home; // the debug log's folder
    ManualScheduler manual{&clock};
    // English is the fixed preference, so the expected labels do not depend on the machine's
    // language.
    L10n l10n{*m_settings.defaults, [] { return QStringList{u"en"_s}; }};
    QList<QUuid> confirmed;
    QStringList shown;
    QStringList carried; // both of the above, in order
    QStringList systemLog;
    std::unique_ptr<QuenbyBridge> bridge;
};

TEST_F(QuenbyBridgeTest, ConnectsOnlyOnceTheSocketIsThereAndStartsWithAFullState)
{
    writeHistory({entry(u"one"_s)});
    startBridge();
    // No socket exists yet, so these ticks find nothing; they must not stop later ones from
    // trying.
    tick(2);
    EXPECT_FALSE(bridge->isConnected());

    FakeCompanion companion(socketPath());
    // Real time passes here while the manual scheduler stands still, which shows that a tick makes
    // the connection, not the appearance of the socket.
    EventLoop::spin(50);
    EXPECT_EQ(companion.connections(), 0) << "connected before a tick";
    tick();
    ASSERT_TRUE(companion.waitForLines(1));
    EXPECT_TRUE(bridge->isConnected());
    const QJsonObject state = companion.messages().first();
    EXPECT_EQ(state.value(u"type"), u"widget.state"_s);
    EXPECT_EQ(state.value(u"v"), 1);
    EXPECT_EQ(state.value(u"app"), u"app.tovanelle.Tovanelle"_s);
    EXPECT_EQ(state.value(u"name"), u"Tovanelle"_s);
    EXPECT_EQ(state.value(u"itemsTitle"), u"Recent clips"_s);
    EXPECT_EQ(state.value(u"locked"), false);
    EXPECT_EQ(itemTitles(state), QStringList{u"one"_s});
    const QJsonArray actions = state.value(u"actions").toArray();
    ASSERT_EQ(actions.size(), 1);
    const QJsonObject action = actions.first().toObject();
    EXPECT_EQ(action.value(u"id"), u"openPalette"_s);
    EXPECT_EQ(action.value(u"title"), u"Open Tovanelle"_s);
    EXPECT_EQ(action.value(u"symbol"), u"doc.on.clipboard"_s);
    EXPECT_EQ(action.value(u"tint"), 689407);
    EXPECT_EQ(action.value(u"detail"), u"Picks from the clipboard history and pastes"_s);
    // keys() comes back sorted, so this compares the complete set: a member added to the state
    // fails here as well as a missing one.
    EXPECT_EQ(state.keys(), (QStringList{u"actions"_s, u"app"_s, u"items"_s, u"itemsTitle"_s, u"locked"_s, u"name"_s,
                                         u"type"_s, u"v"_s}));
}

TEST_F(QuenbyBridgeTest, ASocketFileWithoutListenerIsTriedAgainAtEveryTick)
{
    FakeCompanion gone(socketPath());
    // The socket file stays behind, so the path exists but connecting to it fails.
    gone.stopListening();
    startBridge();
    tick(3);
    EXPECT_FALSE(bridge->isConnected());

    FakeCompanion companion(socketPath());
    tick();
    ASSERT_TRUE(companion.waitForLines(1));
    EXPECT_TRUE(bridge->isConnected());
}

TEST_F(QuenbyBridgeTest, SendsTheTenNewestEntriesWithTextOrImage)
{
    QList<ClipItem> items;
    for (int i = 0; i < 25; ++i)
        items.append(entry(u"text %1"_s.arg(i)));
    ClipItem picture = image();
    // Placed between "text 2" and "text 3". The two later insertions go in front, so the list
    // begins: empty text, file, text 0, text 1, text 2, picture.
    items.insert(3, picture);
    ClipItem color = entry(u"#FF0000"_s);
    color.kind = ClipKind::color;
    ClipItem emptyText = entry(QString());
    items.insert(0, emptyText);
    ClipItem file = entry(u"/tmp/a.txt"_s);
    file.kind = ClipKind::file;
    file.text = std::nullopt;
    file.fileURLs = QStringList{u"/tmp/a.txt"_s};
    items.insert(1, file);
    writeHistory(items);

    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    const QJsonArray sent = companion.lastMessage().value(u"items").toArray();
    // Entries that do not qualify are left out before the count: the empty text and the file stand
    // at the top, yet ten items still arrive.
    ASSERT_EQ(sent.size(), 10);
    QStringList titles;
    for (const QJsonValue& v : sent) {
        const QJsonObject item = v.toObject();
        titles.append(item.value(u"title").toString());
        EXPECT_FALSE(item.contains(u"sub"));
        EXPECT_FALSE(item.contains(u"tint"));
        // Only the picture carries a path, to its PNG file in the store's blob folder, so the
        // companion can show it without the image going through the socket.
        if (item.value(u"id") == ClipItem::idString(picture.id)) {
            EXPECT_EQ(item.value(u"path"), store->blobsDir() + u'/' + ClipItem::idString(picture.id) + u".png"_s);
            EXPECT_TRUE(item.value(u"meta").toString().startsWith(u"Image \u00B7 "_s));
        } else {
            EXPECT_FALSE(item.contains(u"path"));
            EXPECT_TRUE(item.value(u"meta").toString().startsWith(u"Text \u00B7 "_s));
        }
    }
    EXPECT_EQ(titles, (QStringList{u"text 0"_s, u"text 1"_s, u"text 2"_s, u"40 \u00D7 30"_s, u"text 3"_s, u"text 4"_s,
                                   u"text 5"_s, u"text 6"_s, u"text 7"_s, u"text 8"_s}));
    // items[0] and items[1] are the empty text and the file, so the first one sent is items[2],
    // "text 0".
    EXPECT_EQ(sent.first().toObject().value(u"id"), ClipItem::idString(items[2].id));
}

TEST_F(QuenbyBridgeTest, AHistoryWithoutTextOrImageSendsAnEmptyList)
{
    ClipItem color = entry(u"#00FF00"_s);
    color.kind = ClipKind::color;
    color.text = std::nullopt;
    writeHistory({color});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    const QJsonObject state = companion.lastMessage();
    // The member has to be there as an array. toArray() on a missing member would be empty too, so
    // the next check alone could not tell the difference.
    ASSERT_TRUE(state.value(u"items").isArray());
    EXPECT_TRUE(state.value(u"items").toArray().isEmpty());
    EXPECT_EQ(state.value(u"actions").toArray().size(), 1);
    EXPECT_TRUE(state.contains(u"itemsTitle"));
}

TEST_F(QuenbyBridgeTest, TextTitlesAreTheFirstLineOfWordsCutAtSixtyCharacters)
{
    // Seventy of these are 140 code units. A cut at 60 characters keeps 120 units; a cut at 60
    // code units would leave only 30 characters.
    const QString accented = u"e\u0301"_s; // one character of two code units
    // Lines of nothing but blanks are passed over, blanks in front of the words are removed, and a
    // CR LF ending leaves no carriage return in the title.
    writeHistory({
        entry(u"\n\n    \nthe line of words\nmore\nlines"_s),
        entry(QString(100, u'x')),
        entry(accented.repeated(70)),
        entry(u"  cr first\r\nsecond"_s),
    });
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    EXPECT_EQ(itemTitles(companion.lastMessage()),
              (QStringList{u"the line of words"_s, QString(60, u'x'), accented.repeated(60), u"cr first"_s}));
}

TEST_F(QuenbyBridgeTest, AgesAreCountedToTheMomentOfSending)
{
    writeHistory({entry(u"old"_s, false, clock.now().addSecs(-3 * 3600))});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    // No host language has come in yet, so the age follows the system's locale while the label
    // before it follows the interface language.
    const QString expected =
        DateFormatting(QLocale::system().bcp47Name()).relative(clock.now().addSecs(-3 * 3600), clock.now());
    // If the formatter returned nothing, the comparison below could pass without an age on either
    // side.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(companion.lastMessage().value(u"items").toArray().first().toObject().value(u"meta"),
              u"Text \u00B7 "_s + expected);
}

TEST_F(QuenbyBridgeTest, ANewCopySendsAtOnceAPinOnlyAtTheNextTick)
{
    writeHistory({entry(u"first"_s)});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));

    // No tick is run here: the new entry alone makes the bridge send.
    store->ingest(ClipCapture{.kind = ClipKind::text, .text = u"second"_s});
    ASSERT_TRUE(companion.waitForLines(2));
    EXPECT_EQ(itemTitles(companion.lastMessage()), (QStringList{u"second"_s, u"first"_s}));

    // Pinning changes the entry but is not a new copy. The spin gives an unwanted state time to
    // arrive before the lines are counted.
    store->togglePin(store->items().last().id);
    EventLoop::spin(100);
    EXPECT_EQ(companion.lines().size(), 2);
    tick();
    ASSERT_TRUE(companion.waitForLines(3));
    // Nothing has changed since the last tick, and a state is sent all the same.
    tick();
    ASSERT_TRUE(companion.waitForLines(4));
}

TEST_F(QuenbyBridgeTest, AfterTheCompanionHangsUpTheNextTickConnectsAgainWithAFullState)
{
    writeHistory({entry(u"kept"_s)});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    companion.send(R"({"v":1,"type":"widget.comm)");
    // Gives the bridge time to read the half line, so that there is something left over when the
    // connection ends.
    EventLoop::spin(20);
    companion.dropConnection();
    // The bridge notices the hang-up from the socket itself, with no tick in between; only
    // connecting again waits for one.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !bridge->isConnected(); }));

    tick();
    ASSERT_TRUE(companion.waitForConnections(2));
    // The lines are counted across both connections, so the second line is the first state on the
    // new one.
    ASSERT_TRUE(companion.waitForLines(2));
    EXPECT_EQ(companion.lastMessage().value(u"type"), u"widget.state"_s);
    EXPECT_EQ(itemTitles(companion.lastMessage()), QStringList{u"kept"_s});
    // The partial line of the first connection was dropped: this one reads from a clean start.
    companion.send(command(u"\"actionId\":\"openPalette\""_s));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return shown.size() == 1; }));
}

TEST_F(QuenbyBridgeTest, CommandsPasteByIdentifierOrOpenThePalette)
{
    FakeCompanion companion(socketPath());
    const QList<ClipItem> items = startWithEntries(companion, 15);
    // Makes sure that just the opening state has come, before any command is sent.
    ASSERT_EQ(companion.lines().size(), 1);

    // Not among the ten sent, still pasted; with the action too, only pasted.
    companion.send(command(u"\"itemId\":\"%1\",\"actionId\":\"openPalette\""_s.arg(ClipItem::idString(items[12].id))));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return confirmed.size() == 1; }));
    EXPECT_EQ(confirmed.first(), items[12].id);
    // Lower case names the same entry.
    companion.send(command(u"\"itemId\":\"%1\""_s.arg(ClipItem::idString(items[2].id).toLower())));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return confirmed.size() == 2; }));
    EXPECT_EQ(confirmed.last(), items[2].id);

    // An identifier of no entry, or no identifier at all: the action decides.
    companion.send(command(u"\"itemId\":\"%1\",\"actionId\":\"openPalette\""_s.arg(QUuid::createUuid().toString())));
    companion.send(command(u"\"itemId\":\"not-a-uuid\",\"actionId\":\"openPalette\""_s));
    companion.send(command(u"\"actionId\":\"somethingElse\""_s));
    companion.send(command(u"\"itemId\":\"%1\""_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces))));
    // Lacks "app": dropped whole.
    companion.send(R"({"v":1,"type":"widget.command","itemId":")" + ClipItem::idString(items[0].id).toUtf8() + "\"}\n");
    // Commands that do nothing leave no trace to wait for, so sync() makes sure they were handled
    // before the counts are checked.
    sync(companion);
    // The two openings come from the unknown identifier and from "not-a-uuid", both sent with the
    // openPalette action. The unknown action and the unknown entry without an action add nothing.
    EXPECT_EQ(shown, (QStringList{u"notch"_s, u"notch"_s}));
    EXPECT_EQ(confirmed.size(), 2);
    EXPECT_TRUE(bridge->isConnected());
}

TEST_F(QuenbyBridgeTest, HostLanguageSetsTextsAndAgesAndOnlyAChangeSends)
{
    writeHistory({entry(u"old"_s, false, clock.now().addSecs(-2 * 86400))});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    // Kept to show below that the line really changed, not just that it equals the Japanese table.
    const QString englishMeta = companion.lastMessage().value(u"items")[0].toObject().value(u"meta").toString();

    // The expected words come from the tables, so a reworded translation does not break this test.
    const auto& ja = LocalizationTables::table(AppLanguage::ja);
    const QString jaAge = DateFormatting(u"ja"_s).relative(clock.now().addSecs(-2 * 86400), clock.now());
    companion.send(hostInfo(u"ja"_s));
    ASSERT_TRUE(companion.waitForLines(2));
    QJsonObject state = companion.lastMessage();
    EXPECT_EQ(state.value(u"actions")[0].toObject().value(u"title"), ja.value(u"menu.open"_s));
    EXPECT_EQ(state.value(u"actions")[0].toObject().value(u"detail"), ja.value(u"quenby.dPalette"_s));
    EXPECT_EQ(state.value(u"itemsTitle"), ja.value(u"quenby.recent"_s));
    EXPECT_EQ(state.value(u"items")[0].toObject().value(u"meta"), ja.value(u"filter.text"_s) + u" \u00B7 "_s + jaAge);
    EXPECT_NE(state.value(u"items")[0].toObject().value(u"meta"), englishMeta);

    companion.send(hostInfo(u"ja"_s));
    companion.send(hostInfo(u"EN"_s)); // no language: back to the interface language, ages stay Japanese
    // The third line answers the "EN" message. Repeating "ja" sent nothing, or this state would
    // still have Japanese labels.
    ASSERT_TRUE(companion.waitForLines(3));
    state = companion.lastMessage();
    EXPECT_EQ(state.value(u"itemsTitle"), u"Recent clips"_s);
    EXPECT_EQ(state.value(u"items")[0].toObject().value(u"meta"), u"Text \u00B7 "_s + jaAge);
    EXPECT_FALSE(bridge->hostLanguage());

    companion.send(hostInfo(u"pt"_s));
    companion.send(hostInfo(QString()));
    companion.send(R"({"v":1,"type":"widget.hostinfo","app":"q","lang":null})"
                   "\n");
    // Sends a language that does change something, which proves that the three messages before it
    // have been handled.
    sync(companion);
    // The four are the opening state, "ja", "EN" and the change made by sync().
    EXPECT_EQ(companion.lines().size(), 4) << "a message naming no language sent a state";
    // No language was set when sync() ran, so it chose German.
    EXPECT_EQ(bridge->hostLanguage(), AppLanguage::de);
}

TEST_F(QuenbyBridgeTest, LinesAreTheSameWhetherTheyComeTogetherOrInPieces)
{
    writeHistory({entry(u"a"_s)});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));

    // Two commands in a single write with an empty line between them: both are carried out and the
    // empty line is ignored.
    companion.send(command(u"\"actionId\":\"openPalette\""_s) + "\n\n" + command(u"\"actionId\":\"openPalette\""_s));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return shown.size() == 2; }));

    const QByteArray line = command(u"\"actionId\":\"openPalette\""_s);
    companion.send(line.left(10));
    EventLoop::spin(30);
    companion.send(line.mid(10, 20));
    EventLoop::spin(30);
    // Thirty bytes of the line have arrived without its end, so nothing may have been carried out
    // yet.
    EXPECT_EQ(shown.size(), 2);
    // This piece ends one command and begins the next. The finished one counts at once, and the
    // beginning has to be kept until the rest comes.
    companion.send(line.mid(30) + R"({"v":1,"type":"widget.command","app":"q","act)");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return shown.size() == 3; }));
    EventLoop::spin(30);
    EXPECT_EQ(shown.size(), 3);
    companion.send(R"(ionId":"openPalette"})"
                   "\n");
    ASSERT_TRUE(EventLoop::waitUntil([&] { return shown.size() == 4; }));

    // A line that does not decode is passed over; the next one is read.
    companion.send("{not json}\n[1]\n" + command(u"\"actionId\":\"openPalette\""_s));
    // One line is not JSON and the other is valid JSON but not an object; neither ends the
    // connection or affects the command after them.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return shown.size() == 5; }));
    EXPECT_TRUE(bridge->isConnected());
}

TEST_F(QuenbyBridgeTest, ALineLongerThanTheLimitEndsTheConnection)
{
    writeHistory({entry(u"a"_s)});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));

    // Just within the limit: read and carried out.
    QByteArray padded = command(u"\"actionId\":\"openPalette\""_s);
    // Blanks after the opening brace are allowed in JSON, so the command keeps its meaning.
    // padded.size() includes the line feed, which makes the whole message exactly kLongestLine
    // bytes.
    padded.insert(1, QByteArray(CompanionConnection::kLongestLine - padded.size(), ' '));
    companion.send(padded);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return shown.size() == 1; }));
    EXPECT_TRUE(bridge->isConnected());

    // There is no line feed in it: the limit must also stop a line that has not ended, or the
    // buffer could grow without bound.
    companion.send(QByteArray(CompanionConnection::kLongestLine + 1, ' '));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !bridge->isConnected(); }));
    ASSERT_TRUE(companion.waitForDisconnect());
    // The connection was dropped but the companion is not given up: the next tick connects again.
    tick();
    ASSERT_TRUE(companion.waitForConnections(2));
}

TEST_F(QuenbyBridgeTest, EveryCommandIsLoggedFirstWithPeerTextMadeHarmless)
{
    writeHistory({entry(u"a"_s)});
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));

    const QString id = ClipItem::idString(store->items().first().id);
    companion.send(command(u"\"actionId\":\"openPalette\""_s));
    companion.send(command(u"\"itemId\":\"%1\""_s.arg(id)));
    companion.send(command(u"\"text\":\"neither\""_s));
    // A line feed followed by an imitation of a log entry, then a Unicode line separator, a
    // character that reverses the writing direction, and a backslash.
    const QString forged = u"x\n2026-01-01T00:00:00Z quenby command action=forged\u2028\u202E\\"_s;
    // QJsonDocument writes arrays and objects, not a bare string. So the text goes into an array,
    // and the first and last characters, the brackets, are cut off, which leaves a correctly
    // quoted JSON string.
    companion.send(command(u"\"actionId\":%1"_s.arg(QString::fromUtf8(
        QJsonDocument(QJsonArray{forged + QString(300, u'a')}).toJson(QJsonDocument::Compact).mid(1).chopped(1)))));
    sync(companion);

    const QStringList logged = logLines(u"quenby command"_s);
    // Four commands, four entries: the line feed inside the last one did not start a fifth, and
    // the command that names neither action nor item is logged too.
    ASSERT_EQ(logged.size(), 4) << logged.join(u'\n').toStdString();
    EXPECT_EQ(logged[0], u"quenby command action=openPalette item=-"_s);
    EXPECT_EQ(logged[1], u"quenby command action=- item="_s + id);
    EXPECT_EQ(logged[2], u"quenby command action=- item=-"_s);
    const QString escaped = u"x\\u{000a}2026-01-01T00:00:00Z quenby command action=forged\\u{2028}\\u{202e}\\\\"_s;
    // The length limit applies to the text before escaping. The forged part uses up its own
    // length, and the letter a fills what is left, although the escaped form is longer than the
    // limit.
    const qsizetype kept = QuenbyBridge::kLoggedTextLength - (forged.size());
    EXPECT_EQ(logged[3], u"quenby command action="_s + escaped + QString(kept, u'a') + u" item=-"_s);
    EXPECT_EQ(logLines(u"quenby command action=forged"_s).size(), 0);
}

TEST_F(QuenbyBridgeTest, AFloodOfCommandsIsCarriedOutOncePerTurnTheNewestWinning)
{
    FakeCompanion companion(socketPath());
    const QList<ClipItem> items = startWithEntries(companion, 15);
    ASSERT_EQ(companion.lines().size(), 1);

    // The command for an entry, and below it the note that carrying it out leaves in carried.
    const auto paste = [&](int i) { return command(u"\"itemId\":\"%1\""_s.arg(ClipItem::idString(items[i].id))); };
    const auto pasted = [&](int i) { return u"paste "_s + ClipItem::idString(items[i].id); };
    const QByteArray open = command(u"\"actionId\":\"openPalette\""_s);
    const QByteArray nothing = command(u"\"actionId\":\"somethingElse\""_s);
    constexpr int kFlood = 300;
    const struct {
        const char* what;
        std::function<QByteArray(int)> line; // the i-th of kFlood lines
        QString first, last;                 // carried out
    } cases[] = {
        {"pastes, the last of another entry", [&](int i) { return i < kFlood - 1 ? paste(i % 3) : paste(14); },
         pasted(0), pasted(14)},
        {"openings", [&](int) { return open; }, u"open notch"_s, u"open notch"_s},
        {"commands that do nothing after the pastes", [&](int i) { return i < kFlood / 2 ? paste(5) : nothing; },
         pasted(5), pasted(5)},
        {"a paste, then openings", [&](int i) { return i == 0 ? paste(7) : open; }, pasted(7), u"open notch"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        carried.clear();
        QByteArray flood;
        for (int i = 0; i < kFlood; ++i)
            flood += c.line(i);
        // Sent in one piece, so that a single read brings many commands at once.
        companion.send(flood);
        sync(companion);

        // The first at once; after it at most one per read, the newest of those that read brought.
        ASSERT_FALSE(carried.isEmpty());
        EXPECT_EQ(carried.first(), c.first);
        EXPECT_EQ(carried.last(), c.last);
        // If the first and last results differ, both must have happened. If they are the same, a
        // single one is enough.
        EXPECT_GE(carried.size(), c.first == c.last ? 1 : 2);
        // One for the command carried out at once, one for each full read and one for a remainder.
        // Far fewer than 300, even if each read brings its own result.
        EXPECT_LE(carried.size(), 2 + flood.size() / CompanionConnection::kReadSize)
            << "a flood carried out one by one";
    }
    // The log is not cleared between cases, so it holds 4 × 300 = 1200 entries. The messages from
    // sync() are not commands and are not counted.
    EXPECT_EQ(logLines(u"quenby command"_s).size(), qsizetype(std::size(cases)) * kFlood) << "every command is logged";
    EXPECT_TRUE(bridge->isConnected());
}

TEST_F(QuenbyBridgeTest, NewerStatesReplaceOlderUnsentOnesWhileThePeerReadsNothing)
{
    FakeCompanion companion(socketPath());
    // No history was written, so this opens an empty store, and the items come from the copies
    // below.
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    companion.setReading(false);

    // About 15 KB a state: the socket fills after a dozen or so.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;
    constexpr int kCopies = 60;
    for (int i = 0; i < kCopies; ++i) {
        // Each family is one character but 4 × 4 + 3 × 3 = 25 bytes in UTF-8. A title of 60
        // characters is thus about 1.5 KB, and ten of them make the 15 KB. The number in front
        // keeps the texts distinct and shows which state arrived last.
        store->ingest(ClipCapture{.kind = ClipKind::text, .text = QString::number(i) + u' ' + family.repeated(70)});
        EventLoop::spin(2);
    }
    // A full socket alone is no reason to drop the connection.
    EXPECT_TRUE(bridge->isConnected());

    companion.setReading(true);
    // The state of the last copy has to arrive, whatever was left out before it.
    ASSERT_TRUE(EventLoop::waitUntil([&] {
        return !companion.lines().isEmpty() && itemTitles(companion.lastMessage()).value(0).startsWith(u"59 "_s);
    }));
    EventLoop::spin(50);
    // The opening state and one for each copy would make 61 lines.
    EXPECT_LT(companion.lines().size(), 1 + kCopies) << "every state went out, none was replaced";
    // Replacing a waiting state must not cut into one that is partly written, or broken lines
    // would turn up among these messages.
    for (const QJsonObject& message : companion.messages())
        EXPECT_EQ(message.value(u"type"), u"widget.state"_s);
}

TEST_F(QuenbyBridgeTest, APeerThatReadsNothingForThirtySecondsIsDisconnected)
{
    FakeCompanion companion(socketPath());
    startBridge();
    ASSERT_TRUE(companion.waitForLines(1));
    companion.setReading(false);
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;
    // Fills the socket as in the previous test, so that a state is left waiting; a peer that reads
    // nothing is noticed only through data it does not take.
    for (int i = 0; i < 60; ++i) {
        store->ingest(ClipCapture{.kind = ClipKind::text, .text = QString::number(i) + u' ' + family.repeated(70)});
        EventLoop::spin(2);
    }

    // Just short of the thirty seconds. The ticks that fall into this time bring newer states, and
    // the connection is still held.
    manual.advance(29);
    EventLoop::spin(20);
    EXPECT_TRUE(bridge->isConnected());
    EXPECT_EQ(companion.connections(), 1);
    // 29 + 2 = 31 seconds in total, past the limit.
    manual.advance(2);
    // Dropped, and the tick that came with it found the socket again.
    ASSERT_TRUE(companion.waitForConnections(2));
}

TEST_F(QuenbyBridgeTest, ASocketPathTooLongForAnAddressIsRefusedNotCut)
{
    const QString folder = m_dir.path() + u"/long"_s;
    QDir().mkpath(folder);
    // 200 characters are a valid file name, yet the whole path is longer than the 108 bytes a
    // socket address holds on Linux.
    const QString path = folder + u'/' + QString(200, u'x');
    // Something really exists at the full path, so the refusal cannot be put down to a missing
    // file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // What a cut path would have reached.
    FakeCompanion cut103(path.left(103));
    // Socket addresses hold 108 bytes on Linux and 104 on macOS. With a closing zero that leaves
    // 107 and 103 for the path, the two places where a shortened path would end.
    FakeCompanion cut107(path.left(107));
    // If the two were not listening, finding no connections at them would prove nothing.
    ASSERT_TRUE(cut103.isListening() && cut107.isListening());

    startBridge(path);
    tick(3);
    EXPECT_FALSE(bridge->isConnected());
    EXPECT_EQ(cut103.connections() + cut107.connections(), 0);
    // Three further ticks tried the same path and met the same obstacle, but the message is not
    // repeated.
    ASSERT_EQ(systemLog.size(), 1) << "logged once, not at every tick";
    EXPECT_EQ(systemLog.first(),
              u"Tovanelle: the companion's socket is not used: the socket path does not fit a socket address: "_s +
                  path);
    // The reason names the user's folders: it stays out of the log that tester mode uploads.
    EXPECT_EQ(DebugLog::tail(), QString());
}

TEST_F(QuenbyBridgeTest, ASocketFileOfAnotherUserIsRefusedBeforeAnythingIsSent)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    FakeCompanion companion(socketPath());
    ASSERT_EQ(::chown(QFile::encodeName(socketPath()).constData(), 65534, 65534), 0);
    startBridge();
    tick(3);
    EXPECT_FALSE(bridge->isConnected());
    // The bridge did get as far as connecting, so the empty list of lines below shows that it held
    // its state back.
    EXPECT_GE(companion.connections(), 1);
    // Leaves time for stray bytes to arrive before the lines are checked.
    EventLoop::spin(50);
    EXPECT_TRUE(companion.lines().isEmpty());
    ASSERT_EQ(systemLog.size(), 1) << "logged once, not at every tick";
    EXPECT_EQ(systemLog.first(),
              u"Tovanelle: the companion's socket is not used: "_s + socketPath() + u" belongs to uid 65534"_s);
    EXPECT_EQ(DebugLog::tail(), QString());

    // Given back, the same socket is taken.
    ASSERT_EQ(::chown(QFile::encodeName(socketPath()).constData(), ::getuid(), ::getgid()), 0);
    // The refusal is not remembered: the owner is looked at again at the next tick.
    tick();
    ASSERT_TRUE(companion.waitForLines(1));
}

TEST_F(QuenbyBridgeTest, AListenerOfAnotherUserIsRefusedBeforeAnythingIsSent)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "listening as another user needs root";
    const QString folder = QFileInfo(socketPath()).path();
    QDir().mkpath(folder);
    // A temporary folder is open to its owner alone. The other user has to pass through this one
    // and create the socket file in the next.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    // Encoded before the fork, so that the child only has to copy bytes.
    const QByteArray name = QFile::encodeName(socketPath());
    // Through ready the child reports that it is listening; hold keeps it alive until the parent
    // closes the writing end.
    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    // The child uses plain system calls and leaves with _exit, so it runs none of the test
    // program's own clean-up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user's companion, listening until the test lets it go.
        ::close(ready[0]);
        ::close(hold[1]);
        // The group goes first: after setuid the process no longer has the right to change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        // Cleared to zero, which also ends the path, since the copy below does not include a
        // closing zero.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Once listen has succeeded the parent can connect, so the report is sent after it. Each
        // failure leaves with its own exit status.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(3);
        ::read(hold[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    // Blocks until the child is listening. If the child fails earlier, its end of the pipe closes
    // and read returns 0, which stops the test here instead of letting it hang.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The file is ours; only the listener is not.
    ASSERT_EQ(::chown(name.constData(), ::getuid(), ::getgid()), 0);

    startBridge();
    tick(2);
    EXPECT_FALSE(bridge->isConnected());
    ASSERT_EQ(systemLog.size(), 1);
    // The message names the listener, not the file, so it was the check on the process behind the
    // socket that refused.
    EXPECT_EQ(systemLog.first(), u"Tovanelle: the companion's socket is not used: the listener at "_s + socketPath() +
                                     u" runs as uid 65534"_s);
    EXPECT_EQ(DebugLog::tail(), QString());

    ::close(hold[1]);
    ::close(ready[0]);
    // The writing end of hold is closed by now, so the child's read returns and it can exit;
    // waiting before that would never end.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A status of 0 means the child got through each of its steps.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child exits without deleting its socket file, so the test removes it.
    QFile::remove(socketPath());
}

} // namespace

// The companion bridge end to end: the real application on the headless desktop publishes its recent entries to
// a companion listening on its socket, and a paste command from the companion pastes the entry into another
// application's text field.
#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/FakeCompanion.h"
#include "support/TempHome.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
// The test plays both neighbours of the application: the companion on the bridge socket and the
// text field that receives the paste. Copies go in through xclip, come back as state messages
// whose items carry identifiers, and one of those identifiers is sent back in a command. The field
// must be in front before that, as the paste goes to the active window.
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

// If xdotool fails or prints nothing, the empty text converts to 0, which matches no real window.
quint32 activeWindow()
{
    QProcess process;
    process.start(u"xdotool"_s, {u"getactivewindow"_s});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toUInt();
}

// The titles and identifiers of the last state the companion received.
QList<std::pair<QString, QString>> recent(const FakeCompanion& companion)
{
    QList<std::pair<QString, QString>> out;
    for (const QJsonValue& v : companion.lastMessage().value(u"items").toArray())
        out.append({v.toObject().value(u"title").toString(), v.toObject().value(u"id").toString()});
    return out;
}

class CompanionPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(companion.isListening());
        ASSERT_TRUE(home.completeOnboarding());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/runtime"_s);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(kBinary, {});
        ASSERT_TRUE(field.waitForWindow());
        ASSERT_TRUE(
            X11TestTools::run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(field.window())}));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return activeWindow() == field.window(); }, 5000));
    }
    // A quit, not a kill: a paste still typing its keys lets them go, so none stays down for the next test.
    void TearDown() override { AppWindows::stop(app); }

    // An X11 selection is served by its owner on request, so each Xclip is kept until the fixture
    // ends. Waiting for the text to come first in the companion's list also ensures that a
    // following copy is not sent before this one is recorded.
    void copy(const QString& text)
    {
        clips.push_back(std::make_unique<Xclip>(u"UTF8_STRING"_s, text.toUtf8()));
        ASSERT_TRUE(clips.back()->started());
        ASSERT_TRUE(EventLoop::waitUntil(
            [&] { return !recent(companion).isEmpty() && recent(companion).first().first == text; }, 10000))
            << "the companion never heard of " << qPrintable(text);
    }

    TempHome home;
    // Declared after home, whose data folder its initialiser reads.
    FakeCompanion companion{home.dataHome() + u"/Quenbyhurst/bridge.sock"_s};
    QProcess app;
    TestTextField field;
    std::vector<std::unique_ptr<Xclip>> clips;
};
} // namespace

TEST_F(CompanionPaste, TheCompanionSeesEachCopyAndItsCommandPastesAnEntryIntoTheFieldInFront)
{
    ASSERT_TRUE(companion.waitForLines(1, 10000)) << "no state at launch";
    EXPECT_EQ(companion.messages().first().value(u"type"), u"widget.state"_s);
    EXPECT_EQ(companion.messages().first().value(u"app"), u"app.tovanelle.Tovanelle"_s);

    copy(u"the older entry for the companion"_s);
    EventLoop::spin(1700); // apart enough not to count as one burst of typing
    copy(u"the newer entry"_s);
    const auto entries = recent(companion);
    // Guards the index below: the newest entry is at 0, the older one at 1.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].first, u"the older entry for the companion"_s);

    // The raw string stops inside the open itemId value; the second literal closes quote and
    // object, so an identifier X ends the line as "itemId":"X"}.
    companion.send(R"({"v":1,"type":"widget.command","app":"com.quenbyhurst","itemId":")" + entries[1].second.toUtf8() +
                   "\"}\n");
    // The clipboard last held the newer entry, so the older text can only arrive if the identifier
    // chose it.
    EXPECT_TRUE(field.waitForText(u"the older entry for the companion"_s, 10000)) << qPrintable(field.text());
    EXPECT_EQ(activeWindow(), field.window());
}

TEST_F(CompanionPaste, AFloodOfPasteCommandsPastesTheFirstAndTheNewestAndNothingAfter)
{
    ASSERT_TRUE(companion.waitForLines(1, 10000));
    copy(u"flooded"_s);
    EventLoop::spin(1700);
    copy(u"newest"_s);
    const auto entries = recent(companion);
    ASSERT_EQ(entries.size(), 2);
    const auto paste = [](const QString& id) {
        return R"({"v":1,"type":"widget.command","app":"com.quenbyhurst","itemId":")" + id.toUtf8() + "\"}\n";
    };

    QByteArray flood;
    for (int i = 0; i < 299; ++i)
        flood += paste(entries[1].second);
    flood += paste(entries[0].second);
    companion.send(flood);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return field.text().endsWith(u"newest"_s); }, 20000))
        << qPrintable(field.text().left(400));
    // A paste asked for now comes next: nothing of the flood waits before it.
    companion.send(paste(entries[1].second));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return field.text().endsWith(u"newestflooded"_s); }, 20000))
        << qPrintable(field.text().left(400));

    qsizetype pastes = 0;
    for (const auto& [key, modifiers] : field.keys())
        pastes += key == Qt::Key_V && modifiers == Qt::ControlModifier;
    EXPECT_EQ(pastes, field.text().count(u"flooded"_s) + field.text().count(u"newest"_s));
    EXPECT_TRUE(field.text().startsWith(u"flooded"_s));
    EXPECT_LE(pastes, 3 + flood.size() / 4096) << qPrintable(field.text().left(400));
}

// The main road end to end, with the real application on the headless desktop: another application's
// text field is in front, two texts are copied, the hot key opens the palette, typing finds the older
// text and Return pastes it into that field.
#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/TempHome.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

// The real application in a home of its own.
class App {
public:
    explicit App(const TempHome& home) : m_home(home)
    {
        home.completeOnboarding();
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        m_process.setProcessEnvironment(env);
        m_process.start(kBinary, {});
    }
    // A quit, not a kill: a paste still typing its keys lets them go, so none stays down for the next test.
    ~App() { AppWindows::stop(m_process); }

    bool waitUntilReady()
    {
        const QString socket = m_home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
        const bool listening = EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000);
        EventLoop::spin(300);
        return listening && m_process.state() == QProcess::Running;
    }
    QStringList history() const
    {
        QFile f(m_home.dataHome() + QStringLiteral("/Tovanelle/history.json"));
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
                out << v.toObject().value(QStringLiteral("text")).toString();
        return out;
    }
    // The palette is open when one of the application's visible windows has the palette's size (the
    // tray icon is another).
    bool paletteShown() const
    {
        const QString windows = X11TestTools::output(QStringLiteral("xdotool"),
                                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--pid"), QString::number(m_process.processId())});
        for (const QString& window : windows.split(u'\n', Qt::SkipEmptyParts)) {
            const QString geometry =
                X11TestTools::output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
            if (geometry.contains(QStringLiteral("Geometry: 680x440")))
                return true;
        }
        return false;
    }
    bool waitForPalette(bool shown, int timeoutMs = 5000)
    {
        return EventLoop::waitUntil([&] { return paletteShown() == shown; }, timeoutMs);
    }

private:
    const TempHome& m_home;
    QProcess m_process;
};

class PalettePaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.waitUntilReady());
        ASSERT_TRUE(field.waitForWindow());
        // Top left, clear of the centred palette (the window manager would cascade new windows).
        ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"),
                                      {QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                       QString::number(field.window()), QStringLiteral("10"), QStringLiteral("40")}));
        ASSERT_TRUE(
            X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                          QString::number(field.window())}));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() == field.window(); }, 5000));
    }

    // Copies a text as another application does and waits until the history holds it.
    void copy(const QString& text)
    {
        clips.push_back(std::make_unique<Xclip>(QStringLiteral("UTF8_STRING"), text.toUtf8()));
        ASSERT_TRUE(clips.back()->started());
        ASSERT_TRUE(EventLoop::waitUntil([&] { return app.history().contains(text); }))
            << qPrintable(app.history().join(u'|'));
    }
    void openPalette()
    {
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("ctrl+shift+v")));
        ASSERT_TRUE(app.waitForPalette(true));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() != field.window(); }, 5000));
    }

    TempHome home;
    // Declared after home because it keeps a reference to it; members are destroyed in reverse
    // order, so the process is stopped while the home still exists.
    App app{home};
    TestTextField field;
    std::vector<std::unique_ptr<Xclip>> clips;
};
} // namespace

TEST_F(PalettePaste, TypingFindsTheOlderTextAndReturnPastesItIntoTheFieldInFront)
{
    copy(QStringLiteral("older entry from the notes"));
    EventLoop::spin(1700); // apart enough not to count as one burst of typing
    copy(QStringLiteral("newer line of code"));

    openPalette();
    ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                              QStringLiteral("30"), QStringLiteral("older")}));
    EventLoop::spin(200);
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));

    EXPECT_TRUE(field.waitForText(QStringLiteral("older entry from the notes"), 5000)) << qPrintable(field.text());
    EXPECT_TRUE(app.waitForPalette(false));
    EXPECT_EQ(X11TestTools::activeWindow(), field.window());
}

TEST_F(PalettePaste, EscapeClosesAndTheFieldGetsTheKeyboardBack)
{
    copy(QStringLiteral("something to show"));
    openPalette();
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Escape")));
    EXPECT_TRUE(app.waitForPalette(false));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() == field.window(); }, 5000));
    EXPECT_EQ(field.text(), QString()) << "nothing was pasted";
}

TEST_F(PalettePaste, TheHotKeyClosesItAgain)
{
    // No copy is needed first: opening and closing do not depend on a recorded entry.
    openPalette();
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("ctrl+shift+v")));
    EXPECT_TRUE(app.waitForPalette(false));
}

TEST_F(PalettePaste, AClickOutsideCloses)
{
    openPalette();
    ASSERT_TRUE(
        X11TestTools::run(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(field.window()),
                           QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(app.waitForPalette(false));
    EXPECT_EQ(X11TestTools::activeWindow(), field.window());
    EXPECT_EQ(field.text(), QString());
}

// Held past the server's repeat delay, the hot key is one press: it opens the palette once, and held again it
// closes it once; the repeats that then reach the grab instead of the palette neither reopen it nor reach the
// field.
TEST_F(PalettePaste, AHeldHotKeyTogglesOncePerPress)
{
    copy(QStringLiteral("something to show"));
    const QString xset = QStringLiteral("xset");
    ASSERT_TRUE(X11TestTools::run(
        xset, {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("150"), QStringLiteral("40")}));
    const auto holdHotKey = [] {
        const QString xdotool = QStringLiteral("xdotool");
        bool ok = X11TestTools::run(xdotool, {QStringLiteral("keydown"), QStringLiteral("ctrl+shift+v")});
        EventLoop::spin(1200); // the server repeats the key about 40 times meanwhile
        ok = X11TestTools::run(xdotool, {QStringLiteral("keyup"), QStringLiteral("v")}) && ok;
        return X11TestTools::run(xdotool, {QStringLiteral("keyup"), QStringLiteral("ctrl+shift")}) && ok;
    };
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "opening" : "closing");
        ASSERT_TRUE(holdHotKey());
        EXPECT_TRUE(app.waitForPalette(open));
        EventLoop::spin(500);
        EXPECT_EQ(app.paletteShown(), open);
    }
    EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() == field.window(); }, 5000));
    EXPECT_EQ(field.text(), QString());
    X11TestTools::run(xset, {QStringLiteral("r"), QStringLiteral("rate")}); // the server's defaults
}

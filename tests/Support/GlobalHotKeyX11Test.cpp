#include "Support/GlobalHotKey.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "Platform/X11/X11KeyInjector.h"
#include "Platform/X11/X11Workspace.h"

#include "support/ManualClock.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

// XKBlib.h's, declared here: that header's macros (KeyPress, Bool) would take Qt's names. Bool is an int.
extern "C" int XkbSetDetectableAutoRepeat(Display* display, int detectable, int* supported);

namespace {
// Counts the presses and releases of the V key that the X server sends this process (the grab's own events:
// no window here has the keyboard), before the grabber takes them: installed last, it sees them first.
class KeyEventsOfV final : public QAbstractNativeEventFilter {
public:
    KeyEventsOfV() : m_keycodes(X11Connection::keycodes(X11Connection::qt(), 'v'))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyEventsOfV() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_key_press_event_t*>(message);
        const quint8 type = event->response_type & 0x7f;
        if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && m_keycodes.contains(event->detail)) {
            down = type == XCB_KEY_PRESS;
            presses += down ? 1 : 0;
        }
        return false;
    }

    int presses = 0;
    bool down = false;

private:
    QList<xcb_keycode_t> m_keycodes;
};

// Counts the presses of one key that reach a widget.
class KeyPressCounter final : public QObject {
public:
    KeyPressCounter(QWidget& widget, int key, int& count) : m_key(key), m_count(count)
    {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_key;
    int& m_count;
};

// Switches the server's detectable repeat for Qt's connection, and back off when it goes.
class DetectableRepeat {
public:
    explicit DetectableRepeat(bool on) : m_display(display()) { m_set = set(on) == on; }
    ~DetectableRepeat() { set(false); }
    bool isSet() const { return m_set; }

private:
    static Display* display()
    {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->display() : nullptr;
    }
    // The state the server reports after the request.
    bool set(bool on)
    {
        int supported = 0;
        const bool now = m_display && XkbSetDetectableAutoRepeat(m_display, on, &supported);
        return supported && now;
    }

    Display* m_display;
    bool m_set = false;
};

class GlobalHotKeyX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_field.waitForWindow());
        ManualClock clock;
        QTemporaryDir data;
        AppCatalog catalog(clock, {data.path()});
        X11Workspace workspace(catalog);
        // Synthetic keys go to the window that has the focus. If the field were not active yet, a
        // check that it received no V would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activeWindow() == m_field.window(); }, 5000));
        m_hotKey.onTrigger = [this] { ++m_triggered; };
        m_hotKey.registerHotKey(9, 0x300);
    }

    // Returns as soon as the count matches, so it cannot notice one trigger too many that comes
    // later.
    bool triggeredBecomes(int count)
    {
        return QTest::qWaitFor([&] { return m_triggered == count; }, 3000);
    }

    TestTextField m_field;
    X11KeyGrabber m_grabber;
    // Declared after the grabber it refers to, so it is destroyed first and can still release its
    // key.
    GlobalHotKey m_hotKey{m_grabber};
    int m_triggered = 0;
};

TEST_F(GlobalHotKeyX11, CtrlShiftVTriggersInEveryLockStateAndTheOtherApplicationSeesNothing)
{
    for (const char* lock : {"", "Num_Lock", "Caps_Lock", "Num_Lock+Caps_Lock"}) {
        SCOPED_TRACE(lock);
        // Skipping empty parts turns "" into no lock keys at all instead of one key with an empty
        // name.
        const QStringList locks = QString::fromLatin1(lock).split(u'+', Qt::SkipEmptyParts);
        for (const QString& key : locks)
            ASSERT_TRUE(X11TestTools::key(key));
        const int before = m_triggered;
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("ctrl+shift+v")));
        EXPECT_TRUE(triggeredBecomes(before + 1));
        for (const QString& key : locks)
            ASSERT_TRUE(X11TestTools::key(key)); // toggled back off
    }
    // Gives a wrongly delivered V time to arrive before the list is examined.
    QTest::qWait(200);
    for (const auto& [key, modifiers] : m_field.keys())
        EXPECT_NE(key, int(Qt::Key_V)) << "the field received V with modifiers " << modifiers;

    // The field does receive keys that are not the hot key.
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("v")));
    EXPECT_TRUE(m_field.waitForText(QStringLiteral("v")));
}

TEST_F(GlobalHotKeyX11, RegisteringTwiceLeavesOneKeyThatFiresOncePerPress)
{
    m_hotKey.registerHotKey(9, 0x300);
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("ctrl+shift+v")));
    EXPECT_TRUE(triggeredBecomes(1));
    // A leftover second grab could fire just after the count reached 1, so the count is read again
    // after a pause.
    QTest::qWait(300);
    EXPECT_EQ(m_triggered, 1);
}

TEST_F(GlobalHotKeyX11, ThePastesCtrlVDoesNotTriggerItEvenWithShiftStillHeld)
{
    ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")}));
    X11KeyInjector injector;
    EXPECT_TRUE(X11TestTools::postKeys(injector, {{55, true}, {9, true}, {9, false}, {55, false}}));
    QTest::qWait(300);
    EXPECT_EQ(m_triggered, 0);
    X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")});
}

TEST_F(GlobalHotKeyX11, AKeyHeldPastTheRepeatDelayIsOnePressUntilItIsReleased)
{
    ASSERT_TRUE(X11TestTools::run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("on")}));
    const QString xdotool = QStringLiteral("xdotool");
    // The server repeats a held key as a release and a press at the same time (as Qt leaves its connection),
    // or as presses alone for a client that asked for detectable repeat.
    for (const bool detectable : {false, true}) {
        SCOPED_TRACE(detectable ? "presses alone" : "release and press");
        DetectableRepeat mode(detectable);
        ASSERT_TRUE(mode.isSet());
        KeyEventsOfV events;
        const int before = m_triggered;
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            const int pressesBefore = events.presses;
            ASSERT_TRUE(X11TestTools::run(xdotool, {QStringLiteral("keydown"), QStringLiteral("ctrl+shift+v")}));
            const bool repeated = QTest::qWaitFor([&] { return events.presses >= pressesBefore + 4; }, 10000);
            ASSERT_TRUE(X11TestTools::run(xdotool, {QStringLiteral("keyup"), QStringLiteral("v")}));
            ASSERT_TRUE(X11TestTools::run(xdotool, {QStringLiteral("keyup"), QStringLiteral("ctrl+shift")}));
            ASSERT_TRUE(repeated) << "the server did not repeat the held key";
            ASSERT_TRUE(QTest::qWaitFor([&] { return !events.down; }, 5000));
            EXPECT_EQ(m_triggered, before + press);
        }
    }
}

// A window of the application that takes the keyboard while the key is held (as the palette that the press
// opened) gets the held key's repeats from the server: they are the hot key's too, and reach it as nothing.
TEST_F(GlobalHotKeyX11, TheRepeatsOfTheHeldKeyNeverReachTheWindowThatItOpened)
{
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("Opened by the hot key"));
    int keysOfV = 0;
    KeyPressCounter counter(window, Qt::Key_V, keysOfV);
    m_hotKey.onTrigger = [&] {
        ++m_triggered;
        window.show();
        window.activateWindow();
    };
    KeyEventsOfV events;
    const QString xdotool = QStringLiteral("xdotool");
    ASSERT_TRUE(X11TestTools::run(xdotool, {QStringLiteral("keydown"), QStringLiteral("ctrl+shift+v")}));
    const bool active = QTest::qWaitFor([&] { return window.isActiveWindow(); }, 10000);
    const int pressesThen = events.presses;
    const bool repeated = QTest::qWaitFor([&] { return events.presses >= pressesThen + 4; }, 10000);
    ASSERT_TRUE(X11TestTools::run(xdotool, {QStringLiteral("keyup"), QStringLiteral("v")}));
    ASSERT_TRUE(X11TestTools::run(xdotool, {QStringLiteral("keyup"), QStringLiteral("ctrl+shift")}));
    ASSERT_TRUE(active) << "the window did not get the keyboard";
    ASSERT_TRUE(repeated) << "the server did not repeat the held key";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.down; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_triggered, 1);
    EXPECT_EQ(keysOfV, 0);
    EXPECT_EQ(window.text(), QString());
}
} // namespace

#include "Support/GlobalHotKey.h"

#include "Platform/X11/X11KeyGrabber.h"
#include "Platform/X11/X11KeyInjector.h"
#include "Platform/X11/X11Workspace.h"

#include "support/ManualClock.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class GlobalHotKeyX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_field.waitForWindow());
        ManualClock clock;
        QTemporaryDir data;
        AppCatalog catalog(clock, {data.path()});
        X11Workspace workspace(catalog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activeWindow() == m_field.window(); }, 5000));
        m_hotKey.onTrigger = [this] { ++m_triggered; };
        m_hotKey.registerHotKey(9, 0x300);
    }

    bool triggeredBecomes(int count)
    {
        return QTest::qWaitFor([&] { return m_triggered == count; }, 3000);
    }

    TestTextField m_field;
    X11KeyGrabber m_grabber;
    GlobalHotKey m_hotKey{m_grabber};
    int m_triggered = 0;
};

TEST_F(GlobalHotKeyX11, CtrlShiftVTriggersInEveryLockStateAndTheOtherApplicationSeesNothing)
{
    for (const char* lock : {"", "Num_Lock", "Caps_Lock", "Num_Lock+Caps_Lock"}) {
        SCOPED_TRACE(lock);
        const QStringList locks = QString::fromLatin1(lock).split(u'+', Qt::SkipEmptyParts);
        for (const QString& key : locks)
            ASSERT_TRUE(X11TestTools::key(key));
        const int before = m_triggered;
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("ctrl+shift+v")));
        EXPECT_TRUE(triggeredBecomes(before + 1));
        for (const QString& key : locks)
            ASSERT_TRUE(X11TestTools::key(key)); // toggled back off
    }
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
} // namespace

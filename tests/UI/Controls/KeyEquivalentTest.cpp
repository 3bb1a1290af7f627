/*
 * Sends key events through an application-wide KeyEquivalent filter and records when its action
 * runs. Ctrl with the key must be caught whichever window receives it, while the plain key still
 * types. The last test installs no filter and checks that the usual editing keys work in a
 * QLineEdit.
 */
#include "UI/Controls/KeyEquivalent.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

TEST(KeyEquivalent, CtrlAndItsKeyInAnyWindowActAndOtherKeysPassThrough)
{
    struct Case {
        Qt::Key key;
        QString typed; // what the key alone types
    };
    for (const Case& c : {Case{Qt::Key_Q, QStringLiteral("q")}, Case{Qt::Key_Comma, QStringLiteral(",")}}) {
        SCOPED_TRACE(c.typed.toStdString());
        int actions = 0;
        KeyEquivalent filter(c.key, [&] { ++actions; });
        qApp->installEventFilter(&filter);
        QLineEdit first, second;
        for (QLineEdit* field : {&first, &second}) {
            QTest::keyClick(field, c.key, Qt::ControlModifier);
            QTest::keyClick(field, c.key, Qt::NoModifier, c.typed.front().toLatin1());
            QTest::keyClick(field, c.key, Qt::ControlModifier | Qt::ShiftModifier);
        }
        // Lets anything still queued run before the count is read.
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&filter);
        // One per field: Ctrl+Shift with the key must not act, or the count would be 4.
        EXPECT_EQ(actions, 2);
        // Ctrl and the key never reach a field; the key alone does.
        EXPECT_EQ(first.text(), c.typed);
        EXPECT_EQ(second.text(), c.typed);
    }
}

// A popup menu's items take no key equivalents, so the open tray menu would stay open over what the
// combination opened.
TEST(KeyEquivalent, AnOpenMenuClosesBeforeTheActionRuns)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Settings…"));
    QList<bool> menuShownAtAction;
    KeyEquivalent filter(Qt::Key_Comma, [&] { menuShownAtAction << menu.isVisible(); });
    qApp->installEventFilter(&filter);
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    QTest::keyClick(&menu, Qt::Key_Comma, Qt::ControlModifier);
    // The action need not run within keyClick, so the test waits for it instead of reading the
    // list at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuShownAtAction.isEmpty(); }));
    qApp->removeEventFilter(&filter);
    // A single false: the action ran once, and the menu was already hidden by then.
    EXPECT_EQ(menuShownAtAction, QList<bool>{false});
}

TEST(KeyEquivalent, EditCommandsWorkInTextFields)
{
    QLineEdit source, target;
    source.setText(QStringLiteral("hello"));
    QTest::keyClick(&source, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target.text(), QStringLiteral("hello"));
    QTest::keyClick(&target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&target, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(target.text().isEmpty());
    // The cut is undone as one step, and Ctrl+Shift+Z then takes the text away again.
    QTest::keyClick(&target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(target.text(), QStringLiteral("hello"));
    QTest::keyClick(&target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(target.text().isEmpty());
}

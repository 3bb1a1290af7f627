/*
 * Sends key presses to line edits to check an event filter that runs a callback on Ctrl+Q and
 * leaves other keys alone. The second test uses no filter and checks that the usual editing
 * shortcuts work in a field.
 */
#include "UI/Controls/QuitShortcut.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(QuitShortcut, CtrlQInAnyWindowQuitsAndOtherKeysPassThrough)
{
    int quits = 0;
    QuitShortcut filter([&] { ++quits; });
    // Installed on the application, the filter sees events for both fields before they do, so one
    // filter covers them.
    qApp->installEventFilter(&filter);
    QLineEdit first, second;
    for (QLineEdit* field : {&first, &second}) {
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Q);
    }
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
    EXPECT_EQ(quits, 2);
    // Ctrl+Q never reaches a field; a plain q does.
    EXPECT_EQ(first.text(), QStringLiteral("q"));
    EXPECT_EQ(second.text(), QStringLiteral("q"));
}

TEST(QuitShortcut, EditCommandsWorkInTextFields)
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
    // The cut is undone and then redone, so the text comes back and disappears again.
    QTest::keyClick(&target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(target.text(), QStringLiteral("hello"));
    QTest::keyClick(&target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(target.text().isEmpty());
}

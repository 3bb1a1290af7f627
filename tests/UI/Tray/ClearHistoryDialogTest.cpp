/*
 * Checks the question asked before the history is cleared, from both sides of the Alert that
 * carries its title, body and button titles. present() is given a lambda in place of a dialog,
 * which records the Alert and returns a button index; the entries left in the store then show what
 * that index did. runMessageBox() gets a hand-made Alert and opens a real modal QMessageBox, which
 * a timer queued beforehand inspects and answers from inside its event loop. The index links the
 * two halves: 0 keeps pins, 1 clears all, 2 cancels.
 */
#include "UI/Tray/ClearHistoryDialog.h"

#include "Support/L10n.h"
#include "support/HistoryFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
struct AnswerCase {
    const char* name;
    int answer; // index of the button the user chose
    QStringList remaining;
};
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClearHistoryDialogAnswer : public HistoryFixture, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // English is fixed because the tests compare the strings word for word. The base class is
    // constructed first, so m_settings exists by the time this initialiser reads it.
    L10n l10n{*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; }};
};

using ClearHistoryDialogTest = HistoryFixture;
} // namespace

TEST_P(ClearHistoryDialogAnswer, ClearsAsTheChosenButtonSays)
{
    const AnswerCase& c = GetParam();
    writeHistory(
        {entry(QStringLiteral("newest")), entry(QStringLiteral("pinned"), true), entry(QStringLiteral("oldest"))});
    HistoryStore& history = open();

    ClearHistoryDialog::Alert shown;
    // The lambda has to run before present() returns, since shown and the remaining texts are
    // checked straight afterwards.
    ClearHistoryDialog::present(history, l10n, [&](const ClearHistoryDialog::Alert& alert) {
        shown = alert;
        return c.answer;
    });

    EXPECT_EQ(shown.title, QStringLiteral("Clear clipboard history?"));
    EXPECT_EQ(shown.body, QStringLiteral("This cannot be undone. You can keep your pinned items."));
    EXPECT_EQ(shown.buttons, (QStringList{QStringLiteral("Clear (Keep Pins)"), QStringLiteral("Clear Everything"),
                                          QStringLiteral("Cancel")}));
    EXPECT_EQ(texts(), c.remaining);
}

// With newest, pinned and oldest stored, 0 leaves only pinned and 1 leaves nothing. 2 and -1 both
// leave all three in order; -1 is no button's index and covers a box closed without a choice.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClearHistoryDialogAnswer,
    ::testing::Values(
        AnswerCase{"KeepPins", 0, {QStringLiteral("pinned")}}, AnswerCase{"Everything", 1, {}},
        AnswerCase{"Cancel", 2, {QStringLiteral("newest"), QStringLiteral("pinned"), QStringLiteral("oldest")}},
        AnswerCase{"Closed", -1, {QStringLiteral("newest"), QStringLiteral("pinned"), QStringLiteral("oldest")}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ClearHistoryDialogTest, AnEmptyHistoryIsStillAskedAboutAndStaysEmpty)
{
    HistoryStore& history = open();
    L10n l10n(*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; });
    for (const int answer : {0, 1}) {
        bool asked = false;
        ClearHistoryDialog::present(history, l10n, [&](const ClearHistoryDialog::Alert&) {
            asked = true;
            return answer;
        });
        EXPECT_TRUE(asked);
        EXPECT_TRUE(history.items().isEmpty());
    }
}

namespace {
struct KeyCase {
    const char* name;
    std::function<void(QMessageBox&, const QList<QPushButton*>&)> act;
    int expected;
};
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClearHistoryMessageBox : public ::testing::TestWithParam<KeyCase> {};
} // namespace

TEST_P(ClearHistoryMessageBox, ShowsTheButtonsInOrderWithReturnOnTheFirstAndEscapeOnTheLast)
{
    const KeyCase& c = GetParam();
    const ClearHistoryDialog::Alert alert{QStringLiteral("Title & more"),
                                          QStringLiteral("Body"),
                                          {QStringLiteral("Keep"), QStringLiteral("All"), QStringLiteral("Cancel")}};
    bool inspected = false;
    // runMessageBox() blocks, so this is queued first and runs once the box's own event loop
    // spins.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), alert.title);
        EXPECT_EQ(box->informativeText(), alert.body);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        QList<QPushButton*> buttons;
        // Collects the buttons in the Alert's order, because box->buttons() promises no such
        // order; the position checks below then compare it with the screen.
        for (const QString& title : alert.buttons)
            for (QAbstractButton* b : box->buttons())
                if (b->text() == title)
                    buttons.append(qobject_cast<QPushButton*>(b));
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_LT(buttons[0]->mapToGlobal(QPoint()).x(), buttons[1]->mapToGlobal(QPoint()).x());
        EXPECT_LT(buttons[1]->mapToGlobal(QPoint()).x(), buttons[2]->mapToGlobal(QPoint()).x());
        EXPECT_EQ(box->defaultButton(), buttons[0]);
        EXPECT_EQ(box->escapeButton(), buttons[2]);
        inspected = true;
        // Last, because it closes the box and ends the modal loop.
        c.act(*box, buttons);
    });

    EXPECT_EQ(ClearHistoryDialog::runMessageBox(alert), c.expected);
    EXPECT_TRUE(inspected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ClearHistoryMessageBox,
    ::testing::Values(
        KeyCase{"Return", [](QMessageBox& box, const auto&) { QTest::keyClick(&box, Qt::Key_Return); }, 0},
        KeyCase{"ClickSecond", [](QMessageBox&, const auto& b) { QTest::mouseClick(b[1], Qt::LeftButton); }, 1},
        KeyCase{"Escape", [](QMessageBox& box, const auto&) { QTest::keyClick(&box, Qt::Key_Escape); }, 2}),
    [](const auto& p) { return std::string(p.param.name); });

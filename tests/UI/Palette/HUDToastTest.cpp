/*
 * Checks a toast's life on a manual scheduler: 1.6 s fully shown, 0.25 s of fading, then no panel
 * and no pending work. A new toast replaces the current panel at once and runs its own time,
 * untouched by the timers of the one before. Other tests cover focus and input, placement and
 * size. Panels that may go away during a test are held in a QPointer, which turns null if the
 * widget is deleted.
 */
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/ToastView.h"

#include "support/ManualScheduler.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// A missing panel or view gives an empty text, so the comparison fails instead of dereferencing
// null.
QString textOf(const QWidget* panel)
{
    const auto* view = panel ? panel->findChild<ToastView*>() : nullptr;
    return view ? view->text() : QString();
}
} // namespace

TEST(HUDToastTest, ShowsForItsTimeThenFadesAndGoes)
{
    ManualScheduler scheduler;
    HUDToast toast(scheduler);
    toast.show(QStringLiteral("Copied"));
    QPointer<QWidget> panel = toast.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(textOf(panel), QStringLiteral("Copied"));

    scheduler.advance(1.599);
    EXPECT_TRUE(panel->isVisible()) << "still fully shown just before 1.6 s";
    // 1.599 + 0.001 + 0.249 = 1.849 s, one millisecond before the fade ends at 1.6 + 0.25 = 1.85
    // s.
    scheduler.advance(0.001 + 0.249);
    EXPECT_TRUE(panel->isVisible()) << "fading out";
    EXPECT_EQ(toast.panel(), panel.data());
    scheduler.advance(0.001);
    EXPECT_FALSE(panel && panel->isVisible());
    EXPECT_EQ(toast.panel(), nullptr);
    EXPECT_EQ(scheduler.pending(), 0);
}

TEST(HUDToastTest, ANewToastReplacesTheCurrentOneAndOnlyItIsHiddenLater)
{
    ManualScheduler scheduler;
    HUDToast toast(scheduler);
    toast.show(QStringLiteral("first"));
    QPointer<QWidget> first = toast.panel();
    scheduler.advance(0.5);

    toast.show(QStringLiteral("second"));
    QPointer<QWidget> second = toast.panel();
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_FALSE(first && first->isVisible()) << "the first goes at once";
    EXPECT_EQ(textOf(second), QStringLiteral("second"));

    // The first toast's hide (due at 1.6 s) was cancelled: at 1.85 s the second is still there.
    scheduler.advance(1.35);
    EXPECT_TRUE(second->isVisible());
    // The second toast is 1.35 s old here; this step takes it to 1.849 s and the next one to 1.851
    // s, just past its own end.
    scheduler.advance(1.6 + 0.25 - 1.35 - 0.001);
    EXPECT_TRUE(second->isVisible());
    scheduler.advance(0.002);
    EXPECT_FALSE(second && second->isVisible());
    EXPECT_EQ(toast.panel(), nullptr);
}

TEST(HUDToastTest, AToastThatIsFadingWhenANewOneComesLeavesTheNewOneAlone)
{
    ManualScheduler scheduler;
    HUDToast toast(scheduler);
    toast.show(QStringLiteral("first"));
    scheduler.advance(1.7); // fading out
    toast.show(QStringLiteral("second"));
    QPointer<QWidget> second = toast.panel();

    // The clock goes from 1.7 s to 1.9 s, past the first toast's end at 1.85 s, while the second
    // is just 0.2 s old.
    scheduler.advance(0.2); // the first one's fade completes now
    EXPECT_EQ(toast.panel(), second.data());
    EXPECT_TRUE(second->isVisible());
}

TEST(HUDToastTest, NeverTakesTheKeyboardOrTheMouse)
{
    ManualScheduler scheduler;
    HUDToast toast(scheduler);
    QWidget front;
    front.show();
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));

    toast.show(QStringLiteral("Copied"));
    QWidget* panel = toast.panel();
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // Window activation arrives through the event loop, so a stolen focus would show only after a
    // wait.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &front);
}

TEST(HUDToastTest, SitsCentredAboveTheBottomAndFitsItsText)
{
    const QRect v(100, 30, 1600, 1000);
    // x centres the width: 100 + (1600 - 200) / 2 = 800. y keeps the lower edge 120 above the
    // frame's bottom: 1030 - 120 - 30 = 880. With no frame the toast falls back to the origin.
    EXPECT_EQ(HUDToast::placement(v, QSize(200, 30)), QRect(100 + 700, 30 + 1000 - 120 - 30, 200, 30));
    EXPECT_EQ(HUDToast::placement(std::nullopt, QSize(200, 30)), QRect(0, 0, 200, 30));

    const ToastView shortText(QStringLiteral("Copied"));
    const ToastView longText(QStringLiteral("Copied — press ⌘V to paste, and then some more words"));
    EXPECT_GT(longText.sizeHint().width(), shortText.sizeHint().width());
    EXPECT_EQ(longText.sizeHint().height(), shortText.sizeHint().height());

    ManualScheduler scheduler;
    HUDToast toast(scheduler);
    toast.show(QStringLiteral("Copied"));
    EXPECT_EQ(toast.panel()->size(), shortText.sizeHint());
}

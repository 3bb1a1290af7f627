/*
 * Exercises a thin scroll bar that is attached to a list and laid over its contents in place of
 * the list's own bar. The list's bar is hidden but still holds the range and position, and the two
 * are kept equal in both directions. Tests find the thumb by asking the bar's style for its
 * rectangle, then read its colour or send mouse events there.
 */
#include "UI/Controls/SlimScrollBar.h"

#include "support/PaletteScope.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SlimScrollBarTest : public ::testing::Test {
protected:
    void fill(int rows)
    {
        list.clear();
        for (int i = 0; i < rows; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        // Pending events are processed so that the list lays out its rows and the scroll range is
        // up to date before a test reads it.
        QCoreApplication::processEvents();
    }
    // Where the bar's style puts one of its parts, for the bar as it stands.
    QRect subControl(QStyle::SubControl control) const
    {
        // The option is filled by hand because a scroll bar's own initStyleOption() is protected.
        // It must describe the current range, page and value, as the thumb's rectangle is computed
        // from them.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->value();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
    }
    void SetUp() override
    {
        list.resize(300, 200);
        // Attached before the list is shown, so the bar is in place when the first layout happens.
        bar = SlimScrollBar::attach(&list);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QListWidget list;
    SlimScrollBar* bar = nullptr;
};

} // namespace

TEST_F(SlimScrollBarTest, ASlimThumbWithoutArrowsOverTheContentsTrailingEdge)
{
    fill(200);
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    ASSERT_TRUE(bar->isVisible());
    const QRect content = list.viewport()->geometry();
    EXPECT_EQ(bar->width(), SlimScrollBar::thickness);
    EXPECT_EQ(bar->geometry().right(), content.right() - SlimScrollBar::inset);
    EXPECT_TRUE(content.contains(bar->geometry()));
    // The content keeps its full width: the indicator lies over it.
    EXPECT_EQ(content.width(), list.contentsRect().width());

    for (const auto control : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
        EXPECT_LE(subControl(control).height(), 0);
}

TEST_F(SlimScrollBarTest, FollowsTheContentBothWaysAndHidesWithNothingToScroll)
{
    fill(200);
    list.scrollToBottom();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->maximum(), list.verticalScrollBar()->maximum());
    bar->setValue(0);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);

    // Two rows fit into the list's 200 pixels, so there is nothing to scroll.
    fill(2);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SlimScrollBarTest, TheThumbFollowsTheAppearance)
{
    fill(200);
    const auto thumbColour = [&] {
        const QRect thumb = subControl(QStyle::SC_ScrollBarSlider);
        // The whole list is grabbed, not the bar alone, because the thumb is translucent and its
        // colour includes the content beneath.
        return list.grab().toImage().pixelColor(bar->mapTo(&list, thumb.center()));
    };
    QColor light, dark;
    {
        PaletteScope scope(false);
        light = thumbColour();
    }
    {
        PaletteScope scope(true);
        dark = thumbColour();
    }
    // Black at 25 % over white, white at 25 % over black.
    EXPECT_LT(light.lightness(), 230);
    EXPECT_GT(dark.lightness(), 25);
}

TEST_F(SlimScrollBarTest, TheThumbDragsAndTheTrackPages)
{
    fill(200);
    const QRect thumb = subControl(QStyle::SC_ScrollBarSlider);
    // The drag proves something only if the thumb starts at the top and is shorter than the bar.
    ASSERT_EQ(thumb.top(), 0);
    ASSERT_LT(thumb.height(), bar->height());

    // Dragged from its middle to the track's end, the thumb takes the content to its end.
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    // Built by hand so that the event states that the left button is held. It ends 20 pixels below
    // the bar, which must still stop at the maximum.
    QMouseEvent move(QEvent::MouseMove, QPointF(thumb.center().x(), bar->height() + 20),
                     bar->mapToGlobal(QPointF(thumb.center().x(), bar->height() + 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(thumb.center().x(), bar->height() - 1));
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());

    // A press on the track above the thumb moves one page back.
    const int before = bar->value();
    // After the drag the thumb is at the bottom, so y 2 lies on the free track above it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(thumb.center().x(), 2));
    EXPECT_EQ(list.verticalScrollBar()->value(), before - bar->pageStep());
}

/*
 * Tests a scroll indicator laid over a list, in a form that stays and a form that hides.
 * SlimScrollBarTest checks that it and the list's own hidden scroll bar move each other, and that
 * dragging and paging reach the content. HidingSlimScrollBarTest adds a ManualScheduler, so the
 * hide delay passes only when a test advances it. Whether and how the thumb is drawn is judged
 * from pixels of grabbed images.
 */
#include "UI/Controls/SlimScrollBar.h"

#include "support/ManualScheduler.h"
#include "support/PaletteScope.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {
// Where the bar's style puts one of its parts, for the bar as it stands.
QRect subControlOf(const SlimScrollBar* bar, QStyle::SubControl control)
{
    // QScrollBar's own initStyleOption() is protected, so the option is filled by hand. The style
    // works out the thumb from range, page step and position; the rectangle is in the bar's
    // coordinates.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = bar->value();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
}

class SlimScrollBarTest : public ::testing::Test {
protected:
    void fill(int rows)
    {
        list.clear();
        for (int i = 0; i < rows; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        // The list lays out its items later, from the event loop; until then the scroll range can
        // still be that of the old rows.
        QCoreApplication::processEvents();
    }
    QRect subControl(QStyle::SubControl control) const { return subControlOf(bar, control); }
    void SetUp() override
    {
        list.resize(300, 200);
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

    fill(2);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SlimScrollBarTest, TheThumbFollowsTheAppearance)
{
    fill(200);
    // Grabs the list, not the bar, so that the translucent thumb is blended with the content
    // beneath it; the thumb's centre is mapped into the list's coordinates for that.
    const auto thumbColour = [&] {
        const QRect thumb = subControl(QStyle::SC_ScrollBarSlider);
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
    // Those blends give a lightness of about 191 (255 × 0.75) and 64 (255 × 0.25), well inside
    // both bounds.
    EXPECT_GT(dark.lightness(), 25);
}

TEST_F(SlimScrollBarTest, TheThumbDragsAndTheTrackPages)
{
    fill(200);
    const QRect thumb = subControl(QStyle::SC_ScrollBarSlider);
    ASSERT_EQ(thumb.top(), 0);
    ASSERT_LT(thumb.height(), bar->height());

    // Dragged from its middle to the track's end, the thumb takes the content to its end.
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    // A move during a drag reports no button as its cause and the left one as held. It ends 20
    // pixels below the bar, so the value must stop at the maximum.
    QMouseEvent move(QEvent::MouseMove, QPointF(thumb.center().x(), bar->height() + 20),
                     bar->mapToGlobal(QPointF(thumb.center().x(), bar->height() + 20)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(thumb.center().x(), bar->height() - 1));
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());

    // A press on the track above the thumb moves one page back.
    const int before = bar->value();
    // The drag left the thumb at the bottom, so y = 2 is bare track.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(thumb.center().x(), 2));
    EXPECT_EQ(list.verticalScrollBar()->value(), before - bar->pageStep());
}

namespace {

// The settings window's kind: hides when the content rests, on a scheduler whose time the test moves.
class HidingSlimScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(340, 240);
        list.setParent(&window);
        list.setGeometry(20, 20, 300, 200);
        for (int i = 0; i < 200; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        bar = SlimScrollBar::attachHiding(&list, scheduler);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The widget stays visible while its thumb is hidden, so the pointer can reach it and
        // bring the thumb back; isRevealed() tells the two states apart.
        ASSERT_TRUE(bar->isVisible());
    }
    // Whether the thumb is on screen: somewhere down the indicator's strip, it differs from the content beside it.
    bool thumbDrawn()
    {
        // Walks down the whole strip because the thumb's place depends on the scroll position,
        // comparing its middle column with the pixel four to the left of the strip at the same
        // height.
        const QImage image = window.grab().toImage();
        const QRect strip(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            if (image.pixelColor(strip.center().x(), y) != image.pixelColor(strip.left() - 4, y))
                return true;
        return false;
    }
    void wheel(int steps)
    {
        // 120 is one notch of a wheel and a negative value scrolls down: wheel(3) sends -360.
        const QPointF at = list.viewport()->rect().center();
        QWheelEvent event(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list.viewport(), &event);
    }
    // Goes through the window, so Qt itself finds the widget under the pointer and sends enter and
    // leave events.
    void pointTo(QPoint at) { QTest::mouseMove(window.windowHandle(), at); }
    QPoint onBar() const { return bar->mapTo(&window, bar->rect().center()); }

    // The order matters, as members are destroyed in reverse: list goes before its parent window,
    // which would otherwise delete a member as its child, and the scheduler outlives both.
    ManualScheduler scheduler;
    QWidget window;
    QListWidget list;
    SlimScrollBar* bar = nullptr;
};

} // namespace

TEST_F(HidingSlimScrollBarTest, ShowsWhileTheContentScrollsAndHidesShortlyAfter)
{
    EXPECT_FALSE(bar->isRevealed());
    EXPECT_FALSE(thumbDrawn()); // no track either
    wheel(3);
    ASSERT_GT(list.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(bar->isRevealed());
    EXPECT_TRUE(thumbDrawn());
    // Every further scroll keeps it for another while.
    scheduler.advance(SlimScrollBar::hideDelayMs / 1000.0 * 0.8);
    wheel(1);
    // Now 1.6 delays after the first scroll but only 0.8 after the second, which restarted the
    // wait; the 0.3 that follows makes 1.1, and it hides.
    scheduler.advance(SlimScrollBar::hideDelayMs / 1000.0 * 0.8);
    EXPECT_TRUE(bar->isRevealed());
    scheduler.advance(SlimScrollBar::hideDelayMs / 1000.0 * 0.3);
    EXPECT_FALSE(bar->isRevealed());
    EXPECT_FALSE(thumbDrawn());
    // Keys scroll too.
    list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_TRUE(bar->isRevealed());
}

TEST_F(HidingSlimScrollBarTest, ThePointerOverItOrADragKeepsIt)
{
    pointTo(QPoint(100, 100)); // over the list, not the indicator
    EXPECT_FALSE(bar->isRevealed());
    pointTo(onBar());
    EXPECT_TRUE(bar->isRevealed());
    EXPECT_TRUE(thumbDrawn());
    scheduler.advance(10);
    EXPECT_TRUE(bar->isRevealed());
    pointTo(QPoint(100, 100));
    scheduler.advance(SlimScrollBar::hideDelayMs / 1000.0);
    EXPECT_FALSE(bar->isRevealed());

    // A drag that ends off the indicator hides it a while after the release, not before.
    pointTo(onBar());
    const QPoint thumb = subControlOf(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    EXPECT_TRUE(bar->isSliderDown());
    scheduler.advance(10);
    EXPECT_TRUE(bar->isRevealed());
    // The release lands 80 pixels to the left, over the list; once the pointer is there too,
    // neither it nor the drag holds the indicator.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(-80, 40));
    pointTo(QPoint(100, 100));
    EXPECT_TRUE(bar->isRevealed());
    scheduler.advance(SlimScrollBar::hideDelayMs / 1000.0);
    EXPECT_FALSE(bar->isRevealed());
}

// The palette's indicators do not hide.
TEST_F(SlimScrollBarTest, ThePlainIndicatorStaysWhileThereIsSomethingToScroll)
{
    fill(200);
    EXPECT_TRUE(bar->isRevealed());
    const QRect thumb = subControl(QStyle::SC_ScrollBarSlider);
    const QColor drawn = list.grab().toImage().pixelColor(bar->mapTo(&list, thumb.center()));
    // A colour other than the list's background shows that the thumb is drawn with no scrolling
    // and no pointer on it.
    EXPECT_NE(drawn, list.palette().color(QPalette::Base));
}

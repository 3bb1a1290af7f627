#include "UI/Controls/TesterModeIcon.h"

#include "Core/TesterModeSwitch.h"
#include "support/ManualClock.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeTesterMode final : public TesterModeSwitch {
public:
    bool enabled() const override { return m_enabled; }
    void toggle() override
    {
        // The state flips before the signal goes out, so a slot that asks enabled() already gets
        // the new value.
        m_enabled = !m_enabled;
        ++toggles;
        emit enabledChanged(m_enabled);
    }
    int toggles = 0;

private:
    bool m_enabled = false;
};

} // namespace

struct TapCase {
    const char* name;
    std::vector<double> gaps; // seconds before each tap; the first counts from when the icon is shown
    int toggles;
};

class TesterModeIconTapTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TesterModeIconTapTest, EighthTapOfARunToggles)
{
    const TapCase& c = GetParam();
    ManualClock clock;
    FakeTesterMode tester;
    QWidget window;
    TesterModeIcon icon(52, tester, clock, &window);
    icon.move(10, 10);
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Through the window, so the icon image inside the view must let the taps reach the view; the whole square
    // answers, its transparent corners too.
    const QRect view = icon.geometry();
    const QPoint spots[] = {view.center(), view.topLeft(), view.bottomRight()};
    for (size_t i = 0; i < c.gaps.size(); ++i) {
        clock.advance(c.gaps[i]);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, spots[i % std::size(spots)]);
    }
    EXPECT_EQ(tester.toggles, c.toggles) << c.name;
}

static std::vector<double> repeat(int times, double gap)
{
    return std::vector<double>(size_t(times), gap);
}

static std::vector<double> join(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A late tap counts as the first of a new run: 7 taps, 2.5 s and 1 tap give no toggle, but 7 more
// make eight. Fifteen quick taps toggle at the eighth and leave a run of 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesterModeIconTapTest,
    ::testing::Values(TapCase{"eight taps 1.9 s apart", repeat(8, 1.9), 1},
                      TapCase{"sixteen taps switch on and off again", repeat(16, 1.9), 2},
                      TapCase{"seven taps are not enough", repeat(7, 0.2), 0},
                      TapCase{"exactly 2.0 s still counts", repeat(8, 2.0), 1},
                      TapCase{"a pause restarts the count", join(repeat(7, 0.3), {2.5}), 0},
                      TapCase{"after a pause the tap is the first of eight",
                              join(join(repeat(7, 0.3), {2.5}), repeat(7, 0.3)), 1},
                      TapCase{"a pause just over the limit restarts", join(repeat(7, 0.3), {2.001}), 0},
                      TapCase{"the first tap after showing starts a run", join({0.0}, repeat(6, 0.1)), 0},
                      TapCase{"taps beyond the eighth start a new count", repeat(15, 0.1), 1}));

// The frame reaches 4 beyond the view on every side, over the parent, while the view keeps its own size in the
// layout; clicks on the frame's ring outside the view are no taps.
TEST(TesterModeIconTest, RedFrameFollowsTheModeAroundAViewOfItsOwnSize)
{
    ManualClock clock;
    FakeTesterMode tester;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    auto* icon = new TesterModeIcon(52, tester, clock);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(icon->size(), QSize(52, 52));
    EXPECT_EQ(window.sizeHint(), QSize(92, 92)); // the layout holds the view alone
    EXPECT_DOUBLE_EQ(icon->frameRadius(), 52 * 0.225 + 3);
    ASSERT_NE(icon->frame(), nullptr);
    EXPECT_EQ(icon->frame()->geometry(), icon->geometry().adjusted(-4, -4, 4, 4));

    const QPoint ring = icon->geometry().topLeft() + QPoint(-3, 26); // the frame's left edge, outside the view
    const auto frameRed = [&] {
        const QColor edge = window.grab().toImage().pixelColor(ring);
        return edge.red() > 200 && edge.green() < 100 && edge.blue() < 100;
    };
    EXPECT_FALSE(frameRed());
    tester.toggle();
    EXPECT_TRUE(frameRed());
    for (int i = 0; i < TesterModeIcon::tapsToToggle; ++i)
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, ring);
    EXPECT_EQ(tester.toggles, 1);
    tester.toggle();
    EXPECT_FALSE(frameRed());

    // The frame follows the view into another parent, and goes with it.
    QWidget other;
    other.resize(100, 100);
    icon->setParent(&other);
    icon->move(10, 10);
    icon->show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_NE(icon->frame(), nullptr);
    EXPECT_TRUE(icon->frame()->isVisible());
    EXPECT_EQ(icon->frame()->parentWidget(), &other);
    EXPECT_EQ(icon->frame()->geometry(), QRect(6, 6, 60, 60));
    QPointer<QWidget> frame = icon->frame();
    delete icon;
    EXPECT_TRUE(frame.isNull());
}

/*
 * Clicks the icon in a real window while a hand-moved clock decides how far apart the taps are.
 * Eight taps, with no more than 2.0 s between neighbours, must toggle the mode once. The fake
 * switch counts those toggles and also emits the change signal, which the frame test uses to see
 * the icon repaint.
 */
#include "UI/Controls/TesterModeIcon.h"

#include "Core/TesterModeSwitch.h"
#include "support/ManualClock.h"

#include <QTest>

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
    // Declared after its parent window, so it is destroyed first and leaves the window's child
    // list. In the other order the window would delete an object that lives on the stack.
    TesterModeIcon icon(52, tester, clock, &window);
    icon.move(10, 10);
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Through the window, so the icon image inside the view must let the taps reach the view.
    const QPoint centre = icon.geometry().center();
    for (const double gap : c.gaps) {
        // Time moves before the click, so a gap is the wait that precedes its tap.
        clock.advance(gap);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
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

TEST(TesterModeIconTest, RedFrameFollowsTheMode)
{
    ManualClock clock;
    FakeTesterMode tester;
    TesterModeIcon icon(52, tester, clock);
    EXPECT_EQ(icon.size(), QSize(60, 60));
    EXPECT_DOUBLE_EQ(icon.frameRadius(), 52 * 0.225 + 3);

    // grab() renders the widget without showing it. The pixel at x 0, halfway down the 60 high
    // icon, lies on the left edge where the frame runs.
    const auto frameRed = [&icon] {
        const QColor edge = icon.grab().toImage().pixelColor(0, 30);
        return edge.red() > 200 && edge.green() < 100 && edge.blue() < 100;
    };
    EXPECT_FALSE(frameRed());
    tester.toggle();
    EXPECT_TRUE(frameRed());
    tester.toggle();
    EXPECT_FALSE(frameRed());
}

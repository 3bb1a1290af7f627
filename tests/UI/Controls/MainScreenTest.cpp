/*
 * Checks that a window belongs to the screen covering the largest area of it, given as an index
 * into the list, with ties going to the earlier screen and no overlap giving nullopt.
 */
#include "UI/Controls/MainScreen.h"

#include <gtest/gtest.h>

TEST(MainScreen, TheScreenHoldingTheLargestPartOfTheWindow)
{
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 800);
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect window;
        std::optional<qsizetype> expected;
    };
    // The screens meet at x = 1600. A window 400 wide at x = 1550 has 50 on the first and 350 on
    // the second, giving 1; at x = 1400 it has 200 on each, giving 0.
    const QList<Case> cases{
        {"wholly on the second", {left, right}, QRect(1700, 100, 400, 80), 1},
        {"wholly on the first", {left, right}, QRect(100, 100, 400, 80), 0},
        {"across both, more on the second", {left, right}, QRect(1550, 100, 400, 80), 1},
        {"across both, more on the first", {left, right}, QRect(1300, 100, 400, 80), 0},
        {"half and half: the earlier screen", {left, right}, QRect(1400, 100, 400, 80), 0},
        {"below the shorter screen: only the taller holds it", {left, right}, QRect(1500, 850, 400, 80), 0},
        {"partly off every screen", {left, right}, QRect(2800, -40, 400, 80), 1},
        {"on no screen", {left, right}, QRect(3000, 100, 400, 80), std::nullopt},
        {"no screens", {}, QRect(100, 100, 400, 80), std::nullopt},
        {"an empty window", {left, right}, QRect(1700, 100, 0, 0), std::nullopt},
        {"mirrored screens: the earlier", {right, right}, QRect(1700, 100, 400, 80), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainScreen::holding(c.screens, c.window), c.expected) << c.what;
}

#include "UI/Tray/MenuBarIcon.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {
int maxAlpha(const QImage& image)
{
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = qMax(best, qAlpha(image.pixel(x, y)));
    return best;
}

// A point of the 20-unit layout as a pixel of an image `side` pixels wide.
QPoint pixelAt(QPointF unit, int side)
{
    const double scale = side / 16.0 * 0.8;
    return QPoint(int(unit.x() * scale), int(unit.y() * scale));
}

struct GlyphCase {
    MenuBarIcon::State state;
    int alpha; // of the stroke's ink
};
void PrintTo(const GlyphCase& c, std::ostream* os)
{
    *os << (c.state == MenuBarIcon::State::paused ? "paused" : "active");
}

class MenuBarIconGlyph : public ::testing::TestWithParam<GlyphCase> {};
} // namespace

TEST_P(MenuBarIconGlyph, StrokesThePaperClipInInkAtTheStatesStrength)
{
    const GlyphCase c = GetParam();
    const int side = 64;
    const QImage image = MenuBarIcon::image(c.state, side, QColor(20, 90, 200));
    ASSERT_EQ(image.size(), QSize(side, side));

    EXPECT_NEAR(maxAlpha(image), c.alpha, 1);
    // On the path: its start (a round cap) and the middle of the first straight segment.
    for (const QPointF on : {QPointF(12.25, 7.25), QPointF(9.5, 10.0), QPointF(16.25, 12.25)}) {
        const QColor pixel = image.pixelColor(pixelAt(on, side));
        EXPECT_NEAR(pixel.alpha(), c.alpha, 2) << on.x() << "," << on.y();
        EXPECT_NEAR(pixel.red(), 20, 2);
        EXPECT_NEAR(pixel.green(), 90, 2);
        EXPECT_NEAR(pixel.blue(), 200, 2);
    }
    // Away from it: the corners and the empty regions on either side of the clip.
    for (const QPointF off : {QPointF(0, 0), QPointF(19.9, 19.9), QPointF(4, 4), QPointF(17, 17)})
        EXPECT_EQ(image.pixelColor(pixelAt(off, side)).alpha(), 0) << off.x() << "," << off.y();
}

INSTANTIATE_TEST_SUITE_P(States, MenuBarIconGlyph,
                         ::testing::Values(GlyphCase{MenuBarIcon::State::active, 255},
                                           GlyphCase{MenuBarIcon::State::paused, 115}));

TEST(MenuBarIcon, TheIconHoldsTheGlyphAtTheSizesTraysAskFor)
{
    const QIcon icon = MenuBarIcon::icon(MenuBarIcon::State::paused, Qt::black);
    for (const int side : {16, 22, 32}) {
        const QImage image = icon.pixmap(side, side).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_NEAR(maxAlpha(image), 115, 1) << side;
    }
}

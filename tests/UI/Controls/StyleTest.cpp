#include "UI/Controls/Style.h"

#include <gtest/gtest.h>

struct CornerCase {
    QRectF rect;
    qreal radius;
};

class ContinuousCornerTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(ContinuousCornerTest, StaysInItsRectAndRoundsLikeItsRadius)
{
    const CornerCase& c = GetParam();
    const QPainterPath path = Style::continuousRoundedRect(c.rect, c.radius);
    EXPECT_EQ(path.boundingRect(), c.rect);
    EXPECT_TRUE(path.contains(c.rect.center()));
    const qreal r = std::min({c.radius, c.rect.width() / 2 / 1.28, c.rect.height() / 2 / 1.28});
    // Along each corner's diagonal the edge lies where a circular corner of the radius would put it.
    const QPointF corners[] = {c.rect.topLeft(), c.rect.topRight(), c.rect.bottomLeft(), c.rect.bottomRight()};
    for (const QPointF& corner : corners) {
        const QPointF inward((corner.x() < c.rect.center().x()) ? 1 : -1, (corner.y() < c.rect.center().y()) ? 1 : -1);
        EXPECT_FALSE(path.contains(corner + inward * (0.25 * r)));
        EXPECT_TRUE(path.contains(corner + inward * (0.34 * r)));
    }
    // Midway along an edge the shape is straight.
    EXPECT_TRUE(path.contains(QPointF(c.rect.center().x(), c.rect.top() + 0.01)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinuousCornerTest,
                         ::testing::Values(CornerCase{QRectF(0, 0, 300, 120), 12},
                                           CornerCase{QRectF(4, 4, 60, 60), 14.7}, CornerCase{QRectF(0, 0, 40, 22), 5},
                                           // Too small for the radius: it becomes a capsule.
                                           CornerCase{QRectF(0, 0, 80, 10), 12}));

TEST(ContinuousCornerTest, ZeroRadiusIsARectangle)
{
    const QPainterPath path = Style::continuousRoundedRect(QRectF(0, 0, 10, 10), 0);
    EXPECT_TRUE(path.contains(QPointF(0.1, 0.1)));
}

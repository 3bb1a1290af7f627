/*
 * Builds rounded rectangles as painter paths and probes them with points just inside and just
 * outside their outline. The first radius belongs to the bottom corners and the second to the top
 * ones. A second test counts curve elements, because a zero radius must give a true corner and not
 * a degenerate arc.
 */
#include "UI/Controls/BottomRoundedShape.h"

#include <gtest/gtest.h>

namespace {

int curves(const QPainterPath& path)
{
    // A cubic curve is stored as one CurveToElement followed by data elements, so each curve
    // counts once.
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

struct ShapeCase {
    const char* what;
    QRectF rect;
    BottomRoundedShape shape;
    QList<QPointF> inside;
    QList<QPointF> outside;
};

TEST(BottomRoundedShapeTest, RoundsEachPairOfCornersWithItsOwnRadius)
{
    // With radius 14 the top left arc is centred on (14, 14). The point (9, 3) is about 12.1 away
    // and so inside, while (0.5, 0.5) is about 19.1 away and so outside.
    const QList<ShapeCase> cases{
        {"both radii",
         QRectF(0, 0, 680, 440),
         {14, 14},
         {{340, 220}, {9, 3}, {3, 9}, {14, 0.5}, {679.5, 220}},
         {{0.5, 0.5}, {679.5, 0.5}, {0.5, 439.5}, {679.5, 439.5}}},
        {"square top",
         QRectF(0, 0, 200, 100),
         {14, 0},
         {{0.5, 0.5}, {199.5, 0.5}, {100, 50}},
         {{0.5, 99.5}, {199.5, 99.5}}},
        // 14 is more than half of 20: both radii become 10, and the height does not limit them.
        {"narrow",
         QRectF(0, 0, 20, 100),
         {14, 14},
         {{10, 0.5}, {10, 99.5}, {0.5, 50}, {19.5, 50}},
         {{1, 1}, {19, 1}, {1, 99}, {19, 99}}},
        {"offset rectangle",
         QRectF(100, 50, 60, 40),
         {8, 8},
         {{130, 70}, {108, 50.5}},
         {{100.5, 50.5}, {159.5, 89.5}, {99, 70}}},
    };
    for (const ShapeCase& c : cases) {
        const QPainterPath path = c.shape.path(c.rect);
        EXPECT_EQ(path.boundingRect(), c.rect) << c.what;
        for (const QPointF& p : c.inside)
            EXPECT_TRUE(path.contains(p)) << c.what << " (" << p.x() << ", " << p.y() << ")";
        for (const QPointF& p : c.outside)
            EXPECT_FALSE(path.contains(p)) << c.what << " (" << p.x() << ", " << p.y() << ")";
    }
}

TEST(BottomRoundedShapeTest, NoArcsForARadiusOfZero)
{
    const QRectF rect(0, 0, 100, 50);
    const int both = curves(BottomRoundedShape{10, 10}.path(rect));
    EXPECT_GT(both, 0);
    EXPECT_EQ(curves(BottomRoundedShape{10, 0}.path(rect)) * 2, both);
    EXPECT_EQ(curves(BottomRoundedShape{0, 0}.path(rect)), 0);
}

} // namespace

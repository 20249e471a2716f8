/*
 * Checks rectangles, points and affine transforms with small hand-worked values. The cases
 * concentrate on limits: points on or just off an edge, empty rectangles, NaN, a transform that
 * can't be inverted, and the order in which two transforms are joined.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Geometry.h"

namespace {

using engine::AffineTransform;
using engine::Point;
using engine::Rect;

// The far edges are at 10 + 100 = 110 and 20 + 50 = 70, and both belong to the rectangle.
// Comparisons with NaN are false, so containsPoint has to ask whether a point is inside; asking
// whether it is outside would let NaN in.
TEST(RectTest, EdgesCountAsInside) {
    const Rect r(10, 20, 100, 50);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},       {{110, 70}, true},     {{10, 70}, true},     {{60, 45}, true},    {{9.99f, 45}, false},
        {{110.01f, 45}, false}, {{60, 70.01f}, false}, {{60, 19.9f}, false}, {{NAN, NAN}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(Rect(0, 0, 0, 0).containsPoint(Point(0, 0)));
}

TEST(RectTest, IntersectionAndExtremes) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersectsRect(Rect(5, 5, 10, 10)));
    // A rectangle lying wholly inside counts as intersecting, although no edges cross.
    EXPECT_TRUE(r.intersectsRect(Rect(2, 2, 1, 1)));
    EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
    EXPECT_FLOAT_EQ(r.getMidX(), 5);
    EXPECT_FLOAT_EQ(Rect(4, 6, 2, 8).getMaxY(), 14);
}

TEST(PointTest, Arithmetic) {
    Point a(3, 4), b(1, 1);
    EXPECT_EQ(a + b, Point(4, 5));
    EXPECT_EQ(a - b, Point(2, 3));
    EXPECT_EQ(a * 2, Point(6, 8));
    EXPECT_FLOAT_EQ(a.getDistance(Point(0, 0)), 5);
    EXPECT_TRUE(a.equals(Point(3, 4)));
}

TEST(AffineTransformTest, InverseUndoesAndSingularFails) {
    AffineTransform t = AffineTransform::identity().translate(10, 5).rotate(0.7f).scale(2, 3);
    AffineTransform inv;
    ASSERT_TRUE(t.invert(inv));
    Point p(7, -2);
    Point back = inv.apply(t.apply(p));
    EXPECT_NEAR(back.x, 7, 1e-4);
    EXPECT_NEAR(back.y, -2, 1e-4);

    AffineTransform flat = AffineTransform::identity().scale(0, 1);
    AffineTransform untouched = AffineTransform::make(9, 9, 9, 9, 9, 9);
    // Scaling x by 0 loses that coordinate, so there is no inverse. The result argument must keep
    // its old value, which the nines make visible.
    EXPECT_FALSE(flat.invert(untouched));
    EXPECT_EQ(untouched.a, 9);

    // concat: first this, then the other.
    AffineTransform move = AffineTransform::make(1, 0, 0, 1, 10, 0);
    AffineTransform twice = AffineTransform::make(2, 0, 0, 2, 0, 0);
    // Moving first gives (11, 1), then doubling gives (22, 2). The other way round, doubling gives
    // (2, 2) and moving gives (12, 2).
    EXPECT_EQ(move.concat(twice).apply(Point(1, 1)), Point(22, 2));
    EXPECT_EQ(twice.concat(move).apply(Point(1, 1)), Point(12, 2));
}

}  // namespace

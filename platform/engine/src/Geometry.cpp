/*
 * Defines shared constants and the arithmetic of 2D affine transforms, where x' = a*x + c*y + tx
 * and y' = b*x + d*y + ty. concat applies this transform first and its argument second; translate,
 * scale and rotate put the new step before the existing ones.
 */
#include <algorithm>

#include "engine/Geometry.h"
#include "engine/Types.h"

namespace engine {

const Point Point::ZERO{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};

Rect AffineTransform::apply(const Rect& r) const {
    // Turning or mirroring can make any corner the outermost, so all four are mapped. The result
    // is their upright bounding box.
    Point p[4] = {apply(Point(r.getMinX(), r.getMinY())), apply(Point(r.getMaxX(), r.getMinY())),
                  apply(Point(r.getMinX(), r.getMaxY())), apply(Point(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& t2) const {
    return make(a * t2.a + b * t2.c, a * t2.b + b * t2.d, c * t2.a + d * t2.c, c * t2.b + d * t2.d,
                tx * t2.a + ty * t2.c + t2.tx, tx * t2.b + ty * t2.d + t2.ty);
}

AffineTransform AffineTransform::translate(float x, float y) const {
    // The shift passes through the existing matrix: after scale(2, 2), translate(3, 0) sets tx to
    // 6.
    return make(a, b, c, d, tx + a * x + c * y, ty + b * x + d * y);
}

AffineTransform AffineTransform::scale(float sx, float sy) const {
    return make(a * sx, b * sx, c * sy, d * sy, tx, ty);
}

AffineTransform AffineTransform::rotate(float radians) const {
    float s = std::sin(radians), co = std::cos(radians);
    return make(a * co + c * s, b * co + d * s, c * co - a * s, d * co - b * s, tx, ty);
}

bool AffineTransform::isSingular() const {
    float det = a * d - b * c;
    return det == 0 || !std::isfinite(det);
}

bool AffineTransform::invert(AffineTransform& out) const {
    if (isSingular()) return false;
    float det = 1.0f / (a * d - b * c);
    // Undoes that example: det is 0.25, a becomes 0.5 and tx becomes 0.25 * -12 = -3. A singular
    // transform leaves out untouched.
    out = make(det * d, -det * b, -det * c, det * a, det * (c * ty - d * tx), det * (b * tx - a * ty));
    return true;
}

}  // namespace engine

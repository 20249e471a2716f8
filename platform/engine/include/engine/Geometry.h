/*
 * Float value types for 2D layout: points, sizes, rectangles and the affine transform that maps
 * points from one coordinate space to another. A rectangle is built from a point and a size, and
 * its edges are worked out on request rather than stored, so changing either part takes effect at
 * once. Operators return new values, apart from the compound assignments on points, which change
 * the left operand. Equality compares floats exactly throughout; a tolerance is offered for points
 * alone.
 */
#pragma once

#include <cmath>

namespace engine {

struct Point {
    float x = 0;
    float y = 0;

    // Has to be declared because the two-argument constructor suppresses the implicit default one;
    // the member initialisers make it the origin.
    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}

    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator-() const { return {-x, -y}; }
    Point operator*(float f) const { return {x * f, y * f}; }
    // Nothing checks the divisor, so a caller that needs finite coordinates must pass a nonzero f.
    Point operator/(float f) const { return {x / f, y / f}; }
    Point& operator+=(const Point& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Point& operator-=(const Point& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // A point with a NaN coordinate is unequal even to itself, so NaN has to be detected with
    // isValid, not by comparison.
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }

    bool equals(const Point& o) const { return *this == o; }
    // Equal within a tolerance on each coordinate.
    bool fuzzyEquals(const Point& o, float tolerance) const {
        // The bounds are inclusive and each axis is tested alone: with tolerance 1, (0, 0) matches
        // (1, 1) although they lie about 1.41 apart.
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }
    float getLength() const { return std::sqrt(x * x + y * y); }
    float getDistance(const Point& o) const { return (*this - o).getLength(); }
    // False for the "nowhere" point a singular transform yields (see Node::convertToNodeSpace).
    bool isValid() const { return !std::isnan(x) && !std::isnan(y); }

    // Only a declaration, since the type is still incomplete here; the definition must stand
    // outside the struct.
    static const Point ZERO;
};

inline Point operator*(float f, const Point& p) { return p * f; }

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    Size operator*(float f) const { return {width * f, height * f}; }
    Size operator/(float f) const { return {width / f, height / f}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    bool equals(const Size& o) const { return *this == o; }

    static const Size ZERO;
};

// The origin is the minimum corner only while width and height are not negative; nothing
// normalises them, and a negative width puts getMaxX below getMinX.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Point& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }

    // Points on the edges are inside.
    bool containsPoint(const Point& p) const {
        // Rect(10, 20, 100, 50) contains (110, 70), its far corner. Neighbours sharing an edge
        // therefore both claim a point on it, and a negative size contains nothing.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch along an edge do not intersect.
    bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    bool equals(const Rect& o) const { return *this == o; }

    static const Rect ZERO;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // These defaults are the identity, which identity() and make() rely on.
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a;
        t.b = b;
        t.c = c;
        t.d = d;
        t.tx = tx;
        t.ty = ty;
        return t;
    }
    static AffineTransform identity() { return AffineTransform(); }

    // With make(2, 0, 0, 3, 10, 20), the point (1, 1) goes to (2 + 0 + 10, 0 + 3 + 20) = (12, 23).
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const;

    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& then) const;
    AffineTransform translate(float x, float y) const;
    AffineTransform scale(float sx, float sy) const;
    // Counter-clockwise by the angle in radians.
    AffineTransform rotate(float radians) const;

    bool isSingular() const;
    // Writes the inverse into out; false (out untouched) for a singular transform.
    bool invert(AffineTransform& out) const;
    // Exact on all six values, so transforms that are mathematically the same but computed along
    // different routes may differ by rounding and compare unequal.
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

}  // namespace engine

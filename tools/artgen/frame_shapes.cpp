#include "frame_shapes.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {
// The length of (x, y); std::hypot guards against overflow we never meet, at several
// times the cost.
inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }
}  // namespace

namespace {

// The mitred box distance: the offset of a box is a box with sharp corners.
double BoxDistance(double x, double y, double halfWidth, double halfHeight) {
    return std::max(std::fabs(x) - halfWidth, std::fabs(y) - halfHeight);
}

double RoundedBoxDistance(double x, double y, double halfWidth, double halfHeight, double radius) {
    radius = std::min({radius, halfWidth, halfHeight});
    const double qx = std::fabs(x) - halfWidth + radius, qy = std::fabs(y) - halfHeight + radius;
    const double outside = Length(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Distance to an ellipse by iterating towards the nearest point of its outline; three rounds
// are well below a hundredth of a pixel for the proportions the frames use.
double EllipseDistance(double x, double y, double a, double b) {
    const double px = std::fabs(x), py = std::fabs(y);
    // Far outside the outline the first-order estimate is close enough (only its sign and
    // rough size matter there) and much cheaper; it never overstates the distance there.
    const double f = (px * px) / (a * a) + (py * py) / (b * b) - 1.0;
    const double g = 2.0 * Length(px / (a * a), py / (b * b));
    const double estimate = f / std::max(g, 1e-12);
    if (estimate > 80.0) return estimate;
    double tx = 0.70710678, ty = 0.70710678;
    for (int i = 0; i < 4; ++i) {
        const double ex = (a * a - b * b) * tx * tx * tx / a;
        const double ey = (b * b - a * a) * ty * ty * ty / b;
        const double rx = a * tx - ex, ry = b * ty - ey;
        const double qx = px - ex, qy = py - ey;
        const double r = Length(rx, ry), q = std::max(Length(qx, qy), 1e-9);
        tx = std::clamp((qx * r / q + ex) / a, 0.0, 1.0);
        ty = std::clamp((qy * r / q + ey) / b, 0.0, 1.0);
        const double t = Length(tx, ty);
        tx /= t;
        ty /= t;
    }
    const double d = Length(px - a * tx, py - b * ty);
    const bool inside = (px * px) / (a * a) + (py * py) / (b * b) < 1.0;
    return inside ? -d : d;
}

// A heart of unit size with its point at the origin and its lobes upwards (y up).
double HeartDistance(double x, double y) {
    x = std::fabs(x);
    if (y + x > 1.0) return Length(x - 0.25, y - 0.75) - 0.35355339;
    const double m = 0.5 * std::max(x + y, 0.0);
    const double d = std::min(x * x + (y - 1.0) * (y - 1.0), (x - m) * (x - m) + (y - m) * (y - m));
    return std::sqrt(d) * (x - y > 0.0 ? 1.0 : -1.0);
}

}  // namespace

double Window::Distance(double px, double py) const {
    const double x = px - centerX, y = py - centerY;
    switch (kind) {
    case WindowKind::Rectangle: return BoxDistance(x, y, halfWidth, halfHeight);
    case WindowKind::Rounded: return RoundedBoxDistance(x, y, halfWidth, halfHeight, radius);
    case WindowKind::Oval:
        if (std::fabs(halfWidth - halfHeight) < 1e-6) return Length(x, y) - halfWidth;
        return EllipseDistance(x, y, halfWidth, halfHeight);
    case WindowKind::Arch: {
        // Straight sides up to the springing line, then a circular segment of height rise.
        const double r = std::min(rise, halfWidth);
        const double spring = -halfHeight + r;
        const double body = BoxDistance(x, y - (spring + halfHeight) * 0.5, halfWidth, (halfHeight - spring) * 0.5);
        const double radiusOfArc = (halfWidth * halfWidth + r * r) / (2.0 * r);
        const double arc = Length(x, y - (-halfHeight + radiusOfArc)) - radiusOfArc;
        // The arc's circle reaches below the springing line; the slab of the sides and the
        // foot of the window bound it there, and the body covers it anyway.
        const double cap = std::max({arc, std::fabs(x) - halfWidth, y - halfHeight});
        return std::min(body, cap);
    }
    case WindowKind::Gothic: {
        // Two arcs meeting in a point. A tall point has its centres on the springing line;
        // a low one (in a wide window) on flatter arcs centred below it.
        const double r = std::max(rise, 1.0);
        const double spring = -halfHeight + r;
        const double body = BoxDistance(x, y - (spring + halfHeight) * 0.5, halfWidth, (halfHeight - spring) * 0.5);
        const double tall = (halfWidth * halfWidth + r * r) / (2.0 * halfWidth) - halfWidth;
        const double c = std::max(tall, 0.25 * halfWidth);
        const double e = (2.0 * c * halfWidth + halfWidth * halfWidth - r * r) / (2.0 * r);
        const double radiusOfArc = Length(c + halfWidth, e);
        // The left half of the window follows the arc through the left jamb, centred
        // right of the middle, and the other way round.
        const double arc = Length(std::fabs(x) - (-c), y - (spring + e)) - radiusOfArc;
        const double cap = std::max({arc, std::fabs(x) - halfWidth, y - halfHeight});
        return std::min(body, cap);
    }
    case WindowKind::Octagon: {
        const double cut = (std::fabs(x) + std::fabs(y) - (halfWidth + halfHeight - radius)) * 0.70710678;
        return std::max(BoxDistance(x, y, halfWidth, halfHeight), cut);
    }
    case WindowKind::Notched: {
        const double cx = std::fabs(x) - halfWidth, cy = std::fabs(y) - halfHeight;
        return std::max(BoxDistance(x, y, halfWidth, halfHeight), radius - Length(cx, cy));
    }
    case WindowKind::Scalloped: {
        // Round bumps centred on the edges of a box one radius smaller, a whole number
        // of them along each edge, one at every corner.
        const double r = radius;
        const double bx = halfWidth - r, by = halfHeight - r;
        double d = BoxDistance(x, y, bx, by);
        const int nx = std::max(1, static_cast<int>(std::lround(2.0 * bx / (1.6 * r))));
        const int ny = std::max(1, static_cast<int>(std::lround(2.0 * by / (1.6 * r))));
        const double sx = 2.0 * bx / nx, sy = 2.0 * by / ny;
        const int ix = static_cast<int>(std::lround((x + bx) / sx));
        const int iy = static_cast<int>(std::lround((y + by) / sy));
        for (int k = -1; k <= 1; ++k) {
            const double cx = -bx + std::clamp(ix + k, 0, nx) * sx;
            const double cy = -by + std::clamp(iy + k, 0, ny) * sy;
            d = std::min({d, Length(x - cx, y + by) - r, Length(x - cx, y - by) - r, Length(x + bx, y - cy) - r,
                          Length(x - bx, y - cy) - r});
        }
        return d;
    }
    case WindowKind::Heart: {
        // The unit heart is 1.207 wide and 1.104 tall; fit it and centre it.
        const double scale = std::min(halfWidth * 2.0 / 1.207, halfHeight * 2.0 / 1.104);
        return scale * HeartDistance(x / scale, -y / scale + 0.552);
    }
    }
    return 0.0;
}

Window MakeWindow(WindowKind kind, double centerX, double centerY, double halfWidth, double halfHeight, double radius,
                  double rise) {
    Window w;
    w.kind = kind;
    w.centerX = centerX;
    w.centerY = centerY;
    w.halfWidth = halfWidth;
    w.halfHeight = halfHeight;
    w.radius = radius;
    w.rise = rise;
    return w;
}

}  // namespace artgen

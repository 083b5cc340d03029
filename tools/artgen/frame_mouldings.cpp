/*
 * Turns moulding profiles, mats and ornaments into albedo, height and finish for raster cells.
 * Each painter hands the raster a callback that locates a point; for mouldings, Profile::At then
 * gives height and zone, and the zone picks the Material that colours the cell. Painters overwrite
 * or blend with what the cell already holds, so call order matters: backing first, then mats, then
 * the mouldings and ornaments that lie on top.
 */
#include "frame_mouldings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace artgen {

namespace {
// The length of (x, y); std::hypot guards against overflow we never meet, at several
// times the cost.
inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }
}  // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;

// Positions along a piece can be negative near its outer corners; flooring keeps the carving
// pattern in step there, so -0.25 becomes 0.75.
double Fraction(double v) { return v - std::floor(v); }

// A quarter circle: 1 at s = 0, 0.8 at 0.6 and 0 at 1. The max keeps the root real when s lies
// outside -1 to 1.
double RoundProfile(double s) { return std::sqrt(std::max(0.0, 1.0 - s * s)); }

double CurveHeight(const ProfileStep& step, double s) {
    const double a = step.from, b = step.to;
    switch (step.curve) {
    case Curve::Flat: return a;
    case Curve::Slope: return a + (b - a) * s;
    // Rising and falling steps need mirrored arcs to bulge upwards both ways: from 0 to 10 or from
    // 10 to 0, the middle is at 8.66. The concave case mirrors likewise and gives 1.34 there.
    case Curve::Convex: return b > a ? a + (b - a) * RoundProfile(1.0 - s) : b + (a - b) * RoundProfile(s);
    case Curve::Concave:
        return b > a ? a + (b - a) * (1.0 - RoundProfile(s)) : b + (a - b) * (1.0 - RoundProfile(1.0 - s));
    // Here `to` is a rise above `from`, not an absolute height: from 4 and to 6 peak at 10 in the
    // middle and return to 4 at both edges.
    case Curve::Bead: return a + b * RoundProfile(2.0 * s - 1.0);
    case Curve::Ogee: return a + (b - a) * (0.5 - 0.5 * std::cos(kPi * s));
    }
    return a;
}

// One leaf of a garland: its stem at the origin, its axis at `angle`, `length` long.
double LeafHeight(double a, double v, double angle, double length, double halfWidth) {
    // Rotate the point into the leaf's own axes: la runs from stem to tip, lb sideways from the
    // midrib.
    const double la = a * std::cos(angle) + v * std::sin(angle);
    const double lb = -a * std::sin(angle) + v * std::cos(angle);
    // -1 marks a point off the leaf. The caller takes the maximum with a stem height of at least
    // zero, so it never shows.
    if (la <= 0.0 || la >= length) return -1.0;
    const double f = la / length;
    // The inner power of 0.8 moves the widest place towards the stem, to about 42% of the length.
    const double hw = halfWidth * std::pow(std::sin(kPi * std::pow(f, 0.8)), 0.7);
    if (hw <= 1e-6 || std::fabs(lb) >= hw) return -1.0;
    const double q = lb / hw;
    const double rib = std::exp(-(q * q) / 0.02);
    // A rounded section, highest at mid-length, with a narrow groove along the midrib: the axis at
    // mid-length reaches 1 - 0.22 = 0.78.
    return std::sqrt(1.0 - q * q) * (0.55 + 0.45 * std::sin(kPi * f)) - 0.22 * rib;
}

// Gives the height to add to CurveHeight's result, so carving rides on the step's own curve. The
// length must be above zero for carvings that repeat along the piece, because it sets the repeat
// they divide by.
double CarvingHeight(const ProfileStep& step, double s, double along, double length) {
    if (step.carving == Carving::None || step.depth == 0.0) return 0.0;
    // Reeds depend only on s and read `period` as a count, so they are handled before it is
    // treated as a distance. A period of 3 gives three ribs; a fractional one would stop partway
    // through a rib at the step's edge.
    if (step.carving == Carving::Reeds) {
        const double n = std::max(1.0, step.period);
        return step.depth * std::sqrt(std::fabs(std::sin(kPi * n * s)));
    }
    // Rounding to whole repeats stretches the pattern to fit: length 1000 with period 30 gives 33
    // repeats of about 30.3 units. The lower limits guard against a zero period and against no
    // repeats at all.
    const double repeats = std::max(1.0, std::round(length / std::max(step.period, 1.0)));
    const double p = length / repeats;
    const double u = along / p;
    const double t = Fraction(u);
    const double w = step.width;
    switch (step.carving) {
    case Carving::Pearls: {
        // Offsets are in design units on both axes, so pearls stay round whatever the repeat and
        // step width.
        const double dx = (t - 0.5) * p, dy = (s - 0.5) * w;
        const double r = 0.5 * std::min(p * 0.9, w);
        const double q = (dx * dx + dy * dy) / (r * r);
        return q < 1.0 ? step.depth * std::sqrt(1.0 - q) : 0.0;
    }
    case Carving::Rope: {
        // The term in s slants the strands: each unit across shifts them 1.1 units along, whatever
        // the repeat.
        const double phase = Fraction(u + (s - 0.5) * w / p * 1.1);
        const double strand = std::sqrt(std::max(0.0, std::sin(kPi * phase)));
        return step.depth * RoundProfile(2.0 * s - 1.0) * (0.45 + 0.55 * strand);
    }
    case Carving::Leaves: {
        const double v = (s - 0.5) * w;
        const double angle = 0.5;
        // The second limit keeps the tip within 0.475 of the step's width from the stem, just
        // short of the edge.
        const double leafLength = std::min(1.25 * p, 0.5 * w / std::sin(angle) * 0.95);
        const double halfWidth = std::min(0.22 * p, 0.2 * w);
        double best = 0.12 * RoundProfile(v / (0.08 * w + 1e-6));  // the stem
        // A leaf can be 1.25 repeats long, so a point may also lie on leaves rooted in earlier
        // repeats. Testing k = 0 alone would cut them off at the repeat boundary. Where leaves
        // overlap, the higher one wins.
        for (int k = 0; k >= -2; --k) {
            const double a = (t - k) * p;
            best = std::max(best, LeafHeight(a, v, angle, leafLength, halfWidth));
            // The opposite leaf starts half a repeat later, so the two sides alternate along the
            // stem.
            best = std::max(best, LeafHeight(a - 0.5 * p, v, -angle, leafLength, halfWidth));
        }
        return step.depth * best;
    }
    case Carving::Gadroons: {
        const double phase = Fraction(u + s * 0.7);
        return step.depth * std::sqrt(std::max(0.0, std::sin(kPi * phase))) *
               std::sqrt(std::max(0.0, std::sin(kPi * s)));
    }
    case Carving::Dentils: {
        // The block fills the first 62% of the repeat and the rest is gap. Its two ends ramp up
        // over 1.5 design units, whatever the repeat.
        if (t >= 0.62) return 0.0;
        const double edge = std::min(t, 0.62 - t) * p;
        return step.depth * std::clamp(edge / 1.5, 0.0, 1.0);
    }
    case Carving::EggDart: {
        // Here q is 1 at the egg's rim. A shallow groove follows up to 1.5, then the dart or the
        // surrounding shell.
        const double dx = (t - 0.5) / 0.34, dy = (s - 0.5) / 0.40;
        const double q = dx * dx + dy * dy;
        if (q < 1.0) return step.depth * (0.35 + 0.65 * std::sqrt(1.0 - q));
        if (q < 1.5) return step.depth * 0.1;
        // Measuring to the nearer repeat boundary joins the two halves of the dart across the
        // wrap: t = 0.97 gives 0.5, and so 0.3 of the depth.
        const double dart = std::fabs(t < 0.5 ? t : t - 1.0) / 0.06;
        if (dart < 1.0 && s > 0.2 && s < 0.85) return step.depth * 0.6 * (1.0 - dart);
        // The shell is a ridge that starts at q = 1.5, peaks at 2.25 and is gone by 3.
        return step.depth * 0.3 * RoundProfile(std::clamp((q - 1.5) / 1.5, 0.0, 1.0) * 2.0 - 1.0);
    }
    // Flutes cut downwards: the result runs from -depth at the repeat boundary to 0 in its middle.
    case Carving::Flutes: return step.depth * (std::sqrt(std::fabs(std::sin(kPi * t))) - 1.0);
    default: return 0.0;
    }
}

double Smooth01(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Arc length around a window's outline at a fixed offset, looked up by angle about its centre.
class OutlineLength {
public:
    // Casts rays from the centre, starting at the top, and bisects each for the place where the
    // window distance equals `offset`. Summing the chords between neighbouring hits gives the
    // running length. This relies on a ray crossing the outline only once.
    OutlineLength(const Window& window, double offset) : window_(window) {
        // The corner distance plus a margin puts the upper bound of the search beyond the outline.
        const double reach = Length(window.halfWidth, window.halfHeight) + offset + 50.0;
        double previousX = 0.0, previousY = 0.0, total = 0.0;
        for (int i = 0; i <= kSamples; ++i) {
            // The last sample repeats the first angle, so the final chord closes the loop and the
            // last entry is the full length.
            const double angle = -kPi / 2 + 2.0 * kPi * i / kSamples;
            const double cx = std::cos(angle), cy = std::sin(angle);
            double low = 0.0, high = reach;
            for (int k = 0; k < 40; ++k) {
                const double mid = 0.5 * (low + high);
                if (window.Distance(window.centerX + cx * mid, window.centerY + cy * mid) < offset)
                    low = mid;
                else
                    high = mid;
            }
            const double x = cx * low, y = cy * low;
            if (i > 0) total += Length(x - previousX, y - previousY);
            lengths_[i] = total;
            previousX = x;
            previousY = y;
        }
    }
    double Total() const { return lengths_[kSamples]; }
    // Along-length of the outline point nearest to (x, y), given its distance d to the window.
    double At(double x, double y, double d, double offset) const {
        const double e = 0.25;
        // Central differences give the direction in which distance grows. Only the direction is
        // used, so the step size is not divided out.
        const double gx = window_.Distance(x + e, y) - window_.Distance(x - e, y);
        const double gy = window_.Distance(x, y + e) - window_.Distance(x, y - e);
        const double g = std::max(Length(gx, gy), 1e-9);
        // Slide the point along that direction onto the sampled outline before taking its angle.
        // Carvings then run square across the band instead of fanning out from the window's
        // centre.
        const double nx = x - (d - offset) * gx / g - window_.centerX;
        const double ny = y - (d - offset) * gy / g - window_.centerY;
        double angle = std::atan2(ny, nx) + kPi / 2;
        if (angle < 0) angle += 2.0 * kPi;
        const double f = angle / (2.0 * kPi) * kSamples;
        // Rounding can bring f up to kSamples; the clamp keeps entry i + 1 inside the table.
        const int i = std::clamp(static_cast<int>(f), 0, kSamples - 1);
        return lengths_[i] + (lengths_[i + 1] - lengths_[i]) * (f - i);
    }

private:
    static constexpr int kSamples = 2048;
    Window window_;
    // At about 16 KB, the table is large for a stack object; PaintShapedMoulding holds it on the
    // heap.
    double lengths_[kSamples + 1];
};

}  // namespace

double Profile::Width() const {
    double w = 0.0;
    for (const ProfileStep& step : steps) w += step.width;
    return w;
}

// Walks the steps from the outer edge and uses the first one that ends beyond `across`. With
// widths 10 and 5, across = 12 lands in the second step at s = 0.4. At or past the total width it
// returns the default point: height 0, zone 0, not inside. A negative `across` uses the start of
// the first step, with `inside` false.
ProfilePoint Profile::At(double across, double along, double length) const {
    ProfilePoint point;
    double start = 0.0;
    for (const ProfileStep& step : steps) {
        if (across < start + step.width) {
            point.s = std::clamp((across - start) / step.width, 0.0, 1.0);
            point.height = CurveHeight(step, point.s) + CarvingHeight(step, point.s, along, length);
            point.zone = step.zone;
            point.inside = across >= 0.0;
            return point;
        }
        start += step.width;
    }
    return point;
}

BandPoint LocateOnBand(double x, double y, double width, double height, double inset, double bandWidth) {
    // Distances inwards from the top, right, bottom and left edges. The smallest names the piece,
    // so the pieces meet on 45-degree lines, and a tie goes to the lower index.
    const double e[4] = {y - inset, width - inset - x, height - inset - y, x - inset};
    int side = 0;
    for (int i = 1; i < 4; ++i)
        if (e[i] < e[side]) side = i;
    double second = 1e9;
    for (int i = 0; i < 4; ++i)
        if (i != side) second = std::min(second, e[i]);
    BandPoint p;
    p.side = side;
    p.across = e[side];
    // Half the square root of two turns the difference of two edge distances into the
    // perpendicular distance from the mitre line.
    p.mitre = (second - e[side]) * 0.70710678;
    const double c = inset + bandWidth / 2;
    // Pieces run clockwise, each measured from its mitre on the centre line. With width 1000,
    // inset 10 and a band of 40, c is 30 and the top is 940 long; a point at x = 10 has along =
    // -20, as the outer edge overhangs the centre line.
    switch (side) {
    case 0:
        p.along = x - c;
        p.length = width - 2 * c;
        break;
    case 1:
        p.along = y - c;
        p.length = height - 2 * c;
        break;
    case 2:
        p.along = width - c - x;
        p.length = width - 2 * c;
        break;
    default:
        p.along = height - c - y;
        p.length = height - 2 * c;
        break;
    }
    return p;
}

void PaintMoulding(FrameRaster& raster, const Moulding& m) {
    const double bw = m.profile.Width();
    const double W = raster.W(), H = raster.H();
    const double unit = raster.Unit();
    auto paint = [&](double x, double y, FrameRaster::Cell& cell) {
        const BandPoint b = LocateOnBand(x, y, W, H, m.inset, bw);
        if (b.across < 0.0 || b.across >= bw) return false;
        const ProfilePoint pp = m.profile.At(b.across, b.along, b.length);
        // The index is not checked: each step's zone must be below the number of materials in the
        // moulding.
        const Material& material = m.zones[static_cast<std::size_t>(pp.zone)];
        SurfacePoint sp{x, y, b.along, b.across, pp.s, b.side, b.length};
        cell.albedo = material.colour(sp);
        cell.finish = material.finish;
        cell.height = m.base + pp.height + (material.relief ? material.relief(sp) : 0.0);
        const double px = b.mitre * unit;
        // At three scaled units the line has faded to almost nothing, so the cut-off leaves no
        // visible edge. On the mitre itself a seam of 0.35 scales the colour by 0.65.
        if (px < 3.0 && m.seam > 0.0) {
            const double line = std::exp(-(px * px) / 0.6);
            cell.albedo = Scale(cell.albedo, 1.0 - m.seam * line);
            cell.height -= 0.4 * line;
        }
        return true;
    };
    // Top and bottom boxes take the full width and the side boxes fit between them, so the corners
    // are not covered twice. LocateOnBand, not the box, decides which piece a point belongs to.
    const double inner = m.inset + bw;
    raster.PaintBox(0, m.inset, W, inner, paint);
    raster.PaintBox(0, H - inner, W, H - m.inset, paint);
    raster.PaintBox(m.inset, inner, inner, H - inner, paint);
    raster.PaintBox(W - inner, inner, W - m.inset, H - inner, paint);
}

void PaintShapedMoulding(FrameRaster& raster, const Window& window, const Moulding& m) {
    const double bw = m.profile.Width();
    const double outer = m.inset + bw;
    const double unit = raster.Unit();
    const auto outline = std::make_unique<OutlineLength>(window, m.inset + bw / 2);
    const double length = outline->Total();
    // Only a rectangle has corners to mitre; other shapes are treated as one continuous piece on
    // side 0.
    const bool mitred = window.kind == WindowKind::Rectangle;
    const double reachX = window.halfWidth + outer + 2.0, reachY = window.halfHeight + outer + 2.0;
    raster.PaintOutside(
        window, m.inset, outer + 1.5 / unit, window.centerX - reachX, window.centerY - reachY, window.centerX + reachX,
        window.centerY + reachY, [&](double x, double y, double d, FrameRaster::Cell& cell) {
            if (d > outer + 1.0 / unit) return false;
            // Profile distance runs inwards from the far outline, opposite to d. Staying just
            // under bw matters because Profile::At returns height 0 at the full width.
            const double across = std::clamp(outer - d, 0.0, bw - 1e-6);
            const double along = outline->At(x, y, d, m.inset + bw / 2);
            const ProfilePoint pp = m.profile.At(across, along, length);
            const Material& material = m.zones[static_cast<std::size_t>(pp.zone)];
            // How far the point lies beyond the window's sides on each axis; the larger picks the
            // piece, and equal values mark the mitre.
            const double ex = std::fabs(x - window.centerX) - window.halfWidth;
            const double ey = std::fabs(y - window.centerY) - window.halfHeight;
            int side = 0;
            if (mitred) side = ex > ey ? (x > window.centerX ? 1 : 3) : (y > window.centerY ? 2 : 0);
            SurfacePoint sp{x, y, along, across, pp.s, side, length};
            Rgb colour = material.colour(sp);
            double height = m.base + pp.height + (material.relief ? material.relief(sp) : 0.0);
            if (mitred && m.seam > 0.0) {
                const double px = std::fabs(ex - ey) * 0.70710678 * unit;
                const double line = std::exp(-(px * px) / 0.6);
                colour = Scale(colour, 1.0 - m.seam * line);
                height -= 0.4 * line;
            }
            // Blend over what lies beneath at the band's two outlines.
            const double cover = Smooth01((d - m.inset) * unit + 0.5) * Smooth01((outer - d) * unit + 0.5);
            cell.albedo = Mix(cell.albedo, colour, cover);
            cell.height = cell.height + (height - cell.height) * cover;
            // A finish is an index and cannot be blended, so the band takes the cell only where it
            // covers more than half.
            if (cover > 0.5) cell.finish = material.finish;
            return true;
        });
}

// Resets colour, height and finish outright, so calling it after another painter would erase that
// work.
void PaintBacking(FrameRaster& raster) {
    raster.Paint([](double, double, FrameRaster::Cell& cell) {
        cell.height = 0.0;
        cell.albedo = Hex(0x2a2622);
        cell.finish = 0;
        return true;
    });
}

void PaintMat(FrameRaster& raster, const MatBoard& mat) {
    const double unit = raster.Unit();
    raster.PaintOutside(
        mat.window, 0.5 / unit, mat.thickness + 1.0 / unit, [&](double x, double y, double d, FrameRaster::Cell& cell) {
            const Rgb face =
                mat.texture > 0.0 ? Mix(mat.colour, PaperColour(mat.colour, x, y, mat.seed), mat.texture) : mat.colour;
            // The bevel darkens a little towards its foot, where the cut is roughest.
            const double s = std::clamp(d / mat.thickness, 0.0, 1.0);
            const Rgb core = Scale(mat.core, 0.94 + 0.06 * s);
            const Rgb colour = Mix(core, face, Smooth01((d - mat.thickness) * unit + 0.5));
            // The bevel climbs one unit per unit of distance, then stays level: with thickness 7,
            // d = 3 is 3 above the board's back and d = 20 is 7 above it.
            const double height = mat.height + std::clamp(d, 0.0, mat.thickness);
            const double cover = Smooth01(d * unit + 0.5);
            cell.albedo = Mix(cell.albedo, colour, cover);
            cell.height = cell.height + (height - cell.height) * cover;
            cell.finish = mat.finish;
            return true;
        });
}

// Disc, petals and boss are each worked out in full and joined by maximum, so the highest part
// shows and their order does not matter. Radii are fractions of `radius`, and `petals` must be
// positive.
void PaintRosette(FrameRaster& raster, double cx, double cy, double radius, double base, double depth,
                  const Material& material, int petals) {
    const double unit = raster.Unit();
    raster.PaintBox(cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1,
                    [&](double x, double y, FrameRaster::Cell& cell) {
                        const double dx = x - cx, dy = y - cy;
                        const double r = Length(dx, dy) / radius;
                        if (r > 1.0 + 1.0 / (radius * unit)) return false;
                        const double angle = std::atan2(dy, dx);
                        // A raised disc with a rounded rim...
                        double h = depth * 0.35 * RoundProfile(std::clamp((r - 0.86) / 0.14, 0.0, 1.0));
                        // ...two rings of petals, the inner ring turned half a petal...
                        for (int ring = 0; ring < 2; ++ring) {
                            const double turn = ring == 0 ? 0.0 : kPi / petals;
                            const double reach = ring == 0 ? 0.84 : 0.6;
                            const double lift = ring == 0 ? 0.55 : 0.85;
                            // Sideways distance from the nearest petal's axis, counted in petals:
                            // 0 on the axis, 0.5 midway between two. With a whole number of
                            // petals, the jump in atan2 at half a turn disappears here.
                            const double local =
                                std::fabs(std::remainder(angle * petals / (2 * kPi) - turn * petals / (2 * kPi), 1.0));
                            // The 0.92 keeps the cosine above zero at local = 0.5, where a
                            // negative base would make the fractional power NaN.
                            const double petalRadius =
                                reach * (0.35 + 0.65 * std::pow(std::cos(kPi * local * 0.92), 0.6));
                            if (r < petalRadius) {
                                const double q = r / petalRadius;
                                const double vein = std::exp(-(local * local) / 0.004) * 0.12;
                                h = std::max(h, depth * (lift * (0.5 + 0.5 * RoundProfile(q)) - vein * (1.0 - q)));
                            }
                        }
                        // ...and a round boss in the middle.
                        if (r < 0.24) h = std::max(h, depth * (0.9 + 0.45 * RoundProfile(r / 0.24)));
                        SurfacePoint sp{x, y, dx, dy, r, 0};
                        const double cover = Smooth01((1.0 - r) * radius * unit + 0.5);
                        cell.albedo = Mix(cell.albedo, material.colour(sp), cover);
                        // Taking the higher surface lets a moulding that already stands above the
                        // carving keep its height.
                        const double height = std::max<double>(cell.height, base + h);
                        cell.height = cell.height + (height - cell.height) * cover;
                        if (cover > 0.5) cell.finish = material.finish;
                        return true;
                    });
}

}  // namespace artgen

/*
 * Works out the windows of a frame and paints the small parts that designs add to a raster.
 * Windows are measured in design units, and both outline functions find their edge by searching
 * along rays from the window's centre until its Distance reaches the wanted growth. The painting
 * functions visit cells through a callback that blends colour and height by how much of the cell
 * is covered, so they build on whatever was painted earlier. The material builders return
 * callbacks that hold copies of their settings and can outlive the call.
 */
#include "frame_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "frame_noise.h"

namespace artgen {

namespace {
// The length of (x, y); std::hypot guards against overflow we never meet, at several
// times the cost.
inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }
}  // namespace

// Lift is taken off both the centre and the half height, so the top edge stays at `inset` and the
// bottom margin grows by twice the lift. An inset of 110 with a lift of 4 gives margins of 110 and
// 118.
Window InsideBand(const FrameRaster& raster, double inset, WindowKind kind, double radius, double rise, double lift) {
    Window w = MakeWindow(kind, raster.W() / 2, raster.H() / 2 - lift, raster.W() / 2 - inset,
                          raster.H() / 2 - inset - lift, radius, rise);
    // Arch and Gothic windows without a positive rise get one from the half extents just computed,
    // so this has to follow MakeWindow.
    if ((kind == WindowKind::Arch || kind == WindowKind::Gothic) && rise <= 0.0) w.rise = ArchRise(w);
    return w;
}

// Half extents of 100 by 200 give min(100, 124) = 100, and 200 by 100 give min(200, 62) = 62, so a
// wide window keeps straight sides below its arch.
double ArchRise(const Window& window) { return std::min(window.halfWidth, 0.62 * window.halfHeight); }

// `base` is a height on the raster's own scale, not an offset from the surface under the nail, so
// callers pass the height of the face it sits on.
void PaintNailHead(FrameRaster& raster, double cx, double cy, double radius, double base, const Material& material) {
    const double unit = raster.Unit();
    raster.PaintBox(cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1,
                    [&](double x, double y, FrameRaster::Cell& cell) {
                        const double r = Length(x - cx, y - cy) / radius;
                        if (r > 1.0 + 1.0 / (radius * unit)) return false;
                        // Cells just past the rim have r above 1; without the max the root would
                        // be NaN.
                        const double dome = std::sqrt(std::max(0.0, 1.0 - r * r));
                        // Coverage is 0.5 on the rim and reaches 0 and 1 half a pixel to either
                        // side, which smooths the edge.
                        const double cover = std::clamp((1.0 - r) * radius * unit + 0.5, 0.0, 1.0);
                        SurfacePoint sp{x, y, x - cx, y - cy, r, 0};
                        cell.albedo = Mix(cell.albedo, material.colour(sp), cover);
                        const double h = base + radius * 0.45 * dome;
                        // The max means a nail can only raise the surface. With radius 3.6 and
                        // base 14 the top stands at 14 + 1.62 = 15.62.
                        cell.height += (std::max<double>(h, cell.height) - cell.height) * cover;
                        // A finish is an index and cannot be blended, so the cell switches over
                        // once it is more than half covered.
                        if (cover > 0.5) cell.finish = material.finish;
                        return true;
                    });
}

Material BambooMaterial(std::uint8_t finish, std::uint32_t seed, double spacing) {
    // Returns the signed distance to the node of the current cell. It depends only on along, side,
    // seed and spacing. Colour and relief each hold a copy, so the dark ring and the raised ring
    // fall in the same place. `spacing` must not be zero.
    auto node = [seed, spacing](const SurfacePoint& p) {
        // Nodes at slightly uneven spacing, different on every pole.
        const double stretch = p.along + 37.0 * p.side + 11.0 * (seed % 7);
        const double k = std::floor(stretch / spacing);
        const double centre =
            (k + 0.5 + 0.25 * (HashUnit(static_cast<std::int32_t>(k), seed + p.side) - 0.5)) * spacing;
        return (stretch - centre) / 3.0;  // in node widths
    };
    Material m;
    m.finish = finish;
    m.colour = [seed, node](const SurfacePoint& p) {
        const double streak = 0.5 + 0.5 * Noise(p.along * 0.01, p.across * 0.7, seed + p.side);
        Rgb c = Mix(Hex(0xd2bc88), Hex(0xa88c58), 0.2 + 0.45 * streak);
        c = Mix(c, Hex(0x8c9256), 0.22 * (0.5 + 0.5 * Fbm(p.along * 0.004, p.across * 0.05, seed + 3, 2)));
        const double n = node(p);
        // The dark ring is strongest at the node and fades to about 0.16 at 3 units away; the pale
        // ring peaks at n = 1.6, which is 4.8 units past it.
        c = Mix(c, Hex(0x6e5430), 0.7 * std::exp(-n * n * 1.5));
        c = Mix(c, Hex(0xe6d6a8), 0.3 * std::exp(-(n - 1.6) * (n - 1.6) * 1.2));
        return c;
    };
    m.relief = [node](const SurfacePoint& p) {
        const double n = node(p);
        // A ridge of about 2.2 at the node, with a shallow groove 4.2 units before it.
        return 2.2 * std::exp(-n * n * 2.0) - 0.8 * std::exp(-(n + 1.4) * (n + 1.4) * 2.0);
    };
    return m;
}

Material StripedPaint(const std::vector<Rgb>& colours, double stripeWidth, std::uint8_t finish, std::uint32_t seed) {
    return {[colours, stripeWidth, seed](const SurfacePoint& p) {
                const double band = p.across / stripeWidth;
                // Positions outside the stripes take the first or last colour instead of wrapping.
                // With three colours 10 wide, across 25 gives stripe 2, and so does 40. The list
                // must hold at least one colour.
                const auto i = static_cast<std::size_t>(std::clamp(band, 0.0, colours.size() - 1e-9));
                const Rgb base = colours[i % colours.size()];
                return PaintColour(base, p.along + 300.0 * p.side, p.across, seed);
            },
            finish,
            {}};
}

// Only adds to the path; the caller strokes or fills it. Each ray meets the outline once in this
// search, so the shape must be visible in full from its centre.
void AddWindowPath(cairo_t* cr, const Window& window, double grow) {
    const int samples = 1440;
    const double reach = Length(window.halfWidth, window.halfHeight) + grow + 50.0;
    for (int i = 0; i < samples; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / samples;
        const double cx = std::cos(angle), cy = std::sin(angle);
        double low = 0.0, high = reach;
        for (int k = 0; k < 36; ++k) {
            const double mid = 0.5 * (low + high);
            // Distance grows outwards, so a value below `grow` means the edge is further along the
            // ray. Thirty-six halvings shrink the bracket far below a pixel.
            if (window.Distance(window.centerX + cx * mid, window.centerY + cy * mid) < grow)
                low = mid;
            else
                high = mid;
        }
        const double x = window.centerX + cx * low, y = window.centerY + cy * low;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

std::vector<Point> PointsAround(const Window& window, double grow, int count) {
    // Trace the outline finely, then walk it in equal steps.
    const int samples = 2880;
    const double reach = Length(window.halfWidth, window.halfHeight) + grow + 50.0;
    std::vector<Point> outline;
    // The inclusive end repeats the first point, so the measured length includes the closing
    // segment.
    for (int i = 0; i <= samples; ++i) {
        const double angle = -1.5707963267948966 + 2.0 * 3.14159265358979323846 * i / samples;
        const double cx = std::cos(angle), cy = std::sin(angle);
        double low = 0.0, high = reach;
        for (int k = 0; k < 36; ++k) {
            const double mid = 0.5 * (low + high);
            if (window.Distance(window.centerX + cx * mid, window.centerY + cy * mid) < grow)
                low = mid;
            else
                high = mid;
        }
        outline.push_back({window.centerX + cx * low, window.centerY + cy * low});
    }
    std::vector<double> lengths{0.0};
    for (std::size_t i = 1; i < outline.size(); ++i)
        lengths.push_back(lengths.back() + Length(outline[i].x - outline[i - 1].x, outline[i].y - outline[i - 1].y));
    std::vector<Point> points;
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        // Targets stop short of the full length, so the start is not given twice: a length of 1000
        // and a count of 4 give 0, 250, 500 and 750. They only increase, which is why `at` never
        // has to go back.
        const double target = lengths.back() * k / count;
        while (at + 1 < lengths.size() && lengths[at + 1] < target) ++at;
        // Keeps the division below valid when two neighbouring outline points coincide.
        const double span = std::max(lengths[at + 1] - lengths[at], 1e-9);
        const double t = (target - lengths[at]) / span;
        points.push_back({outline[at].x + (outline[at + 1].x - outline[at].x) * t,
                          outline[at].y + (outline[at + 1].y - outline[at].y) * t});
    }
    return points;
}

void PaintPanel(FrameRaster& raster, const Window& window, double height, const Material& material,
                const std::function<double(double, double)>& pattern) {
    const double unit = raster.Unit();
    raster.PaintOutside(window, 0.5 / unit, 1.0 / unit, [&](double x, double y, double d, FrameRaster::Cell& cell) {
        // Picture coordinates stand in for along and across, so the material runs in one direction
        // over the whole panel, without mitres.
        SurfacePoint sp{x, y, x, y, 0.0, 0};
        const double cover = std::clamp(d * unit + 0.5, 0.0, 1.0);
        cell.albedo = Mix(cell.albedo, material.colour(sp), cover);
        // An empty std::function throws when called, so the optional pattern and relief are tested
        // first.
        const double h = height + (pattern ? pattern(x, y) : 0.0) + (material.relief ? material.relief(sp) : 0.0);
        // Unlike a nail head, the panel sets the height outright and can lower what was there.
        cell.height += (h - cell.height) * cover;
        cell.finish = material.finish;
        return true;
    });
}

}  // namespace artgen

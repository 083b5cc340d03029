/*
 * Builds decorative outlines as Cairo paths and puts them on a FrameRaster. The path builders only
 * add to the context's current path, with y pointing down, and leave filling or stroking to their
 * caller. The painting functions run such a builder, wrapped in a PathFunction, on a fresh context
 * from the raster and turn the result into colour, relief or both. A relief context is used once:
 * AddRelief destroys the one it is given, while colour contexts are destroyed here.
 */
#include "frame_ornaments.h"

#include <algorithm>
#include <cmath>

#include "frame_noise.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Traces a closed outline given in polar form around (cx, cy).
template <class Radius>
void PolarPath(cairo_t* cr, double cx, double cy, int samples, Radius radius) {
    // The last sample stops one step short of a full turn, because closing the path draws that
    // final edge. With y pointing down, a growing angle runs clockwise on screen.
    for (int i = 0; i < samples; ++i) {
        const double angle = 2.0 * kPi * i / samples;
        const double r = radius(angle);
        const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Eases from 0 at e0 to 1 at e1, flat at both ends and clamped beyond them. The two edges must
// differ, as their difference is the divisor. Smooth(-0.85, -0.35, -0.6) has t = 0.5 and gives
// 0.5.
double Smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    // Outer and inner corners alternate, kPi / points apart: a five-pointed star has 10 vertices
    // at 36 degree steps. Index 0 is an outer tip, straight up at rotation 0.
    for (int i = 0; i < points * 2; ++i) {
        const double angle = rotation - kPi / 2 + kPi * i / points;
        const double r = i % 2 == 0 ? outer : inner;
        const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void StarfishPath(cairo_t* cr, double cx, double cy, double radius, double rotation) {
    PolarPath(cr, cx, cy, 240, [&](double angle) {
        // This is 1 along each arm and 0 midway between two, with one arm pointing up at rotation
        // 0. The power of 1.6 then narrows the arms.
        const double arm = 0.5 + 0.5 * std::cos(5.0 * (angle - rotation + kPi / 2));
        return radius * (0.36 + 0.64 * std::pow(arm, 1.6));
    });
}

void HeartPath(cairo_t* cr, double cx, double cy, double size, double rotation) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    const double k = size / 32.0;
    for (int i = 0; i < 120; ++i) {
        const double t = 2.0 * kPi * i / 120;
        const double x = 16.0 * std::pow(std::sin(t), 3);
        // The curve spans -16 to 16 in x, hence the division by 32 above. This y grows upwards,
        // from -17 at the tip to about 12 on the lobes, so adding 2.5 centres it and the minus
        // sign turns it over for Cairo.
        const double y = 13.0 * std::cos(t) - 5.0 * std::cos(2 * t) - 2.0 * std::cos(3 * t) - std::cos(4 * t);
        if (i == 0)
            cairo_move_to(cr, x * k, -(y + 2.5) * k);
        else
            cairo_line_to(cr, x * k, -(y + 2.5) * k);
    }
    cairo_close_path(cr);
    // Cairo transforms points as they are added and keeps the path out of the saved state, so the
    // outline survives this restore and the caller gets its own matrix back for the fill or
    // stroke.
    cairo_restore(cr);
}

void LeafPath(cairo_t* cr, double x, double y, double length, double width, double rotation) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rotation);
    const double w = width / 2;
    cairo_move_to(cr, 0, 0);
    // Out along one edge to the tip, then back along its mirror image. A Bezier curve only leans
    // towards its control points, so the leaf is about 0.8 of width at its broadest.
    cairo_curve_to(cr, 0.22 * length, -1.15 * w, 0.68 * length, -1.0 * w, length, 0);
    cairo_curve_to(cr, 0.68 * length, 1.0 * w, 0.22 * length, 1.15 * w, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void HollyLeafPath(cairo_t* cr, double x, double y, double length, double width, double rotation) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rotation);
    const int steps = 90;
    const double spikes = 3.5;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i <= steps; ++i) {
            // Side 0 runs from stem to tip and side 1 back again, so the two edges form one
            // continuous outline.
            const double t = side == 0 ? static_cast<double>(i) / steps : 1.0 - static_cast<double>(i) / steps;
            const double body = width / 2 * std::pow(std::sin(kPi * t), 0.75);
            // Peaks where 3.5 * t is whole: at the stem, where the body has no width, and at t =
            // 2/7, 4/7 and 6/7. Between peaks the half-width drops towards 0.68 of the body.
            const double spike = std::pow(1.0 - std::fabs(std::sin(spikes * kPi * t)), 3.0);
            const double hw = body * (0.68 + 0.32 * spike) + (spike > 0.9 ? 0.06 * width * t * (1 - t) : 0.0);
            const double px = t * length, py = (side == 0 ? -1 : 1) * hw;
            if (side == 0 && i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
    }
    cairo_close_path(cr);
    cairo_restore(cr);
}

void MapleLeafPath(cairo_t* cr, double cx, double cy, double size, double rotation) {
    PolarPath(cr, cx, cy, 360, [&](double angle) {
        const double a = angle - rotation + kPi / 2;  // 0 points up
        const double lobes = std::pow(0.5 + 0.5 * std::cos(5.0 * a), 1.4);
        const double teeth = std::pow(0.5 + 0.5 * std::cos(15.0 * a), 6.0);
        // Lobes sit at 0, 72 and 144 degrees to either side of the top. At 144 degrees the cosine
        // is about -0.81 and this is nearly 0, so the lowest pair reaches about 0.6 of size
        // against 0.94 for the top lobe.
        const double lower = Smooth(-0.85, -0.35, std::cos(a));  // no lobe at the stem
        return size * (0.32 + (0.5 * lobes + 0.12 * teeth) * (0.45 + 0.55 * lower));
    });
    // The stem.
    const double sx = std::sin(rotation), sy = -std::cos(rotation);
    // A thin triangle from the centre to 0.75 of size, opposite the top lobe. It winds the same
    // way as the outline, so their overlap stays solid under Cairo's default fill rule; the
    // reverse order would cut a hole.
    cairo_move_to(cr, cx - 0.04 * size * sy, cy + 0.04 * size * sx);
    cairo_line_to(cr, cx - sx * 0.75 * size, cy - sy * 0.75 * size);
    cairo_line_to(cr, cx + 0.04 * size * sy, cy - 0.04 * size * sx);
    cairo_close_path(cr);
}

void CloudPath(cairo_t* cr, double cx, double cy, double width) {
    const double u = width / 10.0;
    const double circles[][3] = {
        {-3.0, 0.6, 2.0}, {-1.0, -0.8, 2.8}, {1.6, -0.4, 2.4}, {3.4, 0.8, 1.6}, {0.2, 1.0, 2.2}};
    for (const auto& c : circles) {
        // Without a new sub-path, cairo_arc would draw a line from the end of the previous circle
        // to the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + c[0] * u, cy + c[1] * u, c[2] * u, 0, 2 * kPi);
    }
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, cx - 3.0 * u, cy + 0.4 * u, 6.4 * u, 2.0 * u);
}

void FlowerPath(cairo_t* cr, double cx, double cy, double radius, int petals, double rotation) {
    for (int i = 0; i < petals; ++i) {
        const double angle = rotation + 2.0 * kPi * i / petals;
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx + 0.52 * radius * std::cos(angle), cy + 0.52 * radius * std::sin(angle));
        cairo_rotate(cr, angle);
        // Turns the unit circle into a petal reaching from 0.02 to 1.02 of radius. The radius must
        // not be zero, since Cairo rejects a matrix that can't be inverted.
        cairo_scale(cr, 0.5 * radius, 0.36 * radius);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    }
}

void ShellPath(cairo_t* cr, double cx, double cy, double size, double rotation) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    // A scallop: a fan of ribs from the hinge, scalloped along its rim, with two ears.
    const int steps = 120;
    for (int i = 0; i <= steps; ++i) {
        const double a = -1.25 + 2.5 * i / steps;
        // The rim bulges where 9 * a is a multiple of kPi, which happens seven times within the
        // fan of 2.5 radians.
        const double r = size * (0.92 + 0.08 * std::fabs(std::cos(4.5 * a * 2)));
        const double x = r * std::sin(a), y = -r * std::cos(a) + 0.45 * size;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, 0.28 * size, 0.55 * size);
    cairo_line_to(cr, 0.28 * size, 0.72 * size);
    cairo_line_to(cr, -0.28 * size, 0.72 * size);
    cairo_line_to(cr, -0.28 * size, 0.55 * size);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void BalloonPath(cairo_t* cr, double cx, double cy, double radiusX, double radiusY) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Slightly narrower at the bottom, like a real balloon.
    const int steps = 120;
    for (int i = 0; i < steps; ++i) {
        const double t = 2.0 * kPi * i / steps;
        // With y down, a positive sine is the lower half, so only that half is narrowed: at 45
        // degrees below the side the factor is about 0.92.
        const double squeeze = 1.0 - 0.12 * std::max(0.0, std::sin(t));
        const double x = radiusX * std::cos(t) * squeeze, y = radiusY * std::sin(t);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // The knot's apex lies just inside the balloon, so no gap shows between the two shapes.
    cairo_move_to(cr, 0, radiusY * 0.96);
    cairo_line_to(cr, radiusX * 0.14, radiusY * 1.12);
    cairo_line_to(cr, -radiusX * 0.14, radiusY * 1.12);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void FishPath(cairo_t* cr, double cx, double cy, double length, double rotation) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    const double L = length, H = 0.2 * length;
    cairo_move_to(cr, 0.5 * L, 0);
    cairo_curve_to(cr, 0.38 * L, -1.45 * H, -0.1 * L, -1.5 * H, -0.28 * L, -0.1 * H);
    cairo_line_to(cr, -0.5 * L, -1.2 * H);
    cairo_curve_to(cr, -0.44 * L, -0.4 * H, -0.44 * L, 0.4 * H, -0.5 * L, 1.2 * H);
    cairo_line_to(cr, -0.28 * L, 0.1 * H);
    cairo_curve_to(cr, -0.1 * L, 1.5 * H, 0.38 * L, 1.45 * H, 0.5 * L, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void SnowflakePath(cairo_t* cr, double cx, double cy, double radius, double rotation, int style) {
    const double branchAt[3][2] = {{0.45, 0.72}, {0.35, 0.62}, {0.55, 0.8}};
    const double branchLength[3][2] = {{0.32, 0.22}, {0.4, 0.28}, {0.26, 0.18}};
    const int s = std::abs(style) % 3;
    for (int arm = 0; arm < 6; ++arm) {
        const double a = rotation + kPi / 3 * arm;
        const double dx = std::cos(a), dy = std::sin(a);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + dx * radius, cy + dy * radius);
        for (int b = 0; b < 2; ++b) {
            const double bx = cx + dx * radius * branchAt[s][b], by = cy + dy * radius * branchAt[s][b];
            for (double turn : {-kPi / 3, kPi / 3}) {
                // Turning 60 degrees either way makes each branch parallel to a neighbouring arm,
                // as in a real crystal.
                const double ba = a + turn;
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + std::cos(ba) * radius * branchLength[s][b],
                              by + std::sin(ba) * radius * branchLength[s][b]);
            }
        }
    }
}

void PaintShape(FrameRaster& raster, const PathFunction& path, const Rgb& colour, double alpha) {
    cairo_t* cr = raster.ColourContext();
    path(cr);
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void CutOut(FrameRaster& raster, const PathFunction& path, const Rgb& colour, double height, std::uint8_t finish,
            double softness) {
    // The path function runs twice, on the colour layer and on the relief mask, so it must draw
    // the same outline both times or the paint and the raised edge come apart.
    PaintShape(raster, path, colour);
    cairo_t* relief = raster.ReliefContext();
    path(relief);
    cairo_fill(relief);
    raster.AddRelief(relief, height, softness, finish);
}

void Emboss(FrameRaster& raster, const PathFunction& path, double height, double softness, bool stroke,
            double lineWidth) {
    cairo_t* relief = raster.ReliefContext();
    path(relief);
    if (stroke) {
        cairo_set_line_width(relief, lineWidth);
        cairo_set_line_cap(relief, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(relief, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(relief);
    } else {
        cairo_fill(relief);
    }
    raster.AddRelief(relief, height, softness);
}

void Crayon(FrameRaster& raster, const PathFunction& path, const Rgb& colour, double width, std::uint32_t seed,
            bool fill) {
    // The stroke first goes into a mask, which the paper's tooth then breaks up.
    cairo_t* mask = raster.ReliefContext();
    cairo_set_line_cap(mask, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(mask, CAIRO_LINE_JOIN_ROUND);
    path(mask);
    if (fill) {
        cairo_fill(mask);
    } else {
        cairo_set_line_width(mask, width);
        cairo_stroke(mask);
    }
    cairo_surface_t* surface = cairo_get_target(mask);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const double unit = raster.Unit();
    for (int y = 0; y < h; ++y) {
        unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            // Sampling the noise in design units at the pixel's centre keeps the grain the same
            // size on the picture at any resolution.
            const double px = (x + 0.5) / unit, py = (y + 0.5) / unit;
            // Wax catches the tops of the paper's grain and skips its hollows.
            const double tooth = Noise(px * 0.9, py * 0.9, seed) * 0.6 + Noise(px * 2.2, py * 2.2, seed + 1) * 0.4;
            const double stroke = 0.5 + 0.5 * Noise(px * 0.15, py * 0.15, seed + 2);
            // With both noises at 0 this is 0.62 + 0.125, so about three quarters of the wax
            // stays. It is complete from a tooth of about 0.28 and gone below about -0.83, give or
            // take the slow change in pressure from stroke.
            const double keep = std::clamp(0.62 + 0.9 * tooth + 0.25 * stroke, 0.0, 1.0);
            row[x] = static_cast<unsigned char>(row[x] * keep);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = raster.ColourContext();
    // The mask is already in pixels, so the design-unit scale has to be removed or the mask would
    // be enlarged a second time.
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_mask_surface(cr, surface, 0, 0);
    cairo_destroy(cr);
    // This mask never goes to AddRelief, so it is released here, and only after the painting,
    // because surface is borrowed from it.
    cairo_destroy(mask);
}

}  // namespace artgen

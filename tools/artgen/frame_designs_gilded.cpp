// Gilded and Ornate: carved and gilded mouldings with rope, pearls, laurel, gadroons and
// corner rosettes, gilt spandrels with scrollwork around oval, arched and pointed windows,
// silver leaf, and black lacquer with gold.
#include <cmath>

#include "frame_catalogue.h"
#include "frame_kit.h"
#include "frame_noise.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A spiral from radius `from` to radius `to` over `turns` around (cx, cy), continuing the
// current path.
void Spiral(cairo_t* cr, double cx, double cy, double from, double to, double startAngle, double turns, bool join) {
    // Uses about 48 straight segments for a full turn. The extra 2 keeps `steps` above zero for a
    // tiny `turns`, as the loop divides by it. For 1.1 turns this gives 52 + 2 = 54.
    const int steps = static_cast<int>(48 * std::fabs(turns)) + 2;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double angle = startAngle + 2.0 * kPi * turns * t;
        const double radius = from + (to - from) * t;
        const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        // With `join` set, the first point is reached by a line from the current point, so the
        // spiral carries on the caller's stroke. Without it a new subpath begins.
        if (i == 0 && !join)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

// Scrollwork for a corner: drawn for the top left corner in a box of `size`, mirrored by
// the caller for the others. Strokes and fills are relief.
void CornerScroll(cairo_t* cr, double size) {
    // These settings stay on the context after the function returns. InEachCorner's save and
    // restore around the call keeps them from leaking further.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Two C-scrolls meeting at a shell on the diagonal.
    for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        if (side == 1) {
            // Mirror about the diagonal.
            cairo_matrix_t m = {0, 1, 1, 0, 0, 0};
            // The matrix swaps x and y, so the scroll's end at (0.88, 0.16) of `size` lands at
            // (0.16, 0.88) on the second pass.
            cairo_transform(cr, &m);
        }
        cairo_move_to(cr, size * 0.30, size * 0.30);
        cairo_curve_to(cr, size * 0.45, size * 0.12, size * 0.75, size * 0.10, size * 0.88, size * 0.16);
        // The spiral's start is chosen to meet the end of the curve. Radius 0.11 at angle -pi/2 +
        // 0.2 around (0.86, 0.27) gives about (0.882, 0.162), against the curve's (0.88, 0.16).
        // Moving one without the other puts a kink in the scroll.
        Spiral(cr, size * 0.86, size * 0.27, size * 0.11, size * 0.02, -kPi / 2 + 0.2, 1.1, true);
        cairo_set_line_width(cr, size * 0.05);
        cairo_stroke(cr);
        // A leaf along the scroll.
        cairo_save(cr);
        cairo_translate(cr, size * 0.56, size * 0.22);
        cairo_rotate(cr, -0.25);
        // Turns the unit circle below into an ellipse with half axes of 0.13 and 0.04 of `size`.
        // The scale is undone before the fill, which is harmless because cairo has already stored
        // the path in its final position.
        cairo_scale(cr, size * 0.13, size * 0.04);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // A palmette on the diagonal: leaves fanning from a boss towards the corner.
    const double cx = size * 0.27, cy = size * 0.27;
    for (int i = 0; i < 5; ++i) {
        // With y pointing down, pi + pi/4 aims at the top left corner. The leaves spread 0.36
        // radians apart on both sides of it, from -0.72 to +0.72, and the middle one (i = 2) is
        // the longest.
        const double angle = kPi + kPi / 4 + (i - 2) * 0.36;
        const double length = size * (i == 2 ? 0.27 : 0.21);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, length * 0.3, -length * 0.22, length * 0.75, -length * 0.2, length, 0);
        cairo_curve_to(cr, length * 0.75, length * 0.2, length * 0.3, length * 0.22, 0, 0);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    // The boss goes on last so that it covers the point where the five leaves meet.
    cairo_arc(cr, cx, cy, size * 0.045, 0, 2 * kPi);
    cairo_fill(cr);
}

// Applies `draw` in each of the four corners of the box, mirrored so that each reads the
// same way towards its corner.
template <class Draw>
void InEachCorner(cairo_t* cr, double x0, double y0, double x1, double y1, Draw draw) {
    for (int corner = 0; corner < 4; ++corner) {
        cairo_save(cr);
        // The corners run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
        // bottom left.
        const bool right = corner == 1 || corner == 2, bottom = corner >= 2;
        cairo_translate(cr, right ? x1 : x0, bottom ? y1 : y0);
        // The negative scales make x and y grow inwards from whichever corner is the origin. A
        // point drawn at (10, 5) lands at (x1 - 10, y1 - 5) in the bottom right corner. The
        // translation has to come first, so that the mirroring happens about the corner itself.
        cairo_scale(cr, right ? -1 : 1, bottom ? -1 : 1);
        draw(cr);
        cairo_restore(cr);
    }
}

// Gilding left matte (water gilding that was never burnished): duller than the polished
// ornament standing on it.
Finish MatteGoldFinish() { return Finish{0.26, 0.6, 0.35, 16.0, true}; }

void BaroqueGold(FrameRaster& r) {
    PaintBacking(r);
    const auto gold = r.AddFinish(GoldFinish());
    const Material leaf = LeafMaterial(GoldLeaf(), gold, 101, 0.2);
    Moulding m;
    m.profile.steps = {
        {5, Curve::Convex, 4, 15, 0},
        {11, Curve::Flat, 14, 14, 0, Carving::Rope, 10, 6},
        {4, Curve::Concave, 18, 14, 0},
        {30, Curve::Ogee, 14, 27, 0, Carving::Leaves, 24, 6},
        {6, Curve::Bead, 27, 3, 0},
        {16, Curve::Concave, 28, 12, 0},
        {8, Curve::Flat, 12, 12, 0, Carving::Pearls, 8, 4},
        {5, Curve::Convex, 12, 7, 0},
        {7, Curve::Slope, 7, 4, 0},
    };
    m.zones = {leaf};
    PaintMoulding(r, m);
    // Rosettes over the mitres and at the middle of each side.
    const double c = 5 + 11 + 4 + 15;
    // `c` is 35, the middle of the leaf-carved ogee: the steps before it take 5 + 11 + 4 = 20
    // units, and half of its 30 adds 15. A change to those widths must be repeated in `c`, or the
    // rosettes slide off the carving.
    const double W = r.W(), H = r.H();
    for (double x : {c, W - c})
        for (double y : {c, H - c}) PaintRosette(r, x, y, 23, 18, 14, leaf, 8);
    PaintRosette(r, W / 2, c, 15, 20, 9, leaf, 6);
    PaintRosette(r, W / 2, H - c, 15, 20, 9, leaf, 6);
    PaintRosette(r, c, H / 2, 15, 20, 9, leaf, 6);
    PaintRosette(r, W - c, H / 2, 15, 20, 9, leaf, 6);
    r.SetOpening(InsideBand(r, m.profile.Width()));
}

void AntiqueGoldOval(FrameRaster& r) {
    PaintBacking(r);
    const auto gold = r.AddFinish(GoldFinish());
    const auto matteGold = r.AddFinish(MatteGoldFinish());
    const Material leaf = LeafMaterial(GoldLeaf(), gold, 111, 0.12);
    // `bw` and `slip` repeat the total widths of the two mouldings below: 5 + 8 + 18 + 5 + 10 + 6
    // = 52 for the outer one and 4 + 12 + 6 = 22 for the oval. `margin` is the gilt panel left
    // between them at its narrowest. Change a step and its total here together.
    const double bw = 52, slip = 22, margin = 30;
    const Window opening = InsideBand(r, bw + margin + slip, WindowKind::Oval);
    // The spandrels: matte gilt with burnished scrolls in the corners.
    PaintPanel(r, opening, 6, LeafMaterial(Hex(0xc39040), matteGold, 112, 0.0));
    // The scrolls are first gathered on a separate relief context, and AddRelief then applies them
    // to the panel. This happens before the mouldings are painted, so the mouldings go over any
    // scroll they meet.
    cairo_t* relief = r.ReliefContext();
    const double inner = bw + 2;
    // Tying the size to the shorter side keeps the scrolls in proportion in both portrait and
    // landscape: a shorter side of 600 units gives 180.
    const double size = std::min(r.W(), r.H()) * 0.3;
    InEachCorner(relief, inner, inner, r.W() - inner, r.H() - inner, [&](cairo_t* cr) { CornerScroll(cr, size); });
    r.AddRelief(relief, 5, 3, gold);
    Moulding oval;
    oval.profile.steps = {
        {4, Curve::Convex, 0, 6, 0},
        {12, Curve::Flat, 6, 6, 0, Carving::EggDart, 10, 5},
        {6, Curve::Convex, 8, 1, 0},
    };
    // This is the panel's height of 6, so the oval moulding stands on the panel. The outer
    // moulding uses the same figure.
    oval.base = 6;
    oval.zones = {leaf};
    PaintShapedMoulding(r, opening, oval);
    Moulding m;
    m.base = 6;
    m.profile.steps = {
        {5, Curve::Convex, 2, 16, 0},   {8, Curve::Flat, 16, 16, 0, Carving::Pearls, 8, 4},
        {18, Curve::Ogee, 16, 22, 0},   {5, Curve::Bead, 22, 3, 0},
        {10, Curve::Concave, 22, 8, 0}, {6, Curve::Convex, 8, 2, 0},
    };
    m.zones = {leaf};
    PaintMoulding(r, m);
    r.SetOpening(opening);
}

void FlorentineCarved(FrameRaster& r) {
    PaintBacking(r);
    const auto gold = r.AddFinish(GoldFinish());
    const Material leaf = LeafMaterial(Hex(0xcf9f45), gold, 121, 0.55);
    Moulding m;
    m.profile.steps = {
        {6, Curve::Convex, 3, 14, 0},
        {8, Curve::Flat, 14, 14, 0, Carving::Pearls, 8, 4},
        {4, Curve::Flat, 13, 13, 0},
        {26, Curve::Bead, 13, 8, 0, Carving::Gadroons, 16, 6},
        {4, Curve::Flat, 13, 13, 0},
        {12, Curve::Concave, 15, 9, 0},
        {8, Curve::Flat, 9, 9, 0, Carving::Dentils, 7, 3},
        {6, Curve::Convex, 10, 4, 0},
    };
    m.zones = {leaf};
    PaintMoulding(r, m);
    // 31 units is the middle of the gadrooned bead: 6 + 8 + 4 = 18 before it and 13 for half of
    // its 26. It has to follow any change to those steps.
    const double c = 6 + 8 + 4 + 13;
    for (double x : {c, r.W() - c})
        for (double y : {c, r.H() - c}) PaintRosette(r, x, y, 17, 20, 9, leaf, 5);
    r.SetOpening(InsideBand(r, m.profile.Width()));
}

void VictorianArch(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto gold = r.AddFinish(GoldFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const Material leaf = LeafMaterial(GoldLeaf(), gold, 131, 0.1);
    // 66 is the total of the outer moulding's steps (6 + 4 + 36 + 6 + 8 + 6) and 16 that of the
    // arch's (4 + 8 + 4). With the 34 units of velvet the window lies 116 units in.
    const double bw = 66, margin = 34, slip = 16;
    const Window opening = InsideBand(r, bw + margin + slip, WindowKind::Arch, 0, 0, 3);
    // Burgundy velvet behind the arch.
    const Material velvet{[](const SurfacePoint& p) {
                              // Two noises vary the brightness: a fine one for the nap, and a
                              // broad one about 23 times larger in scale (0.7 against 0.03) for
                              // slow shading. With noise between -1 and 1 the factor stays within
                              // 0.88 to 1.12.
                              return Scale(Hex(0x5a1822), 1.0 + 0.07 * Noise(p.x * 0.7, p.y * 0.7, 7) +
                                                              0.05 * Fbm(p.x * 0.03, p.y * 0.03, 8, 2));
                          },
                          paper,
                          {}};
    PaintPanel(r, opening, 4, velvet);
    Moulding arch;
    arch.base = 4;
    arch.profile.steps = {
        {4, Curve::Convex, 0, 7, 0},
        {8, Curve::Flat, 7, 7, 0, Carving::Pearls, 7.5, 4},
        {4, Curve::Convex, 7, 1, 0},
    };
    arch.zones = {leaf};
    PaintShapedMoulding(r, opening, arch);
    Moulding m;
    m.base = 4;
    m.profile.steps = {
        {6, Curve::Bead, 6, 5, 1},
        {4, Curve::Convex, 6, 14, 0},
        {36, Curve::Ogee, 14, 21, 0},
        {6, Curve::Convex, 21, 14, 0},
        {8, Curve::Bead, 10, 5, 1, Carving::Rope, 8, 2},
        {6, Curve::Convex, 10, 2, 0},
    };
    // Zone 0 is the ebony and zone 1 the leaf, so the two bead steps marked 1 come out gilt
    // against black wood.
    m.zones = {WoodMaterial(EbonyWood(), satin, 41), leaf};
    PaintMoulding(r, m);
    r.SetOpening(opening);
}

void SilverFiligree(FrameRaster& r) {
    PaintBacking(r);
    const auto silver = r.AddFinish(SilverFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const Material leaf = LeafMaterial(SilverLeaf(), silver, 141, 0.0);
    // As in the oval design, 64 and 14 are the step totals of the outer and inner mouldings and
    // must be kept equal to them.
    const double bw = 64, margin = 30, slip = 14;
    const Window opening = InsideBand(r, bw + margin + slip, WindowKind::Rounded, 38);
    PaintPanel(r, opening, 4, LinenMaterial(Hex(0xb9bcc0), paper, 143));
    Moulding inner;
    inner.base = 4;
    inner.profile.steps = {
        {4, Curve::Convex, 0, 6, 0},
        {7, Curve::Flat, 6, 6, 0, Carving::Pearls, 7, 3.5},
        {3, Curve::Convex, 6, 1, 0},
    };
    inner.zones = {leaf};
    PaintShapedMoulding(r, opening, inner);
    Moulding m;
    m.base = 4;
    m.profile.steps = {
        {5, Curve::Convex, 2, 14, 0},
        {9, Curve::Flat, 14, 14, 0, Carving::Rope, 9, 5},
        {24, Curve::Slope, 16, 22, 0, Carving::Reeds, 5, 3},
        {6, Curve::Bead, 22, 3, 0},
        {10, Curve::Concave, 22, 10, 0},
        {6, Curve::Flat, 10, 10, 0, Carving::Pearls, 6, 3},
        {4, Curve::Convex, 10, 4, 0},
    };
    m.zones = {leaf};
    PaintMoulding(r, m);
    r.SetOpening(opening);
}

void RegencyBlackAndGold(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto gold = r.AddFinish(GoldFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const Material leaf = LeafMaterial(PaleGoldLeaf(), gold, 151, 0.0);
    MatBoard mat;
    // 58 is the moulding's total width (7 + 4 + 30 + 5 + 7 + 5) and 60 the mat left showing, which
    // has to hold the painted lines, the outermost being 28 units from the window.
    mat.window = InsideBand(r, 58 + 60, WindowKind::Octagon, 34, 0, 3);
    mat.colour = Hex(0xf1ead8);
    mat.core = Hex(0xfbf8ef);
    mat.finish = paper;
    mat.seed = 152;
    PaintMat(r, mat);
    // A French-lined mat: a pale wash between two fine gold lines around the window.
    cairo_t* cr = r.ColourContext();
    // With the even-odd rule the two nested outlines fill just the ring between them, from 14 to
    // 26 units outside the window. Under cairo's default winding rule, two outlines running the
    // same way would fill the middle as well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    AddWindowPath(cr, mat.window, 26);
    AddWindowPath(cr, mat.window, 14);
    cairo_set_source_rgba(cr, 0.80, 0.72, 0.55, 0.35);
    cairo_fill(cr);
    // The lines sit 2 units beyond each edge of the wash. Being 1.3 wide, they leave a gap of 1.35
    // units of bare mat.
    for (double grow : {28.0, 12.0}) {
        AddWindowPath(cr, mat.window, grow);
        cairo_set_source_rgb(cr, 0.78, 0.62, 0.30);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    Moulding m;
    m.base = mat.thickness;
    m.profile.steps = {
        {7, Curve::Bead, 4, 6, 1},
        {4, Curve::Convex, 6, 15, 0},
        {30, Curve::Slope, 15, 17, 0},
        {5, Curve::Convex, 17, 12, 0},
        {7, Curve::Flat, 10, 10, 1, Carving::Pearls, 7, 3.5},
        {5, Curve::Convex, 10, 3, 0},
    };
    m.zones = {PaintMaterial(Hex(0x161514), gloss, 153), leaf};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void EmpireLaurel(FrameRaster& r) {
    PaintBacking(r);
    const auto gold = r.AddFinish(GoldFinish());
    const Material leaf = LeafMaterial(GoldLeaf(), gold, 161, 0.08);
    Moulding m;
    m.profile.steps = {
        {5, Curve::Convex, 3, 13, 0},   {8, Curve::Flat, 13, 13, 0, Carving::Dentils, 8, 3},
        {4, Curve::Concave, 16, 12, 0}, {34, Curve::Bead, 12, 12, 0, Carving::Leaves, 22, 5},
        {4, Curve::Concave, 16, 11, 0}, {7, Curve::Flat, 11, 11, 0, Carving::Pearls, 7, 3.5},
        {5, Curve::Convex, 11, 4, 0},
    };
    m.zones = {leaf};
    PaintMoulding(r, m);
    // Square corner blocks with a rosette, in the Empire manner.
    const double W = r.W(), H = r.H(), bw = m.profile.Width();
    // The profile is 67 units wide, so a block is 55 and starts 6 units in. It ends at 61, leaving
    // the same 6 units of moulding on its inner side.
    const double block = bw - 12;
    for (int corner = 0; corner < 4; ++corner) {
        const double x0 = (corner == 1 || corner == 2) ? W - 6 - block : 6;
        const double y0 = corner >= 2 ? H - 6 - block : 6;
        r.PaintBox(x0, y0, x0 + block, y0 + block, [&](double x, double y, FrameRaster::Cell& cell) {
            // `e` is the distance to the nearest side of the block and turns negative outside it,
            // where the cell is left alone.
            const double e = std::min({x - x0, x0 + block - x, y - y0, y0 + block - y});
            if (e < 0) return false;
            // A block does not follow a moulding's run, so plain x and y also serve as the second
            // pair of coordinates for the leaf colour.
            SurfacePoint sp{x, y, x, y, 0, 0};
            cell.albedo = leaf.colour(sp);
            cell.finish = leaf.finish;
            // A bevel: the height climbs from 20 at the edge to 23.2 at 4 units in and stays
            // there. At e = 2 it is 21.6.
            cell.height = 20 + std::min(e, 4.0) * 0.8;
            return true;
        });
        PaintRosette(r, x0 + block / 2, y0 + block / 2, block * 0.4, 23, 8, leaf, 8);
    }
    r.SetOpening(InsideBand(r, bw));
}

void GildedCathedral(FrameRaster& r) {
    PaintBacking(r);
    const auto gold = r.AddFinish(GoldFinish());
    const Material leaf = LeafMaterial(PaleGoldLeaf(), gold, 171, 0.05);
    const double bw = 56, margin = 30, slip = 16;
    Window opening = InsideBand(r, bw + margin + slip, WindowKind::Gothic, 0, 0, 0);
    // Sets how much of the window's height the pointed top takes, before `opening` is used by the
    // panel, the arch and SetOpening. The second limit stops a wide window from being nearly all
    // point: half sizes 300 by 400 give min(330, 280) = 280.
    opening.rise = std::min(opening.halfWidth * 1.1, opening.halfHeight * 0.7);
    // A diaper of small raised diamonds over the spandrels.
    auto diaper = [](double x, double y) {
        // `u` and `v` run along the two diagonals, so a square test on them makes diamonds in x
        // and y. `fu` and `fv` measure how far a point is from the middle of its diamond, from 0
        // to 0.5.
        const double u = (x + y) / 22.0, v = (x - y) / 22.0;
        const double fu = std::fabs(u - std::floor(u) - 0.5), fv = std::fabs(v - std::floor(v) - 0.5);
        // Falls from 1 in the middle to 0 where the larger distance reaches 0.3, leaving flat
        // ground between diamonds. Halfway, at 0.15, it is 0.5, and the square root lifts that to
        // a height of 1.13 out of 1.6, which gives full sides.
        const double diamond = std::max(0.0, 0.3 - std::max(fu, fv)) / 0.3;
        return 1.6 * std::sqrt(diamond);
    };
    PaintPanel(r, opening, 5, leaf, diaper);
    Moulding arch;
    arch.base = 5;
    arch.profile.steps = {
        {4, Curve::Convex, 0, 7, 0},
        {8, Curve::Bead, 7, 0, 0, Carving::Rope, 8, 4},
        {4, Curve::Convex, 7, 1, 0},
    };
    arch.zones = {leaf};
    PaintShapedMoulding(r, opening, arch);
    Moulding m;
    m.base = 5;
    m.profile.steps = {
        {5, Curve::Convex, 2, 15, 0},
        {7, Curve::Bead, 15, 4, 0},
        {22, Curve::Concave, 22, 12, 0, Carving::Flutes, 9, 2.5},
        {8, Curve::Flat, 12, 12, 0, Carving::Pearls, 8, 4},
        {8, Curve::Ogee, 12, 16, 0},
        {6, Curve::Convex, 16, 4, 0},
    };
    m.zones = {leaf};
    PaintMoulding(r, m);
    r.SetOpening(opening);
}

}  // namespace

// The catalogue's tag numbers 1, 3 and 0 point at Antique Gold Oval, Victorian Arch and Baroque
// Gold in this order.
std::vector<FrameDesign> GildedOrnateFrames() {
    return {
        // clang-format off
        {"Baroque Gold", BaroqueGold},         {"Antique Gold Oval", AntiqueGoldOval},
        {"Florentine Carved", FlorentineCarved}, {"Victorian Arch", VictorianArch},
        {"Silver Filigree", SilverFiligree},   {"Regency Black and Gold", RegencyBlackAndGold},
        {"Empire Laurel", EmpireLaurel},       {"Gilded Cathedral", GildedCathedral},
        // clang-format on
    };
}

}  // namespace artgen

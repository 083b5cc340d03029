// Seasons and Celebrations: winter frost, Christmas holly, spring blossom, autumn leaves,
// a summer seaside, a birthday, a wedding and a sweetheart's heart.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frame_catalogue.h"
#include "frame_kit.h"
#include "frame_noise.h"
#include "frame_ornaments.h"

namespace artgen {

namespace {

// Builds eight seasonal picture frames, each painted by its own function onto a shared FrameRaster
// and offered to callers by name through one catalogue list. A design starts with the backing and
// registers its finishes, whose ids the materials and ornaments then carry. It lays a mat or panel
// round a window, paints the moulding and hands that same window to SetOpening last. Painting
// order decides what covers what: ornaments painted before the moulding stay on the mat, later
// ones lie over the frame too. Fixed seeds keep the scattered details repeatable.
constexpr double kPi = 3.14159265358979323846;

// Colours arrive as 0xRRGGBB numbers and are converted here. The thickness is left at MatBoard's
// own default, which the designs read back as the base for their mouldings, so a change of
// thickness carries through to both.
MatBoard SeasonMat(const Window& window, std::uint32_t colour, std::uint32_t core, std::uint8_t finish,
                   std::uint32_t seed) {
    MatBoard mat;
    mat.window = window;
    mat.colour = Hex(colour);
    mat.core = Hex(core);
    mat.finish = finish;
    mat.seed = seed;
    return mat;
}

// A classic moulding: a rounded outer edge, a broad ogee and a stepped lip.
Moulding ClassicMoulding(double width, const std::vector<Material>& zones, double base, bool lipZone) {
    // The lip zone needs a second entry in the zones list: HollyChristmas passes true with red
    // paint and gold leaf, while AutumnLeaves passes false with a single wood.
    Moulding m;
    m.base = base;
    // The fixed steps take 5 + 5 + 7 + 5 = 22 units and the ogee takes the rest, so the widths add
    // up to the requested width, which must be more than 22. For a width of 52 the ogee is 30
    // wide. The step after a bead starts from the bead's first height again, not its second.
    m.profile.steps = {
        {5, Curve::Convex, 2, 15, 0},  {width - 22, Curve::Ogee, 15, 19, 0},
        {5, Curve::Convex, 19, 12, 0}, {7, Curve::Bead, 9, 4, lipZone ? 1 : 0},
        {5, Curve::Convex, 9, 3, 0},
    };
    m.zones = zones;
    return m;
}

// Paints the flakes between the mat and the moulding, so arms that stray past the mat's outer edge
// end up beneath the frame.
void WinterFrost(FrameRaster& r) {
    PaintBacking(r);
    const auto silver = r.AddFinish(SilverFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double bw = 48;
    const double W = r.W(), H = r.H();
    const MatBoard mat = SeasonMat(InsideBand(r, bw + 66, WindowKind::Arch, 0, 0, 3), 0xd3e5f0, 0xffffff, paper, 501);
    PaintMat(r, mat);
    // Snowflakes of every size drifting over the mat, fewer close to the window.
    Random random(502);
    cairo_t* cr = r.ColourContext();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 110; ++i) {
        // The random draws happen in a fixed sequence, and a rejected flake stops before drawing
        // its opacity. Reordering these lines, or moving the distance test, changes all the flakes
        // that follow.
        const double x = random.Range(bw, W - bw), y = random.Range(bw, H - bw);
        const double size = random.Range(7, 26);
        const int style = static_cast<int>(random.Next() % 3);
        const double rotation = random.Range(0, kPi / 3);
        // The margin grows with the flake: one of size 7 must be centred at least 13 from the
        // window, one of size 26 at least 32. That thins out the large flakes first and keeps the
        // opening clear.
        if (mat.window.Distance(x, y) < size + 6) continue;
        SnowflakePath(cr, x, y, size, rotation, style);
        cairo_set_source_rgba(cr, 1, 1, 1, random.Range(0.75, 1.0));
        // Lines thicken with size, so a flake of 26 gets 3.64, but the floor of 1.1 keeps the
        // smallest ones, below about 7.9, from fading away.
        cairo_set_line_width(cr, std::max(1.1, size * 0.14));
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    const Material frost{[](const SurfacePoint& p) {
                             // Recentres the noise around one half. A noise value of 0 gives 0.5,
                             // which moves the leaf colour 0.225 of the way towards the paler tint
                             // below.
                             const double frost = 0.5 + 0.5 * Fbm(p.x * 0.08, p.y * 0.08, 503, 3);
                             return Mix(LeafColour(Hex(0xcfe0ee), p.x, p.y, 504), Hex(0xf4f9fd), 0.45 * frost);
                         },
                         silver,
                         {}};
    Moulding m;
    m.base = mat.thickness;
    // The step widths must add up to bw, here 5 + 9 + 16 + 5 + 8 + 5 = 48, because the mat and the
    // flakes are laid out from bw. The other designs keep their profiles in step with bw in the
    // same way.
    m.profile.steps = {
        {5, Curve::Convex, 2, 14, 0},  {9, Curve::Flat, 14, 14, 0, Carving::Pearls, 9, 4},
        {16, Curve::Ogee, 14, 19, 0},  {5, Curve::Bead, 19, 3, 0},
        {8, Curve::Concave, 19, 9, 0}, {5, Curve::Convex, 9, 3, 0},
    };
    m.zones = {frost};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

// The holly goes on after the moulding because each sprig straddles the join between frame and
// mat.
void HollyChristmas(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto gold = r.AddFinish(GoldFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const auto satin = r.AddFinish(SatinFinish());
    const double bw = 52;
    const double W = r.W(), H = r.H();
    const MatBoard mat =
        SeasonMat(InsideBand(r, bw + 62, WindowKind::Rounded, 24, 0, 3), 0x1d4a35, 0xf8f4e8, paper, 511);
    PaintMat(r, mat);
    cairo_t* cr = r.ColourContext();
    // Draws a thin gold line round the window, 16 units out from its edge. The moulding is painted
    // afterwards.
    AddWindowPath(cr, mat.window, 16);
    cairo_set_source_rgb(cr, 0.80, 0.64, 0.30);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_destroy(cr);
    PaintMoulding(r,
                  ClassicMoulding(bw, {PaintMaterial(Hex(0xa8121c), gloss, 512), LeafMaterial(GoldLeaf(), gold, 513)},
                                  mat.thickness, true));
    // A sprig of holly over each corner of the frame.
    for (int corner = 0; corner < 4; ++corner) {
        // Corners run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
        // bottom left.
        const bool right = corner == 1 || corner == 2, bottom = corner >= 2;
        const double cx = right ? W - bw + 4 : bw - 4, cy = bottom ? H - bw + 4 : bw - 4;
        // Points diagonally into the picture. With y growing downwards, the top left corner gives
        // atan2(1, 1), or 45 degrees down and to the right, and the bottom right gives the
        // opposite direction.
        const double inward = std::atan2(bottom ? -1.0 : 1.0, right ? -1.0 : 1.0);
        for (int leaf = 0; leaf < 3; ++leaf) {
            // Fans the three leaves about the diagonal, the outer two 0.95 radians (about 54
            // degrees) to either side of the longer middle leaf.
            const double angle = inward + (leaf - 1) * 0.95;
            const double length = leaf == 1 ? 96 : 84;
            CutOut(
                r, [&](cairo_t* c) { HollyLeafPath(c, cx, cy, length, length * 0.42, angle); },
                leaf == 1 ? Hex(0x1f6b34) : Hex(0x2b7d3e), 5, satin, 2.0);
            // The midrib needs a fresh context after the cut-out so that it lands on top of the
            // leaf. It stops at 92 per cent of the length, short of the tip. The same variable is
            // reused, so each context must be destroyed before the next is taken.
            cr = r.ColourContext();
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + length * 0.92 * std::cos(angle), cy + length * 0.92 * std::sin(angle));
            cairo_set_source_rgba(cr, 0.75, 0.9, 0.6, 0.7);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
            cairo_destroy(cr);
        }
        for (int berry = 0; berry < 3; ++berry) {
            // Steps of 2.1 radians are close to a third of a turn, which spaces the three berries
            // evenly round the sprig's centre. They come after the leaves, so they cover the point
            // where the stems meet.
            const double a = inward + kPi + 0.9 + berry * 2.1;
            const double bx = cx + 12 * std::cos(a), by = cy + 12 * std::sin(a);
            CutOut(
                r, [&](cairo_t* c) { cairo_arc(c, bx, by, 11, 0, 2 * kPi); }, Hex(0xd32f2f), 9, gloss, 5.0);
        }
    }
    r.SetOpening(mat.window);
}

// A flowering cherry branch growing from the picture's side along the top (or the bottom),
// its blossoms kept clear of `window`.
void PaintBlossomBranch(FrameRaster& r, double bw, const Window& window, bool top, Random& random) {
    const double W = r.W(), H = r.H();
    // The top branch starts at the left and the bottom one at the right, with dir reversing both
    // axes. The bottom branch is therefore the top one turned by half a turn, apart from slightly
    // different starting heights, and both sag towards the window.
    const double x0 = top ? bw : W - bw, y0 = top ? bw + 30 : H - bw - 26;
    const double dir = top ? 1.0 : -1.0;
    const double reach = W * 0.5;
    std::vector<Point> points;
    cairo_t* cr = r.ColourContext();
    cairo_move_to(cr, x0, y0);
    // Builds the stroke and the list of points together. The starting point is not stored, so
    // points[0] is already at t = 1/30 and points[29] is the tip. The twig and blossom loops rely
    // on there being 30 entries.
    for (int i = 1; i <= 30; ++i) {
        const double t = i / 30.0;
        const double x = x0 + dir * reach * t, y = y0 + dir * (8 * std::sin(t * 5) + 16 * t * t);
        cairo_line_to(cr, x, y);
        points.push_back({x, y});
    }
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.36, 0.24, 0.18);
    cairo_stroke(cr);
    // Twigs.
    for (int i = 4; i < 30; i += 6) {
        const Point& p = points[i];
        const double side = (i / 6) % 2 == 0 ? -1.0 : 1.0;
        cairo_move_to(cr, p.x, p.y);
        cairo_curve_to(cr, p.x + dir * 12, p.y + side * 12, p.x + dir * 20, p.y + side * 22, p.x + dir * 34,
                       p.y + side * 28);
        cairo_set_line_width(cr, 4.5);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    for (int i = 1; i < 30; ++i) {
        const Point& p = points[i];
        const double bx = p.x + random.Range(-14, 14), by = p.y + random.Range(-16, 16);
        // The test comes before the size, colour and rotation are drawn, so a change of window
        // shape also alters the blossoms that come after a rejected one.
        if (window.Distance(bx, by) < 18) continue;
        const double size = random.Range(12, 19);
        const Rgb petal = Mix(Hex(0xf8bbd0), Hex(0xfce4ec), random.Unit());
        PaintShape(
            r, [&](cairo_t* c) { FlowerPath(c, bx, by, size, 5, random.Range(0, 1.2)); }, petal);
        PaintShape(
            r, [&](cairo_t* c) { cairo_arc(c, bx, by, size * 0.28, 0, 2 * kPi); }, Hex(0xd81b60));
    }
}

// Branches and petals are painted before the moulding, so whatever reaches past the mat's edge
// goes under the wood.
void SpringBlossom(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double bw = 44;
    const double W = r.W(), H = r.H();
    const MatBoard mat = SeasonMat(InsideBand(r, bw + 64, WindowKind::Oval), 0xf7f1e3, 0xfffdf6, paper, 521);
    PaintMat(r, mat);
    // Two flowering branches: one along the top from the left, one along the bottom from
    // the right.
    Random random(522);
    // Both branches and the falling petals share one generator by reference. The second branch
    // therefore carries on the sequence and does not repeat the blossoms of the first.
    for (bool top : {true, false}) PaintBlossomBranch(r, bw, mat.window, top, random);
    // A few petals falling.
    for (int i = 0; i < 10; ++i) {
        const double x = random.Range(bw + 10, W - bw - 10), y = random.Range(bw + 10, H - bw - 10);
        if (mat.window.Distance(x, y) < 12) continue;
        PaintShape(
            r, [&](cairo_t* c) { LeafPath(c, x, y, 13, 9, random.Range(0, 6.28)); }, Hex(0xf8bbd0));
    }
    Moulding m;
    m.base = mat.thickness;
    m.profile.steps = {
        {4, Curve::Convex, 2, 13, 0},
        {30, Curve::Slope, 13, 16, 0},
        {5, Curve::Convex, 16, 9, 0},
        {5, Curve::Flat, 7, 7, 0},
    };
    m.zones = {WoodMaterial(AshWood(), satin, 523)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

// Places the leaves after the moulding so that they can spill across it.
void AutumnLeaves(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double bw = 54;
    const double W = r.W(), H = r.H();
    const MatBoard mat =
        SeasonMat(InsideBand(r, bw + 60, WindowKind::Rectangle, 0, 0, 4), 0xefe0c4, 0xfbf6ea, paper, 531);
    PaintMat(r, mat);
    PaintMoulding(r, ClassicMoulding(bw, {WoodMaterial(OakWood(), satin, 532)}, mat.thickness, false));
    // Leaves blown into the corners, lying over frame and mat.
    const Rgb colours[] = {Hex(0xc0392b), Hex(0xe67e22), Hex(0xf1c40f), Hex(0xa0522d), Hex(0xd35400)};
    Random random(533);
    struct Drift {
        double x, y, spread;
        int count;
    };
    // Each drift gives a centre, a sideways spread and the number of attempts; the vertical spread
    // is half the sideways one. The first is centred at (68, 68), so its leaves fall between 18
    // and 118 across and 43 and 93 down. The top right corner is left bare.
    const Drift drifts[] = {{bw + 14, bw + 14, 50, 6}, {W - bw - 30, H - bw - 16, 90, 9}, {bw + 50, H - bw - 8, 60, 5}};
    for (const Drift& d : drifts) {
        for (int i = 0; i < d.count; ++i) {
            const double x = d.x + random.Range(-d.spread, d.spread),
                         y = d.y + random.Range(-d.spread * 0.5, d.spread * 0.5);
            // A rejected leaf is not tried again, so count is an upper limit and not a promised
            // number.
            if (mat.window.Distance(x, y) < 24) continue;
            const double size = random.Range(30, 44), rotation = random.Range(-1.2, 1.2);
            // The 5 must match the number of entries in colours.
            const Rgb c = colours[random.Next() % 5];
            CutOut(
                r, [&](cairo_t* cr) { MapleLeafPath(cr, x, y, size, rotation); }, c, 3, satin, 1.5);
            cairo_t* cr = r.ColourContext();
            for (int vein = 0; vein < 5; ++vein) {
                // Five veins fan out from the leaf's centre. The middle one points straight up
                // before rotation, since y grows downwards, and the others are 0.75 radians apart.
                const double a = rotation - kPi / 2 + (vein - 2) * 0.75;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + size * 0.6 * std::cos(a), y + size * 0.6 * std::sin(a));
            }
            cairo_set_source_rgba(cr, 0.35, 0.15, 0.05, 0.45);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
            cairo_destroy(cr);
        }
    }
    r.SetOpening(mat.window);
}

// Makes the mat as plain board first and then sands its face cell by cell, with the shells and
// starfish placed last, over the corners of frame and mat.
void SummerSeaside(FrameRaster& r) {
    PaintBacking(r);
    const auto matte = r.AddFinish(MatteFinish());
    const auto satin = r.AddFinish(SatinFinish());
    const double bw = 60;
    const double W = r.W(), H = r.H();
    const Window opening = InsideBand(r, bw + 54, WindowKind::Rounded, 22, 0, 3);
    // Sand, with a fine grain of light and dark specks.
    const Material sand{[](const SurfacePoint& p) {
                            const double speck = Noise(p.x * 0.7, p.y * 0.7, 541);
                            Rgb c = Scale(Hex(0xe6d2a4), 0.95 + 0.06 * Fbm(p.x * 0.05, p.y * 0.05, 542, 2));
                            if (speck > 0.6) c = Scale(c, 0.9);
                            if (speck < -0.65) c = Mix(c, Hex(0xffffff), 0.4);
                            return c;
                        },
                        matte, [](const SurfacePoint& p) { return 0.6 * Noise(p.x * 0.35, p.y * 0.35, 543); }};
    MatBoard bevel = SeasonMat(opening, 0xe6d2a4, 0xf6efdc, matte, 544);
    PaintMat(r, bevel);
    // The mat's face is sand; the bevel keeps the board's pale core.
    const double unit = r.Unit();
    // Distance is measured outwards from the window, so subtracting the board's thickness leaves
    // the bevel untouched.
    r.PaintOutside(opening, bevel.thickness + 0.5 / unit, bevel.thickness + 1.0 / unit,
                   [&](double x, double y, double distance, FrameRaster::Cell& cell) {
                       const double d = distance - bevel.thickness;
                       // Fades the sand in over one pixel to avoid a jagged edge. Exactly at the
                       // bevel's outer edge the cover is 0.5, and half a pixel further out it
                       // reaches 1.
                       const double cover = std::clamp(d * unit + 0.5, 0.0, 1.0);
                       // The sand's colour and relief functions read only p.x and p.y, so the
                       // remaining fields can stay at zero.
                       const SurfacePoint p{x, y, x, y, 0, 0};
                       cell.albedo = Mix(cell.albedo, sand.colour(p), cover);
                       // Relief is added to the height PaintMat left behind, which is why the mat
                       // must be painted first.
                       cell.height += sand.relief(p) * cover;
                       return true;
                   });
    // Works on a copy of the barn wood style, so the greyer colours and the weathering apply to
    // this frame alone.
    WoodStyle driftwood = BarnWood();
    driftwood.light = Hex(0xe9e5dc);
    driftwood.dark = Hex(0x9d968a);
    driftwood.weathering = 0.7;
    Moulding m;
    m.base = bevel.thickness;
    m.seam = 0.5;
    m.profile.steps = {
        {6, Curve::Convex, 3, 15, 0},
        {48, Curve::Slope, 15, 17, 0},
        {6, Curve::Convex, 17, 8, 0},
    };
    m.zones = {WoodMaterial(driftwood, matte, 545)};
    PaintMoulding(r, m);
    CutOut(
        r, [&](cairo_t* c) { StarfishPath(c, bw + 20, bw + 18, 40, 0.4); }, Hex(0xf08050), 7, satin);
    CutOut(
        r, [&](cairo_t* c) { ShellPath(c, W - bw - 34, H - bw - 22, 34, -0.35); }, Hex(0xf9d3c2), 7, satin);
    CutOut(
        r, [&](cairo_t* c) { ShellPath(c, W - bw - 92, H - bw - 10, 22, 0.4); }, Hex(0xfff1e0), 6, satin);
    CutOut(
        r, [&](cairo_t* c) { StarfishPath(c, bw + 24, H - bw - 22, 26, -0.3); }, Hex(0xf6b04a), 6, satin);
    CutOut(
        r, [&](cairo_t* c) { ShellPath(c, W - bw - 20, bw + 14, 20, 2.6); }, Hex(0xf3e1c8), 6, satin);
    r.SetOpening(opening);
}

// Confetti over the picture, kept off the window's surround.
void PaintConfetti(FrameRaster& r, double bw, const Window& opening) {
    const double W = r.W(), H = r.H();
    const Rgb confetti[] = {Hex(0xff5c8a), Hex(0xffc107), Hex(0x29b6f6), Hex(0x66bb6a), Hex(0xab47bc), Hex(0xff7043)};
    Random random(554);
    cairo_t* cr = r.ColourContext();
    // Makes 520 attempts over the whole picture, frame included, and skips the unsuitable ones, so
    // fewer pieces are actually painted.
    for (int i = 0; i < 520; ++i) {
        const double x = random.Range(0, W), y = random.Range(0, H);
        // Distance to the nearest outer edge of the picture, which tells the frame from the area
        // inside it.
        const double e = std::min({x, y, W - x, H - y});
        // None on the frame's inner edge or close round the window.
        if (opening.Distance(x, y) < 14 || (e > bw - 4 && e < bw + 6)) continue;
        const Rgb c = confetti[random.Next() % 6];
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, random.Range(0, kPi));
        if (random.Unit() < 0.5)
            cairo_rectangle(cr, -3.5, -1.6, 7, 3.2);
        else
            cairo_arc(cr, 0, 0, 2.6, 0, 2 * kPi);
        // Cairo keeps the current path across a restore, so the rotated shape survives while the
        // transform is undone. Without the restore, the shifts and turns would pile up from piece
        // to piece.
        cairo_restore(cr);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

// Two bunches of balloons on their strings, in the top corners.
void PaintBalloons(FrameRaster& r, std::uint8_t gloss) {
    const double W = r.W();
    struct Balloon {
        double x, y, rx;
        std::uint32_t colour;
    };
    // Positions are measured from the top corners and do not scale with the picture. The left
    // bunch reaches 110 + 28 = 138 across, so the two bunches stay apart only when the picture is
    // wider than about 276.
    const Balloon balloons[] = {{54, 62, 32, 0xff5c8a},     {110, 46, 28, 0x29b6f6},     {92, 110, 26, 0xffc107},
                                {W - 54, 62, 32, 0x66bb6a}, {W - 110, 48, 28, 0xab47bc}, {W - 92, 110, 26, 0xff7043}};
    for (const Balloon& b : balloons) {
        cairo_t* cr = r.ColourContext();
        // The string begins just below the balloon's body, at 1.3 times rx against a half height
        // of 1.22, and its lower end leans 12 units towards the middle of the picture. Drawing it
        // first lets the balloon cover any overlap.
        cairo_move_to(cr, b.x, b.y + b.rx * 1.3);
        cairo_curve_to(cr, b.x - 8, b.y + b.rx * 2.0, b.x + 8, b.y + b.rx * 2.6, b.x + (b.x < W / 2 ? 12 : -12),
                       b.y + b.rx * 3.6);
        cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 0.9);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_destroy(cr);
        CutOut(
            r, [&](cairo_t* c) { BalloonPath(c, b.x, b.y, b.rx, b.rx * 1.22); }, Hex(b.colour), 8, gloss, 5.0);
    }
}

// A ribbon banner across the foot with "Happy Birthday" on it.
void PaintBirthdayBanner(FrameRaster& r, std::uint8_t satin) {
    const double W = r.W(), H = r.H();
    // The half width is 30 per cent of the picture's width, capped at 150: a width of 400 gives
    // 120, and from 500 upwards it stays at 150.
    const double bx = W / 2, by = H - 40, half = std::min(150.0, W * 0.3);
    // Traces the outline clockwise from the upper left tip. The points at half + 12 lie inside the
    // tips at half + 26, which cuts the notched ribbon ends.
    auto banner = [&](cairo_t* c) {
        cairo_move_to(c, bx - half - 26, by - 14);
        cairo_line_to(c, bx - half, by - 20);
        cairo_curve_to(c, bx - half * 0.5, by - 26, bx + half * 0.5, by - 26, bx + half, by - 20);
        cairo_line_to(c, bx + half + 26, by - 14);
        cairo_line_to(c, bx + half + 12, by + 2);
        cairo_line_to(c, bx + half + 26, by + 18);
        cairo_line_to(c, bx + half, by + 16);
        cairo_curve_to(c, bx + half * 0.5, by + 10, bx - half * 0.5, by + 10, bx - half, by + 16);
        cairo_line_to(c, bx - half - 26, by + 18);
        cairo_line_to(c, bx - half - 12, by + 2);
        cairo_close_path(c);
    };
    CutOut(r, banner, Hex(0xe84a7a), 6, satin, 2.0);
    cairo_t* cr = r.ColourContext();
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "DejaVu Serif");
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    // An absolute size is in Pango units and ignores the font resolution, so the lettering keeps
    // its proportion to the banner.
    pango_font_description_set_absolute_size(font, 24 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Happy Birthday", -1);
    PangoRectangle ink;
    // Uses the ink rectangle, the extent of the marks themselves, so the words are centred by what
    // is seen and not by the line height.
    pango_layout_get_extents(layout, &ink, nullptr);
    const double textWidth = ink.width / double(PANGO_SCALE), textHeight = ink.height / double(PANGO_SCALE);
    // Shrinks long text but never enlarges it, leaving 10 units free at each end. With half at 150
    // there are 280 units, so text 350 wide would be scaled by 0.8.
    const double fit = std::min(1.0, (2 * half - 20) / textWidth);
    // Moves to the centre before scaling, so the text shrinks about that point. The move below
    // then takes away the ink's own offset and half its size, all in scaled units.
    cairo_translate(cr, bx, by - 4);
    cairo_scale(cr, fit, fit);
    cairo_move_to(cr, -ink.x / double(PANGO_SCALE) - textWidth / 2, -ink.y / double(PANGO_SCALE) - textHeight / 2);
    pango_cairo_layout_path(cr, layout);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The layout holds its own copy of the font description, so this one must be freed separately.
    // The layout is released before the context it was created from.
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
}

// Uses a painted panel in place of a mat. The lip's base of 6 matches the panel's thickness, so
// the two must change together. Confetti, balloons and banner follow the moulding in that order,
// each able to cover the ones before.
void HappyBirthday(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto satin = r.AddFinish(SatinFinish());
    const double bw = 46;
    const Window opening = InsideBand(r, bw + 36, WindowKind::Rounded, 26, 0, 16);
    PaintPanel(r, opening, 6, PaintMaterial(Hex(0xfff4c9), satin, 551));
    Moulding lip;
    lip.base = 6;
    lip.profile.steps = {{3, Curve::Convex, 0, 5, 0}, {5, Curve::Bead, 5, 2, 0}, {3, Curve::Convex, 5, 0, 0}};
    lip.zones = {PaintMaterial(Hex(0xff5c8a), gloss, 552)};
    PaintShapedMoulding(r, opening, lip);
    Moulding m;
    m.profile.steps = {{4, Curve::Convex, 2, 9, 0}, {38, Curve::Bead, 9, 12, 0}, {4, Curve::Convex, 9, 4, 0}};
    m.zones = {PaintMaterial(Hex(0xfbfbfb), gloss, 553)};
    PaintMoulding(r, m);
    PaintConfetti(r, bw, opening);
    PaintBalloons(r, gloss);
    PaintBirthdayBanner(r, satin);
    r.SetOpening(opening);
}

// Lace around `window` on the mat: a scalloped edge with eyelets, over a fine net.
void PaintLace(FrameRaster& r, const Window& window) {
    const double W = r.W(), H = r.H();
    cairo_t* cr = r.ColourContext();
    // With the even-odd rule, two nested outlines leave only the ring between them, so the net is
    // clipped to the band from 4 to 30 units outside the window. The rule is set back to winding
    // once the clip is made.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    AddWindowPath(cr, window, 30);
    AddWindowPath(cr, window, 4);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 0.7);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    // Each line runs H sideways as it crosses the height, so the sweep has to start at -H for the
    // diagonals to reach the lower left corner.
    for (double d = -H; d < W + H; d += 5) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + H, H);
        cairo_move_to(cr, d, H);
        cairo_line_to(cr, d + H, 0);
    }
    cairo_stroke(cr);
    // The clip has to go before the scallops are drawn, since their circles reach beyond the net's
    // outer edge and would be cut off there.
    cairo_reset_clip(cr);
    const std::vector<Point> scallops = PointsAround(window, 28, 46);
    for (const Point& p : scallops) {
        // Starts each circle afresh; otherwise cairo_arc would join it to the previous one with a
        // straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.x, p.y, 7.5, 0, 2 * kPi);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The eyelets are small dots in a darker cream, painted over the white circles so that they
    // read as holes.
    for (const Point& p : scallops) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.x, p.y, 2.4, 0, 2 * kPi);
    }
    cairo_set_source_rgb(cr, 0.90, 0.87, 0.80);
    cairo_fill(cr);
    for (double grow : {20.0, 8.0}) {
        AddWindowPath(cr, window, grow);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Raises the same circles in the height map. Sharing the scallops list keeps the relief lined
    // up with the painted lace.
    Emboss(
        r,
        [&](cairo_t* c) {
            for (const Point& p : scallops) {
                cairo_new_sub_path(c);
                cairo_arc(c, p.x, p.y, 7.5, 0, 2 * kPi);
            }
        },
        1.2, 1.0);
}

void WeddingLace(FrameRaster& r) {
    PaintBacking(r);
    const auto silver = r.AddFinish(SilverFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const auto gold = r.AddFinish(GoldFinish());
    const double bw = 50;
    const double W = r.W(), H = r.H();
    const MatBoard mat = SeasonMat(InsideBand(r, bw + 66, WindowKind::Oval, 0, 0, 8), 0xf7f1e6, 0xfffdf8, paper, 561);
    PaintMat(r, mat);
    PaintLace(r, mat.window);
    // Two wedding rings, linked, under the window.
    const double ry = H - bw - 34;
    for (int ring = 0; ring < 2; ++ring) {
        const double rx = W / 2 + (ring == 0 ? -14 : 14);
        CutOut(
            r,
            [&](cairo_t* c) {
                cairo_arc(c, rx, ry, 22, 0, 2 * kPi);
                // The inner circle runs the opposite way, which leaves a hole under Cairo's
                // default winding rule and a band 22 - 17 = 5 wide. The ring centres are 28 apart,
                // less than twice the radius, so the rings overlap.
                cairo_arc_negative(c, rx, ry, 17, 2 * kPi, 0);
            },
            Hex(0xd9b05a), 5, gold, 2.0);
    }
    Moulding m;
    m.base = mat.thickness;
    m.profile.steps = {
        {5, Curve::Convex, 2, 14, 0},
        {18, Curve::Ogee, 14, 19, 0},
        {9, Curve::Flat, 19, 19, 0, Carving::Pearls, 9, 4.5},
        {8, Curve::Concave, 19, 10, 0},
        {5, Curve::Bead, 10, 3, 0},
        {5, Curve::Convex, 10, 3, 0},
    };
    m.zones = {LeafMaterial(SilverLeaf(), silver, 562)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

// Scatters hearts on the mat before the moulding, then prints a regular pattern of hearts on the
// moulding itself.
void Sweetheart(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double bw = 50;
    const double W = r.W(), H = r.H();
    const MatBoard mat = SeasonMat(InsideBand(r, bw + 30, WindowKind::Heart), 0xfdf3f3, 0xffffff, paper, 571);
    PaintMat(r, mat);
    Random random(572);
    for (int i = 0; i < 46; ++i) {
        const double x = random.Range(bw, W - bw), y = random.Range(bw, H - bw);
        const double size = random.Range(10, 22);
        // The margin follows the heart's size: 13 for the smallest and 21.4 for the largest.
        if (mat.window.Distance(x, y) < size * 0.7 + 6) continue;
        PaintShape(
            r, [&](cairo_t* c) { HeartPath(c, x, y, size, random.Range(-0.5, 0.5)); },
            random.Unit() < 0.5 ? Hex(0xf48fb1) : Hex(0xf8bbd0));
    }
    Moulding m;
    m.base = mat.thickness;
    m.profile.steps = {{4, Curve::Convex, 2, 10, 0}, {42, Curve::Bead, 10, 10, 0}, {4, Curve::Convex, 10, 4, 0}};
    m.zones = {PaintMaterial(Hex(0xd81b4a), gloss, 573)};
    PaintMoulding(r, m);
    cairo_t* cr = r.ColourContext();
    const double step = 26;
    for (double y = step / 2; y < H; y += step) {
        for (double x = step / 2; x < W; x += step) {
            const double e = std::min({x, y, W - x, H - y});
            // The grid covers the whole picture, but only points 10 to 40 units from an outer edge
            // are kept, which confines the hearts to the moulding. Along the left and top that
            // gives two rows, at 13 and 39.
            if (e < 10 || e > bw - 10) continue;
            HeartPath(cr, x, y, 11, 0);
            cairo_set_source_rgb(cr, 1.0, 0.86, 0.9);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    // The large white hearts sit at the middle of the bottom and top rails and come last, so they
    // cover the pattern beneath them.
    CutOut(
        r, [&](cairo_t* c) { HeartPath(c, W / 2, H - bw / 2, 30, 0); }, Hex(0xffffff), 6, gloss);
    CutOut(
        r, [&](cairo_t* c) { HeartPath(c, W / 2, bw / 2, 30, 0); }, Hex(0xffffff), 6, gloss);
    r.SetOpening(mat.window);
}

}  // namespace

// The one function here visible outside this source, as the designs sit in an unnamed namespace. A
// new design must be added to this list to be reachable, with its display name paired to a
// function taking a FrameRaster reference.
std::vector<FrameDesign> CelebrationFrames() {
    return {
        // clang-format off
        {"Winter Frost", WinterFrost},       {"Holly Christmas", HollyChristmas}, {"Spring Blossom", SpringBlossom},
        {"Autumn Leaves", AutumnLeaves},     {"Summer Seaside", SummerSeaside},   {"Happy Birthday", HappyBirthday},
        {"Wedding Lace", WeddingLace},       {"Sweetheart", Sweetheart},
        // clang-format on
    };
}

}  // namespace artgen

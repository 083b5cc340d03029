// Natural Wood: solid wood mouldings in walnut, oak, cherry, maple, reclaimed barn boards,
// bamboo, mahogany and teak, some over mat boards with rectangular, rounded, oval and arched
// windows.
#include <cmath>

#include "frame_catalogue.h"
#include "frame_kit.h"
#include "frame_noise.h"

namespace artgen {

namespace {

// The designs here share one order: backing first, then any mat, then the moulding, and the
// opening last. The fifth number of a step picks its entry in m.zones, so the seven steps marked 0
// are walnut and the pearl-carved one marked 1 is gold leaf.
void WalnutClassic(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto gold = r.AddFinish(GoldFinish());
    Moulding m;
    m.profile.steps = {
        {6, Curve::Convex, 4, 21, 0},    {5, Curve::Flat, 21, 21, 0},
        {12, Curve::Concave, 21, 12, 0}, {4, Curve::Flat, 12, 12, 0},
        {7, Curve::Bead, 12, 5, 0},      {19, Curve::Ogee, 12, 23, 0},
        {6, Curve::Convex, 23, 12, 0},   {8, Curve::Flat, 9, 9, 1, Carving::Pearls, 8.5, 4.5},
    };
    m.zones = {WoodMaterial(WalnutWood(), satin, 5), LeafMaterial(GoldLeaf(), gold, 3)};
    PaintMoulding(r, m);
    // The step widths add up to 6 + 5 + 12 + 4 + 7 + 19 + 6 + 8 = 67, so the opening starts 67
    // units in. Reading the width from the profile keeps the two in step when a moulding step
    // changes.
    r.SetOpening(InsideBand(r, m.profile.Width()));
}

void GoldenOak(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    MatBoard mat;
    // 52 is the moulding width written out (5 + 24 + 5 + 7 + 5 + 6) and 58 the mat left showing,
    // so a changed step width needs the same change here. The lift of 4 leaves the top margin at
    // 110 and makes the bottom one 118.
    mat.window = InsideBand(r, 52 + 58, WindowKind::Rectangle, 0, 0, 4);
    mat.colour = Hex(0xeee3c8);
    mat.core = Hex(0xfaf6ea);
    mat.finish = paper;
    mat.seed = 21;
    PaintMat(r, mat);
    Moulding m;
    // The moulding rests on the mat, so its heights start from the top face of the board.
    m.base = mat.thickness;
    m.profile.steps = {
        {5, Curve::Convex, 2, 16, 0}, {24, Curve::Slope, 16, 13, 0}, {5, Curve::Concave, 13, 9, 0},
        {7, Curve::Bead, 9, 4, 0},    {5, Curve::Flat, 9, 9, 0},     {6, Curve::Convex, 10, 3, 0},
    };
    m.zones = {WoodMaterial(OakWood(), satin, 8)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void CherryShaker(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    Moulding m;
    m.profile.steps = {
        {5, Curve::Convex, 3, 15, 0},
        {40, Curve::Slope, 15, 18, 0},
        {5, Curve::Convex, 18, 11, 0},
        {6, Curve::Flat, 9, 9, 0},
    };
    m.zones = {WoodMaterial(CherryWood(), satin, 13)};
    PaintMoulding(r, m);
    r.SetOpening(InsideBand(r, m.profile.Width()));
}

void MapleNatural(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    MatBoard mat;
    // 38 repeats the sum of the step widths below (4 + 26 + 4 + 4), and 62 units of mat remain
    // visible. The corner radius is 30, and the lift of 3 makes the bottom margin 106 against 100
    // at the top.
    mat.window = InsideBand(r, 38 + 62, WindowKind::Rounded, 30, 0, 3);
    mat.colour = Hex(0xf7f5ef);
    mat.core = Hex(0xffffff);
    mat.finish = paper;
    mat.seed = 34;
    PaintMat(r, mat);
    Moulding m;
    m.base = mat.thickness;
    m.profile.steps = {
        {4, Curve::Convex, 2, 13, 0},
        {26, Curve::Flat, 13, 13, 0},
        {4, Curve::Convex, 13, 8, 0},
        {4, Curve::Flat, 6, 6, 0},
    };
    m.zones = {WoodMaterial(MapleWood(), satin, 21)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void RusticBarnwood(FrameRaster& r) {
    PaintBacking(r);
    const auto matte = r.AddFinish(MatteFinish());
    const auto iron = r.AddFinish(SatinFinish());
    Moulding m;
    m.profile.steps = {
        {6, Curve::Convex, 3, 14, 0},
        {70, Curve::Flat, 14, 14, 0},
        {6, Curve::Convex, 14, 7, 0},
    };
    m.zones = {WoodMaterial(BarnWood(), matte, 34)};
    m.seam = 0.6;
    PaintMoulding(r, m);
    const double bw = m.profile.Width();
    // The weight runs from 0.5 to 1 as s goes from 0 to 1, so the greyer first colour never makes
    // up more than half of the mix.
    Material nail{[](const SurfacePoint& p) { return Mix(Hex(0x4a4440), Hex(0x6e5a48), 0.5 + 0.5 * p.s); }, iron, {}};
    // Two nails across every mitre, as a carpenter would fix old boards.
    const double W = r.W(), H = r.H();
    // With a band of 6 + 70 + 6 = 82 these are 27.88 and 59.04 units from the edges. Even with the
    // 9 unit shift and the nail radius, every head stays on the flat board between 6 and 76.
    const double near = bw * 0.34, far = bw * 0.72;
    for (int corner = 0; corner < 4; ++corner) {
        // Corners run clockwise from the top left: 1 and 2 are on the right, 2 and 3 at the
        // bottom.
        const bool right = corner == 1 || corner == 2, bottom = corner >= 2;
        for (double t : {near, far}) {
            const double x = right ? W - t : t, y = bottom ? H - t : t;
            const double d = 9.0;
            // (x, y) lies on the mitre line itself. One nail moves 9 units sideways and the other
            // 9 units up or down, both towards the middle of the picture, so each of the two
            // boards gets one. The base of 14 matches the height of the flat board, and the nails
            // come after PaintMoulding because they blend into the surface already there.
            PaintNailHead(r, x + (right ? -d : d), y, 3.6, 14.0, nail);
            PaintNailHead(r, x, y + (bottom ? -d : d), 3.6, 14.0, nail);
        }
    }
    r.SetOpening(InsideBand(r, bw));
}

void BambooGarden(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    MatBoard mat;
    // The band of 56 is the two canes and the gap between them, 31 + 4 + 21, followed by 50 units
    // of mat.
    mat.window = InsideBand(r, 56 + 50, WindowKind::Rectangle, 0, 0, 3);
    mat.colour = Hex(0xf1ead6);
    mat.core = Hex(0xfbf7ec);
    mat.finish = paper;
    mat.seed = 55;
    PaintMat(r, mat);
    // Rice paper: long pale fibres laid in the board.
    cairo_t* cr = r.ColourContext();
    // The fibres are scattered over the whole picture, after the mat so that they lie on its
    // colour and before the moulding so that it is painted over those near the edge.
    Random random(77);
    for (int i = 0; i < 260; ++i) {
        const double x = random.Range(0, r.W()), y = random.Range(0, r.H());
        const double angle = random.Range(0, 6.283), length = random.Range(8, 26);
        cairo_move_to(cr, x, y);
        // Both ends lie on a straight line at the chosen angle. The control points at 0.4 and 0.7
        // of the length are pushed off by up to 3 units, one in y and one in x, which gives each
        // fibre a slight bend.
        cairo_curve_to(cr, x + length * 0.4 * std::cos(angle), y + length * 0.4 * std::sin(angle) + random.Range(-3, 3),
                       x + length * 0.7 * std::cos(angle) + random.Range(-3, 3), y + length * 0.7 * std::sin(angle),
                       x + length * std::cos(angle), y + length * std::sin(angle));
        // About half the fibres are a little darker than the rest. Blue is cut more than green to
        // keep them warm, and the low alpha lets the board show through.
        const double tone = random.Unit() < 0.5 ? 0.86 : 1.0;
        cairo_set_source_rgba(cr, tone, tone * 0.97, tone * 0.9, 0.35);
        cairo_set_line_width(cr, random.Range(0.5, 1.1));
        cairo_stroke(cr);
    }
    // This function owns the context it was handed, so it releases it once the last fibre is
    // stroked.
    cairo_destroy(cr);
    Moulding m;
    m.base = mat.thickness;
    m.seam = 0.5;
    m.profile.steps = {
        {31, Curve::Bead, 0, 22, 0},
        {4, Curve::Flat, 1, 1, 1},
        {21, Curve::Bead, 0, 15, 0},
    };
    // The two bead steps use the bamboo, and the narrow flat step between them uses the dark
    // paint, so it reads as a shadowed gap between two poles.
    m.zones = {BambooMaterial(satin, 9, 78), PaintMaterial(Hex(0x3a2c1c), paper, 4)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void MahoganyOval(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    // This must equal the sum of the step widths below: 5 + 26 + 8 + 4 + 11 + 6 = 60.
    const double bw = 60;
    const Window opening = InsideBand(r, bw + 52, WindowKind::Oval);
    MatBoard under;
    under.window = opening;
    under.colour = Hex(0x6e2430);
    under.core = Hex(0xf4ece0);
    under.finish = paper;
    under.seed = 61;
    PaintMat(r, under);
    MatBoard top;
    top.window = opening;
    // The upper board is cut 8 units wider in each half extent, so a rim of the dark red lower
    // board shows around the oval.
    top.window.halfWidth += 8;
    top.window.halfHeight += 8;
    top.colour = Hex(0xefe6d4);
    top.core = Hex(0xfbf8f0);
    top.height = under.thickness;
    top.finish = paper;
    top.seed = 62;
    PaintMat(r, top);
    Moulding m;
    // The heights stack up: the upper board lies on the lower one, and the moulding on both.
    m.base = top.height + top.thickness;
    m.profile.steps = {
        {5, Curve::Convex, 3, 19, 0}, {26, Curve::Ogee, 19, 10, 0},   {8, Curve::Bead, 10, 5, 0},
        {4, Curve::Flat, 10, 10, 0},  {11, Curve::Concave, 16, 9, 0}, {6, Curve::Convex, 9, 3, 0},
    };
    m.zones = {WoodMaterial(MahoganyWood(), satin, 27)};
    PaintMoulding(r, m);
    // The opening is the smaller window of the lower board; the wider one would take away the red
    // rim.
    r.SetOpening(opening);
}

void TeakArch(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    MatBoard mat;
    // The band is 8 + 6 + 6 + 22 + 6 + 6 = 54 plus 56 of mat. A rise of 0 asks InsideBand to work
    // one out with ArchRise.
    mat.window = InsideBand(r, 54 + 56, WindowKind::Arch, 0, 0, 2);
    mat.colour = Hex(0xf3ecdd);
    mat.core = Hex(0xfdfaf2);
    mat.finish = paper;
    mat.seed = 71;
    PaintMat(r, mat);
    Moulding m;
    m.base = mat.thickness;
    m.profile.steps = {
        {8, Curve::Convex, 3, 17, 0},    {6, Curve::Flat, 17, 17, 0}, {6, Curve::Bead, 17, 4, 0},
        {22, Curve::Concave, 19, 10, 0}, {6, Curve::Bead, 10, 4, 0},  {6, Curve::Convex, 10, 3, 0},
    };
    m.zones = {WoodMaterial(TeakWood(), satin, 33)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

}  // namespace

// Pairs each display name with its painter. The painters are local to this file, so a new design
// can be reached from outside only through an entry here.
std::vector<FrameDesign> NaturalWoodFrames() {
    return {
        // clang-format off
        {"Walnut Classic", WalnutClassic}, {"Golden Oak", GoldenOak},       {"Cherry Shaker", CherryShaker},
        {"Maple Natural", MapleNatural},   {"Rustic Barnwood", RusticBarnwood}, {"Bamboo Garden", BambooGarden},
        {"Mahogany Oval", MahoganyOval},   {"Teak Arch", TeakArch},
        // clang-format on
    };
}

}  // namespace artgen

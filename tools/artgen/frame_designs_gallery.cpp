// Modern Gallery: slim painted and metal frames over wide museum mats, single and double,
// with rectangular, rounded and oval windows, a linen liner, and a deep shadow box.
#include "frame_catalogue.h"
#include "frame_kit.h"

namespace artgen {

namespace {

// A slim square moulding with eased edges, `width` wide and `height` high over `base`.
Moulding SlimMoulding(double width, double height, double base, const Material& material) {
    // `base` is the surface the moulding stands on. Callers pass the thickness of a single mat, or
    // the height that DoubleMat returns when there are two.
    Moulding m;
    m.base = base;
    m.seam = 0.45;
    // The step widths add up to `width`: for 24 they are 3, 16, 3 and 2. The second step takes
    // whatever the fixed 8 units leave, so `width` must be greater than 8.
    m.profile.steps = {
        {3, Curve::Convex, 1, height, 0},
        {width - 8, Curve::Flat, height, height, 0},
        {3, Curve::Convex, height, height - 5, 0},
        {2, Curve::Flat, height - 5, height - 5, 0},
    };
    m.zones = {material};
    return m;
}

MatBoard Mat(const Window& window, std::uint32_t colour, std::uint32_t core, double height, std::uint8_t finish,
             std::uint32_t seed) {
    // Fields not set here keep what MatBoard gives them. `thickness` is one of these, and callers
    // read it back to find the height on which the next layer stands.
    MatBoard mat;
    mat.window = window;
    mat.colour = Hex(colour);
    mat.core = Hex(core);
    mat.height = height;
    mat.finish = finish;
    mat.seed = seed;
    return mat;
}

// Two mats: the top one's window `reveal` units wider, showing a band of the lower one.
double DoubleMat(FrameRaster& r, const Window& opening, std::uint32_t lower, std::uint32_t lowerCore,
                 std::uint32_t upper, std::uint32_t upperCore, double reveal, std::uint8_t finish, std::uint32_t seed) {
    // The lower mat lies at height 0 and the upper one at the lower's thickness, so the lower must
    // be painted first. The returned height is the upper mat's top surface, ready to be used as
    // the moulding's base.
    MatBoard under = Mat(opening, lower, lowerCore, 0, finish, seed);
    PaintMat(r, under);
    Window grown = opening;
    grown.halfWidth += reveal;
    grown.halfHeight += reveal;
    // A rounded corner needs its radius grown by the same amount as the sides. The two corners
    // then share a centre, and the band of lower mat stays equally wide around the bend.
    if (grown.kind == WindowKind::Rounded) grown.radius += reveal;
    MatBoard over = Mat(grown, upper, upperCore, under.thickness, finish, seed + 1);
    PaintMat(r, over);
    return over.height + over.thickness;
}

// Works from the back forwards: backing, finishes, mat, moulding, then the opening. The finishes
// come first because the mat and the material store the numbers AddFinish returns. The window lies
// 24 + 86 = 110 units in: 24 for the moulding and 86 of mat left showing.
void GalleryBlack(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const MatBoard mat = Mat(InsideBand(r, 24 + 86, WindowKind::Rectangle, 0, 0, 6), 0xfbfbf8, 0xffffff, 0, paper, 201);
    PaintMat(r, mat);
    PaintMoulding(r, SlimMoulding(24, 20, mat.thickness, PaintMaterial(Hex(0x1c1c1d), satin, 202)));
    r.SetOpening(mat.window);
}

void GalleryWhite(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const MatBoard mat = Mat(InsideBand(r, 26 + 80, WindowKind::Rectangle, 0, 0, 6), 0xf5f1e8, 0xfffdf8, 0, paper, 211);
    PaintMat(r, mat);
    PaintMoulding(r, SlimMoulding(26, 20, mat.thickness, PaintMaterial(Hex(0xf0eee9), satin, 212)));
    r.SetOpening(mat.window);
}

void BrushedAluminium(FrameRaster& r) {
    PaintBacking(r);
    const auto brushed = r.AddFinish(BrushedFinish());
    const auto paper = r.AddFinish(PaperFinish());
    // 18 is the moulding's width (2 + 12 + 2 + 2), 66 the upper mat and 15 the strip of lower mat.
    // The last 15 must equal the `reveal` given to DoubleMat, or the upper mat will not show its
    // 66 units.
    const Window opening = InsideBand(r, 18 + 66 + 15, WindowKind::Rectangle, 0, 0, 4);
    const double top = DoubleMat(r, opening, 0x1a1a1b, 0x2a2a2a, 0xf8f8f5, 0xffffff, 15, paper, 221);
    Moulding m;
    m.base = top;
    m.seam = 0.5;
    m.profile.steps = {
        {2, Curve::Convex, 1, 14, 0},
        {12, Curve::Bead, 14, 3, 0},
        {2, Curve::Convex, 14, 10, 0},
        {2, Curve::Flat, 10, 10, 0},
    };
    m.zones = {BrushedMaterial(Hex(0xc3c6ca), brushed, 222)};
    PaintMoulding(r, m);
    r.SetOpening(opening);
}

void SlateBlackMat(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const MatBoard mat = Mat(InsideBand(r, 30 + 74, WindowKind::Rectangle, 0, 0, 5), 0x1f2022, 0xf6f3ec, 0, paper, 231);
    PaintMat(r, mat);
    Moulding m = SlimMoulding(30, 18, mat.thickness, PaintMaterial(Hex(0x4d545b), satin, 232));
    // Swaps the flat face for a sloping one. The new width has to be 30 - 8 = 22, otherwise the
    // moulding is no longer the 30 units allowed for in the window above.
    m.profile.steps[1] = {22, Curve::Slope, 18, 15, 0};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void MuseumLinen(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto matte = r.AddFinish(MatteFinish());
    const auto gold = r.AddFinish(GoldFinish());
    Moulding m;
    m.seam = 0.4;
    // The last number of a step picks its material from `zones`: 0 is the ash wood, 1 the linen, 2
    // the gold leaf. There is no mat, so the window starts where the profile ends, at 4 + 26 + 4 +
    // 44 + 5 = 83 units.
    m.profile.steps = {
        {4, Curve::Convex, 2, 22, 0},
        {26, Curve::Slope, 22, 19, 0},
        {4, Curve::Convex, 19, 14, 0},
        // The linen liner slopes down towards the picture, ending in a gilt fillet.
        {44, Curve::Slope, 12, 6, 1},
        {5, Curve::Bead, 5, 3, 2},
    };
    m.zones = {WoodMaterial(AshWood(), satin, 241), LinenMaterial(Hex(0xe0d7c4), matte, 242),
               LeafMaterial(GoldLeaf(), gold, 243)};
    PaintMoulding(r, m);
    r.SetOpening(InsideBand(r, m.profile.Width()));
}

void ShadowBoxOak(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const MatBoard mat = Mat(InsideBand(r, 28 + 64, WindowKind::Rectangle, 0, 0, 4), 0xe9e5dc, 0xfaf8f2, 0, paper, 251);
    PaintMat(r, mat);
    // A deep box: the face stands far above the mat, which lies in its shadow.
    Moulding m;
    m.base = mat.thickness;
    m.seam = 0.4;
    // The widths make up the 28 units counted in the window's band, and the face height of 44
    // compares with 20 in Gallery Black.
    m.profile.steps = {
        {4, Curve::Convex, 2, 44, 0},
        {20, Curve::Flat, 44, 44, 0},
        {4, Curve::Convex, 44, 38, 0},
    };
    m.zones = {WoodMaterial(OakWood(), satin, 252)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void GraphiteRounded(FrameRaster& r) {
    PaintBacking(r);
    const auto brushed = r.AddFinish(BrushedFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const MatBoard mat = Mat(InsideBand(r, 20 + 78, WindowKind::Rounded, 46, 0, 4), 0xf4f2ee, 0xffffff, 0, paper, 261);
    PaintMat(r, mat);
    Moulding m = SlimMoulding(20, 16, mat.thickness, BrushedMaterial(Hex(0x505357), brushed, 262));
    m.profile.steps[1] = {12, Curve::Bead, 16, 2, 0};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void ChampagneOval(FrameRaster& r) {
    PaintBacking(r);
    const auto brushed = r.AddFinish(BrushedFinish());
    const auto paper = r.AddFinish(PaperFinish());
    // The band is 22 of moulding, 58 of upper mat and 15 of lower mat. The last figure is repeated
    // as DoubleMat's `reveal`.
    const Window opening = InsideBand(r, 22 + 58 + 15, WindowKind::Oval);
    const double top = DoubleMat(r, opening, 0x8c7e6c, 0xf3eee2, 0xf3ede0, 0xfdfaf3, 15, paper, 271);
    Moulding m = SlimMoulding(22, 16, top, BrushedMaterial(Hex(0xcdb995), brushed, 272));
    m.profile.steps[1] = {14, Curve::Concave, 16, 14, 0};
    PaintMoulding(r, m);
    r.SetOpening(opening);
}

}  // namespace

// Order matters: the catalogue's tag numbers 2, 7 and 0 pick Brushed Aluminium, Champagne Oval and
// Gallery Black by position.
std::vector<FrameDesign> ModernGalleryFrames() {
    return {
        // clang-format off
        {"Gallery Black", GalleryBlack},     {"Gallery White", GalleryWhite},       {"Brushed Aluminium", BrushedAluminium},
        {"Slate on Black", SlateBlackMat},   {"Museum Linen", MuseumLinen},         {"Shadow Box Oak", ShadowBoxOak},
        {"Graphite Rounded", GraphiteRounded}, {"Champagne Oval", ChampagneOval},
        // clang-format on
    };
}

}  // namespace artgen

// The parts a frame is built from, painted into a FrameRaster: a mitred moulding around the
// picture edge (four pieces with the profile running around, joined at 45 degrees), a
// moulding that follows a window's shape (an oval or arched slip), mat boards with a bevelled
// window, and carved corner ornaments. Heights are design units above the backing board.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_materials.h"
#include "frame_raster.h"
#include "frame_shapes.h"

namespace artgen {

// How the height runs over one step of a profile.
enum class Curve {
    Flat,     // `from` all over
    Slope,    // straight from `from` to `to`
    Convex,   // a quarter round, bulging up, between the two heights
    Concave,  // a cove, hollowed, between the two heights
    Bead,     // a half round of height `to` standing on `from`
    Ogee,     // a smooth S from `from` to `to`
};

// Carving repeated along a step.
enum class Carving {
    None,
    Pearls,    // a row of round beads
    Rope,      // a twisted rope
    Leaves,    // a laurel garland of paired leaves
    Gadroons,  // slanted lobes
    Reeds,     // parallel ribs along the piece (count = `period`)
    Dentils,   // square blocks with gaps
    EggDart,   // ovals with darts between them
    Flutes,    // grooves across the piece
};

struct ProfileStep {
    double width = 10.0;
    Curve curve = Curve::Flat;
    double from = 0.0, to = 0.0;
    int zone = 0;  // index into the moulding's materials
    Carving carving = Carving::None;
    double period = 0.0;  // repeat along the piece, design units
    double depth = 0.0;   // carving height
};

struct ProfilePoint {
    double height = 0.0;
    int zone = 0;
    double s = 0.0;  // position over the step, 0 to 1
    bool inside = false;
};

struct Profile {
    std::vector<ProfileStep> steps;
    double Width() const;
    // `across` from the outer edge; `along` from the start of a piece of length `length`, so
    // that carvings repeat a whole number of times on every piece and meet at the mitres.
    ProfilePoint At(double across, double along, double length) const;
};

struct Moulding {
    double inset = 0.0;  // from the picture edge to the moulding's outer edge
    Profile profile;
    std::vector<Material> zones;
    double base = 0.0;   // added to every height of the profile
    double seam = 0.35;  // darkness of the hairline at the mitres
};

// A rectangular frame following the picture edge, inset by `inset`.
void PaintMoulding(FrameRaster& raster, const Moulding& moulding);

// A moulding following `window` on its outside: the profile starts (its outer edge)
// `moulding.inset + width` outside the window and ends `moulding.inset` outside it.
void PaintShapedMoulding(FrameRaster& raster, const Window& window, const Moulding& moulding);

struct MatBoard {
    Window window;               // the board's cut window
    Rgb colour = Hex(0xf4f0e6);  // face
    Rgb core = Hex(0xfbf9f3);    // the bevel shows the board's core
    double thickness = 7.0;      // design units; the bevel is as wide, cut at 45 degrees
    double height = 0.0;         // of the board's back above the backing
    std::uint8_t finish = 0;
    std::uint32_t seed = 1;
    double texture = 1.0;  // paper texture strength (0 for flat suede)
};

// A mat board covering the whole picture outside its window (paint the moulding over it).
void PaintMat(FrameRaster& raster, const MatBoard& mat);

// Flat backing everywhere (the photo sits at height 0, below everything).
void PaintBacking(FrameRaster& raster);

// A carved rosette centred on (x, y): petals around a boss, on a raised disc.
void PaintRosette(FrameRaster& raster, double x, double y, double radius, double base, double depth,
                  const Material& material, int petals = 8);

// Where a point lies on a rectangular band: which piece, how far in from its outer edge, and
// how far along it from its mitre at the band's centre line.
struct BandPoint {
    int side = 0;         // 0 top, 1 right, 2 bottom, 3 left
    double across = 0.0;  // from the band's outer edge
    double along = 0.0;   // from the piece's start along the centre line
    double length = 0.0;  // the piece's length on the centre line
    double mitre = 0.0;   // distance to the nearest mitre line
};
BandPoint LocateOnBand(double x, double y, double width, double height, double inset, double bandWidth);

}  // namespace artgen

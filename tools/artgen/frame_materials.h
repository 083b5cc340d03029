// Surface colours of the frame art: wood species, gold and silver leaf, paint, mat board,
// linen and brushed metal. Each is a pure function of a point on the surface, so the same
// board, leaf or weave appears in every art folder. Coordinates are design units; `along`
// runs with the length of a moulding piece (the grain direction), `across` over its width.
#pragma once

#include <cstdint>
#include <functional>

#include "frame_raster.h"

namespace artgen {

struct SurfacePoint {
    double x = 0.0, y = 0.0;  // position in the picture
    double along = 0.0;       // along the piece
    double across = 0.0;      // over the piece, from its outer edge
    double s = 0.0;           // position over the current profile step, 0 to 1
    int side = 0;             // 0 top, 1 right, 2 bottom, 3 left (for mitred pieces)
    double length = 0.0;      // the piece's length along its centre line
};

// A surface: its colour at a point, its finish index in the raster, and optionally a fine
// relief (design units added to the height: raised grain, bamboo nodes, hammered metal).
struct Material {
    std::function<Rgb(const SurfacePoint&)> colour;
    std::uint8_t finish = 0;
    std::function<double(const SurfacePoint&)> relief;
};

struct WoodStyle {
    Rgb light;                 // earlywood
    Rgb dark;                  // latewood and pores
    double ringSpacing = 9.0;  // design units between growth rings
    double wobble = 6.0;       // how far the rings wander
    double pores = 0.25;       // open pores (oak, ash) or none (maple, cherry)
    double contrast = 0.8;     // ring contrast
    double weathering = 0.0;   // grey checks and raised grain of old boards
};

WoodStyle WalnutWood();
WoodStyle OakWood();
WoodStyle CherryWood();
WoodStyle MapleWood();
WoodStyle MahoganyWood();
WoodStyle TeakWood();
WoodStyle BarnWood();
WoodStyle AshWood();
WoodStyle EbonyWood();

Rgb WoodColour(const WoodStyle& style, double along, double across, std::uint32_t seed);
// Gold or silver leaf: laid in squares, slightly uneven, with the red bole showing through
// where `wear` (0 to 1) is high.
Rgb LeafColour(const Rgb& leaf, double x, double y, std::uint32_t seed, double wear = 0.0);
Rgb PaperColour(const Rgb& base, double x, double y, std::uint32_t seed);
Rgb LinenColour(const Rgb& base, double x, double y, std::uint32_t seed);
Rgb BrushedColour(const Rgb& base, double along, double across, std::uint32_t seed);
// Paint with a faint brush texture along the piece.
Rgb PaintColour(const Rgb& base, double along, double across, std::uint32_t seed);

// Materials for mouldings: `seed` picks the board; each side of a mitred frame is cut from a
// different stretch of it.
Material WoodMaterial(const WoodStyle& style, std::uint8_t finish, std::uint32_t seed);
Material LeafMaterial(const Rgb& leaf, std::uint8_t finish, std::uint32_t seed, double wear = 0.0);
Material PaintMaterial(const Rgb& colour, std::uint8_t finish, std::uint32_t seed);
Material BrushedMaterial(const Rgb& colour, std::uint8_t finish, std::uint32_t seed);
Material LinenMaterial(const Rgb& colour, std::uint8_t finish, std::uint32_t seed);

// Gold and silver leaf colours.
Rgb GoldLeaf();
Rgb PaleGoldLeaf();
Rgb SilverLeaf();

}  // namespace artgen

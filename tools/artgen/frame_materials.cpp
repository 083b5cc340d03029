/*
 * Builds surface colours by layering seeded noise over a base colour, then wraps each recipe in a
 * Material for the painters. The colour functions keep no state between calls, so the same
 * coordinates and seed give the same result. The wrappers choose the coordinates: wood, paint and
 * brushed metal follow the piece and shift by side, while leaf and linen use the picture position
 * and run on across the mitres. Closures capture their settings by value, so a Material may
 * outlive the style it was made from.
 */
#include "frame_materials.h"

#include <algorithm>
#include <cmath>

#include "frame_noise.h"

namespace artgen {

namespace {

// Clamping keeps the result at 0 below e0 and 1 above e1; the two must differ, since their
// difference is the divisor. For 0.45, 0.92 and x = 0.685, t is 0.5 and so is the result.
double Smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double Fraction(double v) { return v - std::floor(v); }

}  // namespace

// Values are positional, in WoodStyle's field order, so reordering those fields would silently
// change each species.
WoodStyle WalnutWood() { return {Hex(0x7c5535), Hex(0x2e1b10), 8.0, 7.0, 0.18, 0.95, 0.0}; }
WoodStyle OakWood() { return {Hex(0xc9995a), Hex(0x865a2c), 11.0, 5.0, 0.55, 0.75, 0.0}; }
WoodStyle CherryWood() { return {Hex(0xad5f3a), Hex(0x6c2f1d), 9.0, 6.0, 0.05, 0.6, 0.0}; }
WoodStyle MapleWood() { return {Hex(0xe6c894), Hex(0xc09860), 12.0, 4.0, 0.0, 0.45, 0.0}; }
WoodStyle MahoganyWood() { return {Hex(0x74301f), Hex(0x3a130a), 7.0, 8.0, 0.25, 0.7, 0.0}; }
WoodStyle TeakWood() { return {Hex(0xa8753f), Hex(0x67421f), 10.0, 7.0, 0.2, 0.7, 0.0}; }
// The one preset with weathering above zero, so it alone gets the bleaching, the checks and a
// relief function.
WoodStyle BarnWood() { return {Hex(0x978d80), Hex(0x4c443c), 10.0, 9.0, 0.1, 0.9, 1.0}; }
WoodStyle AshWood() { return {Hex(0xdcc59c), Hex(0xa08660), 13.0, 4.0, 0.45, 0.65, 0.0}; }
WoodStyle EbonyWood() { return {Hex(0x332b25), Hex(0x120f0d), 5.0, 5.0, 0.05, 0.6, 0.0}; }

Rgb WoodColour(const WoodStyle& w, double along, double across, std::uint32_t seed) {
    // The rings run along the piece, wandering slowly and drifting off its edges.
    const double drift = (HashUnit(1, seed) - 0.5) * 0.05;
    // Warp is in design units and is added before the division by ringSpacing, so wobble means the
    // same distance for tight and wide rings.
    const double warp = Fbm(along * 0.0035, across * 0.02, seed, 2) * w.wobble * 3.0 +
                        Noise(along * 0.015, across * 0.05, seed + 7) * w.wobble * 0.4;
    // Drift stays within 0.025 either way, so 400 units along shift the rings by at most 10 units.
    const double rings = (across + warp + along * drift) / w.ringSpacing;
    const double phase = Fraction(rings);
    const double strength = 0.55 + 0.45 * Noise(along * 0.004, rings * 0.4, seed + 11);
    // Earlywood brightens slowly, latewood darkens and ends sharply at the next ring.
    const double latewood = Smoothstep(0.45, 0.92, phase) * (1.0 - Smoothstep(0.94, 1.0, phase));
    // The blend runs from light (0) to dark (1). With latewood 1, contrast 0.8 and strength 0.55,
    // the ring adds 0.22 to the 0.12 base. Latewood is zero at both ends of the phase, so the wrap
    // from one ring to the next leaves no step.
    double t = 0.12 + latewood * 0.5 * w.contrast * strength;
    // Fine fibres: long along the piece, thin across it.
    t += 0.16 * Noise(along * 0.012, across * 0.9, seed + 3);
    t += 0.08 * Noise(along * 0.04, across * 2.4, seed + 5);
    // Broad changes of tone from board to board.
    t += 0.18 * Noise(along * 0.002, across * 0.006, seed + 13);
    // Pores darken three times as much in full latewood (factor 1.5) as in earlywood (0.5).
    if (w.pores > 0.0) {
        const double pore = Noise(along * 0.22, across * 3.0, seed + 17);
        t += w.pores * 0.5 * Smoothstep(0.35, 0.75, pore) * (0.5 + latewood);
    }
    Rgb c = Mix(w.light, w.dark, std::clamp(t, 0.0, 1.0));
    if (w.weathering > 0.0) {
        // Grey, sun-bleached boards with dark checks along the grain.
        const double bleach = 0.5 + 0.5 * Fbm(along * 0.006, across * 0.03, seed + 19, 3);
        c = Mix(c, Hex(0xb3aea5), 0.35 * w.weathering * bleach);
        // WoodMaterial's relief samples this same field with the same scales, octaves and seed
        // offset. Change both together, or the dark lines part from the raised grain.
        const double check = RidgedFbm(along * 0.01, across * 0.35, seed + 23, 2);
        c = Scale(c, 1.0 - 0.45 * w.weathering * Smoothstep(0.82, 0.97, check));
    }
    return c;
}

Rgb LeafColour(const Rgb& leaf, double x, double y, std::uint32_t seed, double wear) {
    // Leaf squares of about 80 units, each a touch warmer or cooler than its neighbours.
    const double size = 80.0;
    // Flooring before the cast gives negative positions their own square: x = -10 falls in square
    // -1, not in square 0.
    const auto cx = static_cast<std::int32_t>(std::floor(x / size)),
               cy = static_cast<std::int32_t>(std::floor(y / size));
    const double tone = (HashUnit(cx, cy, seed) - 0.5) * 0.06;
    // Red moves most and blue least, which makes the change one of warmth: a tone of 0.03 scales
    // them by 1.03, 1.024 and 1.012.
    Rgb c = {leaf.r * (1.0 + tone), leaf.g * (1.0 + tone * 0.8), leaf.b * (1.0 + tone * 0.4)};
    c = Scale(c, 1.0 + 0.05 * Fbm(x * 0.03, y * 0.03, seed + 1, 2));
    if (wear > 0.0) {
        // With wear 1 and noise 0 the input is 0.4, giving a rub of about 0.61; with wear 0.2 the
        // noise must exceed 0.4 before anything shows.
        const double rub = Smoothstep(0.2, 0.55, Fbm(x * 0.05, y * 0.05, seed + 2, 4) * 0.5 + 0.5 * wear - 0.1);
        c = Mix(c, Hex(0x8a3b22), rub * 0.8);
    }
    return c;
}

Rgb PaperColour(const Rgb& base, double x, double y, std::uint32_t seed) {
    const double n = 0.014 * Noise(x * 0.06, y * 0.06, seed);
    return Scale(base, 1.0 + n);
}

Rgb LinenColour(const Rgb& base, double x, double y, std::uint32_t seed) {
    // Threads about three units apart, each thread uneven along its length.
    const double warpThread = 0.5 + 0.5 * std::sin(x * 2.0 + 0.8 * Noise(y * 0.05, x * 0.3, seed));
    const double weftThread = 0.5 + 0.5 * std::sin(y * 2.0 + 0.8 * Noise(x * 0.05, y * 0.3, seed + 1));
    // Each term is stretched along one axis, so thick places follow single threads instead of
    // forming blotches.
    const double slub = 0.06 * Noise(x * 0.35, y * 0.02, seed + 2) + 0.06 * Noise(x * 0.02, y * 0.35, seed + 3);
    const double weave = 0.90 + 0.06 * warpThread + 0.06 * weftThread;
    return Scale(base, weave + slub);
}

Rgb BrushedColour(const Rgb& base, double along, double across, std::uint32_t seed) {
    // The noise varies far faster across than along, which draws it out into long, thin streaks.
    const double n =
        0.05 * Noise(along * 0.008, across * 1.5, seed) + 0.035 * Noise(along * 0.03, across * 5.0, seed + 1);
    return Scale(base, 1.0 + n);
}

Rgb PaintColour(const Rgb& base, double along, double across, std::uint32_t seed) {
    const double n =
        0.025 * Noise(along * 0.01, across * 0.5, seed) + 0.012 * Noise(along * 0.05, across * 0.05, seed + 1);
    return Scale(base, 1.0 + n);
}

Material WoodMaterial(const WoodStyle& style, std::uint8_t finish, std::uint32_t seed) {
    Material m{[style, seed](const SurfacePoint& p) {
                   // Each side is a different stretch of the board.
                   const std::uint32_t board = seed * 31u + static_cast<std::uint32_t>(p.side) * 977u;
                   return WoodColour(style, p.along + 400.0 * p.side, p.across, board);
               },
               finish,
               {}};
    if (style.weathering > 0.0) {
        // Old boards: the soft wood between the rings has worn away and the grain stands up.
        m.relief = [style, seed](const SurfacePoint& p) {
            const std::uint32_t board = seed * 31u + static_cast<std::uint32_t>(p.side) * 977u;
            const double along = p.along + 400.0 * p.side;
            return style.weathering * (1.6 * RidgedFbm(along * 0.01, p.across * 0.35, board + 23, 2) +
                                       0.8 * Fbm(along * 0.004, p.across * 0.08, board + 29, 2));
        };
    }
    return m;
}

Material LeafMaterial(const Rgb& leaf, std::uint8_t finish, std::uint32_t seed, double wear) {
    // Picture coordinates keep the leaf squares aligned from one side of the frame to the next.
    return {[leaf, seed, wear](const SurfacePoint& p) { return LeafColour(leaf, p.x, p.y, seed, wear); }, finish, {}};
}

Material PaintMaterial(const Rgb& colour, std::uint8_t finish, std::uint32_t seed) {
    return {
        [colour, seed](const SurfacePoint& p) { return PaintColour(colour, p.along + 300.0 * p.side, p.across, seed); },
        finish,
        {}};
}

Material BrushedMaterial(const Rgb& colour, std::uint8_t finish, std::uint32_t seed) {
    return {[colour, seed](const SurfacePoint& p) {
                return BrushedColour(colour, p.along + 500.0 * p.side, p.across,
                                     seed + static_cast<std::uint32_t>(p.side));
            },
            finish,
            {}};
}

Material LinenMaterial(const Rgb& colour, std::uint8_t finish, std::uint32_t seed) {
    return {[colour, seed](const SurfacePoint& p) { return LinenColour(colour, p.x, p.y, seed); }, finish, {}};
}

Rgb GoldLeaf() { return Hex(0xcf9b3e); }
Rgb PaleGoldLeaf() { return Hex(0xdcc07a); }
Rgb SilverLeaf() { return Hex(0xc9ccd0); }

}  // namespace artgen

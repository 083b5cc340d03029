/*
 * Produces repeatable pseudo-random values for textures. An integer hash of lattice position and
 * seed drives everything but Random: Noise blends gradients from four lattice corners, the two Fbm
 * functions stack octaves of Noise, and Cells scatters one point per lattice cell. These keep no
 * state, so points can be evaluated in any order; Random instead advances its own state on each
 * call. Changing a hash constant changes every pattern built on it.
 */
#include "frame_noise.h"

#include <cmath>

namespace artgen {

namespace {
// The length of (x, y); std::hypot guards against overflow we never meet, at several
// times the cost.
inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }
}  // namespace

namespace {

// Each step can be undone, so different inputs give different outputs and no value of Random's
// state is lost.
std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Slope and curvature are zero at 0 and 1, so neighbouring lattice cells join without visible
// creases.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// floor() for the noise lattice; the library call is not inlined on the baseline x86-64
// instruction set and dominated the noise functions.
inline std::int32_t FloorToInt(double v) {
    // The cast truncates towards zero, so a negative fraction needs one less: -0.25 becomes 0,
    // then -1. The value must fit in 32 bits.
    const auto i = static_cast<std::int32_t>(v);
    return i - (v < i ? 1 : 0);
}

// The dot product of the lattice point's gradient with the offset; eight directions.
double Gradient(std::int32_t ix, std::int32_t iy, std::uint32_t seed, double dx, double dy) {
    static const double kDirections[8][2] = {{1.0, 0.0},
                                             {-1.0, 0.0},
                                             {0.0, 1.0},
                                             {0.0, -1.0},
                                             {0.70710678, 0.70710678},
                                             {-0.70710678, 0.70710678},
                                             {0.70710678, -0.70710678},
                                             {-0.70710678, -0.70710678}};
    // The low three bits of the hash choose one of the eight unit directions.
    const double* g = kDirections[Hash(ix, iy, seed) & 7u];
    return g[0] * dx + g[1] * dy;
}

}  // namespace

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Different multipliers for x and y keep swapped coordinates apart, and unsigned arithmetic
    // makes negative positions wrap predictably.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                      (seed * 0x9e3779b1u + 0x632be5abu);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

std::uint32_t Hash(std::int32_t x, std::uint32_t seed) { return Hash(x, 0x5bd1e995, seed); }

double HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
    return (Hash(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

double HashUnit(std::int32_t x, std::uint32_t seed) { return (Hash(x, seed) >> 8) * (1.0 / 16777216.0); }

// At whole coordinates the result is 0, because the offset from that corner is zero. The factor
// 1.4 stretches the blend to roughly -1 to 1.
double Noise(double x, double y, std::uint32_t seed) {
    const std::int32_t ix = FloorToInt(x), iy = FloorToInt(y);
    const double dx = x - ix, dy = y - iy;
    const double u = Fade(dx), v = Fade(dy);
    const double n00 = Gradient(ix, iy, seed, dx, dy);
    const double n10 = Gradient(ix + 1, iy, seed, dx - 1.0, dy);
    const double n01 = Gradient(ix, iy + 1, seed, dx, dy - 1.0);
    const double n11 = Gradient(ix + 1, iy + 1, seed, dx - 1.0, dy - 1.0);
    const double a = n00 + u * (n10 - n00);
    const double b = n01 + u * (n11 - n01);
    return 1.4 * (a + v * (b - a));
}

// Dividing by the summed weights keeps the range of a single Noise whatever the octave count. At
// least one octave is needed, as none would divide zero by zero.
double Fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0.0, amplitude = 1.0, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 1013u);
        total += amplitude;
        // Half the weight goes with double the frequency: the step below has length 2, since 1.6
        // and 1.2 squared add up to 4.
        amplitude *= 0.5;
        // A rotation between octaves hides the lattice.
        const double nx = 1.6 * x + 1.2 * y + 17.3, ny = -1.2 * x + 1.6 * y + 5.1;
        x = nx;
        y = ny;
    }
    return sum / total;
}

double RidgedFbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0.0, amplitude = 1.0, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        // Noise crossing zero gives 1, which makes thin bright ridges; squaring sharpens them, so
        // noise of 0.5 yields only 0.25.
        const double n = 1.0 - std::fabs(Noise(x, y, seed + static_cast<std::uint32_t>(i) * 7919u));
        sum += amplitude * n * n;
        total += amplitude;
        amplitude *= 0.5;
        const double nx = 1.6 * x + 1.2 * y + 3.7, ny = -1.2 * x + 1.6 * y + 11.9;
        x = nx;
        y = ny;
    }
    return sum / total;
}

CellSample Cells(double x, double y, std::uint32_t seed) {
    const std::int32_t ix = FloorToInt(x), iy = FloorToInt(y);
    CellSample best{1e9, 1e9, 0};
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const std::uint32_t h = Hash(ix + i, iy + j, seed);
            // Separate halves of one hash place the point between 0.15 and 0.85 of its cell on
            // each axis, which keeps points in adjoining cells from touching.
            const double px = ix + i + 0.15 + 0.7 * ((h & 0xffff) / 65536.0);
            const double py = iy + j + 0.15 + 0.7 * ((h >> 16) / 65536.0);
            const double d = Length(x - px, y - py);
            if (d < best.nearest) {
                // The old nearest must move to second before it is replaced, or the runner-up
                // would be lost.
                best.second = best.nearest;
                best.nearest = d;
                best.cell = h;
            } else if (d < best.second) {
                best.second = d;
            }
        }
    }
    return best;
}

std::uint32_t Random::Next() {
    // Step the state first, then scramble a copy of it; the stored state stays unscrambled, so the
    // sequence depends only on the starting state and the number of calls.
    state_ = state_ * 747796405u + 2891336453u;
    return Mix(state_);
}

double Random::Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }

double Random::Range(double low, double high) { return low + (high - low) * Unit(); }

}  // namespace artgen

// Deterministic noise for the frame art: integer hashing, 2-D gradient noise and fractal sums.
// Every function is pure (same arguments, same result on every machine and thread), so a
// frame drawn twice is the same picture. Seeds select independent noise fields.
#pragma once

#include <cstdint>

namespace artgen {

// A well-mixed 32-bit hash of up to three integers and a seed.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
std::uint32_t Hash(std::int32_t x, std::uint32_t seed);
// The hash mapped to [0, 1).
double HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);
double HashUnit(std::int32_t x, std::uint32_t seed);

// Gradient noise in about [-1, 1], smooth, with features about one unit apart.
double Noise(double x, double y, std::uint32_t seed);
// Sum of `octaves` noise layers, each twice the frequency and half the amplitude of the
// last, scaled back to about [-1, 1].
double Fbm(double x, double y, std::uint32_t seed, int octaves);
// 1 - |noise| summed like Fbm: sharp ridges, in about [0, 1].
double RidgedFbm(double x, double y, std::uint32_t seed, int octaves);

// Cellular noise: the distance to the nearest and second-nearest random feature point
// (one per unit cell), and the hash of the nearest cell.
struct CellSample {
    double nearest;
    double second;
    std::uint32_t cell;
};
CellSample Cells(double x, double y, std::uint32_t seed);

// A small deterministic generator for placing ornaments.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
    std::uint32_t Next();
    double Unit();                          // [0, 1)
    double Range(double low, double high);  // [low, high)
private:
    std::uint32_t state_;
};

}  // namespace artgen

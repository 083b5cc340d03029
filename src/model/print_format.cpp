#include "model/print_format.h"

#include <cassert>

namespace model {

namespace {

// One row per format, in code order; a row's position is its slot. The output scales are
// rounded constants (1.49 for 4x6 although 400 / 268 = 1.4925...), and are used as they stand.
constexpr std::array<PrintFormatInfo, PrintFormatCount> Formats = {{
    // clang-format off
    // code                    slot  inches      land   art     canvasRect             output      scale  high-res     scale  k std  k high  k print  button images                          hit range
    {PrintFormat::Format8x10,   0,  8.0, 10.0,  false, "8X10", {238, 82, 320, 400},   800, 1000,  2.5,   2400, 3000, 7.5,   0.09, -0.11,  0.0,  "8x10.png",   "8x10_over.png",   345, 422},
    {PrintFormat::Format10x8,   1, 10.0,  8.0,  true,  "10X8", {164, 82, 500, 400},  1000,  800,  2.0,   3000, 2400, 6.0,   0.08, -0.04,  0.08, "10x8.png",   "10x8_over.png",   422, 496},
    {PrintFormat::Format4x6,    2,  4.0,  6.0,  false, "4X6",  {256, 82, 268, 400},   400,  600,  1.49,  1200, 1800, 4.47,  0.12, -0.01,  0.07, "4x6.png",    "4x6_over.png",    648, 724},
    {PrintFormat::Format6x4,    3,  6.0,  4.0,  true,  "6X4",  {164, 116, 500, 332},  600,  400,  1.2,   1800, 1200, 3.6,   0.05,  0.11,  0.09, "6x4.png",    "6x4_over.png",    724, 800},
    {PrintFormat::Format5x7,    4,  5.0,  7.0,  false, "4X6",  {247, 82, 286, 400},   500,  700,  1.75,  1500, 2100, 5.25,  0.10, -0.04,  0.10, "5x7.png",    "5x7_over.png",    496, 572},
    {PrintFormat::Format7x5,    5,  7.0,  5.0,  true,  "6X4",  {164, 103, 500, 358},  700,  500,  1.4,   2100, 1500, 4.2,   0.14,  0.08,  0.11, "7x5.png",    "7x5_over.png",    572, 648},
    {PrintFormat::Format8_5x11, 6,  8.5, 11.0,  false, "8X10", {247, 82, 317, 410},   850, 1100,  2.68,  2550, 3300, 8.04,  0.14, -0.02, -0.44, "8_5x11.png", "8_5x11_over.png", 196, 272},
    {PrintFormat::Format11x8_5, 7, 11.0,  8.5,  true,  "10X8", {164, 103, 510, 394}, 1100,  850,  2.16,  3300, 2550, 6.48,  0.02, -0.10, -0.40, "11x8_5.png", "11x8_5_over.png", 272, 345},
    // clang-format on
}};

constexpr bool SlotsMatchPositions() {
    for (std::size_t i = 0; i < Formats.size(); ++i) {
        if (Formats[i].slot != i) return false;
    }
    return true;
}
static_assert(SlotsMatchPositions(), "a row's slot must be its position in the table");

// The row FormatRow falls back to: the start-up format.
constexpr std::size_t StartFormatSlot = 3;
static_assert(Formats[StartFormatSlot].code == PrintFormat::Format6x4);

}  // namespace

const PrintFormatInfo* FormatInfo(std::int32_t code) {
    for (const PrintFormatInfo& info : Formats) {
        if (CodeOf(info.code) == code) return &info;
    }
    return nullptr;
}

const PrintFormatInfo& FormatRow(PrintFormat format) {
    const PrintFormatInfo* info = FormatInfo(CodeOf(format));
    // A PrintFormat outside the eight can only come from a cast that skipped FormatInfo.
    assert(info != nullptr && "make PrintFormat values from FormatInfo(code)->code");
    return info != nullptr ? *info : Formats[StartFormatSlot];
}

platform::HitRect FormatButtonHitRect(const PrintFormatInfo& info) {
    return {info.buttonLeft, FormatButtonTop, info.buttonRight, FormatButtonBottom};
}

const PrintFormatInfo* FormatButtonAt(platform::Point point) {
    for (const PrintFormatInfo& info : Formats) {
        if (FormatButtonHitRect(info).Contains(point)) return &info;
    }
    return nullptr;
}

}  // namespace model

// The eight print formats and everything fixed about each: printed size and orientation, the
// art folder its frame art comes from, the canvas rectangle in the workspace, the output
// sizes and scale factors, the caption corrections of rendering and printing, and the
// workspace button that selects it. Every per-format decision in the program is a lookup
// in this table; nothing is derived by arithmetic from a code. A code that is not one of
// the eight (only a damaged project file can hold one) has no row: FormatInfo gives none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/geometry.h"

namespace model {

// The codes are stored in project files: one bit each, not consecutive, never renumbered.
enum class PrintFormat : std::int32_t {
    Format8x10 = 1,
    Format10x8 = 4,
    Format4x6 = 8,
    Format6x4 = 16,
    Format5x7 = 32,
    Format7x5 = 64,
    Format8_5x11 = 128,
    Format11x8_5 = 256,
};

constexpr std::int32_t CodeOf(PrintFormat format) { return static_cast<std::int32_t>(format); }

constexpr std::size_t PrintFormatCount = 8;

struct PrintFormatInfo {
    PrintFormat code;
    std::size_t slot;            // 0..7: this format's place in per-format arrays (frameImages)
    double printedWidth;         // inches
    double printedHeight;        // inches
    bool isLandscape;            // printed and shown wider than tall
    std::string_view artFolder;  // folder of the install folder holding the frame art
    platform::Rect canvasRect;   // the canvas window in workspace pixels; its size is the canvas size
    int outputWidth;             // standard output (100 pixels per inch), pixels
    int outputHeight;
    double outputScale;  // canvas to standard output; a constant, not the quotient
    int highResWidth;    // high-resolution output (three times the standard), pixels
    int highResHeight;
    double highResScale;
    double captionCorrection;              // k added to (scale - 0.1) for caption heights, standard output
    double highResCaptionCorrection;       // the same for high-resolution output
    double printCaptionCorrection;         // k for printed caption heights
    std::string_view buttonImage;          // skin image of the workspace format button
    std::string_view buttonSelectedImage;  // drawn instead while this is the current format
    int buttonLeft;                        // hit range buttonLeft < x < buttonRight, both exclusive
    int buttonRight;
};

// The row of a code read from outside (a project file); nullptr for a code that is none of the eight.
const PrintFormatInfo* FormatInfo(std::int32_t code);
// The row of a format. Every PrintFormat value the program makes is one of the eight.
const PrintFormatInfo& FormatRow(PrintFormat format);

// Workspace format buttons: drawn at (buttonLeft, FormatButtonTop); a click selects when
// buttonLeft < x < buttonRight and FormatButtonTop < y < FormatButtonBottom.
constexpr int FormatButtonTop = 18;
constexpr int FormatButtonBottom = 52;
platform::HitRect FormatButtonHitRect(const PrintFormatInfo& info);
// The format whose button contains the point (workspace pixels), or nullptr.
const PrintFormatInfo* FormatButtonAt(platform::Point point);

using FormatOrder = std::array<PrintFormat, PrintFormatCount>;

// The buttons on screen, left to right: 8.5x11, 11x8.5, 8x10, 10x8, 5x7, 7x5, 4x6, 6x4.
constexpr FormatOrder ButtonOrder = {
    PrintFormat::Format8_5x11, PrintFormat::Format11x8_5, PrintFormat::Format8x10, PrintFormat::Format10x8,
    PrintFormat::Format5x7,    PrintFormat::Format7x5,    PrintFormat::Format4x6,  PrintFormat::Format6x4,
};

// The order in which a chosen or reopened frame's eight images are loaded and set. Formats
// that share an art folder hold one decoded copy of its art between them.
constexpr FormatOrder FrameLoadingOrder = {
    PrintFormat::Format11x8_5, PrintFormat::Format8_5x11, PrintFormat::Format10x8, PrintFormat::Format8x10,
    PrintFormat::Format7x5,    PrintFormat::Format5x7,    PrintFormat::Format6x4,  PrintFormat::Format4x6,
};

// The workspace's previous and next frame buttons load in this order instead: the pairs
// 5x7/7x5 and 4x6/6x4 come portrait first.
constexpr FormatOrder FrameSteppingOrder = {
    PrintFormat::Format11x8_5, PrintFormat::Format8_5x11, PrintFormat::Format10x8, PrintFormat::Format8x10,
    PrintFormat::Format5x7,    PrintFormat::Format7x5,    PrintFormat::Format4x6,  PrintFormat::Format6x4,
};

}  // namespace model

// Pictures and captions built in code for the drawing, canvas and interaction tests: solid
// and patterned photos, a frame with a transparent opening, a caption in a slot, and pixel
// reads that compare against the program's 0x00BBGGRR colours.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "imaging/font.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/geometry.h"

namespace drawing_fixtures {

using ColourAt = std::function<platform::Colour(int x, int y)>;  // opaque 0x00BBGGRR

// An opaque image whose pixels are colour(x, y).
inline imaging::Image MakeImage(int width, int height, const ColourAt& colour) {
    imaging::Image image = imaging::Image::Blank(width, height);
    platform::PixelBuffer pixels = image.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < width; ++x) {
            const platform::Colour c = colour(x, y);
            row[x] = 0xFF000000u | (static_cast<std::uint32_t>(platform::RedOf(c)) << 16) |
                     (static_cast<std::uint32_t>(platform::GreenOf(c)) << 8) | platform::BlueOf(c);
        }
    }
    return image;
}

inline imaging::Image SolidImage(int width, int height, platform::Colour colour) {
    return MakeImage(width, height, [colour](int, int) { return colour; });
}

// Opaque `colour` in a band `border` pixels wide around a transparent opening.
inline imaging::Image FrameImage(int width, int height, int border, platform::Colour colour) {
    imaging::Image image = SolidImage(width, height, colour);
    platform::PixelBuffer pixels = image.Pixels();
    for (int y = border; y < height - border; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = border; x < width - border; ++x) row[x] = 0;
    }
    return image;
}

// A text caption in `slot` at (left, top) with a 24-pixel Arial font; right and bottom are
// left for the canvas to measure.
inline void PutCaption(model::Composition& composition, int slot, const char* text, int left, int top,
                       platform::Colour colour, int height = 24) {
    model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    caption.captionKind = model::CaptionText;
    std::strncpy(caption.captionText, text, sizeof caption.captionText - 1);
    caption.captionBounds = {left, top, left, top};
    caption.captionFont = imaging::LogFontA{};
    caption.captionFont.lfHeight = height;
    caption.captionFont.lfWeight = 400;
    imaging::SetFaceName(caption.captionFont, "Arial");
    caption.captionColor = colour;
    if (composition.captionCount <= slot) composition.captionCount = slot + 1;
}

// 0x00BBGGRR as 0xRRGGBB, the form the pixel reads give.
constexpr std::uint32_t Rgb(platform::Colour colour) {
    return (static_cast<std::uint32_t>(platform::RedOf(colour)) << 16) |
           (static_cast<std::uint32_t>(platform::GreenOf(colour)) << 8) | platform::BlueOf(colour);
}

inline std::uint32_t RgbAt(const imaging::Image& image, int x, int y) { return image.PixelAt(x, y) & 0xFFFFFF; }

}  // namespace drawing_fixtures

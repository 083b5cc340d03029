// Points, sizes, rectangles and colours shared by the whole program.
// Integer geometry is in pixels of the window or image it belongs to. Colours are the
// program's 32-bit 0x00BBGGRR values (red in the low byte) and are always drawn opaque.
#pragma once

#include <cstdint>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Left, top, width, height; the rectangle covers x .. x + width - 1.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct SizeF {
    float width = 0;
    float height = 0;
};

// A hit rectangle whose four bounds are all exclusive: (x, y) is inside when
// left < x < right and top < y < bottom. Every button of every screen is tested this way.
struct HitRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(Point p) const { return left < p.x && p.x < right && top < p.y && p.y < bottom; }
};

using Colour = std::uint32_t;  // 0x00BBGGRR

constexpr Colour MakeColour(int red, int green, int blue) {
    return static_cast<Colour>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr Colour ColourBlack = 0x000000;
constexpr Colour ColourWhite = 0xFFFFFF;

}  // namespace platform

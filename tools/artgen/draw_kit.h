// The drawing kit shared by the skin, the splash pictures and the contact sheet: the house
// palette, an owned Cairo image surface, PNG encoding, text through Pango, rounded shapes,
// soft shadows, the wall texture, the button faces and the line icons. Everything is
// deterministic: textures come from a seeded generator, never from the clock.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artgen::ui {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

constexpr Rgb Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}
Rgb Mix(Rgb a, Rgb b, double t);

// The house colours: a light gallery wall, charcoal ink, one teal accent for pressed and
// chosen states, and a brick red only for deletion.
namespace palette {
constexpr Rgb wall = Hex(0xf3efe7);
constexpr Rgb wallShade = Hex(0xe7e0d3);
constexpr Rgb band = Hex(0xfbf9f4);
constexpr Rgb paper = Hex(0xfdfcf9);
constexpr Rgb line = Hex(0xd8cfbf);
constexpr Rgb ink = Hex(0x2d2d2d);
constexpr Rgb inkSoft = Hex(0x6a645a);
constexpr Rgb inkFaint = Hex(0x9a9284);
constexpr Rgb accent = Hex(0x1f6f78);
constexpr Rgb accentDeep = Hex(0x16545b);
constexpr Rgb accentPale = Hex(0xd6e9ea);
constexpr Rgb danger = Hex(0xa83c2c);
constexpr Rgb white = Hex(0xffffff);
}  // namespace palette

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    double Right() const { return x + w; }
    double Bottom() const { return y + h; }
    Rect Inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    Rect Moved(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
};

// An owned ARGB32 image surface with its drawing context.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cr() const { return cr_; }
    cairo_surface_t* Surface() const { return surface_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Premultiplied pixel at (x, y) as 0xAARRGGBB; flushes pending drawing first.
    std::uint32_t Pixel(int x, int y) const;

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0, height_ = 0;
};

std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface);

// A small deterministic generator for textures and variations.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next();
    double Uniform() { return (Next() >> 8) / 16777216.0; }  // [0, 1)
    double Range(double low, double high) { return low + (high - low) * Uniform(); }

private:
    std::uint64_t state_;
};

void SetColor(cairo_t* cr, Rgb color, double alpha = 1.0);
void RoundedRectPath(cairo_t* cr, Rect r, double radius);
// Radii per corner: top-left, top-right, bottom-right, bottom-left.
void RoundedRectPath(cairo_t* cr, Rect r, double tl, double tr, double br, double bl);
void FillRect(cairo_t* cr, Rect r, Rgb color, double alpha = 1.0);
// A soft drop shadow under a rounded rectangle, built from stacked translucent outlines.
void SoftShadow(cairo_t* cr, Rect r, double radius, double spread, double alpha, double dy = 1.5);
// The gallery wall: the base colour with a faint, fixed paper grain over the whole surface.
void PaintWall(cairo_t* cr, int width, int height, Rgb base, std::uint64_t seed, double grain = 0.018);
// A recessed well: darker fill, inner shadow along the top and left, light lower edge.
void RecessedPanel(cairo_t* cr, Rect r, double radius, Rgb fill);

enum class Align { Left, Center, Right };
struct TextStyle {
    double px = 14;  // font size in pixels
    bool bold = false;
    bool italic = false;
    bool serif = false;
    Rgb color = palette::ink;
    double alpha = 1.0;
    Align align = Align::Left;
    double letterSpacing = 0;  // extra pixels between characters
};
// Draws text laid out in the box (wrapped to its width, vertically centred in its
// height); returns the height the text took.
double DrawText(cairo_t* cr, const std::string& text, Rect box, const TextStyle& style);
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style);

// Button faces. A pressed face is the same shape sunk in with the accent fill; a chosen
// state uses the pressed face.
enum class Look { Normal, Pressed };
struct Corners {
    bool tl = true, tr = true, br = true, bl = true;
};
void ButtonFace(cairo_t* cr, Rect face, double radius, Look look, Corners corners = {});
// The outline of a face, as a path (for filling a mask of where the button is).
void ButtonFacePath(cairo_t* cr, Rect face, double radius, Corners corners = {});
// The colour for a face's label and icon.
Rgb ContentColor(Look look);
Rgb IconColor(Look look);

enum class Icon {
    // clang-format off
    None, Photo, Frame, AddFrames, Projects, Options, Exit, Matte, Text, FlipH, FlipV, Rotate,
    ZoomIn, ZoomOut, ChevronLeft, ChevronRight, Save, SaveHighRes, Wallpaper, Email, Print,
    Back, Check, Cross, Palette, FullScreen, Windowed, Folder, Globe, Updates, Support, Trash,
    Portrait, Landscape,
    // clang-format on
};
// A line icon centred at (cx, cy) in a size x size box.
void DrawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, Rgb color, double stroke = 1.8);

// The product's mark: a small framed square with a quill stroke, size x size.
void DrawMark(cairo_t* cr, double x, double y, double size, Rgb color);

}  // namespace artgen::ui

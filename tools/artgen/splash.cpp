// GenerateSplashScreens: ten 800 x 600 JPEG pictures of framed pictures on a gallery wall
// with the product name. The lower right corner, where the program writes its version in
// black, is kept light on every one; the generator checks it.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art_files.h"
#include "artgen.h"
#include "draw_kit.h"
#include "splash_art.h"

namespace artgen::ui {
namespace {

// Paints ten gallery-wall pictures from a table and saves each as a JPEG. A SplashLayout row holds
// the wall, the frames and the title box. PaintSplash draws the row in a fixed order: room, framed
// pictures, then title, each over the last. GenerateSplashScreens takes the finished canvas
// through the corner check, then the encoder, then the file writer, and stops at the first
// failure. Random shapes come from seeds held in the table or taken from the row's index, so
// editing or moving a row changes its picture.
enum class Picture { Hills, Sea, Mountains, Flowers, Abstract, Night, Meadow };
// ColorsOf needs a case for each value here. Layouts brings these names and those of Picture into
// one scope with "using enum", so a name may not appear in both enums.
enum class Moulding { Walnut, Gold, Black, White, Oak, Silver };

// Filled by position in Layouts, so the field order matters. Border and mat are taken off all four
// sides and must leave an opening: 200 x 250 with border 16 and mat 24 leaves 120 x 170 for the
// picture.
struct FramedPicture {
    Rect outer;
    Moulding moulding;
    double border;  // moulding width
    double mat;     // mat width, 0 for none
    Picture picture;
    // Fixes the random shapes in the picture, and in Abstract also which colour comes first. Must
    // not be negative, because Abstract uses it in an array index.
    int seed;
};

struct SplashLayout {
    const char* file;
    Rgb wall;
    std::vector<FramedPicture> frames;
    Rect title;  // where the name goes
    Align align;
    double titlePx;
    // Frames that should stand on the ledge need their bottom edge at exactly this height, as
    // nothing moves them there: with the ledge at 470, a frame at y 250 is 220 high.
    double ledgeY;  // a picture ledge at this height, 0 for none
    double floorY;  // a skirting and floor from here down, 0 for none
};

// ---- Pictures -----------------------------------------------------------------------------

void Gradient(cairo_t* cr, Rect r, Rgb top, Rgb bottom) {
    // The pattern's coordinates are those of the canvas, not of the rectangle, so it has to run
    // from r.y to r.Bottom() for the two colours to land on the edges.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, r.y, 0, r.Bottom());
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Sun(cairo_t* cr, double x, double y, double radius, Rgb color) {
    // The glow reaches zero alpha at three radii, just where its circle ends, so no rim shows. The
    // solid disc goes on afterwards and hides the glow's centre. A radius of 10 gives a halo out
    // to 30.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, radius * 0.6, x, y, radius * 3);
    cairo_pattern_add_color_stop_rgba(glow, 0, color.r, color.g, color.b, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, color.r, color.g, color.b, 0);
    cairo_arc(cr, x, y, radius * 3, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    SetColor(cr, color);
    cairo_fill(cr);
}

// A rolling ridge across the picture, filled down to its bottom.
void Ridge(cairo_t* cr, Rect r, double base, double amplitude, Random& random, Rgb color) {
    // Takes four random numbers in each call, so adding or removing a ridge changes what is drawn
    // after it from the same generator. The two waves weigh 0.65 and 0.35, which sum to 1, so the
    // line stays within base plus or minus amplitude.
    const double f1 = random.Range(1.2, 2.4), f2 = random.Range(3.0, 5.5), p1 = random.Range(0, 6),
                 p2 = random.Range(0, 6);
    cairo_move_to(cr, r.x, r.Bottom());
    // Runs to 60 inclusive so that the last point falls on the right edge; the corner added after
    // the loop then closes the shape straight down.
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        const double y = base - amplitude * (0.65 * std::sin(t * f1 * M_PI + p1) + 0.35 * std::sin(t * f2 * M_PI + p2));
        cairo_line_to(cr, r.x + t * r.w, y);
    }
    cairo_line_to(cr, r.Right(), r.Bottom());
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
}

void PaintPicture(cairo_t* cr, Rect r, Picture picture, int seed) {
    Random random(static_cast<std::uint64_t>(seed) * 7919 + 3);
    // The clip is what keeps the picture inside its opening: halos, mountain slopes and circles
    // are drawn past the edges on purpose or by chance. The restore at the end must match this
    // save, or later frames would be cut to this opening.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    // Round things and line widths scale with the shorter side, so they keep their shape and fit
    // in wide and tall openings alike.
    const double s = std::min(r.w, r.h);
    switch (picture) {
    case Picture::Hills: {
        Gradient(cr, r, Hex(0xf6c8a0), Hex(0xfbe8cf));
        Sun(cr, r.x + r.w * random.Range(0.25, 0.75), r.y + r.h * 0.38, s * 0.09, Hex(0xfff3d6));
        // Far to near: each ridge is filled down to the bottom, so the next, lower one must be
        // painted over it. In reverse order the far ridge would cover the nearer ones.
        Ridge(cr, r, r.y + r.h * 0.58, r.h * 0.06, random, Hex(0xc9a88f));
        Ridge(cr, r, r.y + r.h * 0.70, r.h * 0.07, random, Hex(0x9a8a6a));
        Ridge(cr, r, r.y + r.h * 0.84, r.h * 0.06, random, Hex(0x5f6b47));
        break;
    }
    case Picture::Sea: {
        const double horizon = r.y + r.h * 0.58;
        Gradient(cr, {r.x, r.y, r.w, horizon - r.y}, Hex(0x9cc3d8), Hex(0xf1dcc4));
        const double sunX = r.x + r.w * random.Range(0.3, 0.7);
        Sun(cr, sunX, horizon - s * 0.10, s * 0.075, Hex(0xfff1d8));
        Gradient(cr, {r.x, horizon, r.w, r.Bottom() - horizon}, Hex(0x5d8fa6), Hex(0x2f5d73));
        // Glitter under the sun, sharing its x. Going down, the strips widen from 0.06 to 0.22 of
        // the shorter side before the random factor, and fade from alpha 0.55 to 0.23. Steps of a
        // tenth of the water's height keep the ninth strip above the bottom edge.
        for (int i = 0; i < 9; ++i) {
            const double y = horizon + 3 + i * (r.Bottom() - horizon) / 10;
            const double half = s * (0.06 + 0.02 * i) * random.Range(0.6, 1.2);
            FillRect(cr, {sunX - half, y, 2 * half, 1.4}, Hex(0xfbe7c6), 0.55 - i * 0.04);
        }
        break;
    }
    case Picture::Mountains: {
        Gradient(cr, r, Hex(0x8fb4cf), Hex(0xe3eef2));
        for (int layer = 0; layer < 2; ++layer) {
            const Rgb rock = layer == 0 ? Hex(0x8a94a3) : Hex(0x5b6675);
            const double base = r.y + r.h * (layer == 0 ? 0.72 : 0.86);
            cairo_move_to(cr, r.x, r.Bottom());
            // The chain starts a tenth of the width left of the picture and ends at least as far
            // past the right, so the clip cuts through slopes and no bare gap shows at the sides.
            // Peaks 0.18 to 0.32 wide over a span of 1.2 make four to seven in a layer.
            double x = r.x - r.w * 0.1;
            while (x < r.Right() + r.w * 0.1) {
                const double peakW = r.w * random.Range(0.18, 0.32);
                // Near peaks are cut to 0.6 of the height so that they cannot hide the far tops:
                // the far ones reach 0.22 to 0.44 of the way down the picture, the near ones about
                // 0.56 to 0.69.
                const double peakH = r.h * random.Range(0.28, 0.5) * (layer == 0 ? 1.0 : 0.6);
                cairo_line_to(cr, x, base);
                cairo_line_to(cr, x + peakW / 2, base - peakH);
                x += peakW;
            }
            cairo_line_to(cr, r.Right() + r.w * 0.1, base);
            cairo_line_to(cr, r.Right(), r.Bottom());
            cairo_close_path(cr);
            SetColor(cr, rock);
            cairo_fill(cr);
        }
        Ridge(cr, r, r.y + r.h * 0.92, r.h * 0.03, random, Hex(0x3f5a43));
        break;
    }
    case Picture::Flowers: {
        Gradient(cr, r, Hex(0xf3ede0), Hex(0xe6dcc6));
        const Rgb petals[] = {Hex(0xd8796b), Hex(0xe7b75f), Hex(0xc4889b), Hex(0xe59a6b)};
        for (int i = 0; i < 7; ++i) {
            const double x = r.x + r.w * (0.15 + 0.7 * random.Uniform());
            const double top = r.y + r.h * random.Range(0.2, 0.55);
            cairo_move_to(cr, x + random.Range(-10, 10), r.Bottom());
            cairo_curve_to(cr, x, r.Bottom() - r.h * 0.3, x + random.Range(-8, 8), top + r.h * 0.2, x, top);
            cairo_set_line_width(cr, std::max(1.2, s * 0.012));
            SetColor(cr, Hex(0x6b8455));
            cairo_stroke(cr);
            const Rgb petal = petals[i % 4];
            const double pr = s * random.Range(0.045, 0.07);
            // Six petals a sixth of a turn apart, the whole head turned by i radians so that
            // neighbours differ. Petals start a quarter of pr from the centre, and the heart drawn
            // last, 0.45 of pr, covers that hole.
            for (int p = 0; p < 6; ++p) {
                const double a = p * M_PI / 3 + i;
                cairo_arc(cr, x + pr * std::cos(a), top + pr * std::sin(a), pr * 0.75, 0, 2 * M_PI);
                SetColor(cr, petal, 0.9);
                cairo_fill(cr);
            }
            cairo_arc(cr, x, top, pr * 0.45, 0, 2 * M_PI);
            SetColor(cr, Hex(0x7a5030));
            cairo_fill(cr);
        }
        break;
    }
    case Picture::Abstract: {
        FillRect(cr, r, Hex(0xefe6d2));
        const Rgb colors[] = {Hex(0xd07a4f), Hex(0x2f6f78), Hex(0xe2b457), Hex(0x2d2d2d), Hex(0xb9cbc1)};
        for (int i = 0; i < 5; ++i) {
            // Five steps through five colours use each one once, and the seed picks the start:
            // seed 9 gives 4, 0, 1, 2, 3.
            const Rgb c = colors[(i + seed) % 5];
            SetColor(cr, c, 0.92);
            const double x = r.x + r.w * random.Range(0.05, 0.7), y = r.y + r.h * random.Range(0.05, 0.7);
            // Even steps add a circle to the path and odd ones a rectangle; the one fill after the
            // branch paints either in the colour set above.
            if (i % 2 == 0) {
                cairo_arc(cr, x + s * 0.15, y + s * 0.15, s * random.Range(0.12, 0.24), 0, 2 * M_PI);
            } else {
                cairo_rectangle(cr, x, y, r.w * random.Range(0.2, 0.4), r.h * random.Range(0.15, 0.45));
            }
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, std::max(1.5, s * 0.015));
        SetColor(cr, Hex(0x2d2d2d));
        cairo_move_to(cr, r.x + r.w * 0.1, r.y + r.h * random.Range(0.6, 0.9));
        cairo_curve_to(cr, r.x + r.w * 0.4, r.y + r.h * 0.2, r.x + r.w * 0.6, r.y + r.h * 0.9, r.x + r.w * 0.9,
                       r.y + r.h * 0.3);
        cairo_stroke(cr);
        break;
    }
    case Picture::Night: {
        Gradient(cr, r, Hex(0x1d2b4a), Hex(0x4a5d80));
        // Stars keep to the upper 0.7 of the picture, just above the highest point the far ridge
        // can reach (0.78 - 0.06 = 0.72). The moon comes later so that it covers stars behind it.
        for (int i = 0; i < 60; ++i) {
            cairo_arc(cr, r.x + r.w * random.Uniform(), r.y + r.h * random.Uniform() * 0.7, random.Range(0.4, 1.2), 0,
                      2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 0.95, random.Range(0.4, 0.9));
            cairo_fill(cr);
        }
        Sun(cr, r.x + r.w * 0.72, r.y + r.h * 0.25, s * 0.07, Hex(0xf4edd6));
        Ridge(cr, r, r.y + r.h * 0.78, r.h * 0.06, random, Hex(0x27344c));
        Ridge(cr, r, r.y + r.h * 0.9, r.h * 0.04, random, Hex(0x151d2c));
        break;
    }
    case Picture::Meadow: {
        Gradient(cr, r, Hex(0xbcd9e6), Hex(0xeef4ea));
        Ridge(cr, r, r.y + r.h * 0.62, r.h * 0.04, random, Hex(0xa9c08a));
        Ridge(cr, r, r.y + r.h * 0.78, r.h * 0.05, random, Hex(0x7f9c5c));
        // A lone tree.
        const double tx = r.x + r.w * random.Range(0.3, 0.7), ty = r.y + r.h * 0.66;
        // The far ridge never dips below 0.62 + 0.04 = 0.66 of the height, which is where ty lies,
        // so the foot of the trunk stands on grass and not against the sky.
        FillRect(cr, {tx - s * 0.012, ty - s * 0.12, s * 0.024, s * 0.14}, Hex(0x5a4330));
        for (int i = 0; i < 5; ++i) {
            cairo_arc(cr, tx + s * random.Range(-0.07, 0.07), ty - s * random.Range(0.14, 0.24),
                      s * random.Range(0.06, 0.09), 0, 2 * M_PI);
            SetColor(cr, Mix(Hex(0x466b3a), Hex(0x6f9050), random.Uniform()));
            cairo_fill(cr);
        }
        break;
    }
    }
    cairo_restore(cr);
}

// ---- Frames ---------------------------------------------------------------------------------

struct MouldingColors {
    Rgb dark, light, lip;
};

// The switch has no default, so a compiler can warn when a Moulding lacks its case. The return
// after it serves only values outside the enum.
MouldingColors ColorsOf(Moulding m) {
    switch (m) {
    case Moulding::Walnut: return {Hex(0x3b2618), Hex(0x7d5638), Hex(0xc9a45c)};
    case Moulding::Gold: return {Hex(0x8a6424), Hex(0xe9c978), Hex(0x6b4a18)};
    case Moulding::Black: return {Hex(0x161616), Hex(0x4a4a4a), Hex(0x8a8a8a)};
    case Moulding::White: return {Hex(0xcfc9bd), Hex(0xfbf9f4), Hex(0xb8b0a2)};
    case Moulding::Oak: return {Hex(0x9a7448), Hex(0xd9b98a), Hex(0x6e5132)};
    case Moulding::Silver: return {Hex(0x7f848a), Hex(0xe3e6ea), Hex(0x5d6268)};
    }
    return {};
}

// Four mitred sides, each lit by its angle to a light in the top left; a profile runs
// across the width of each side (light ridge, darker cove).
void DrawMoulding(cairo_t* cr, Rect outer, double width, Moulding m) {
    const MouldingColors c = ColorsOf(m);
    const Rect inner = outer.Inset(width);
    // This order is shared by the switch and by the four gradient tests below; change all three
    // together or a side gets another side's light or direction.
    const double light[] = {1.0, 0.8, 0.45, 0.35};  // top, left, right, bottom
    for (int side = 0; side < 4; ++side) {
        cairo_save(cr);
        switch (side) {
        case 0:
            cairo_move_to(cr, outer.x, outer.y), cairo_line_to(cr, outer.Right(), outer.y);
            cairo_line_to(cr, inner.Right(), inner.y), cairo_line_to(cr, inner.x, inner.y);
            break;
        case 1:
            cairo_move_to(cr, outer.x, outer.y), cairo_line_to(cr, inner.x, inner.y);
            cairo_line_to(cr, inner.x, inner.Bottom()), cairo_line_to(cr, outer.x, outer.Bottom());
            break;
        case 2:
            cairo_move_to(cr, outer.Right(), outer.y), cairo_line_to(cr, outer.Right(), outer.Bottom());
            cairo_line_to(cr, inner.Right(), inner.Bottom()), cairo_line_to(cr, inner.Right(), inner.y);
            break;
        case 3:
            cairo_move_to(cr, outer.x, outer.Bottom()), cairo_line_to(cr, inner.x, inner.Bottom());
            cairo_line_to(cr, inner.Right(), inner.Bottom()), cairo_line_to(cr, outer.Right(), outer.Bottom());
            break;
        }
        cairo_close_path(cr);
        // Each side is painted through its own four-cornered clip, so the gradient can simply
        // flood it. A clip can only shrink, so without the save and restore around each side the
        // next one would have almost nothing left to paint.
        cairo_clip(cr);
        // Across the width: outer edge, ridge at 35 %, cove near the opening.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The gradient runs from the outer edge to the opening on every side, so stop 0 is always
        // the outside and the profile meets itself at the mitres.
        if (side == 0) x0 = x1 = 0, y0 = outer.y, y1 = inner.y;
        if (side == 3) x0 = x1 = 0, y0 = outer.Bottom(), y1 = inner.Bottom();
        if (side == 1) y0 = y1 = 0, x0 = outer.x, x1 = inner.x;
        if (side == 2) y0 = y1 = 0, x0 = outer.Right(), x1 = inner.Right();
        cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
        const double k = light[side];
        // k is the side's light. The ridge's mix factor is 1.0 on the top (k = 1) but about 0.71
        // on the bottom (k = 0.35), while edge and cove shrink in proportion to k, which makes the
        // lower sides darker and the moulding look raised.
        const Rgb edge = Mix(c.dark, c.light, 0.35 * k), ridge = Mix(c.dark, c.light, 0.55 + 0.45 * k),
                  cove = Mix(c.dark, c.light, 0.15 * k);
        cairo_pattern_add_color_stop_rgb(p, 0, edge.r, edge.g, edge.b);
        cairo_pattern_add_color_stop_rgb(p, 0.35, ridge.r, ridge.g, ridge.b);
        cairo_pattern_add_color_stop_rgb(p, 0.8, cove.r, cove.g, cove.b);
        cairo_pattern_add_color_stop_rgb(p, 1, edge.r, edge.g, edge.b);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_move_to(cr, outer.x, outer.y), cairo_line_to(cr, inner.x, inner.y);
    cairo_move_to(cr, outer.Right(), outer.y), cairo_line_to(cr, inner.Right(), inner.y);
    cairo_move_to(cr, outer.x, outer.Bottom()), cairo_line_to(cr, inner.x, inner.Bottom());
    cairo_move_to(cr, outer.Right(), outer.Bottom()), cairo_line_to(cr, inner.Right(), inner.Bottom());
    cairo_stroke(cr);
    // The path lies 0.75 outside the opening and the line is 1.5 wide, so the lip covers the
    // moulding's last 1.5 pixels and takes nothing from the mat or picture.
    cairo_rectangle(cr, inner.x - 0.75, inner.y - 0.75, inner.w + 1.5, inner.h + 1.5);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, c.lip);
    cairo_stroke(cr);
}

void DrawFramedPicture(cairo_t* cr, const FramedPicture& f) {
    // The shadow must come first, since the moulding then covers all but what falls outside the
    // frame. Its two sizes follow the border, with lower limits so that a thin frame still casts
    // one.
    SoftShadow(cr, f.outer, 1, std::max(5.0, f.border * 0.7), 0.42, std::max(3.0, f.border * 0.35));
    DrawMoulding(cr, f.outer, f.border, f.moulding);
    Rect opening = f.outer.Inset(f.border);
    if (f.mat > 0) {
        FillRect(cr, opening, Hex(0xf8f4ea));
        // Shadow the moulding casts on the mat.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, opening.y, 0, opening.y + 6);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.2, 0.15, 0.1, 0.25);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.15, 0.1, 0);
        cairo_rectangle(cr, opening.x, opening.y, opening.w, 6);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // From here the opening is the picture's own area. The bevel strips are laid around it, on
        // the mat, so a mat has to be wider than the 2.5 pixels they take.
        opening = opening.Inset(f.mat);
        // The mat's cut bevel: light on top and left, shaded below and right.
        const double b = 2.5;
        FillRect(cr, {opening.x - b, opening.y - b, opening.w + 2 * b, b}, Hex(0xfffdf8));
        FillRect(cr, {opening.x - b, opening.y, b, opening.h}, Hex(0xfbf8f0));
        FillRect(cr, {opening.x, opening.Bottom(), opening.w + b, b}, Hex(0xd9d0bf));
        FillRect(cr, {opening.Right(), opening.y - b, b, opening.h + b}, Hex(0xe3dbcc));
    }
    PaintPicture(cr, opening, f.picture, f.seed);
}

// ---- Layouts ----------------------------------------------------------------------------------

std::vector<SplashLayout> Layouts() {
    using enum Picture;
    using enum Moulding;
    // 40 + 720 + 40 makes the full width of 800, so text centred in this box is centred on the
    // screen.
    auto centred = [](double y, double h) { return Rect{40, y, 720, h}; };
    return {
        {"SplashScreen.jpg",
         Hex(0xf3efe7),
         {{{70, 222, 200, 250}, Walnut, 16, 24, Hills, 1},
          {{300, 192, 200, 300}, Gold, 18, 26, Flowers, 2},
          {{530, 222, 200, 250}, Black, 10, 28, Sea, 3}},
         // clang-format off
         centred(38, 90), Align::Center, 72, 0, 520},
        {"SplashScreen_2.jpg", Hex(0xe9eee6),
         // clang-format on
         {{{60, 70, 380, 300}, Oak, 20, 30, Meadow, 4}},
         // clang-format off
         {470, 150, 300, 90}, Align::Left, 64, 0, 500},
        {"SplashScreen_4.jpg", Hex(0xf1ebe4),
         // clang-format on
         {{{420, 50, 170, 210}, Gold, 14, 18, Abstract, 5},
          {{610, 70, 150, 150}, Black, 9, 20, Night, 6},
          {{420, 280, 150, 190}, White, 12, 18, Flowers, 7},
          {{590, 240, 170, 230}, Walnut, 14, 22, Mountains, 8}},
         // clang-format off
         {40, 200, 360, 90}, Align::Left, 66, 0, 0},
        {"SplashScreen_6.jpg", Hex(0xf4efe6),
         // clang-format on
         {{{90, 250, 170, 220}, Black, 10, 22, Abstract, 9},
          {{300, 190, 220, 280}, Walnut, 16, 26, Mountains, 10},
          {{560, 280, 150, 190}, Silver, 11, 20, Sea, 11}},
         // clang-format off
         centred(40, 90), Align::Center, 72, 470, 0},
        {"SplashScreen_8.jpg", Hex(0xeae6ee),
         // clang-format on
         {{{70, 180, 160, 220}, White, 12, 20, Night, 12},
          {{250, 180, 300, 220}, Gold, 16, 24, Hills, 13},
          {{570, 180, 160, 220}, White, 12, 20, Flowers, 14}},
         // clang-format off
         centred(420, 90), Align::Center, 70, 0, 0},
        {"SplashScreen_10.jpg", Hex(0xf3ece0),
         // clang-format on
         {{{80, 60, 640, 280}, Oak, 18, 32, Sea, 15}},
         // clang-format off
         centred(380, 90), Align::Center, 76, 0, 530},
        {"SplashScreen_12.jpg", Hex(0xeef2f2),
         // clang-format on
         {{{60, 150, 140, 140}, Black, 9, 16, Abstract, 16},
          {{220, 150, 140, 140}, Black, 9, 16, Meadow, 17},
          {{380, 150, 140, 140}, Black, 9, 16, Night, 18},
          {{60, 310, 140, 140}, Black, 9, 16, Flowers, 19},
          {{220, 310, 140, 140}, Black, 9, 16, Hills, 20},
          {{380, 310, 140, 140}, Black, 9, 16, Sea, 21}},
         {540, 222, 256, 180},
         Align::Left,
         58,
         0,
         0},
        {"SplashScreen_14.jpg",
         Hex(0xf5ece6),
         {{{110, 120, 260, 330}, Gold, 22, 30, Flowers, 22}, {{420, 170, 280, 220}, Walnut, 16, 26, Hills, 23}},
         centred(470, 80),
         Align::Center,
         64,
         0,
         0},
        {"SplashScreen_16.jpg",
         Hex(0xefeae0),
         {{{80, 260, 190, 150}, Silver, 10, 18, Mountains, 24},
          {{300, 210, 200, 200}, Oak, 14, 22, Abstract, 25},
          {{530, 240, 190, 170}, Walnut, 12, 20, Meadow, 26}},
         // clang-format off
         centred(52, 90), Align::Center, 72, 410, 0},
        {"SplashScreen_18.jpg", Hex(0xf2eee6),
         // clang-format on
         {{{60, 40, 200, 160}, White, 10, 18, Sea, 27},
          {{300, 90, 200, 250}, Black, 12, 24, Night, 28},
          {{540, 60, 200, 200}, Gold, 16, 22, Hills, 29},
          {{120, 240, 150, 180}, Walnut, 12, 18, Flowers, 30},
          {{540, 290, 170, 140}, Oak, 12, 16, Meadow, 31}},
         centred(440, 90),
         Align::Center,
         70,
         0,
         0},
    };
}

void DrawTitle(cairo_t* cr, const SplashLayout& l) {
    TextStyle name;
    name.px = l.titlePx;
    name.serif = true;
    name.italic = true;
    name.bold = true;
    name.color = palette::accent;
    name.align = l.align;
    const Rect box = l.title;
    // The lines below hang from this height, so the text block ends 1.2 x titlePx + 44 below
    // box.y. At 64 pixels from y 470 that is 590.8, just inside the 600 high picture; check this
    // sum when moving a title or enlarging it.
    const double nameH = name.px * 1.2;
    // A faint lift behind the letters so they read on any wall.
    TextStyle lift = name;
    // The copy is taken once the name's style is complete, so both drawings share size, face and
    // alignment and differ only in colour, alpha and a small offset. The pale one goes first, or
    // it would veil the letters.
    lift.color = palette::white;
    lift.alpha = 0.7;
    DrawText(cr, "Quillory", {box.x + 1, box.y + 1.5, box.w, nameH}, lift);
    DrawText(cr, "Quillory", {box.x, box.y, box.w, nameH}, name);
    TextStyle tag;
    tag.px = 17;
    tag.color = palette::ink;
    tag.align = l.align;
    DrawText(cr, "Your photos, beautifully framed",
             {box.x + (l.align == Align::Left ? 4 : 0), box.y + nameH + 2, box.w, 22}, tag);
    tag.px = 12.5;
    tag.color = palette::inkSoft;
    tag.letterSpacing = 1.5;
    DrawText(cr, "MORVANTA", {box.x + (l.align == Align::Left ? 5 : 0), box.y + nameH + 28, box.w, 16}, tag);
}

void DrawRoom(cairo_t* cr, const SplashLayout& l, int index) {
    // The wall's seed follows the row's index, so inserting a row changes the wall of every row
    // after it. The wall covers the whole canvas and has to precede the light, floor and ledge.
    PaintWall(cr, 800, 600, l.wall, 9100 + index, 0.03);
    // Soft light from the top left.
    cairo_pattern_t* light = cairo_pattern_create_radial(160, -80, 50, 160, -80, 900);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(light, 1, 0.3, 0.25, 0.2, 0.10);
    cairo_rectangle(cr, 0, 0, 800, 600);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    if (l.floorY > 0) {
        // A light skirting board and a pale oak floor, light enough for the version label.
        SoftShadow(cr, {-20, l.floorY, 840, 30}, 0, 4, 0.2, -2);
        FillRect(cr, {0, l.floorY, 800, 26}, Hex(0xfbf8f2));
        FillRect(cr, {0, l.floorY, 800, 2}, palette::white);
        FillRect(cr, {0, l.floorY + 24, 800, 2}, Hex(0xd6cdbd));
        Gradient(cr, {0, l.floorY + 26, 800, 600 - l.floorY - 26}, Hex(0xe6d7bf), Hex(0xefe4d2));
        Random grain(index);
        for (int i = 0; i < 18; ++i) {
            const double y = l.floorY + 30 + i * 5.5;
            if (y > 600) break;
            FillRect(cr, {0, y, 800, 0.8}, Hex(0xc8b595), 0.35);
        }
    }
    if (l.ledgeY > 0) {
        SoftShadow(cr, {40, l.ledgeY, 720, 12}, 1, 5, 0.35, 3);
        Gradient(cr, {40, l.ledgeY, 720, 12}, Hex(0xfdfbf7), Hex(0xe0d8ca));
        FillRect(cr, {40, l.ledgeY + 11, 720, 1}, Hex(0xc2b8a6));
    }
}

bool EncodeJpeg(const Canvas& canvas, std::vector<std::uint8_t>& out) {
    // Cairo may still hold drawing back; the flush has to come before the pixels are read
    // directly.
    cairo_surface_flush(canvas.Surface());
    const int w = canvas.Width(), h = canvas.Height();
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    const unsigned char* src = cairo_image_surface_get_data(canvas.Surface());
    const int srcStride = cairo_image_surface_get_stride(canvas.Surface());
    guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
    const int dstStride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
        for (int x = 0; x < w; ++x) {
            // Cairo packs a pixel in one 32-bit number, alpha highest and blue lowest, while the
            // pixbuf wants the bytes red, green, blue: 0xFFF3EFE7 becomes F3, EF, E7. Alpha is
            // dropped, which suits an opaque canvas only. Each side is stepped by its own row
            // stride, since rows may be padded.
            dst[y * dstStride + x * 3 + 0] = (row[x] >> 16) & 0xff;
            dst[y * dstStride + x * 3 + 1] = (row[x] >> 8) & 0xff;
            dst[y * dstStride + x * 3 + 2] = row[x] & 0xff;
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const bool ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &error, "quality", "90", nullptr);
    // The encoded bytes are in their own buffer, so the pixbuf can go now, on success and failure
    // alike.
    g_object_unref(pixbuf);
    if (!ok) {
        std::fprintf(stderr, "artgen: cannot encode a splash picture: %s\n", error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return false;
    }
    // Copied because the buffer belongs to GLib and must be released with g_free. On failure the
    // function returns before this, leaving out as it was.
    out.assign(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return true;
}

// The program writes "Version 6.24" in black in the box x 680, y 576, 120 x 24.
bool VersionCornerIsLight(const Canvas& canvas, const char* file) {
    for (int y = 576; y < 600; ++y)
        for (int x = 680; x < 800; ++x) {
            const std::uint32_t p = canvas.Pixel(x, y);
            // Weighted brightness from 0 to 1. A grey of 179 passes at 0.702 and one of 178 fails
            // at 0.698; a single dark pixel rejects the picture, so frames and title text must
            // stay out of this box.
            const double luma = (0.299 * ((p >> 16) & 0xff) + 0.587 * ((p >> 8) & 0xff) + 0.114 * (p & 0xff)) / 255;
            if (luma < 0.7) {
                std::fprintf(stderr, "artgen: %s: the version label's corner is too dark at (%d, %d)\n", file, x, y);
                return false;
            }
        }
    return true;
}

}  // namespace

Canvas PaintSplash(int index) {
    const std::vector<SplashLayout> layouts = Layouts();
    // An index past the table wraps round: with ten rows, 12 takes row 2. DrawRoom still gets 12
    // and so paints a different wall grain seed. The vector must stay alive here, because l refers
    // into it.
    const SplashLayout& l = layouts[static_cast<std::size_t>(index) % layouts.size()];
    Canvas canvas(800, 600);
    cairo_t* cr = canvas.Cr();
    DrawRoom(cr, l, index);
    for (const FramedPicture& f : l.frames) DrawFramedPicture(cr, f);
    DrawTitle(cr, l);
    return canvas;
}

}  // namespace artgen::ui

namespace artgen {

bool GenerateSplashScreens(const std::string& outputFolder) {
    using namespace ui;
    // PaintSplash builds the same table again, so index i there is the row whose file name is used
    // here.
    const std::vector<SplashLayout> layouts = Layouts();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        Canvas canvas = PaintSplash(static_cast<int>(i));
        // Checked on the canvas, before JPEG loss alters the pixels and before this file is
        // written. Pictures finished earlier in the loop stay on disk when a later one fails.
        if (!VersionCornerIsLight(canvas, layouts[i].file)) return false;
        std::vector<std::uint8_t> jpeg;
        if (!EncodeJpeg(canvas, jpeg)) return false;
        if (!WriteLooseFile(outputFolder + "/GameArt/" + layouts[i].file, jpeg)) return false;
    }
    return true;
}

}  // namespace artgen

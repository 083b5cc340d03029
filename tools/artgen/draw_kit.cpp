/*
 * Paints the basic shapes, textures, text, button faces and line icons that larger pictures are
 * composed from, all onto a Cairo context handed in by the caller. The result stays on the surface
 * behind that context, which a Canvas can own, and can then be read pixel by pixel or encoded to
 * PNG bytes in memory. Larger helpers build on smaller ones: a raised button is a blurred shadow
 * with fills and strokes of one shared rounded path on top. Path helpers only append to the
 * context's current path, so their caller must fill, stroke or clip afterwards.
 */
#include "draw_kit.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace artgen::ui {

// Linear blend per channel: t = 0 gives a, t = 1 gives b. t is not clamped, so a value outside
// 0..1 extrapolates past the two colours.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// ---- Canvas ----------------------------------------------------------------------------

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    // A new ARGB32 surface starts fully transparent, so whatever is not painted keeps zero alpha.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
    // Both pointers are null in a canvas that has been moved from, hence the checks. The context
    // holds its own reference to the surface, and Canvas releases one reference to each.
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// Taking the pointers and leaving null behind keeps a single owner, so the destructor of the
// moved-from canvas releases nothing. That canvas keeps its width and height but has no surface
// left to draw on.
Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)),
      width_(other.width_),
      height_(other.height_) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    // Without the self-assignment check, the canvas would destroy its own surface and then take
    // over the dangling pointers.
    if (this != &other) {
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
        width_ = other.width_;
        height_ = other.height_;
    }
    return *this;
}

// The coordinates are not checked, so x must lie in 0..width-1 and y in 0..height-1. The stride is
// in bytes and may exceed width * 4, which is why the row offset uses it. Cairo stores ARGB32 as
// native-endian 32-bit words, so one whole-word read gives the same layout on any byte order.
std::uint32_t Canvas::Pixel(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

// Cairo calls this repeatedly with successive chunks of the file. Each chunk goes at the end of
// the vector passed as closure, so the order of the calls is the order of the bytes.
static cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface) {
    std::vector<std::uint8_t> bytes;
    cairo_surface_flush(surface);
    cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
    return bytes;
}

// The shifts and xors would keep a zero state at zero for ever, so the constructor adds 1 and seed
// 0 starts from state 1. The multiplication shapes only the returned value, not the stored state,
// and the upper 32 bits of the product are the ones handed out.
std::uint32_t Random::Next() {
    // xorshift64*: small, fast and the same on every machine.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// ---- Shapes ----------------------------------------------------------------------------

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// All four corners share one radius; the four-radius overload does the limiting.
void RoundedRectPath(cairo_t* cr, Rect r, double radius) { RoundedRectPath(cr, r, radius, radius, radius, radius); }

// Each radius is cut to half the shorter side so that neighbouring arcs cannot overlap: an 18 x 14
// box asked for radius 9 gets 7. The path is appended, not started afresh, so several boxes can be
// collected before one stroke.
void RoundedRectPath(cairo_t* cr, Rect r, double tl, double tr, double br, double bl) {
    const double limit = std::min(r.w, r.h) / 2;
    tl = std::min(tl, limit), tr = std::min(tr, limit), br = std::min(br, limit), bl = std::min(bl, limit);
    // Starts a separate sub-path, otherwise Cairo would draw a line from the previous current
    // point to the first arc. The straight sides come from the same rule: each later arc is joined
    // to the end of the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.x + r.w - tr, r.y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, r.x + r.w - br, r.y + r.h - br, br, 0, M_PI / 2);
    cairo_arc(cr, r.x + bl, r.y + r.h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + tl, r.y + tl, tl, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void FillRect(cairo_t* cr, Rect r, Rgb color, double alpha) {
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    SetColor(cr, color, alpha);
    cairo_fill(cr);
}

// Three box-blur passes over an A8 mask approximate a Gaussian.
static void BlurMask(cairo_surface_t* mask, int radius) {
    // A radius below 1 would average each pixel with itself alone, so the mask is left as it is.
    if (radius < 1) return;
    // Cairo needs the flush before its pixels are touched directly, and the mark_dirty at the end
    // so that it notices the change.
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    // One scratch line serves both rows and columns, so it is sized for the longer side.
    std::vector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + y * stride;
            // The original values are copied out because the row is overwritten in place while the
            // moving window still needs the old pixels to the left of x.
            for (int x = 0; x < w; ++x) line[x] = row[x];
            int sum = 0;
            // Fills the window for x = 0. Positions beyond an edge repeat the edge pixel, so the
            // window always holds 2 * radius + 1 samples.
            for (int x = -radius; x <= radius; ++x) sum += line[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                row[x] = static_cast<unsigned char>(sum / (2 * radius + 1));
                // Slides the window by one instead of summing it again, which keeps the cost per
                // pixel independent of the radius. With radius 2 at x = 5 the window covers 3..7;
                // moving on adds pixel 8 and drops pixel 3.
                sum += line[std::min(x + radius + 1, w - 1)] - line[std::max(x - radius, 0)];
            }
        }
        // The same sliding average down each column. Blurring rows and then columns equals a
        // square box blur at far less work.
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) line[y] = data[y * stride + x];
            int sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += line[std::clamp(y, 0, h - 1)];
            for (int y = 0; y < h; ++y) {
                data[y * stride + x] = static_cast<unsigned char>(sum / (2 * radius + 1));
                sum += line[std::min(y + radius + 1, h - 1)] - line[std::max(y - radius, 0)];
            }
        }
    }
    cairo_surface_mark_dirty(mask);
}

// Draws the shape opaque into a separate alpha mask, blurs it, then paints one warm brown through
// the mask, so alpha sets the strength and the blur only the falloff. The middle of the shape is
// painted too, so the shadow has to go down before the face that covers it.
void SoftShadow(cairo_t* cr, Rect r, double radius, double spread, double alpha, double dy) {
    // The margin gives the blur room to fade out inside the mask. For a spread of 3.2 it is
    // ceil(6.4) + 2 = 9 pixels, while the blur radius is round(3.2 / 1.7) = 2 and its three passes
    // reach 6 pixels.
    const int pad = static_cast<int>(std::ceil(spread * 2)) + 2;
    const int w = static_cast<int>(std::ceil(r.w)) + 2 * pad, h = static_cast<int>(std::ceil(r.h)) + 2 * pad;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    RoundedRectPath(m, {double(pad), double(pad), r.w, r.h}, radius);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    BlurMask(mask, std::max(1, static_cast<int>(std::lround(spread / 1.7))));
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.24, 0.19, 0.12, alpha);
    // Subtracting the margin puts the blurred shape back over r, and dy then shifts it down. Any
    // fractional part of r.x or r.y is applied here, since the mask itself is drawn at a
    // whole-pixel offset.
    cairo_mask_surface(cr, mask, r.x - pad, r.y - pad + dy);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// Smooth value noise from a position hash, so that any crop of a wall matches the wall.
static double Hash2(int x, int y, std::uint64_t seed) {
    // Multiplying each input by its own large constant keeps (x, y) and (y, x) from colliding; the
    // shifts and the second multiplication then spread the bits so that neighbouring positions
    // look unrelated.
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B1ull ^ static_cast<std::uint64_t>(y) * 0x85EBCA77ull ^
                      seed * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    // The low 24 bits divided by 2^24 give a value from 0 up to, but not including, 1.
    return (h & 0xffffff) / 16777216.0;
}

static double ValueNoise(double x, double y, std::uint64_t seed) {
    // floor rather than a plain cast, so that negative coordinates also round down and the
    // fractions stay in 0..1.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // Smoothstep easing: the slope is zero at both ends, so no creases show along the lattice
    // lines. A fraction of 0.25 becomes 0.0625 * 2.5 = 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // The four lattice corners around the point are blended first across, then down. Cells that
    // touch share corner values, which makes the noise continuous.
    const double a = Hash2(xi, yi, seed), b = Hash2(xi + 1, yi, seed);
    const double c = Hash2(xi, yi + 1, seed), d = Hash2(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

void PaintWall(cairo_t* cr, int width, int height, Rgb base, std::uint64_t seed, double grain) {
    cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(tex);
    const int stride = cairo_image_surface_get_stride(tex);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Three layers, each centred on zero: broad blotches about 90 x 70 pixels, narrow
            // streaks taller than wide, and a separate value per pixel. The seed offsets keep the
            // layers from repeating one another's pattern.
            const double mottle = ValueNoise(x / 90.0, y / 70.0, seed) - 0.5;
            const double fibre = ValueNoise(x / 3.0, y / 11.0, seed + 7) - 0.5;
            const double speck = Hash2(x, y, seed + 13) - 0.5;
            // One factor scales all three channels, so the grain changes brightness and not hue.
            // The layers add up to at most 0.6 + 0.3 + 0.25 = 1.15 times grain; at the default
            // 0.018 a channel of 243 stays within about 5 steps of its base.
            const double k = 1 + grain * (1.2 * mottle + 0.6 * fibre + 0.5 * speck);
            auto channel = [k](double v) {
                // Adding 0.5 rounds to nearest. The clamp matters for light bases, where a value
                // above 255 would spill into the next channel's bits.
                return static_cast<std::uint32_t>(std::clamp(v * k * 255.0 + 0.5, 0.0, 255.0));
            };
            row[x] = (channel(base.r) << 16) | (channel(base.g) << 8) | channel(base.b);
        }
    }
    cairo_surface_mark_dirty(tex);
    cairo_save(cr);
    cairo_set_source_surface(cr, tex, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(tex);
}

void RecessedPanel(cairo_t* cr, Rect r, double radius, Rgb fill) {
    cairo_save(cr);
    // The light lower-right lip, then the well itself.
    RoundedRectPath(cr, r.Moved(0.5, 1), radius);
    SetColor(cr, palette::white, 0.75);
    cairo_fill(cr);
    RoundedRectPath(cr, r, radius);
    SetColor(cr, fill);
    // The path is kept after the fill because the clip on the next line uses the same outline.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // Inner shadow: a blurred ring outside the well, seen only through the clip.
    for (int i = 0; i < 6; ++i) {
        // Each ring grows by one pixel, moves slightly down and right, and gets fainter, from
        // 0.085 to 0.025. The shift pushes the rings into the well at the top and left and out of
        // it at the bottom. Along the top, ring 0 is centred 1.2 pixels inside, ring 2 sits 0.3
        // outside but still shades 0.7 pixel through its 2-pixel width, and ring 3 falls wholly
        // outside.
        RoundedRectPath(cr, r.Moved(0.6, 1.2 + i * 0.25).Inset(-i * 1.0), radius + i);
        cairo_set_line_width(cr, 2.0);
        SetColor(cr, Hex(0x3d3020), 0.085 - i * 0.012);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // The clip is gone by now, so the outline is drawn whole. Insetting by half the line width
    // puts a 1-pixel line exactly on the outermost pixels when r has whole coordinates.
    RoundedRectPath(cr, r.Inset(0.5), radius);
    cairo_set_line_width(cr, 1);
    SetColor(cr, Hex(0xbfb4a2), 0.9);
    cairo_stroke(cr);
}

// ---- Text -------------------------------------------------------------------------------

static PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double width) {
    // The layout belongs to the caller, who must release it with g_object_unref. A width of 0 or
    // less means no wrapping.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // With metric hinting off, glyph advances are not rounded to whole pixels, so spacing stays
    // even at small sizes.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    // Pango does not notice changes to the context by itself; this makes the layout drop what it
    // computed under the old options.
    pango_layout_context_changed(layout);
    cairo_font_options_destroy(options);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font,
                                      style.serif ? "Liberation Serif,DejaVu Serif" : "Liberation Sans,DejaVu Sans");
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, so the text does not depend on a screen resolution
    // setting. Pango counts in 1/1024 units: 14 pixels becomes 14336.
    pango_font_description_set_absolute_size(font, style.px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (style.letterSpacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        // The list takes ownership of the attribute, and the layout takes its own reference to the
        // list, so only the list is released here.
        pango_attr_list_insert(attrs,
                               pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // Breaks fall only between words, so a single word wider than the box sticks out of it.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    pango_layout_set_alignment(layout, style.align == Align::Left     ? PANGO_ALIGN_LEFT
                                       : style.align == Align::Center ? PANGO_ALIGN_CENTER
                                                                      : PANGO_ALIGN_RIGHT);
    // A length of -1 reads up to the terminating zero; Pango expects the text as UTF-8.
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

double DrawText(cairo_t* cr, const std::string& text, Rect box, const TextStyle& style) {
    PangoLayout* layout = MakeLayout(cr, text, style, box.w);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // A box without height means top-aligned text. Otherwise the spare height is halved: a box at
    // y = 10 of height 40 with text 18 high starts at 21. Text taller than the box overflows
    // equally above and below.
    const double y = box.h > 0 ? box.y + (box.h - logical.height) / 2.0 : box.y;
    cairo_save(cr);
    SetColor(cr, style.color, style.alpha);
    // The origin is the left edge for every alignment, because the layout has the box's width and
    // places its lines within it.
    cairo_move_to(cr, box.x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return logical.height;
}

// Measures unwrapped text by its logical extent, which counts advances and spaces and not just
// inked pixels. With line breaks in the text, the widest line decides.
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = MakeLayout(cr, text, style, 0);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

// ---- Buttons ----------------------------------------------------------------------------

static void FacePath(cairo_t* cr, Rect r, double radius, Corners c) {
    RoundedRectPath(cr, r, c.tl ? radius : 1, c.tr ? radius : 1, c.br ? radius : 1, c.bl ? radius : 1);
}

// Uses the same path that ButtonFace fills, so a mask made from it matches the face itself; the
// soft shadow of the raised look spreads beyond it.
void ButtonFacePath(cairo_t* cr, Rect face, double radius, Corners corners) { FacePath(cr, face, radius, corners); }

void ButtonFace(cairo_t* cr, Rect face, double radius, Look look, Corners corners) {
    cairo_save(cr);
    if (look == Look::Normal) {
        SoftShadow(cr, face, radius, 3.2, 0.26, 1.6);
        FacePath(cr, face, radius, corners);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, face.y, 0, face.Bottom());
        cairo_pattern_add_color_stop_rgb(fill, 0, 1.0, 0.995, 0.985);
        cairo_pattern_add_color_stop_rgb(fill, 1, 0.925, 0.905, 0.870);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        // The context still holds its own reference while the pattern is its source, so releasing
        // ours straight after use is fine.
        cairo_pattern_destroy(fill);
        // The one-pixel highlight along the top.
        FacePath(cr, face.Inset(1.5), std::max(1.0, radius - 1.5), corners);
        // The white fades out halfway down, so the highlight shows on the top and upper sides
        // only. Its path is inset by 1.5 because the outermost pixel belongs to the edge line
        // drawn next.
        cairo_pattern_t* glint = cairo_pattern_create_linear(0, face.y, 0, face.y + face.h * 0.5);
        cairo_pattern_add_color_stop_rgba(glint, 0, 1, 1, 1, 1.0);
        cairo_pattern_add_color_stop_rgba(glint, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, glint);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_pattern_destroy(glint);
        // Drawn last so that the edge lies over the fill. It reuses the line width of 1 set for
        // the highlight.
        FacePath(cr, face.Inset(0.5), radius, corners);
        cairo_pattern_t* edge = cairo_pattern_create_linear(0, face.y, 0, face.Bottom());
        cairo_pattern_add_color_stop_rgb(edge, 0, 0.79, 0.76, 0.70);
        cairo_pattern_add_color_stop_rgb(edge, 1, 0.66, 0.62, 0.55);
        cairo_set_source(cr, edge);
        cairo_stroke(cr);
        cairo_pattern_destroy(edge);
    } else {
        // Sunk in: a light lip below, the accent fill darker at the top, an inner shadow.
        FacePath(cr, face.Moved(0, 1), radius, corners);
        SetColor(cr, palette::white, 0.7);
        cairo_fill(cr);
        FacePath(cr, face, radius, corners);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, face.y, 0, face.Bottom());
        // A quarter of the way from the deep accent to a darker teal: red goes from 22 towards 12
        // and lands on 19.5. The gradient then runs down to the plain accent, whose red is 31.
        const Rgb top = Mix(palette::accentDeep, Hex(0x0c3439), 0.25), bottom = palette::accent;
        cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, fill);
        // The outline is kept for the clip, which confines the following strokes to the face.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        cairo_clip(cr);
        for (int i = 0; i < 4; ++i) {
            FacePath(cr, face.Moved(0, -1.5 + i * 0.8).Inset(-1.0 - i * 0.4), radius + 1, corners);
            cairo_set_line_width(cr, 3.0);
            cairo_set_source_rgba(cr, 0, 0.05, 0.07, 0.13);
            cairo_stroke(cr);
        }
        cairo_reset_clip(cr);
        FacePath(cr, face.Inset(0.5), radius, corners);
        cairo_set_line_width(cr, 1);
        SetColor(cr, Hex(0x0f4147));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

Rgb ContentColor(Look look) { return look == Look::Normal ? palette::ink : palette::white; }
Rgb IconColor(Look look) { return look == Look::Normal ? palette::accent : palette::white; }

// ---- Icons (drawn on a 24-unit grid) -----------------------------------------------------

static const double kDots[] = {1.5, 2.2};

// Appends a separate open segment and draws nothing, so many calls can share one stroke.
static void Line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

static void Arrowhead(cairo_t* cr, double x, double y, double angle, double len = 3.6) {
    cairo_move_to(cr, x + len * std::cos(angle + 2.5), y + len * std::sin(angle + 2.5));
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + len * std::cos(angle - 2.5), y + len * std::sin(angle - 2.5));
}

static void Magnifier(cairo_t* cr, bool plus) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10, 10, 6.5, 0, 2 * M_PI);
    // The handle starts about 6.8 units from the lens centre, just outside the rim of radius 6.5.
    Line(cr, 14.8, 14.8, 20.5, 20.5);
    Line(cr, 7, 10, 13, 10);
    if (plus) Line(cr, 10, 7, 10, 13);
}

// Each case leaves its last path pending, and the shared ending strokes it, or fills it when
// fillDots is set. A new icon that mixes outlines with filled dots must therefore stroke the
// outlines itself before adding the dots.
void DrawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, Rgb color, double stroke) {
    if (icon == Icon::None) return;
    cairo_save(cr);
    const double k = size / 24.0;
    // The shift comes before the scaling because it is in the caller's units, while the shapes
    // after it are in grid units.
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    cairo_scale(cr, k, k);
    // Dividing by the scale keeps the stroke in the caller's units at any icon size: at size 48
    // the scale is 2, so 1.8 becomes 0.9 grid units and is drawn 1.8 wide.
    cairo_set_line_width(cr, stroke / k);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, color);
    bool fillDots = false;
    switch (icon) {
    case Icon::Photo:
        RoundedRectPath(cr, {3, 5, 18, 14}, 2);
        cairo_move_to(cr, 4, 17);
        cairo_line_to(cr, 9.5, 11);
        cairo_line_to(cr, 13, 14.5);
        cairo_line_to(cr, 15.5, 12);
        cairo_line_to(cr, 20, 16.5);
        // Keeps the sun from being joined to the end of the hill line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 16, 9, 1.6, 0, 2 * M_PI);
        break;
    case Icon::Frame:
        cairo_rectangle(cr, 3, 3, 18, 18);
        cairo_rectangle(cr, 7.5, 7.5, 9, 9);
        Line(cr, 3, 3, 7.5, 7.5), Line(cr, 21, 3, 16.5, 7.5);
        Line(cr, 3, 21, 7.5, 16.5), Line(cr, 21, 21, 16.5, 16.5);
        break;
    case Icon::AddFrames:
        cairo_rectangle(cr, 3, 6, 13, 13);
        cairo_rectangle(cr, 6.5, 9.5, 6, 6);
        Line(cr, 19.5, 2.5, 19.5, 9.5), Line(cr, 16, 6, 23, 6);
        break;
    case Icon::Projects:
        RoundedRectPath(cr, {3, 4, 8, 7}, 1.2);
        RoundedRectPath(cr, {13, 4, 8, 7}, 1.2);
        RoundedRectPath(cr, {3, 13, 8, 7}, 1.2);
        RoundedRectPath(cr, {13, 13, 8, 7}, 1.2);
        break;
    case Icon::Options:
        Line(cr, 4, 7, 20, 7), Line(cr, 4, 12, 20, 12), Line(cr, 4, 17, 20, 17);
        // The slider lines are stroked now, because the shared ending only fills the knobs and
        // open lines would not survive a fill.
        cairo_stroke(cr);
        for (auto [x, y] : {std::pair{9.0, 7.0}, {15.0, 12.0}, {7.0, 17.0}}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 2.4, 0, 2 * M_PI);
        }
        fillDots = true;
        break;
    case Icon::Exit:
        cairo_move_to(cr, 13, 4);
        cairo_line_to(cr, 5, 4);
        cairo_line_to(cr, 5, 20);
        cairo_line_to(cr, 13, 20);
        Line(cr, 10, 12, 21, 12);
        Arrowhead(cr, 21, 12, 0);
        break;
    case Icon::Matte:
        // A drop of colour with a small shine.
        cairo_move_to(cr, 12, 3);
        cairo_curve_to(cr, 15, 8, 19, 11.5, 19, 15);
        cairo_curve_to(cr, 19, 19, 15.8, 21.5, 12, 21.5);
        cairo_curve_to(cr, 8.2, 21.5, 5, 19, 5, 15);
        cairo_curve_to(cr, 5, 11.5, 9, 8, 12, 3);
        cairo_close_path(cr);
        cairo_move_to(cr, 8.6, 15.5);
        cairo_curve_to(cr, 8.6, 17.5, 9.8, 18.6, 11.5, 18.8);
        break;
    case Icon::Text:
        Line(cr, 5, 5, 19, 5), Line(cr, 12, 5, 12, 20), Line(cr, 9, 20, 15, 20);
        Line(cr, 5, 5, 5, 7.5), Line(cr, 19, 5, 19, 7.5);
        break;
    case Icon::FlipH:
        cairo_set_dash(cr, kDots, 2, 0);
        Line(cr, 12, 2.5, 12, 21.5);
        // Dashes take effect when stroking, so the dotted axis is drawn and the dash cleared
        // before the solid triangles are added.
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_move_to(cr, 9.5, 6), cairo_line_to(cr, 9.5, 18), cairo_line_to(cr, 3, 12), cairo_close_path(cr);
        cairo_move_to(cr, 14.5, 6), cairo_line_to(cr, 14.5, 18), cairo_line_to(cr, 21, 12), cairo_close_path(cr);
        break;
    case Icon::FlipV:
        cairo_set_dash(cr, kDots, 2, 0);
        Line(cr, 2.5, 12, 21.5, 12);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_move_to(cr, 6, 9.5), cairo_line_to(cr, 18, 9.5), cairo_line_to(cr, 12, 3), cairo_close_path(cr);
        cairo_move_to(cr, 6, 14.5), cairo_line_to(cr, 18, 14.5), cairo_line_to(cr, 12, 21), cairo_close_path(cr);
        break;
    case Icon::Rotate:
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 12, 7.5, -M_PI * 0.95, -M_PI * 0.15);
        // The tip sits at the end of the arc, and the head turns slightly further inward than the
        // tangent (0.38 against 0.35 pi), to suit the curve. The second arc and head are this pair
        // turned by half a circle.
        Arrowhead(cr, 12 + 7.5 * std::cos(-M_PI * 0.15), 12 + 7.5 * std::sin(-M_PI * 0.15), M_PI * 0.38);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 12, 7.5, M_PI * 0.05, M_PI * 0.85);
        Arrowhead(cr, 12 + 7.5 * std::cos(M_PI * 0.85), 12 + 7.5 * std::sin(M_PI * 0.85), M_PI * 1.38);
        break;
    case Icon::ZoomIn: Magnifier(cr, true); break;
    case Icon::ZoomOut: Magnifier(cr, false); break;
    case Icon::ChevronLeft: cairo_move_to(cr, 15, 5), cairo_line_to(cr, 8, 12), cairo_line_to(cr, 15, 19); break;
    case Icon::ChevronRight: cairo_move_to(cr, 9, 5), cairo_line_to(cr, 16, 12), cairo_line_to(cr, 9, 19); break;
    case Icon::Save:
    case Icon::SaveHighRes:
        cairo_move_to(cr, 4, 4), cairo_line_to(cr, 17, 4), cairo_line_to(cr, 20, 7);
        cairo_line_to(cr, 20, 20), cairo_line_to(cr, 4, 20), cairo_close_path(cr);
        cairo_rectangle(cr, 8, 4, 7, 5);
        cairo_rectangle(cr, 7, 13, 10, 7);
        if (icon == Icon::SaveHighRes) {
            cairo_stroke(cr);
            // A small sparkle for "high resolution".
            cairo_move_to(cr, 21, 13), cairo_line_to(cr, 21, 23);
            cairo_move_to(cr, 16, 18), cairo_line_to(cr, 26, 18);
        }
        break;
    case Icon::Wallpaper:
        RoundedRectPath(cr, {2.5, 4, 19, 13}, 1.5);
        Line(cr, 12, 17, 12, 20.5), Line(cr, 8, 20.5, 16, 20.5);
        cairo_move_to(cr, 5, 15), cairo_line_to(cr, 10, 10), cairo_line_to(cr, 13, 13);
        cairo_line_to(cr, 15, 11), cairo_line_to(cr, 19, 15);
        break;
    case Icon::Email:
        RoundedRectPath(cr, {3, 6, 18, 12}, 1.5);
        cairo_move_to(cr, 3.5, 7), cairo_line_to(cr, 12, 13.5), cairo_line_to(cr, 20.5, 7);
        break;
    case Icon::Print:
        cairo_rectangle(cr, 7, 3, 10, 5);
        RoundedRectPath(cr, {3, 8, 18, 9}, 1.5);
        cairo_rectangle(cr, 7, 13, 10, 8);
        Line(cr, 9.5, 16.5, 14.5, 16.5);
        break;
    case Icon::Back:
        Line(cr, 5, 12, 19, 12);
        Arrowhead(cr, 5, 12, M_PI, 5.5);
        break;
    case Icon::Check: cairo_move_to(cr, 4.5, 12.5), cairo_line_to(cr, 9.5, 17.5), cairo_line_to(cr, 19.5, 6.5); break;
    case Icon::Cross: Line(cr, 6, 6, 18, 18), Line(cr, 18, 6, 6, 18); break;
    case Icon::Palette:
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 12, 9, 0.35 * M_PI, 2.25 * M_PI);
        cairo_curve_to(cr, 17.5, 16, 14, 15.5, 14.5, 19);
        cairo_curve_to(cr, 14.8, 20.5, 13.5, 21, 12, 21);
        // Strokes the outline before the paint dots, which are filled at the end.
        cairo_stroke(cr);
        for (auto [x, y] : {std::pair{8.0, 9.0}, {12.5, 7.0}, {16.5, 9.5}, {7.5, 13.5}}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 1.5, 0, 2 * M_PI);
        }
        fillDots = true;
        break;
    case Icon::FullScreen:
        cairo_move_to(cr, 3, 9), cairo_line_to(cr, 3, 3), cairo_line_to(cr, 9, 3);
        cairo_move_to(cr, 15, 3), cairo_line_to(cr, 21, 3), cairo_line_to(cr, 21, 9);
        cairo_move_to(cr, 21, 15), cairo_line_to(cr, 21, 21), cairo_line_to(cr, 15, 21);
        cairo_move_to(cr, 9, 21), cairo_line_to(cr, 3, 21), cairo_line_to(cr, 3, 15);
        break;
    case Icon::Windowed:
        RoundedRectPath(cr, {3, 5, 18, 14}, 1.5);
        Line(cr, 3, 9, 21, 9);
        break;
    case Icon::Folder:
        cairo_move_to(cr, 3, 6), cairo_line_to(cr, 9, 6), cairo_line_to(cr, 11, 8.5);
        cairo_line_to(cr, 21, 8.5), cairo_line_to(cr, 21, 19), cairo_line_to(cr, 3, 19), cairo_close_path(cr);
        break;
    case Icon::Globe:
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_save(cr);
        cairo_translate(cr, 12, 12);
        // Squashes the circle into a meridian with a half-width of 9 * 0.42 = 3.78. The path
        // survives the restore, but the scaling does not, so the later stroke has an even width
        // all round.
        cairo_scale(cr, 0.42, 1);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
        cairo_restore(cr);
        Line(cr, 3, 12, 21, 12);
        Line(cr, 4.5, 7.5, 19.5, 7.5), Line(cr, 4.5, 16.5, 19.5, 16.5);
        break;
    case Icon::Updates:
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 12, 8, -M_PI * 0.5, M_PI * 1.2);
        Arrowhead(cr, 12, 4, 0);
        Line(cr, 12, 8, 12, 13), Line(cr, 12, 13, 15, 15);
        break;
    case Icon::Support:
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_move_to(cr, 9, 9.5);
        cairo_curve_to(cr, 9, 6, 15, 6, 15, 9.5);
        cairo_curve_to(cr, 15, 12, 12, 11.8, 12, 14.5);
        // The ring and the hook are stroked here; only the dot of the question mark is left for
        // the fill.
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, 17.6, 1.2, 0, 2 * M_PI);
        fillDots = true;
        break;
    case Icon::Trash:
        Line(cr, 4, 6, 20, 6), Line(cr, 9.5, 6, 10, 3.5), Line(cr, 10, 3.5, 14, 3.5), Line(cr, 14, 3.5, 14.5, 6);
        cairo_move_to(cr, 6, 6), cairo_line_to(cr, 7, 21), cairo_line_to(cr, 17, 21), cairo_line_to(cr, 18, 6);
        Line(cr, 10, 10, 10.3, 17.5), Line(cr, 14, 10, 13.7, 17.5);
        break;
    case Icon::Portrait: RoundedRectPath(cr, {6.5, 3, 11, 18}, 1.5); break;
    case Icon::Landscape: RoundedRectPath(cr, {3, 6.5, 18, 11}, 1.5); break;
    // Already handled by the early return; the case keeps the switch complete over the
    // enumeration.
    case Icon::None: break;
    }
    if (fillDots)
        cairo_fill(cr);
    else
        cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawMark(cairo_t* cr, double x, double y, double size, Rgb color) {
    // A tiny framed landscape: the frame in the accent, a white mat, hills and a sun.
    cairo_save(cr);
    // Here (x, y) is the top-left corner, unlike DrawIcon, which takes a centre. The 24-unit grid
    // is scaled to size, so at 48 the 4-unit frame border comes out 8 wide.
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 24.0, size / 24.0);
    RoundedRectPath(cr, {1, 1, 22, 22}, 4);
    SetColor(cr, color);
    cairo_fill(cr);
    // Painted from back to front: this white mat covers the middle of the coloured square, and the
    // hills and sun go on top in the frame's colour.
    RoundedRectPath(cr, {5, 5, 14, 14}, 1);
    SetColor(cr, palette::white);
    cairo_fill(cr);
    cairo_move_to(cr, 6.2, 17.8);
    cairo_line_to(cr, 10.2, 11.6);
    cairo_line_to(cr, 12.8, 14.6);
    cairo_line_to(cr, 14.8, 12.6);
    cairo_line_to(cr, 17.8, 17.8);
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
    // No new sub-path is needed, since the fill before it has emptied the path and left no point
    // to connect from.
    cairo_arc(cr, 14.6, 8.8, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace artgen::ui

/*
 * Builds the tag picture of a frame group and turns a finished picture into BMP bytes.
 * PaintGroupTag works from back to front: a textured wall, then up to three frames with their
 * shadows, then a light band with the name and tagline. Each frame goes through HangFrame, which
 * places and tilts it, to DrawFrameOverPhoto, which lays the frame over a sample photo so that the
 * photo shows through its opening. The photos come from a cache shared by all callers and guarded
 * by a mutex. EncodeBmp stands apart and takes a surface whose drawing is done.
 */
#include "frame_tags.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "frame_noise.h"
#include "frame_photo.h"
#include "frame_raster.h"

namespace artgen {

namespace {

// Stand-in photos are painted once per size and variant and reused.
cairo_surface_t* CachedPhoto(int width, int height, int variant) {
    static std::mutex mutex;
    using Owned = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    // The cache owns its surfaces and drops none while the program runs, so callers borrow the
    // pointer and must not destroy it.
    static std::map<std::tuple<int, int, int>, Owned> cache;
    // Held while a missing photo is painted too, so two threads asking for the same key cannot
    // both paint it.
    std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_tuple(width, height, variant);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, Owned(PaintSamplePhoto(width, height, variant), &cairo_surface_destroy)).first;
    return found->second.get();
}

// Mixes Cairo drawing with direct pixel access, so the context must be untransformed and its
// target an image surface with 32-bit pixels, at least width by height in size.
void PaintWall(cairo_t* cr, int width, int height, std::uint32_t colour) {
    // A painted wall in the group's colour, lit from above, with a faint plaster texture.
    const Rgb c = Hex(colour);
    cairo_pattern_t* wall = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(wall, 0.0, std::min(1.0, c.r * 1.05), std::min(1.0, c.g * 1.05),
                                     std::min(1.0, c.b * 1.05));
    cairo_pattern_add_color_stop_rgb(wall, 1.0, c.r * 0.9, c.g * 0.9, c.b * 0.9);
    cairo_set_source(cr, wall);
    cairo_paint(cr);
    cairo_pattern_destroy(wall);
    cairo_surface_t* target = cairo_get_target(cr);
    // Pending drawing must reach memory before the pixels are read; the mark_dirty after the loop
    // tells Cairo that they changed behind its back.
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // One factor serves all three channels, so the texture changes brightness and hardly
            // the hue. With n = 1.018 a channel of 200 becomes 203.6, stored as 203.
            const double n = 1.0 + 0.018 * Fbm(x * 0.05, y * 0.05, 5, 3);
            const std::uint32_t c = row[x];
            auto ch = [&](int shift) {
                // The clamp keeps a bright channel from spilling into the bits of its neighbour.
                return static_cast<std::uint32_t>(std::clamp(((c >> shift) & 0xff) * n, 0.0, 255.0)) << shift;
            };
            row[x] = 0xff000000u | ch(16) | ch(8) | ch(0);
        }
    }
    cairo_surface_mark_dirty(target);
}

void HangFrame(cairo_t* cr, cairo_surface_t* frame, double cx, double cy, double width, double angle, int variant) {
    const double height = width * 2.0 / 3.0;
    cairo_save(cr);
    // Moving the origin to the frame's centre first makes the rotation turn the frame about its
    // own middle.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // A soft shadow falling down and to the right, as from the wall's light.
    for (int i = 6; i >= 1; --i) {
        cairo_set_source_rgba(cr, 0.15, 0.11, 0.07, 0.045);
        // Six faint rectangles, from 9.6 down to 1.6 units larger than the frame, overlap into a
        // soft edge. Where all six lie on each other their opacity adds up to 1 - 0.955^6, about
        // 0.24.
        const double grow = i * 1.6;
        cairo_rectangle(cr, -width / 2 + 3 - grow / 2, -height / 2 + 5 - grow / 2, width + grow, height + grow);
        cairo_fill(cr);
    }
    DrawFrameOverPhoto(cr, frame, -width / 2, -height / 2, width, height, variant);
    cairo_restore(cr);
}

}  // namespace

void DrawFrameOverPhoto(cairo_t* cr, cairo_surface_t* frame, double x, double y, double width, double height,
                        int photoVariant) {
    // Whole pixel sizes serve as cache keys: a frame 190 wide and 126.67 high asks for a 190 by
    // 127 photo. The clip trims what rounding up adds.
    const int pw = static_cast<int>(std::lround(width)), ph = static_cast<int>(std::lround(height));
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, CachedPhoto(std::max(pw, 1), std::max(ph, 1), photoVariant), x, y);
    cairo_paint(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / cairo_image_surface_get_width(frame), height / cairo_image_surface_get_height(frame));
    cairo_set_source_surface(cr, frame, 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The caller owns the returned surface; the frames are only borrowed.
cairo_surface_t* PaintGroupTag(const FrameGroupDesign& group, const std::vector<cairo_surface_t*>& frames) {
    cairo_surface_t* tag = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTagWidth, kTagHeight);
    cairo_t* cr = cairo_create(tag);
    PaintWall(cr, kTagWidth, kTagHeight, group.wall);

    // Three frames, the outer two tilted back behind the middle one.
    struct Placement {
        double cx, cy, width, angle;
    };
    // Array order is painting order, so the middle frame comes last and covers the inner edges of
    // the outer two.
    const Placement placements[3] = {{96, 92, 150, -0.07}, {288, 92, 150, 0.07}, {192, 104, 190, 0.0}};
    for (int i = 0; i < 3; ++i) {
        // Places without an entry in tagFrames fall back to their own number: a list holding only
        // 4 gives frames 4, 1 and 2. An index outside the frames leaves its place empty.
        const int index = i < static_cast<int>(group.tagFrames.size()) ? group.tagFrames[i] : i;
        if (index < 0 || index >= static_cast<int>(frames.size())) continue;
        const Placement& p = placements[i];
        HangFrame(cr, frames[index], p.cx, p.cy, p.width, p.angle,
                  (i + static_cast<int>(group.folder.size())) % kSamplePhotoVariants);
    }

    // The name on a light band across the foot of the tag.
    cairo_rectangle(cr, 0, 194, kTagWidth, 62);
    cairo_set_source_rgba(cr, 0.985, 0.975, 0.955, 0.93);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 194, kTagWidth, 1.5);
    cairo_set_source_rgb(cr, 0.122, 0.435, 0.471);
    cairo_fill(cr);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Liberation Serif");
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_font_description_set_absolute_size(font, 31 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, group.folder.c_str(), -1);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // Long names shrink to leave 12 units free on each side, and short ones are never enlarged.
    // The lower bound of 1 avoids dividing by zero for an empty name.
    const double shrink = std::min(1.0, (kTagWidth - 24.0) / std::max(textWidth, 1));
    cairo_save(cr);
    cairo_translate(cr, (kTagWidth - textWidth * shrink) / 2, 197);
    cairo_scale(cr, shrink, shrink);
    cairo_set_source_rgb(cr, 0.176, 0.176, 0.176);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);

    pango_font_description_set_family(font, "Liberation Sans");
    pango_font_description_set_weight(font, PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
    // The layout keeps its own copy of the description, so the changes above take effect only once
    // it is set again.
    pango_layout_set_font_description(layout, font);
    char line[160];
    std::snprintf(line, sizeof line, "%s  \xC2\xB7  %zu frames", group.tagline.c_str(), group.frames.size());
    pango_layout_set_text(layout, line, -1);
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    cairo_move_to(cr, (kTagWidth - textWidth) / 2.0, 234);
    cairo_set_source_rgb(cr, 0.122, 0.435, 0.471);
    pango_cairo_show_layout(cr, layout);

    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(tag);
    return tag;
}

// Drops the top byte of each pixel, so alpha is lost. On failure it returns false and leaves
// `bytes` as it was.
bool EncodeBmp(cairo_surface_t* surface, std::vector<std::uint8_t>& bytes) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    if (pixbuf == nullptr) return false;
    const unsigned char* src = cairo_image_surface_get_data(surface);
    const int srcStride = cairo_image_surface_get_stride(surface);
    unsigned char* dst = gdk_pixbuf_get_pixels(pixbuf);
    // The two row lengths differ: source pixels take four bytes, output pixels three, and rows may
    // end in padding. Each side therefore steps by its own stride.
    const int dstStride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::size_t>(y) * srcStride);
        unsigned char* out = dst + static_cast<std::size_t>(y) * dstStride;
        for (int x = 0; x < w; ++x) {
            // Cairo packs a pixel into one native-endian word, so shifting gives the right order
            // on every machine: 0x336699 is written as 33, 66, 99.
            out[3 * x] = (in[x] >> 16) & 0xff;
            out[3 * x + 1] = (in[x] >> 8) & 0xff;
            out[3 * x + 2] = in[x] & 0xff;
        }
    }
    gchar* buffer = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    const gboolean ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "bmp", &error, nullptr);
    g_object_unref(pixbuf);
    if (!ok) {
        std::fprintf(stderr, "artgen: cannot encode a tag picture as BMP: %s\n",
                     error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return false;
    }
    // The encoder allocated the buffer, so it is copied out before being released with g_free.
    bytes.assign(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return true;
}

}  // namespace artgen

// PNG straight into a premultiplied ARGB32 surface with libpng: each row is decoded into its
// place in the surface and premultiplied there while it is still in the cache, so a picture
// is touched once and no straight-alpha copy of it is ever held. The transformations are the
// ones the gdk-pixbuf loader asks libpng for (no gamma, no colour profile), and the
// premultiplication rounds as SurfaceFromPixbuf does, so the pixels are the same as through
// gdk-pixbuf. Whatever this reader declines or fails on goes back to gdk-pixbuf, which then
// decides (and words the failure) as it always has.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "archive/imaging_internal.h"

namespace archive::imaging {

namespace {

struct ReadState {
    const PngByteSource* source = nullptr;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // A cut-off file ends here; gdk-pixbuf then reads it again and reports it.
    if (!(*state->source)(data, length)) png_error(png, "the file ends early");
}

// Row `row` of the surface, read by libpng as RGBA bytes, turned in place into premultiplied
// native-endian ARGB32 (each pixel's four bytes are read before they are overwritten).
void PremultiplyRow(std::uint8_t* row, int width) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    const std::uint8_t* in = row;
    for (int x = 0; x < width; ++x, in += 4) {
        unsigned red = in[0];
        unsigned green = in[1];
        unsigned blue = in[2];
        unsigned alpha = in[3];
        std::uint32_t pixel;
        if (alpha == 255) {
            pixel = 0xFF000000u | (red << 16) | (green << 8) | blue;  // MultiplyByAlpha(v, 255) == v
        } else if (alpha == 0) {
            pixel = 0;  // MultiplyByAlpha(v, 0) == 0
        } else {
            pixel = (alpha << 24) | (unsigned{MultiplyByAlpha(red, alpha)} << 16) |
                    (unsigned{MultiplyByAlpha(green, alpha)} << 8) | MultiplyByAlpha(blue, alpha);
        }
        out[x] = pixel;
    }
}

// Everything libpng may jump out of lives in this function, which holds no object with a
// destructor; `surface` is volatile so its value survives the jump.
cairo_surface_t* ReadPng(png_structp png, png_infop info, ReadState& state) {
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (surface != nullptr) cairo_surface_destroy(surface);
        return nullptr;
    }
    png_set_read_fn(png, &state, OnPngRead);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(MaximumSurfaceSide) ||
        height > static_cast<png_uint_32>(MaximumSurfaceSide) ||
        static_cast<std::int64_t>(width) * height > MaximumImagePixels) {
        return nullptr;  // gdk-pixbuf refuses it, with its size, before allocating
    }

    // The gdk-pixbuf loader's transformations, in its conditions.
    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8) png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque pictures get their alpha byte from libpng, so every row reads as RGBA.
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        return nullptr;
    }

    surface = CreateSurface(static_cast<int>(width), static_cast<int>(height));
    if (surface == nullptr) return nullptr;
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            png_read_row(png, row, nullptr);
            PremultiplyRow(row, static_cast<int>(width));
        }
    } else {
        // Each pass fills in more of every row, so the rows are premultiplied after the last.
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, data + static_cast<std::ptrdiff_t>(y) * stride, nullptr);
        }
        for (png_uint_32 y = 0; y < height; ++y) PremultiplyRow(data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<int>(width));
    }
    // The chunks after the picture are read (and their checksums checked) as gdk-pixbuf does.
    png_read_end(png, nullptr);
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

bool HasPngSignature(const std::uint8_t* data, std::size_t size) {
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

cairo_surface_t* DecodePng(const PngByteSource& source) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    ReadState state;
    state.source = &source;
    cairo_surface_t* surface = ReadPng(png, info, state);
    png_destroy_read_struct(&png, &info, nullptr);
    return surface;
}

}  // namespace archive::imaging

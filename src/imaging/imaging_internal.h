// What the imaging files (image, font, graphics, encoder) share among themselves and nobody
// else sees: the Cairo surface inside an Image, the Pango description inside a Font, the
// area-averaging resampler and the straight/premultiplied pixel conversions. Only the
// imaging .cpp files of src/archive include this header.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "imaging/font.h"
#include "imaging/image.h"
#include "imaging/parallel_bands.h"
#include "platform/files.h"
#include "platform/result.h"

namespace imaging {

// One CAIRO_FORMAT_ARGB32 image surface and what draws on it. Images made by Image::Share hold
// the same SharedSurface; whoever changes an image's pixels first asks SurfaceForChange, which
// gives the image a surface of its own while another image still holds this one, so the pixels
// of a shared surface never change.
struct SharedSurface {
    cairo_surface_t* surface = nullptr;    // one reference, released with the last holder
    std::atomic<int> drawers{0};           // Graphics and row views drawing on it now
    std::atomic<std::uint64_t> origin{0};  // Image::Origin; 0 from the first change on

    explicit SharedSurface(cairo_surface_t* owned) : surface(owned) {}
    ~SharedSurface() { cairo_surface_destroy(surface); }
    SharedSurface(const SharedSurface&) = delete;
    SharedSurface& operator=(const SharedSurface&) = delete;
};

// Marks a surface as drawn on for as long as it lives: an image is not shared while its pixels
// may still change behind its back (Image::Share copies instead). Holds the surface weakly,
// so it neither counts as a holder nor keeps the pixels alive.
class DrawingOn {
public:
    DrawingOn() = default;
    explicit DrawingOn(const std::shared_ptr<SharedSurface>& target) : target_(target) {
        if (target != nullptr) ++target->drawers;
    }
    ~DrawingOn() {
        if (std::shared_ptr<SharedSurface> target = target_.lock()) --target->drawers;
    }
    DrawingOn(const DrawingOn&) = delete;
    DrawingOn& operator=(const DrawingOn&) = delete;

private:
    std::weak_ptr<SharedSurface> target_;
};

// Never empty inside a non-empty Image; `surface` is always pixels->surface.
struct Image::Impl {
    std::shared_ptr<SharedSurface> pixels;
    cairo_surface_t* surface = nullptr;
    bool rowsView = false;  // the surface is rows of another image's pixels
    DrawingOn drawsOn;      // a row view: on its image's surface

    explicit Impl(cairo_surface_t* owned) : pixels(std::make_shared<SharedSurface>(owned)), surface(owned) {}
    explicit Impl(std::shared_ptr<SharedSurface> shared) : pixels(std::move(shared)), surface(pixels->surface) {}
    Impl(cairo_surface_t* owned, const std::shared_ptr<SharedSurface>& drawnOn)
        : pixels(std::make_shared<SharedSurface>(owned)), surface(owned), rowsView(true), drawsOn(drawnOn) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // An Image around `impl`; a member so it may reach the image's private constructor.
    static Image Wrap(std::unique_ptr<Impl> impl);
};

struct Font::Impl {
    PangoFontDescription* description = nullptr;  // family, weight, style, absolute size in pixels
    std::string resolvedFamily;

    ~Impl() {
        if (description != nullptr) pango_font_description_free(description);
    }
};

// The largest side Cairo accepts for an image surface.
constexpr int MaximumSurfaceSide = 32767;

// Whether a picture of this size can be an Image: both sides positive and at most
// MaximumSurfaceSide, and no more than MaximumImagePixels in all. Wide enough for the
// unsigned 32-bit sizes file headers hold.
inline bool SizeAcceptable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MaximumSurfaceSide && height <= MaximumSurfaceSide &&
           width * height <= MaximumImagePixels;
}

// The surface of a non-empty image, else null, for reading: its pixels may be shared with other
// images and must not change. The reference stays with the image.
cairo_surface_t* SurfaceOf(const Image& image);
// The surface of a non-empty image for changing its pixels or what the surface carries: the
// image's own, copied first when another image shares it. Null when the image is empty or the
// copy cannot be had.
cairo_surface_t* SurfaceForChange(Image& image);
// Wraps a surface (taking over its reference) as an Image; empty when it is null or failed.
Image ImageFromSurface(cairo_surface_t* surface);
// A new transparent ARGB32 surface, or null when the size is not positive, too large or
// the memory cannot be had.
cairo_surface_t* CreateSurface(int width, int height);

// Memory for a picture's pixels, left as it was: small pictures' from the allocator, large
// ones' (4 MB and more) kept from a picture of the same size that has gone, else fresh from the
// kernel, touched on all cores. Given back when it goes, or to the surface that SurfaceOwning
// makes of it; a large block is then kept (up to a limit, the longest-kept given back first).
// Data() is null when the memory cannot be had.
class PixelMemory {
public:
    PixelMemory() = default;
    explicit PixelMemory(std::size_t size);
    ~PixelMemory();
    PixelMemory(PixelMemory&& other) noexcept;
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    std::uint8_t* Data() const { return memory_; }

private:
    friend cairo_surface_t* SurfaceOwning(PixelMemory pixels, int width, int height, int stride);

    std::uint8_t* memory_ = nullptr;
    std::size_t capacity_ = 0;  // 0: from the allocator, not kept
};

// An ARGB32 surface over `pixels`, which it gives back when it is destroyed; null on failure
// (the memory is then given back here).
cairo_surface_t* SurfaceOwning(PixelMemory pixels, int width, int height, int stride);

// The bytes of large pixel memory kept now for pictures to come.
std::size_t KeptPixelBytes();

// As CreateSurface, its memory taken and cleared now on all cores.
cairo_surface_t* CreateSurfaceClearedNow(int width, int height);

// As CreateSurface, but the pixels are left as the memory had them, for a decoder that writes
// every one: a fresh large surface is not cleared first.
cairo_surface_t* CreateUnclearedSurface(int width, int height);

// The `sourceX, sourceY, sourceWidth, sourceHeight` area of `source` (clipped to it by the
// caller) resampled to exactly width x height: each output pixel is the area average of the
// source pixels it covers when shrinking, a linear interpolation when enlarging. Works on
// premultiplied pixels, so transparent pixels do not bleed colour. Null on failure.
cairo_surface_t* Resample(cairo_surface_t* source, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                          int width, int height);

// The bands of the imaging files' loops over pixels (conversions, resampling), whose rows never
// depend on their band: a thread for each half a megapixel of work, at most eight, since below
// that a thread costs more than it saves. `rowCost` is the work of one row in pixels.
inline RowBands PixelLoopBands(std::int64_t rowCost) {
    constexpr std::int64_t MinimumWorkPerBand = 1 << 19;
    return {
        .rowsPerBand = 0, .rowCost = rowCost, .workPerThread = MinimumWorkPerBand, .threads = std::min(CoreCount(), 8)};
}

// A Pango context on the default Cairo font map set up for exact layout: metrics unhinted
// and glyph positions unrounded, so measured sizes are the fonts' own. The caller owns it.
PangoContext* CreateTextContext();

// True when the bytes begin with the PNG signature.
bool HasPngSignature(const std::uint8_t* data, std::size_t size);
// A PNG file's bytes decoded straight into a premultiplied ARGB32 surface (the caller's), with
// the same pixels as gdk-pixbuf's own reading gives; null when it fails: too large for an
// Image (refused before any pixel memory is taken), broken or cut off.
cairo_surface_t* DecodePng(const std::uint8_t* data, std::size_t size);
// The faster of DecodePng's two ways alone (8-bit RGB and RGBA, not interlaced, no palette or
// transparent colour, nothing irregular); null where DecodePng would go on to libpng. For
// the tests, which must see that the common kind takes it.
cairo_surface_t* DecodePngInOnePiece(const std::uint8_t* data, std::size_t size);

// DecodePngInOnePiece's way without a surface: begin(width, height) once the picture's size is
// known (false declines), then row(y, pixels) for each row top to bottom, premultiplied ARGB32
// as the surface would hold them, good only during the call. The inflated data lies in
// `scratch`. False where DecodePngInOnePiece gives null or begin declines, possibly after some
// rows: the caller then decodes the picture the usual way.
bool DecodePngRows(const std::uint8_t* data, std::size_t size, DecodeScratch& scratch,
                   const std::function<bool(int width, int height)>& begin,
                   const std::function<void(int y, const std::uint8_t* row)>& row);

// The same, saying why when it declines: the cause libpng gave, or "the file ends before the
// picture does".
cairo_surface_t* DecodePng(const std::uint8_t* data, std::size_t size, std::string& failure);

// The format the first bytes of an encoded picture announce (Unknown for anything but the
// four signatures).
PictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size);
// The orientation tag (1 to 8) of the first directory of a TIFF structure, read only within
// its `size` bytes, in either byte order; 1 when there is none or it is not one of the eight.
int ReadTiffOrientation(const std::uint8_t* tiff, std::size_t size);
// The same from a JPEG's APP1 block ("Exif", two zeros, then a TIFF structure).
int ReadExifOrientation(const std::uint8_t* block, std::size_t size);
// Orientations 5 to 8 turn the picture a quarter: its width and height trade places.
bool OrientationSwapsSides(int orientation);
// Puts stored row `storedRow` (storedWidth opaque or premultiplied pixels) of a picture stored
// storedWidth x storedHeight into its place in the upright picture at `target`.
void PlaceOrientedRow(std::uint8_t* target, int targetStride, int orientation, int storedWidth, int storedHeight,
                      int storedRow, const std::uint32_t* pixels);

struct JpegResult {
    cairo_surface_t* surface = nullptr;  // the caller's; null on failure
    bool tooLarge = false;               // the header claims more than an Image may hold
    int storedWidth = 0;                 // as the header says, before orientation and shrinking
    int storedHeight = 0;
    std::string failure;  // why, when neither surface nor tooLarge
    bool pieces = false;  // decoded in pieces of restart intervals on all cores
};
// A JPEG whose first `headSize` bytes are `head` and whose rest, if any, is read from `file`
// (null: head is all of it), shrunk on load as DecodeFileShrunk describes when
// minimumLongSide is above 0, upright.
JpegResult DecodeJpeg(const std::uint8_t* head, std::size_t headSize, platform::ContentFile* file, int minimumLongSide);
// The same from memory, always row by row on the calling thread: for the tests, which hold
// the decode in pieces to its pixels.
JpegResult DecodeJpegRowByRow(const std::uint8_t* bytes, std::size_t size, int minimumLongSide);

// Premultiplied 0xAARRGGBB to straight and back, rounding to nearest.
std::uint32_t Unpremultiply(std::uint32_t pixel);
// The JPEG encoder (jpeg_writer.cpp): `image` at `quality` (held to 0..100), on all cores.
platform::Result<platform::Bytes> EncodeJpeg(const Image& image, int quality);

inline std::uint8_t MultiplyByAlpha(unsigned value, unsigned alpha) {
    unsigned t = value * alpha + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace imaging

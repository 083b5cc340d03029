// Image over a Cairo ARGB32 image surface. Decoding goes one way for every source: the format
// is told from the first bytes (a file is opened only if it is a regular one, and read no
// further than its head until the head shows a picture to read); a JPEG is decoded by libjpeg
// and a PNG by libpng straight into the surface (jpeg_reader.cpp, png_reader.cpp); BMP and
// TIFF go through gdk-pixbuf's loader of exactly that type, whose size-prepared signal lets us
// refuse an oversized picture before any pixel memory is allocated; the straight RGBA that
// gdk-pixbuf yields is premultiplied once, here, and the file is closed before the function
// returns.
#include "imaging/image.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/imaging_internal.h"

namespace imaging {

cairo_surface_t* SurfaceOf(const Image& image) {
    Image::Impl* impl = image.Internal();
    return impl != nullptr ? impl->surface : nullptr;
}

cairo_surface_t* SurfaceForChange(Image& image) {
    Image::Impl* impl = image.Internal();
    if (impl == nullptr) return nullptr;
    // Only the images holding the surface count here, and only this image can make another
    // holder of it, so a count of one stays one while this image is changed. The acquire fence
    // orders the change after a former holder's last reads, which ended with its release.
    if (impl->pixels.use_count() > 1) {
        cairo_surface_t* copy = CreateSurface(image.Width(), image.Height());
        if (copy == nullptr) return nullptr;
        cairo_surface_flush(impl->surface);
        const std::uint8_t* in = cairo_image_surface_get_data(impl->surface);
        std::uint8_t* out = cairo_image_surface_get_data(copy);
        const int inStride = cairo_image_surface_get_stride(impl->surface);
        const int outStride = cairo_image_surface_get_stride(copy);
        const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4;
        for (int y = 0; y < image.Height(); ++y) {
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * outStride,
                        in + static_cast<std::ptrdiff_t>(y) * inStride, rowBytes);
        }
        cairo_surface_mark_dirty(copy);
        impl->pixels = std::make_shared<SharedSurface>(copy);
        impl->surface = copy;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    impl->pixels->origin = 0;
    return impl->surface;
}

cairo_surface_t* CreateSurface(int width, int height) {
    if (!SizeAcceptable(width, height)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

std::uint32_t Unpremultiply(std::uint32_t pixel) {
    unsigned alpha = pixel >> 24;
    if (alpha == 0) return 0;
    if (alpha == 255) return pixel;
    auto straight = [alpha](unsigned value) { return std::min(255u, (value * 255 + alpha / 2) / alpha); };
    return (alpha << 24) | (straight((pixel >> 16) & 0xFF) << 16) | (straight((pixel >> 8) & 0xFF) << 8) |
           straight(pixel & 0xFF);
}

namespace {

// One output coordinate's share of the source: `count` source indices from `first`, with
// their weights stored from `weightIndex` in the kernel's weight list. Weights sum to 1.
struct Tap {
    int first = 0;
    int count = 0;
    int weightIndex = 0;
};

struct Kernel {
    std::vector<Tap> taps;
    std::vector<float> weights;
};

// Area averaging when shrinking (an output pixel covers `scale` source pixels, partly
// covered ones counting by their covered fraction), linear interpolation between pixel
// centres when enlarging, the identity at equal sizes.
Kernel MakeKernel(int sourceLength, int length) {
    Kernel kernel;
    kernel.taps.resize(length);
    double scale = static_cast<double>(sourceLength) / length;
    for (int i = 0; i < length; ++i) {
        Tap& tap = kernel.taps[i];
        tap.weightIndex = static_cast<int>(kernel.weights.size());
        if (length <= sourceLength) {
            double start = i * scale;
            double end = (i + 1) * scale;
            int first = static_cast<int>(std::floor(start));
            int last = std::min(sourceLength - 1, static_cast<int>(std::ceil(end)) - 1);
            tap.first = first;
            for (int j = first; j <= last; ++j) {
                double covered = std::min(end, j + 1.0) - std::max(start, static_cast<double>(j));
                kernel.weights.push_back(static_cast<float>(std::max(0.0, covered) / scale));
            }
            tap.count = last - first + 1;
        } else {
            double centre = (i + 0.5) * scale - 0.5;
            int first = static_cast<int>(std::floor(centre));
            double fraction = centre - first;
            if (first < 0) {
                first = 0;
                fraction = 0;
            }
            if (first >= sourceLength - 1) {
                tap.first = sourceLength - 1;
                tap.count = 1;
                kernel.weights.push_back(1.0f);
            } else {
                tap.first = first;
                tap.count = 2;
                kernel.weights.push_back(static_cast<float>(1 - fraction));
                kernel.weights.push_back(static_cast<float>(fraction));
            }
        }
    }
    return kernel;
}

// The encoded bytes of one picture: `head` (all of them from memory), and from a file the
// rest, read only once the head has shown the picture is one to read.
struct Input {
    const std::uint8_t* head = nullptr;
    std::size_t headSize = 0;
    platform::ContentFile* file = nullptr;
};

// The first bytes of a file, enough for every format's signature and most headers.
constexpr std::size_t HeadBytes = 64 * 1024;
// BMP and TIFF are fed to their loaders in pieces of this size.
constexpr std::size_t FeedBytes = 256 * 1024;

struct LoadState {
    int width = 0;
    int height = 0;
    bool refused = false;
    std::vector<bool> rowsDecoded;  // a loader fed a cut-off file stops early without an error
};

void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* state = static_cast<LoadState*>(data);
    state->width = width;
    state->height = height;
    if (!SizeAcceptable(width, height)) {
        state->refused = true;
        // A size of zero makes every gdk-pixbuf loader stop before it allocates the pixels.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

void OnAreaUpdated(GdkPixbufLoader* loader, int /*x*/, int y, int /*width*/, int height, gpointer data) {
    auto* state = static_cast<LoadState*>(data);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf == nullptr) return;
    int rows = gdk_pixbuf_get_height(pixbuf);
    if (state->rowsDecoded.size() != static_cast<std::size_t>(rows)) state->rowsDecoded.assign(rows, false);
    for (int row = std::max(y, 0); row < std::min(y + height, rows); ++row) state->rowsDecoded[row] = true;
}

bool AllRowsDecoded(const LoadState& state, GdkPixbuf* pixbuf) {
    return state.rowsDecoded.size() == static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf)) &&
           std::find(state.rowsDecoded.begin(), state.rowsDecoded.end(), false) == state.rowsDecoded.end();
}

// The orientation gdk-pixbuf's TIFF loader read from the file's own tag, in the form that
// turns its pixels upright (it already allows for what libtiff did to them); 1 when none.
int PixbufOrientation(GdkPixbuf* pixbuf) {
    const gchar* value = gdk_pixbuf_get_option(pixbuf, "orientation");
    if (value == nullptr) return 1;
    const int orientation = std::atoi(value);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// libtiff hands gdk-pixbuf its RGBA raster with alpha already associated (premultiplied);
// the BMP loader gives straight alpha.
platform::Result<cairo_surface_t*> SurfaceFromPixbuf(GdkPixbuf* pixbuf, bool premultiplied, int orientation) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return platform::Fail("the picture uses a pixel format Quillory cannot show");
    }
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
    const bool swap = OrientationSwapsSides(orientation);
    cairo_surface_t* surface = CreateSurface(swap ? height : width, swap ? width : height);
    if (surface == nullptr) return platform::Fail("there is not enough memory for the picture");
    std::uint8_t* target = cairo_image_surface_get_data(surface);
    int targetStride = cairo_image_surface_get_stride(surface);
    // Each source row lands on pixels of its own, so the bands never write the same place.
    ForEachRowBand(height, PixelLoopBands(width), [&](int firstRow, int endRow) {
        std::vector<std::uint32_t> converted(static_cast<std::size_t>(width));
        for (int y = firstRow; y < endRow; ++y) {
            const guint8* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
            std::uint32_t* out =
                orientation == 1
                    ? reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * targetStride)
                    : converted.data();
            if (hasAlpha && premultiplied) {
                for (int x = 0; x < width; ++x, in += channels) {
                    unsigned alpha = in[3];
                    out[x] = (alpha << 24) | (std::min<unsigned>(in[0], alpha) << 16) |
                             (std::min<unsigned>(in[1], alpha) << 8) | std::min<unsigned>(in[2], alpha);
                }
            } else if (hasAlpha) {
                for (int x = 0; x < width; ++x, in += channels) {
                    unsigned alpha = in[3];
                    out[x] = (alpha << 24) | (MultiplyByAlpha(in[0], alpha) << 16) |
                             (MultiplyByAlpha(in[1], alpha) << 8) | MultiplyByAlpha(in[2], alpha);
                }
            } else {
                for (int x = 0; x < width; ++x, in += channels) {
                    out[x] = 0xFF000000u | (unsigned{in[0]} << 16) | (unsigned{in[1]} << 8) | in[2];
                }
            }
            if (orientation != 1) PlaceOrientedRow(target, targetStride, orientation, width, height, y, out);
        }
    });
    cairo_surface_mark_dirty(surface);
    return surface;
}

platform::Error TooLarge(const std::string& what, std::int64_t width, std::int64_t height) {
    return platform::Fail(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, larger than Quillory can hold.");
}

platform::Error Unreadable(const std::string& what, const std::string& reason) {
    return platform::Fail(what + " could not be read: " + reason + ".");
}

// BMP and TIFF through gdk-pixbuf's loader of exactly that type, never its guessing: the
// head, then the file in pieces until the loader has refused the size or the bytes end.
platform::Result<Image> DecodeWithLoader(const char* type, const std::string& what, const Input& input) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
    if (loader == nullptr) {
        std::string reason = error != nullptr ? error->message : "no loader for it is installed";
        g_clear_error(&error);
        return Unreadable(what, reason);
    }
    LoadState state;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &state);
    g_signal_connect(loader, "area-updated", G_CALLBACK(OnAreaUpdated), &state);
    std::string failure;
    auto write = [&](const std::uint8_t* bytes, std::size_t count) {
        if (count == 0 || state.refused) return true;
        if (gdk_pixbuf_loader_write(loader, bytes, count, &error)) return true;
        failure = error != nullptr ? error->message : "the picture could not be decoded";
        g_clear_error(&error);
        return false;
    };
    bool fed = write(input.head, input.headSize);
    if (fed && input.file != nullptr) {
        std::vector<std::uint8_t> piece(FeedBytes);
        while (!state.refused) {
            platform::Result<std::size_t> got = input.file->Read(piece.data(), piece.size());
            if (!got) {
                failure = got.ErrorMessage();
                fed = false;
                break;
            }
            if (got.Value() == 0) break;
            if (!(fed = write(piece.data(), got.Value()))) break;
        }
    }
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (fed && !closed) failure = error != nullptr ? error->message : "the picture could not be decoded";
    g_clear_error(&error);

    platform::Result<Image> result = platform::Fail("");
    if (state.refused) {
        result = TooLarge(what, state.width, state.height);
    } else if (!fed || !closed) {
        result = Unreadable(what, failure);
    } else if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader); pixbuf == nullptr) {
        result = Unreadable(what, "it holds no picture");
    } else if (!AllRowsDecoded(state, pixbuf)) {
        result = Unreadable(what, "the file ends before the picture does");
    } else {
        const bool tiff = std::strcmp(type, "tiff") == 0;
        platform::Result<cairo_surface_t*> surface =
            SurfaceFromPixbuf(pixbuf, tiff, tiff ? PixbufOrientation(pixbuf) : 1);
        result = surface.Ok() ? platform::Result<Image>(ImageFromSurface(surface.Value()))
                              : Unreadable(what, surface.ErrorMessage());
    }
    g_object_unref(loader);
    return result;
}

// What is wrong with a BMP's headers that gdk-pixbuf's loader would trust: it takes memory for
// the info header's claimed length, and for the colour table's claimed count of colours (4 GB
// for a claim of 4 GB) before it reads them. Empty when the headers are plausible: an info
// header of one of the lengths the format has (12 to 124 bytes), a colour table that fits in
// the file after the headers, and pixel data that starts within the file.
std::string BmpHeaderDamage(const std::uint8_t* head, std::size_t headSize, std::uint64_t totalSize) {
    if (headSize < 18) return totalSize < 18 ? std::string() : "its header could not be read";
    auto u32 = [head](std::size_t at) {
        return std::uint32_t{head[at]} | std::uint32_t{head[at + 1]} << 8 | std::uint32_t{head[at + 2]} << 16 |
               std::uint32_t{head[at + 3]} << 24;
    };
    constexpr std::uint32_t LongestInfoHeader = 124;  // the fifth version's
    const std::uint32_t infoLength = u32(14);
    if (infoLength < 12 || infoLength > LongestInfoHeader) {
        return "its header claims to be " + std::to_string(infoLength) + " bytes long";
    }
    // The short (12-byte) header has no count: its table is as long as its bit depth allows.
    constexpr std::size_t ColourCountAt = 14 + 32;
    if (infoLength >= 40 && headSize >= ColourCountAt + 4) {
        const std::uint64_t tableEnd = 14 + std::uint64_t{infoLength} + 4 * std::uint64_t{u32(ColourCountAt)};
        if (tableEnd > totalSize) return "its colour table is said to be longer than the file";
    }
    if (u32(10) > totalSize) return "its pixels are said to start beyond its end";
    return std::string();
}

std::uint32_t BigEndian32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// A PNG: its size checked from the header first, then the whole of it read and decoded.
platform::Result<Image> DecodePngInput(const std::string& what, const Input& input) {
    // Every PNG begins with its header chunk: without it there is nothing to read on for.
    if (input.headSize >= 16 && std::memcmp(input.head + 12, "IHDR", 4) != 0) {
        return Unreadable(what, "the picture is damaged (it does not begin with its header)");
    }
    if (input.headSize >= 24) {
        const std::uint32_t width = BigEndian32(input.head + 16);
        const std::uint32_t height = BigEndian32(input.head + 20);
        if (!SizeAcceptable(width, height)) return TooLarge(what, width, height);
    }
    const std::uint8_t* bytes = input.head;
    std::size_t size = input.headSize;
    std::vector<std::uint8_t> whole;
    if (input.file != nullptr) {
        whole.resize(std::max<std::size_t>(static_cast<std::size_t>(input.file->Size()), input.headSize));
        std::memcpy(whole.data(), input.head, input.headSize);
        std::size_t filled = input.headSize;
        for (;;) {
            if (filled == whole.size()) whole.resize(whole.size() + FeedBytes);  // grown since it was opened
            platform::Result<std::size_t> got = input.file->Read(whole.data() + filled, whole.size() - filled);
            if (!got) return Unreadable(what, got.ErrorMessage());
            if (got.Value() == 0) break;
            filled += got.Value();
        }
        whole.resize(filled);
        bytes = whole.data();
        size = whole.size();
    }
    std::string failure;
    cairo_surface_t* surface = DecodePng(bytes, size, failure);
    if (surface == nullptr) return Unreadable(what, failure);
    return ImageFromSurface(surface);
}

// The one way every picture is decoded, whichever the source: the format is told from the
// signature, and each format's header is checked against the pixel budget before any pixel
// memory is taken.
platform::Result<Image> DecodeInput(const std::string& what, const Input& input, int minimumLongSide) {
    switch (DetectPictureFormat(input.head, input.headSize)) {
    case PictureFormat::Jpeg: {
        JpegResult jpeg = DecodeJpeg(input.head, input.headSize, input.file, minimumLongSide);
        if (jpeg.tooLarge) return TooLarge(what, jpeg.storedWidth, jpeg.storedHeight);
        if (jpeg.surface == nullptr) return Unreadable(what, jpeg.failure);
        return ImageFromSurface(jpeg.surface);
    }
    case PictureFormat::Png: return DecodePngInput(what, input);
    case PictureFormat::Bmp: {
        const std::uint64_t total = input.file != nullptr ? input.file->Size() : input.headSize;
        if (std::string damage = BmpHeaderDamage(input.head, input.headSize, total); !damage.empty()) {
            return Unreadable(what, "the picture is damaged (" + damage + ")");
        }
        return DecodeWithLoader("bmp", what, input);
    }
    case PictureFormat::Tiff: return DecodeWithLoader("tiff", what, input);
    case PictureFormat::Unknown: break;
    }
    if (input.headSize == 0) return Unreadable(what, "it is empty");
    return Unreadable(what, "it is not a JPEG, PNG, BMP or TIFF picture");
}

platform::Result<Image> DecodePath(const std::string& path, int minimumLongSide) {
    const std::string what = "The picture \"" + path + "\"";
    std::string reason;
    platform::Result<platform::ContentFile> opened = platform::OpenContentFile(path, MaximumImageFileBytes, &reason);
    if (!opened) return Unreadable(what, reason);
    platform::ContentFile& file = opened.Value();
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), HeadBytes)));
    platform::Result<std::size_t> got = file.Read(head.data(), head.size());
    if (!got) return Unreadable(what, got.ErrorMessage());
    head.resize(got.Value());
    return DecodeInput(what, {head.data(), head.size(), &file}, minimumLongSide);
}

}  // namespace

// One pixel's four channels as floats, in the surface's byte order. Vector extensions
// (GCC and Clang) make the two passes below work on whole pixels at a time.
using Channels = float __attribute__((vector_size(16)));
using ChannelBytes = std::uint8_t __attribute__((vector_size(4)));
using ChannelInts = std::int32_t __attribute__((vector_size(16)));

inline Channels LoadPixel(const std::uint8_t* at) {
#if defined(__SSE2__)
    // The compilers widen bytes one by one; unpacking against zero does all four at once.
    std::int32_t word;
    std::memcpy(&word, at, 4);
    __m128i zero = _mm_setzero_si128();
    __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return _mm_cvtepi32_ps(ints);
#else
    ChannelBytes bytes;
    std::memcpy(&bytes, at, 4);
    return __builtin_convertvector(__builtin_convertvector(bytes, ChannelInts), Channels);
#endif
}

// Rounded to the nearest integer and held to 0..255, back in the surface's byte order.
inline std::uint32_t StorePixel(Channels channels) {
#if defined(__SSE2__)
    __m128i ints = _mm_cvtps_epi32(channels);
    __m128i words = _mm_packs_epi32(ints, ints);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    ChannelInts rounded = __builtin_convertvector(channels + 0.5f, ChannelInts);
    std::uint8_t bytes[4];
    for (int c = 0; c < 4; ++c) bytes[c] = static_cast<std::uint8_t>(std::clamp(rounded[c], 0, 255));
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
#endif
}

namespace {

// Adds one source row (its pixels from the area's left edge), weighted, into an output row's
// sums along the row; the first of the output row's source rows sets them.
void AddWeightedRow(Channels* sum, const std::uint8_t* line, int count, float weight, bool first) {
    if (first) {
        for (int x = 0; x < count; ++x) sum[x] = weight * LoadPixel(line + 4 * x);
    } else {
        for (int x = 0; x < count; ++x) sum[x] += weight * LoadPixel(line + 4 * x);
    }
}

// An output row from its sums: each output pixel's weighted sum along the row.
void StoreResampledRow(const Channels* sum, const Kernel& columns, std::uint8_t* line, int width) {
    for (int x = 0; x < width; ++x) {
        const Tap& columnTap = columns.taps[x];
        Channels total = {0, 0, 0, 0};
        for (int k = 0; k < columnTap.count; ++k) {
            total += columns.weights[columnTap.weightIndex + k] * sum[columnTap.first + k];
        }
        std::uint32_t pixel = StorePixel(total);
        // Rounding keeps premultiplied colour within alpha; the clamp makes sure of it.
        unsigned alpha = pixel >> 24;
        if (((pixel >> 16) & 0xFF) > alpha || ((pixel >> 8) & 0xFF) > alpha || (pixel & 0xFF) > alpha) {
            unsigned r = std::min((pixel >> 16) & 0xFF, alpha);
            unsigned g = std::min((pixel >> 8) & 0xFF, alpha);
            unsigned b = std::min(pixel & 0xFF, alpha);
            pixel = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
        std::memcpy(line + 4 * x, &pixel, 4);
    }
}

// Resample's work for a source that comes a row at a time, top to bottom, and is never held
// whole: each output row keeps its sums only from its first source row to its last, the
// same sums Resample makes in the same order, so the pixels are Resample's.
class RowByRowResample {
public:
    // The area and the output size as Resample takes them.
    RowByRowResample(int sourceX, int sourceY, int sourceWidth, int sourceHeight, int width, int height)
        : sourceX_(sourceX),
          sourceY_(sourceY),
          sourceWidth_(sourceWidth),
          width_(width),
          columns_(MakeKernel(sourceWidth, width)),
          rows_(MakeKernel(sourceHeight, height)) {
        // The output rows a source row adds to, at most, are the sums kept at once; they
        // follow each other when both ends of the output rows' source rows only grow.
        std::vector<int> opened(static_cast<std::size_t>(sourceHeight) + 1, 0);  // rows begun less rows ended
        for (int y = 0; y < height; ++y) {
            const Tap& tap = rows_.taps[static_cast<std::size_t>(y)];
            if (tap.count <= 0 ||
                (y > 0 && (tap.first < rows_.taps[y - 1].first ||
                           tap.first + tap.count < rows_.taps[y - 1].first + rows_.taps[y - 1].count))) {
                return;
            }
            ++opened[static_cast<std::size_t>(tap.first)];
            --opened[static_cast<std::size_t>(tap.first + tap.count)];
        }
        int open = 0;
        int most = 0;
        for (int r = 0; r < sourceHeight; ++r) most = std::max(most, open += opened[static_cast<std::size_t>(r)]);
        target_ = CreateSurface(width, height);
        if (target_ == nullptr) return;
        sums_.resize(static_cast<std::size_t>(most));
        for (std::vector<Channels>& sum : sums_) sum.resize(static_cast<std::size_t>(sourceWidth));
    }
    ~RowByRowResample() {
        if (target_ != nullptr) cairo_surface_destroy(target_);
    }
    RowByRowResample(const RowByRowResample&) = delete;
    RowByRowResample& operator=(const RowByRowResample&) = delete;

    // False when the output cannot be made this way (or its memory cannot be had).
    bool Usable() const { return target_ != nullptr; }

    // Source row `row` (of the whole source, area or not), its pixels from its left edge.
    void AddSourceRow(int row, const std::uint8_t* pixels) {
        const int r = row - sourceY_;
        if (r < 0 || nextOutput_ >= static_cast<int>(rows_.taps.size())) return;
        const std::uint8_t* line = pixels + static_cast<std::ptrdiff_t>(sourceX_) * 4;
        for (int y = nextOutput_; y < static_cast<int>(rows_.taps.size()); ++y) {
            const Tap& tap = rows_.taps[static_cast<std::size_t>(y)];
            if (tap.first > r) break;
            const int k = r - tap.first;
            std::vector<Channels>& sum = sums_[static_cast<std::size_t>(y) % sums_.size()];
            AddWeightedRow(sum.data(), line, sourceWidth_, rows_.weights[static_cast<std::size_t>(tap.weightIndex + k)],
                           k == 0);
            if (k == tap.count - 1) {
                StoreResampledRow(sum.data(), columns_,
                                  cairo_image_surface_get_data(target_) +
                                      static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(target_),
                                  width_);
                nextOutput_ = y + 1;
            }
        }
    }

    // The output once every output row is done, else null.
    cairo_surface_t* Finish() {
        if (target_ == nullptr || nextOutput_ != static_cast<int>(rows_.taps.size())) return nullptr;
        cairo_surface_mark_dirty(target_);
        return std::exchange(target_, nullptr);
    }

private:
    const int sourceX_;
    const int sourceY_;
    const int sourceWidth_;
    const int width_;
    const Kernel columns_;
    const Kernel rows_;
    std::vector<std::vector<Channels>> sums_;  // output row y's in sums_[y % size]
    int nextOutput_ = 0;                       // the first output row not done
    cairo_surface_t* target_ = nullptr;
};

}  // namespace

cairo_surface_t* Resample(cairo_surface_t* source, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                          int width, int height) {
    if (sourceWidth <= 0 || sourceHeight <= 0) return nullptr;
    cairo_surface_t* target = CreateSurface(width, height);
    if (target == nullptr) return nullptr;
    cairo_surface_flush(source);
    const std::uint8_t* in = cairo_image_surface_get_data(source);
    int inStride = cairo_image_surface_get_stride(source);
    std::uint8_t* out = cairo_image_surface_get_data(target);
    int outStride = cairo_image_surface_get_stride(target);
    Kernel columns = MakeKernel(sourceWidth, width);
    Kernel rows = MakeKernel(sourceHeight, height);
    std::int64_t rowCost = static_cast<std::int64_t>(sourceWidth) * (sourceHeight / height + 1);

    ForEachRowBand(height, PixelLoopBands(rowCost), [&](int firstRow, int endRow) {
        // One output row: the weighted sum of its source rows, then each output pixel's
        // weighted sum along that row.
        std::vector<Channels> sum(sourceWidth);
        for (int y = firstRow; y < endRow; ++y) {
            const Tap& rowTap = rows.taps[y];
            for (int k = 0; k < rowTap.count; ++k) {
                const std::uint8_t* line = in + static_cast<std::ptrdiff_t>(sourceY + rowTap.first + k) * inStride +
                                           static_cast<std::ptrdiff_t>(sourceX) * 4;
                AddWeightedRow(sum.data(), line, sourceWidth, rows.weights[rowTap.weightIndex + k], k == 0);
            }
            StoreResampledRow(sum.data(), columns, out + static_cast<std::ptrdiff_t>(y) * outStride, width);
        }
    });
    cairo_surface_mark_dirty(target);
    return target;
}

platform::Result<Image> DecodeThumbnailOfArea(const std::uint8_t* data, std::size_t size, int x, int y, int areaWidth,
                                              int areaHeight, int width, int height, DecodeScratch& scratch) {
    std::unique_ptr<RowByRowResample> resample;
    const bool decoded = DecodePngRows(
        data, size, scratch,
        [&](int pictureWidth, int pictureHeight) {
            // The area clipped as ThumbnailOfArea clips it.
            const std::int64_t left = std::max<std::int64_t>(x, 0);
            const std::int64_t top = std::max<std::int64_t>(y, 0);
            const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + areaWidth, pictureWidth);
            const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + areaHeight, pictureHeight);
            if (right <= left || bottom <= top) return false;
            resample = std::make_unique<RowByRowResample>(static_cast<int>(left), static_cast<int>(top),
                                                          static_cast<int>(right - left),
                                                          static_cast<int>(bottom - top), width, height);
            return resample->Usable();
        },
        [&](int row, const std::uint8_t* pixels) { resample->AddSourceRow(row, pixels); });
    if (decoded) {
        if (cairo_surface_t* thumbnail = resample->Finish()) return ImageFromSurface(thumbnail);
    }
    platform::Result<Image> whole = Image::DecodeMemory(data, size);
    if (!whole) return whole;
    return whole.Value().ThumbnailOfArea(x, y, areaWidth, areaHeight, width, height);
}

Image::Image() = default;
Image::~Image() = default;
Image::Image(Image&& other) noexcept = default;
Image& Image::operator=(Image&& other) noexcept = default;
Image::Image(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Image Image::Impl::Wrap(std::unique_ptr<Impl> impl) { return Image(std::move(impl)); }

Image ImageFromSurface(cairo_surface_t* surface) {
    if (surface == nullptr) return Image();
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Image();
    }
    return Image::Impl::Wrap(std::make_unique<Image::Impl>(surface));
}

platform::Result<Image> Image::DecodeFile(const std::string& path) { return DecodePath(path, 0); }

platform::Result<Image> Image::DecodeFileShrunk(const std::string& path, int minimumLongSide) {
    return DecodePath(path, std::max(minimumLongSide, 1));
}

platform::Result<Image> Image::DecodeMemory(const std::uint8_t* data, std::size_t size) {
    return DecodeInput("The picture", {data, data != nullptr ? size : 0, nullptr}, 0);
}

Image Image::Blank(int width, int height) { return ImageFromSurface(CreateSurface(width, height)); }

Image Image::BlankPrefaulted(int width, int height) { return ImageFromSurface(CreateSurfaceClearedNow(width, height)); }

bool Image::Empty() const { return impl_ == nullptr; }

int Image::Width() const { return impl_ ? cairo_image_surface_get_width(impl_->surface) : 0; }

int Image::Height() const { return impl_ ? cairo_image_surface_get_height(impl_->surface) : 0; }

Image Image::Thumbnail(int width, int height) const {
    if (Empty()) return Image();
    return ImageFromSurface(Resample(impl_->surface, 0, 0, Width(), Height(), width, height));
}

Image Image::ThumbnailOfArea(int x, int y, int areaWidth, int areaHeight, int width, int height) const {
    if (Empty()) return Image();
    std::int64_t left = std::max<std::int64_t>(x, 0);
    std::int64_t top = std::max<std::int64_t>(y, 0);
    std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + areaWidth, Width());
    std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + areaHeight, Height());
    if (right <= left || bottom <= top) return Image();
    return ImageFromSurface(Resample(impl_->surface, static_cast<int>(left), static_cast<int>(top),
                                     static_cast<int>(right - left), static_cast<int>(bottom - top), width, height));
}

Image Image::CloneArea(int x, int y, int width, int height) const {
    if (Empty()) return Image();
    std::int64_t left = std::max<std::int64_t>(x, 0);
    std::int64_t top = std::max<std::int64_t>(y, 0);
    std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + width, Width());
    std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + height, Height());
    if (right <= left || bottom <= top) return Image();
    cairo_surface_t* copy = CreateSurface(static_cast<int>(right - left), static_cast<int>(bottom - top));
    if (copy == nullptr) return Image();
    cairo_surface_flush(impl_->surface);
    const std::uint8_t* in = cairo_image_surface_get_data(impl_->surface);
    int inStride = cairo_image_surface_get_stride(impl_->surface);
    std::uint8_t* out = cairo_image_surface_get_data(copy);
    int outStride = cairo_image_surface_get_stride(copy);
    for (std::int64_t row = top; row < bottom; ++row) {
        std::memcpy(out + (row - top) * outStride, in + row * inStride + left * 4,
                    static_cast<std::size_t>(right - left) * 4);
    }
    cairo_surface_mark_dirty(copy);
    return ImageFromSurface(copy);
}

Image Image::Clone() const { return CloneArea(0, 0, Width(), Height()); }

Image Image::Share() const {
    if (Empty()) return Image();
    if (impl_->rowsView || impl_->pixels->drawers.load() > 0) return Clone();
    return Impl::Wrap(std::make_unique<Impl>(impl_->pixels));
}

bool Image::SharesPixelsWith(const Image& other) const {
    return !Empty() && !other.Empty() && impl_->pixels == other.impl_->pixels;
}

Image Image::RowsView(int top, int rows) {
    if (Empty() || top < 0 || rows <= 0 || rows > Height() - top) return Image();
    cairo_surface_t* own = SurfaceForChange(*this);
    if (own == nullptr) return Image();
    // As with Pixels(): the caller will write, so Cairo is told first, which also detaches
    // any snapshot a PDF page holds of this image.
    cairo_surface_flush(own);
    cairo_surface_mark_dirty(own);
    int stride = cairo_image_surface_get_stride(own);
    std::uint8_t* first = cairo_image_surface_get_data(own) + static_cast<std::ptrdiff_t>(top) * stride;
    cairo_surface_t* view = cairo_image_surface_create_for_data(first, CAIRO_FORMAT_ARGB32, Width(), rows, stride);
    if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(view);
        return Image();
    }
    return Impl::Wrap(std::make_unique<Impl>(view, impl_->pixels));
}

Image Image::KeepLeftColumns(int width) && {
    if (Empty() || width <= 0) return Image();
    if (width >= Width()) return std::move(*this);
    auto copied = [this, width] {
        Image copy = CloneArea(0, 0, width, Height());
        impl_.reset();
        return copy;
    };
    if (impl_->pixels.use_count() > 1 || impl_->rowsView || impl_->pixels->drawers.load() > 0) {
        return copied();
    }
    cairo_surface_t* whole = impl_->surface;
    cairo_surface_flush(whole);
    cairo_surface_t* narrow =
        cairo_image_surface_create_for_data(cairo_image_surface_get_data(whole), CAIRO_FORMAT_ARGB32, width, Height(),
                                            cairo_image_surface_get_stride(whole));
    if (cairo_surface_status(narrow) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(narrow);
        return copied();
    }
    // The whole surface stays alive as the narrow one's storage, released with it.
    static const cairo_user_data_key_t StorageKey{};
    cairo_surface_reference(whole);
    if (cairo_surface_set_user_data(narrow, &StorageKey, whole,
                                    reinterpret_cast<cairo_destroy_func_t>(cairo_surface_destroy)) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(whole);
        cairo_surface_destroy(narrow);
        return copied();
    }
    impl_.reset();
    return ImageFromSurface(narrow);
}

void Image::RotateFlip(Flip flip) {
    if (Empty() || SurfaceForChange(*this) == nullptr) return;
    cairo_surface_flush(impl_->surface);
    std::uint8_t* data = cairo_image_surface_get_data(impl_->surface);
    int stride = cairo_image_surface_get_stride(impl_->surface);
    int width = Width();
    int height = Height();
    switch (flip) {
    case Flip::LeftRight:
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            std::reverse(row, row + width);
        }
        break;
    case Flip::TopBottom:
        for (int y = 0; y < height / 2; ++y) {
            std::swap_ranges(data + static_cast<std::ptrdiff_t>(y) * stride,
                             data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(width) * 4,
                             data + static_cast<std::ptrdiff_t>(height - 1 - y) * stride);
        }
        break;
    default: return;  // the program only ever asks for the two mirrors
    }
    cairo_surface_mark_dirty(impl_->surface);
}

std::uint32_t Image::PixelAt(int x, int y) const {
    if (Empty() || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    cairo_surface_flush(impl_->surface);
    const std::uint8_t* data = cairo_image_surface_get_data(impl_->surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(impl_->surface) + x * 4,
                4);
    return Unpremultiply(pixel);
}

platform::PixelBuffer Image::Pixels() {
    if (SurfaceForChange(*this) == nullptr) return {};
    // The caller may write through the buffer: Cairo is told the pixels changed, which also
    // detaches any snapshot a PDF page holds of this image.
    cairo_surface_flush(impl_->surface);
    cairo_surface_mark_dirty(impl_->surface);
    return {cairo_image_surface_get_data(impl_->surface), Width(), Height(),
            cairo_image_surface_get_stride(impl_->surface)};
}

void Image::SetOrigin(std::uint64_t origin) {
    if (impl_ != nullptr) impl_->pixels->origin = origin;
}

std::uint64_t Image::Origin() const { return impl_ != nullptr ? impl_->pixels->origin.load() : 0; }

Image::PixelView Image::ReadPixels() const {
    if (Empty()) return {};
    cairo_surface_flush(impl_->surface);
    return {cairo_image_surface_get_data(impl_->surface), Width(), Height(),
            cairo_image_surface_get_stride(impl_->surface)};
}

}  // namespace imaging

// Image over a Cairo ARGB32 image surface. A PNG is decoded by libpng straight into the
// surface (png_reader.cpp); everything else, and any PNG that path declines, streams through a
// GdkPixbufLoader, whose size-prepared signal lets us refuse an oversized picture before any
// pixel memory is allocated; the straight RGBA that gdk-pixbuf yields is premultiplied once,
// here, and the file is closed before the function returns.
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

// Reads the whole file into the loader in pieces; the descriptor is closed on every path.
bool FeedFile(GdkPixbufLoader* loader, const std::string& path, std::string& failure) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        failure = std::strerror(errno);
        return false;
    }
    std::vector<guchar> buffer(256 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t got = read(descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failure = std::strerror(errno);
            ok = false;
            break;
        }
        if (got == 0) break;
        GError* error = nullptr;
        if (!gdk_pixbuf_loader_write(loader, buffer.data(), static_cast<gsize>(got), &error)) {
            failure = error != nullptr ? error->message : "the picture could not be decoded";
            g_clear_error(&error);
            ok = false;
            break;
        }
    }
    close(descriptor);
    return ok;
}

struct LoadState {
    int width = 0;
    int height = 0;
    bool refused = false;
    int minimumLongSide = 0;        // > 0: a JPEG may be shrunk on load to no less along its longer side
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
        return;
    }
    if (state->minimumLongSide <= 0) return;
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    gchar* name = format != nullptr ? gdk_pixbuf_format_get_name(format) : nullptr;
    bool jpeg = name != nullptr && std::strcmp(name, "jpeg") == 0;
    g_free(name);
    if (!jpeg) return;
    // libjpeg scales by 1/2, 1/4 and 1/8 in its inverse DCT. Asking for exactly the scaled size
    // leaves gdk-pixbuf nothing to resample afterwards; a factor that divides both sides keeps
    // the proportions exactly those of the full picture.
    for (int factor : {8, 4, 2}) {
        if (width % factor == 0 && height % factor == 0 && std::max(width, height) / factor >= state->minimumLongSide) {
            gdk_pixbuf_loader_set_size(loader, width / factor, height / factor);
            return;
        }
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

// libtiff hands gdk-pixbuf its RGBA raster with alpha already associated (premultiplied);
// every other loader gives straight alpha.
bool PremultipliedByLoader(GdkPixbufLoader* loader) {
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    if (format == nullptr) return false;
    gchar* name = gdk_pixbuf_format_get_name(format);
    bool tiff = name != nullptr && std::strcmp(name, "tiff") == 0;
    g_free(name);
    return tiff;
}

platform::Result<cairo_surface_t*> SurfaceFromPixbuf(GdkPixbuf* pixbuf, bool premultiplied) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return platform::Fail("the picture uses a pixel format Quillory cannot show");
    }
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
    cairo_surface_t* surface = CreateSurface(width, height);
    if (surface == nullptr) return platform::Fail("there is not enough memory for the picture");
    std::uint8_t* target = cairo_image_surface_get_data(surface);
    int targetStride = cairo_image_surface_get_stride(surface);
    ForEachRowBand(height, PixelLoopBands(width), [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const guint8* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
            auto* out = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * targetStride);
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
        }
    });
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Runs a loader over the bytes that `feed` gives it and turns the result into an Image.
template <typename Feed>
platform::Result<Image> Decode(const std::string& what, Feed feed, int minimumLongSide = 0) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    LoadState state;
    state.minimumLongSide = minimumLongSide;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &state);
    g_signal_connect(loader, "area-updated", G_CALLBACK(OnAreaUpdated), &state);
    std::string failure;
    bool fed = feed(loader, failure);
    GError* error = nullptr;
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (fed && !closed) failure = error != nullptr ? error->message : "the picture could not be decoded";
    g_clear_error(&error);

    platform::Result<Image> result = platform::Fail("");
    if (state.refused) {
        result = platform::Fail(what + " is " + std::to_string(state.width) + " x " + std::to_string(state.height) +
                                " pixels, larger than Quillory can hold.");
    } else if (!fed || !closed) {
        result = platform::Fail(what + " could not be read: " + failure);
    } else if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader); pixbuf == nullptr) {
        result = platform::Fail(what + " could not be read: it holds no picture.");
    } else if (!AllRowsDecoded(state, pixbuf)) {
        result = platform::Fail(what + " could not be read: the file ends before the picture does.");
    } else {
        platform::Result<cairo_surface_t*> surface = SurfaceFromPixbuf(pixbuf, PremultipliedByLoader(loader));
        if (surface.Ok()) {
            result = ImageFromSurface(surface.Value());
        } else {
            result = platform::Fail(what + " could not be read: " + surface.ErrorMessage() + ".");
        }
    }
    g_object_unref(loader);
    return result;
}

// A PNG file through the direct PNG path; an empty image when the file is not a PNG or the
// path declined it (gdk-pixbuf then reads the file from the start).
Image TryPngFile(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return Image();
    // The whole file (one byte more than its size, so its end is seen at once), as far as it
    // can be read; given up as soon as its first bytes are not a PNG signature.
    struct stat status {};
    bool sized = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    std::vector<std::uint8_t> bytes(sized ? static_cast<std::size_t>(status.st_size) + 1 : 64 * 1024);
    std::size_t filled = 0;
    bool isPng = false;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t got = read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) filled += static_cast<std::size_t>(got);
        if (!isPng && (filled >= 8 || got <= 0)) {
            isPng = HasPngSignature(bytes.data(), filled);
            if (!isPng) break;
        }
        if (got <= 0) break;
    }
    close(descriptor);
    return isPng ? ImageFromSurface(DecodePng(bytes.data(), filled)) : Image();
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
                float weight = rows.weights[rowTap.weightIndex + k];
                const std::uint8_t* line = in + static_cast<std::ptrdiff_t>(sourceY + rowTap.first + k) * inStride +
                                           static_cast<std::ptrdiff_t>(sourceX) * 4;
                if (k == 0) {
                    for (int x = 0; x < sourceWidth; ++x) sum[x] = weight * LoadPixel(line + 4 * x);
                } else {
                    for (int x = 0; x < sourceWidth; ++x) sum[x] += weight * LoadPixel(line + 4 * x);
                }
            }
            std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * outStride;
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
    });
    cairo_surface_mark_dirty(target);
    return target;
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

platform::Result<Image> Image::DecodeFile(const std::string& path) {
    if (Image png = TryPngFile(path); !png.Empty()) return png;
    return Decode("The picture \"" + path + "\"",
                  [&path](GdkPixbufLoader* loader, std::string& failure) { return FeedFile(loader, path, failure); });
}

platform::Result<Image> Image::DecodeFileShrunk(const std::string& path, int minimumLongSide) {
    if (Image png = TryPngFile(path); !png.Empty()) return png;  // only JPEG shrinks on load
    return Decode(
        "The picture \"" + path + "\"",
        [&path](GdkPixbufLoader* loader, std::string& failure) { return FeedFile(loader, path, failure); },
        std::max(minimumLongSide, 1));
}

platform::Result<Image> Image::DecodeMemory(const std::uint8_t* data, std::size_t size) {
    if (Image png = ImageFromSurface(DecodePng(data, size)); !png.Empty()) return png;
    return Decode("The picture", [data, size](GdkPixbufLoader* loader, std::string& failure) {
        if (size == 0) return true;  // closing the loader reports that nothing came
        GError* error = nullptr;
        if (gdk_pixbuf_loader_write(loader, data, size, &error)) return true;
        failure = error != nullptr ? error->message : "the picture could not be decoded";
        g_clear_error(&error);
        return false;
    });
}

Image Image::Blank(int width, int height) { return ImageFromSurface(CreateSurface(width, height)); }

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

Image::PixelView Image::ReadPixels() const {
    if (Empty()) return {};
    cairo_surface_flush(impl_->surface);
    return {cairo_image_surface_get_data(impl_->surface), Width(), Height(),
            cairo_image_surface_get_stride(impl_->surface)};
}

}  // namespace imaging

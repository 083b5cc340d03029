// Imaging speed on the sizes the program meets: a 24-megapixel camera JPEG decoded (beside
// gdk-pixbuf decoding the same file into a straight pixbuf), drawn
// scaled and rotated onto a canvas-sized surface, shrunk to an index thumbnail; a
// high-resolution output encoded as JPEG; a high-resolution frame (3300 x 2550 PNG with
// alpha) decoded, beside gdk-pixbuf decoding the same file into a straight pixbuf. The photo
// and the frame are generated once into /tmp.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "imaging/encoder.h"
#include "imaging/graphics.h"
#include "imaging/image.h"

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

// `file` when it already holds a width x height picture; else the picture made now, each
// pixel's bytes (3, or 4 with alpha) set by fill(x, y, pixel), and saved as `type` (JPEG at
// quality 90) under a temporary name first.
template <typename Fill>
std::string GeneratedPicture(const std::string& file, int width, int height, bool alpha, const char* type, Fill fill) {
    int foundWidth = 0;
    int foundHeight = 0;
    if (gdk_pixbuf_get_file_info(file.c_str(), &foundWidth, &foundHeight) != nullptr && foundWidth == width &&
        foundHeight == height) {
        return file;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < height; ++y) {
        guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) fill(x, y, row + channels * x);
    }
    std::string temporary = file + ".part";
    GError* error = nullptr;
    bool jpeg = std::string(type) == "jpeg";
    if (!gdk_pixbuf_save(pixbuf, temporary.c_str(), type, &error, jpeg ? "quality" : nullptr, "90", nullptr)) {
        std::fprintf(stderr, "cannot write %s: %s\n", temporary.c_str(), error->message);
        std::abort();
    }
    std::rename(temporary.c_str(), file.c_str());
    g_object_unref(pixbuf);
    return file;
}

// A photo-like JPEG: smooth gradients with some fine detail, so the codec does real work.
const std::string& PhotoPath() {
    static const std::string path =
        GeneratedPicture("/tmp/quillory-bench-photo-6000x4000.jpg", PhotoWidth, PhotoHeight, false, "jpeg",
                         [](int x, int y, guint8* pixel) {
                             unsigned detail = ((x * 7919u) ^ (y * 104729u)) % 23;
                             pixel[0] = static_cast<guint8>(x * 200 / PhotoWidth + detail);
                             pixel[1] = static_cast<guint8>(y * 200 / PhotoHeight + detail);
                             pixel[2] = static_cast<guint8>(((x / 250 + y / 250) % 2) * 120 + detail);
                         });
    return path;
}

const imaging::Image& Photo() {
    static const imaging::Image photo = [] {
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(PhotoPath());
        if (!decoded.Ok()) {
            std::fprintf(stderr, "%s\n", decoded.ErrorMessage().c_str());
            std::abort();
        }
        return decoded.TakeValue();
    }();
    return photo;
}

void DecodeJpeg24Megapixels(benchmark::State& state) {
    const std::string& path = PhotoPath();
    for (auto _ : state) {
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(path);
        benchmark::DoNotOptimize(decoded.Ok());
    }
}
BENCHMARK(DecodeJpeg24Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: gdk-pixbuf's own JPEG loading of the same file (straight RGB, no conversion
// to a drawing surface, which costs more on top).
void DecodeJpeg24MegapixelsWithGdkPixbuf(benchmark::State& state) {
    const std::string& path = PhotoPath();
    for (auto _ : state) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
        if (pixbuf == nullptr) state.SkipWithError("gdk-pixbuf could not read the photo");
        benchmark::DoNotOptimize(pixbuf);
        if (pixbuf != nullptr) g_object_unref(pixbuf);
    }
}
BENCHMARK(DecodeJpeg24MegapixelsWithGdkPixbuf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The canvas's photo step: the whole photo into its display rectangle, turned 7 degrees.
void DrawPhotoScaledRotatedInto500x332(benchmark::State& state) {
    const imaging::Image& photo = Photo();
    imaging::Image canvas = imaging::Image::Blank(500, 332);
    for (auto _ : state) {
        imaging::Graphics graphics(canvas);
        graphics.FillRectangle(0xE7EFF3, {0, 0, 500, 332});
        graphics.RotateAbout(7, 250, 166);
        graphics.DrawImage(photo, {0, 0, 500, 332});
        graphics.ResetTransform();
    }
}
BENCHMARK(DrawPhotoScaledRotatedInto500x332)->Unit(benchmark::kMillisecond)->UseRealTime();

void ThumbnailOfPhotoTo192x128(benchmark::State& state) {
    const imaging::Image& photo = Photo();
    for (auto _ : state) {
        imaging::Image thumbnail = photo.Thumbnail(192, 128);
        benchmark::DoNotOptimize(thumbnail.Width());
    }
}
BENCHMARK(ThumbnailOfPhotoTo192x128)->Unit(benchmark::kMillisecond)->UseRealTime();

// The high-resolution 11 x 8.5 output: photo drawn into it, then encoded at quality 90.
void EncodeJpeg3300x2550Quality90(benchmark::State& state) {
    imaging::Image output = imaging::Image::Blank(3300, 2550);
    {
        imaging::Graphics graphics(output);
        graphics.DrawImage(Photo(), {0, 0, 3300, 2550});
    }
    int jpeg = imaging::FindEncoder("image/jpeg");
    for (auto _ : state) {
        platform::Result<platform::Bytes> bytes = imaging::EncodeImage(output, jpeg, 90);
        benchmark::DoNotOptimize(bytes.Ok());
    }
}
BENCHMARK(EncodeJpeg3300x2550Quality90)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int FrameWidth = 3300;
constexpr int FrameHeight = 2550;

// A frame-like PNG with alpha: a textured border, a transparent opening, soft edges.
const std::string& FramePath() {
    static const std::string path = GeneratedPicture(
        "/tmp/quillory-bench-frame-3300x2550.png", FrameWidth, FrameHeight, true, "png",
        [](int x, int y, guint8* pixel) {
            unsigned grain = ((x * 7919u) ^ (y * 104729u)) % 29;
            int border = std::min(std::min(x, FrameWidth - 1 - x), std::min(y, FrameHeight - 1 - y));
            pixel[0] = static_cast<guint8>(120 + (x / 9 + y / 13) % 60 + grain);
            pixel[1] = static_cast<guint8>(80 + (y / 7) % 50 + grain);
            pixel[2] = static_cast<guint8>(40 + grain);
            pixel[3] = static_cast<guint8>(border < 380 ? 255 : border < 400 ? (400 - border) * 12 : 0);
        });
    return path;
}

void DecodePngFrame3300x2550(benchmark::State& state) {
    const std::string& path = FramePath();
    for (auto _ : state) {
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(path);
        if (!decoded.Ok()) state.SkipWithError(decoded.ErrorMessage().c_str());
        benchmark::DoNotOptimize(decoded.Ok());
    }
}
BENCHMARK(DecodePngFrame3300x2550)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: gdk-pixbuf's own PNG loading of the same file (straight RGBA, no conversion).
void DecodePngFrame3300x2550WithGdkPixbuf(benchmark::State& state) {
    const std::string& path = FramePath();
    for (auto _ : state) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
        if (pixbuf == nullptr) state.SkipWithError("gdk-pixbuf could not read the frame");
        benchmark::DoNotOptimize(pixbuf);
        if (pixbuf != nullptr) g_object_unref(pixbuf);
    }
}
BENCHMARK(DecodePngFrame3300x2550WithGdkPixbuf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

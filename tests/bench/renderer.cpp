// The full-resolution renderer as the save buttons use it: format 11 x 8.5 (code 256) with a
// 24-megapixel photo turned by 7 degrees, a frame with a transparent opening and three
// captions, photo and frame already decoded as they are in the program. One RenderToFile
// per iteration, for every profile. "Warm" is every render after the first of a photo (its
// reduced copy is kept); "Cold" drops what the renderer keeps before each render, as the
// first render after a new photo has it.
#include "output/renderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/font.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "program/settings.h"

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

// Smooth gradients with fine detail, as a camera picture has.
imaging::Image MakePhoto() {
    imaging::Image photo = imaging::Image::Blank(PhotoWidth, PhotoHeight);
    platform::PixelBuffer pixels = photo.Pixels();
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < PhotoWidth; ++x) {
            std::uint32_t detail = ((x * 7919u) ^ (y * 104729u)) % 23;
            std::uint32_t r = x * 200 / PhotoWidth + detail;
            std::uint32_t g = y * 200 / PhotoHeight + detail;
            std::uint32_t b = ((x / 250 + y / 250) % 2) * 120 + detail;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return photo;
}

// A 3300 x 2550 frame: a shaded band 300 pixels wide around a transparent opening.
imaging::Image MakeFrame() {
    constexpr int Width = 3300;
    constexpr int Height = 2550;
    constexpr int Border = 300;
    imaging::Image frame = imaging::Image::Blank(Width, Height);
    platform::PixelBuffer pixels = frame.Pixels();
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < Width; ++x) {
            bool opening = x >= Border && x < Width - Border && y >= Border && y < Height - Border;
            std::uint32_t shade = 90 + (x + y) % 60;
            row[x] = opening ? 0 : 0xFF000000u | (shade << 16) | ((shade * 3 / 4) << 8) | (shade / 2);
        }
    }
    return frame;
}

void PutCaption(model::Composition& composition, int slot, const char* text, int left, int top, int height) {
    model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    caption.captionKind = model::CaptionText;
    std::snprintf(caption.captionText, sizeof caption.captionText, "%s", text);
    caption.captionFont.lfHeight = height;
    caption.captionFont.lfWeight = 700;
    imaging::SetFaceName(caption.captionFont, "Arial");
    caption.captionColor = 0x202020;
    // Right and bottom as a canvas paint would have measured them.
    caption.captionBounds = {left, top, left + 12 * static_cast<int>(std::string(text).size()) + 20, top + height};
    composition.captionCount = slot + 1;
}

model::Composition& Scene() {
    static model::Composition& composition = []() -> model::Composition& {
        static model::Composition scene;
        model::ApplyFormat(scene, model::PrintFormat::Format11x8_5);
        model::SetPhoto(scene, MakePhoto(), "/tmp/photo.jpg");
        // 370 canvas pixels wide: about 2400 x 1600 in the high-resolution output.
        scene.photoScale = 0.7262;
        model::MovePhoto(scene, 70, 75);
        scene.photoAngle = 7.0f;
        scene.matteColor = 0x3A5F2E;
        model::SetFrameImage(scene, model::PrintFormat::Format11x8_5, MakeFrame());
        PutCaption(scene, 0, "Summer by the lake", 60, 20, 24);
        PutCaption(scene, 1, "2026", 420, 340, 20);
        PutCaption(scene, 2, "with love from all of us", 120, 350, 18);
        return scene;
    }();
    return composition;
}

std::string OutputPath(output::OutputProfile profile) {
    return "/tmp/quillory-bench-render-" + std::to_string(static_cast<int>(profile)) +
           (profile == output::OutputProfile::WallpaperBmp ? ".bmp" : ".jpg");
}

void Render(benchmark::State& state, output::OutputProfile profile, bool cold) {
    program::Settings().jpegQuality = 90;
    model::Composition& composition = Scene();
    const std::string path = OutputPath(profile);
    if (!cold) {
        if (!output::RenderToFile(composition, profile, path)) std::abort();
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            output::ForgetRenderCaches();
            state.ResumeTiming();
        }
        platform::Result<void> written = output::RenderToFile(composition, profile, path);
        if (!written) {
            state.SkipWithError(written.ErrorMessage().c_str());
            break;
        }
    }
    std::remove(path.c_str());
}

void RenderQuickJpeg(benchmark::State& state) { Render(state, output::OutputProfile::QuickJpeg, false); }
void RenderSavedJpeg(benchmark::State& state) { Render(state, output::OutputProfile::SavedJpeg, false); }
void RenderHighResJpeg(benchmark::State& state) { Render(state, output::OutputProfile::HighResJpeg, false); }
void RenderWallpaperBmp(benchmark::State& state) { Render(state, output::OutputProfile::WallpaperBmp, false); }
void RenderSavedJpegCold(benchmark::State& state) { Render(state, output::OutputProfile::SavedJpeg, true); }
void RenderHighResJpegCold(benchmark::State& state) { Render(state, output::OutputProfile::HighResJpeg, true); }

BENCHMARK(RenderQuickJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderSavedJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderHighResJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderWallpaperBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderSavedJpegCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderHighResJpegCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

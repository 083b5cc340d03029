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

#include "bench_scene.h"
#include "imaging/font.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "program/settings.h"

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;

imaging::Image MakePhoto() { return bench::MakePhoto(PhotoWidth, PhotoHeight); }
imaging::Image MakeFrame() { return bench::MakeFrame(3300, 2550, 300); }
using bench::PutCaption;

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

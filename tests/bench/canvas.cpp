// Canvas paint cost on the headless window system, at format 16 (500 x 332) with a frame,
// three captions and a photo of 1, 6 or 24 megapixels: a full paint (from the canvas's
// screen-size copy of the photo), the same paint drawing the whole photo instead, one drag
// step (a mouse move during a photo drag), upright and turned by 7 degrees; then the same
// work through the message loop with the backend's present, and making the copy again.
// Prints the medians and the three target ratios: 24 MP within 1.5 x of 1 MP, at least
// 20 x faster than drawing the whole photo, a drag step at least 20 x cheaper than a full
// paint.
#include "screens/canvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "median_reporter.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "ui/screen.h"

namespace {

namespace headless = platform::headless;
using model::Composition;

struct PhotoSize {
    int megapixels;
    int width;
    int height;
};
constexpr PhotoSize PhotoSizes[] = {{1, 1224, 816}, {6, 3000, 2000}, {24, 6000, 4000}};

// Photo-like pixels: gradients, a coarse checker and fine detail, opaque.
imaging::Image MakePhoto(int width, int height) {
    imaging::Image image = imaging::Image::Blank(width, height);
    platform::PixelBuffer pixels = image.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < width; ++x) {
            const unsigned detail = ((x * 7919u) ^ (y * 104729u)) % 23;
            const unsigned r = x * 200u / width + detail;
            const unsigned g = y * 200u / height + detail;
            const unsigned b = ((x * 24 / width + y * 16 / height) % 2) * 120 + detail;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

// The 6x4 frame art (1800 x 1200): a wide opaque border around a transparent opening.
imaging::Image MakeFrameArt() {
    constexpr int Width = 1800;
    constexpr int Height = 1200;
    imaging::Image image = imaging::Image::Blank(Width, Height);
    platform::PixelBuffer pixels = image.Pixels();
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < Width; ++x) {
            const int border = std::min(std::min(x, Width - 1 - x), std::min(y, Height - 1 - y));
            if (border >= 160) continue;
            row[x] = 0xFF000000u | ((90u + x % 37) << 16) | ((60u + y % 23) << 8) | 30u;
        }
    }
    return image;
}

void PutCaption(Composition& composition, int slot, const char* text, int left, int top) {
    model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    caption.captionKind = model::CaptionText;
    std::strncpy(caption.captionText, text, sizeof caption.captionText - 1);
    caption.captionBounds = {left, top, left, top};
    caption.captionFont.lfHeight = 24;
    caption.captionFont.lfWeight = 400;
    imaging::SetFaceName(caption.captionFont, "Arial");
    caption.captionColor = platform::MakeColour(250, 240, 200);
    composition.captionCount = std::max(composition.captionCount, slot + 1);
}

platform::WindowId canvasWindow = platform::NoWindow;
std::map<int, imaging::Image> photos;  // by megapixels

// The canvas window as start-up makes it, and a composition with a frame and three captions.
void SetUpCanvas() {
    headless::Reset();
    const auto byDefault = [](const platform::Message&) { return platform::Handling::Default; };
    platform::RegisterWindowClass({"BENCH_TOP", byDefault, platform::CursorKind::Arrow, platform::ColourBlack});
    platform::RegisterWindowClass({"FRAME_WORK", byDefault, platform::CursorKind::Arrow, platform::ColourBlack});
    platform::RegisterWindowClass(
        {"FRAME_DRAW_AREA", screens::CanvasProcedure, platform::CursorKind::Hand, platform::ColourWhite});
    const platform::WindowId top = platform::CreateWindow(
        {"BENCH_TOP", "bench", platform::WindowStyle::Overlapped, platform::NoWindow, {0, 0, 800, 600}, true});
    const platform::WindowId work =
        platform::CreateWindow({"FRAME_WORK", "", platform::WindowStyle::Child, top, {0, 0, 800, 600}, true});
    canvasWindow =
        platform::CreateWindow({"FRAME_DRAW_AREA", "", platform::WindowStyle::Child, work, {219, 50, 400, 500}, true});

    Composition& composition = model::TheComposition();
    program::Windows().canvas = canvasWindow;
    model::ApplyFormat(composition, model::PrintFormat::Format6x4);
    ui::PlaceCanvasWindow();
    model::SetFrameImage(composition, model::PrintFormat::Format6x4, MakeFrameArt());
    model::SetMatte(composition, platform::MakeColour(40, 60, 90));
    PutCaption(composition, 0, "Summer by the sea", 120, 60);
    PutCaption(composition, 1, "2024", 210, 250);
    PutCaption(composition, 2, "With love", 330, 280);
    for (const PhotoSize& size : PhotoSizes) photos[size.megapixels] = MakePhoto(size.width, size.height);
    headless::RunUntilIdle();
}

// Puts the photo of that many megapixels into the composition, as loading it would, turned
// by `degrees`, and paints once through the message loop so the canvas has made its copy.
void UsePhoto(int megapixels, int degrees = 0) {
    Composition& composition = model::TheComposition();
    model::SetPhoto(composition, photos[megapixels].Clone(), "/photos/bench.jpg");
    model::StepAngle(composition, degrees);
    screens::TheCanvasInteraction() = screens::CanvasInteraction{};
    platform::InvalidateWindow(canvasWindow, platform::Erase::Yes);
    headless::RunUntilIdle();
}

// The painter's own work is measured on one context of the canvas window held open, so the
// headless backend's present (it composites the whole 800 x 600 window for the tests to
// read) is left out; it is measured on its own below, and the message-loop rows include it.

// A full paint: matte, photo from the screen-size copy, frame, three captions measured and drawn.
void FullPaint(benchmark::State& state) {
    UsePhoto(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    platform::DeviceContext context = platform::GetWindowContext(canvasWindow);
    imaging::Graphics graphics(context);
    for (auto _ : state) screens::PaintCanvas(graphics);
}
BENCHMARK(FullPaint)
    ->ArgNames({"MP", "deg"})
    ->Args({1, 0})
    ->Args({6, 0})
    ->Args({24, 0})
    ->Args({24, 7})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same paint with the photo layer drawn from the whole photo, as without the copy.
void FullPaintFromWholePhoto(benchmark::State& state) {
    UsePhoto(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Composition& composition = model::TheComposition();
    platform::DeviceContext context = platform::GetWindowContext(canvasWindow);
    imaging::Graphics graphics(context);
    for (auto _ : state) {
        model::DrawComposition(graphics, composition, composition.photoImage, &composition.canvasFrame,
                               screens::CanvasDrawingScale(composition, false));
    }
}
BENCHMARK(FullPaintFromWholePhoto)
    ->ArgNames({"MP", "deg"})
    ->Args({24, 0})
    ->Args({24, 7})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The next cursor position of a drag that sweeps 3 pixels right and 2 down per move and
// turns back every 20 moves, as a hand moves the mouse.
platform::Point DragPoint(int step) {
    const int phase = step % 40;
    const int along = phase < 20 ? phase : 40 - phase;
    return {200 + 3 * along, 150 + 2 * along};
}

// One drag step of the photo, which covers the canvas: the feedback rectangle (500 x 333)
// moves, as a mouse move during a drag paints it.
void DragStep(benchmark::State& state) {
    UsePhoto(24);
    screens::CanvasInteraction& interaction = screens::TheCanvasInteraction();
    interaction.pressPoint = DragPoint(0);
    interaction.dragActive = true;
    platform::DeviceContext context = platform::GetWindowContext(canvasWindow);
    imaging::Graphics graphics(context);
    screens::PaintCanvas(graphics);  // the press draws the rectangle once
    int step = 0;
    for (auto _ : state) {
        const platform::Point point = DragPoint(++step);
        interaction.dragPosition = {point.x - interaction.pressPoint.x, point.y - interaction.pressPoint.y};
        screens::PaintCanvas(graphics);
    }
    interaction.dragActive = false;
}
BENCHMARK(DragStep)->ArgName("MP")->Arg(24)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the headless backend's present costs, once per paint message or window context.
void Present(benchmark::State& state) {
    for (auto _ : state) platform::DeviceContext context = platform::GetWindowContext(canvasWindow);
}
BENCHMARK(Present)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Through the message loop, present included: a repaint with erasing as every editing
// operation asks for it, and a mouse move during a drag.
void RepaintThroughMessageLoop(benchmark::State& state) {
    UsePhoto(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::InvalidateWindow(canvasWindow, platform::Erase::Yes);
        headless::RunUntilIdle();
    }
}
BENCHMARK(RepaintThroughMessageLoop)->ArgName("MP")->Arg(24)->Unit(benchmark::kMicrosecond)->UseRealTime();

void DragStepThroughMessageLoop(benchmark::State& state) {
    UsePhoto(24);
    headless::Press(canvasWindow, DragPoint(0).x, DragPoint(0).y);
    headless::RunUntilIdle();
    int step = 0;
    for (auto _ : state) {
        const platform::Point point = DragPoint(++step);
        headless::Move(canvasWindow, point.x, point.y);
        headless::RunUntilIdle();
    }
    headless::Release(canvasWindow, DragPoint(step).x, DragPoint(step).y);
    headless::RunUntilIdle();
    model::MovePhoto(model::TheComposition(), 0, 0);
}
BENCHMARK(DragStepThroughMessageLoop)->ArgName("MP")->Arg(24)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Making the screen-size copy again from the whole 24-megapixel photo, as after loading or
// mirroring it, or growing it past the copy.
void ScreenCopyRebuild(benchmark::State& state) {
    UsePhoto(24);
    Composition& composition = model::TheComposition();
    for (auto _ : state) {
        ++composition.photoGeneration;
        benchmark::DoNotOptimize(screens::CanvasPhoto(composition).Width());
    }
}
BENCHMARK(ScreenCopyRebuild)->ArgName("MP")->Arg(24)->Unit(benchmark::kMicrosecond)->UseRealTime();

using bench::MedianReporter;

void PrintTable(MedianReporter& reporter) {
    const char* names[] = {
        "FullPaint/MP:1/deg:0",
        "FullPaint/MP:6/deg:0",
        "FullPaint/MP:24/deg:0",
        "FullPaintFromWholePhoto/MP:24/deg:0",
        "FullPaint/MP:24/deg:7",
        "FullPaintFromWholePhoto/MP:24/deg:7",
        "DragStep/MP:24",
        "Present",
        "RepaintThroughMessageLoop/MP:24",
        "DragStepThroughMessageLoop/MP:24",
        "ScreenCopyRebuild/MP:24",
    };
    std::printf("\n%-38s %12s\n", "canvas benchmark", "median (us)");
    for (const char* name : names) {
        const double median = reporter.Median(name);
        if (median > 0) std::printf("%-38s %12.1f\n", name, median);
    }
    const double one = reporter.Median("FullPaint/MP:1/deg:0");
    const double full = reporter.Median("FullPaint/MP:24/deg:0");
    const double whole = reporter.Median("FullPaintFromWholePhoto/MP:24/deg:0");
    const double turned = reporter.Median("FullPaint/MP:24/deg:7");
    const double turnedWhole = reporter.Median("FullPaintFromWholePhoto/MP:24/deg:7");
    const double drag = reporter.Median("DragStep/MP:24");
    const double loopPaint = reporter.Median("RepaintThroughMessageLoop/MP:24");
    const double loopDrag = reporter.Median("DragStepThroughMessageLoop/MP:24");
    std::printf("\n");
    if (one > 0 && full > 0) {
        std::printf("full paint 24 MP / 1 MP                %8.2f x   (target <= 1.5)\n", full / one);
    }
    if (full > 0 && whole > 0) {
        std::printf("whole-photo paint / full paint 24 MP   %8.1f x   (target >= 20)\n", whole / full);
    }
    if (full > 0 && drag > 0) {
        std::printf("full paint / drag step 24 MP           %8.1f x   (target >= 20)\n", full / drag);
    }
    if (turned > 0 && turnedWhole > 0) {
        std::printf("turned 7 degrees: whole-photo / copy   %8.1f x\n", turnedWhole / turned);
    }
    if (loopPaint > 0 && loopDrag > 0) {
        std::printf("message loop, present included: repaint / drag step %5.1f x\n", loopPaint / loopDrag);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetUpCanvas();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    model::ReleaseImages(model::TheComposition());
    photos.clear();
    headless::Reset();
    return 0;
}

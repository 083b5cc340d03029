// The workspace's own latency through the headless message loop, with a 24-megapixel photo,
// a 6x4 frame and three captions: a grow click, a wheel notch, one step of turning while the
// rotate button is held, and a format change, each timed from the input message to the
// presented canvas, 50 steps of each kind in a row, beside a plain repaint of the canvas.
// Prints the median and the slowest step of each kind and their ratios to the plain
// repaint's median (targets: median at most 3 x, slowest at most 20 x).
#include "screens/workspace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"

namespace {

namespace headless = platform::headless;

constexpr int Steps = 50;

platform::WindowId workspace = platform::NoWindow;

void SetUp() {
    headless::Reset();
    headless::UseVirtualClock(true);
    workspace = bench::MakeWorkspaceWindows();

    model::Composition& composition = model::TheComposition();
    const imaging::Image frame = bench::MakeFrame(1800, 1200, 160);
    for (model::PrintFormat format : model::ButtonOrder) model::SetFrameImage(composition, format, frame.Clone());
    model::ApplyFormat(composition, model::PrintFormat::Format6x4);
    model::SetMatte(composition, platform::MakeColour(40, 60, 90));
    model::SetPhoto(composition, bench::MakePhoto(), "/photos/bench.jpg");
    bench::PutCaption(composition, 0, "Summer by the sea", 120, 60);
    bench::PutCaption(composition, 1, "2024", 210, 250);
    bench::PutCaption(composition, 2, "With love", 330, 280);
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
    headless::RunUntilIdle();
}

struct Figures {
    double median = 0;
    double slowest = 0;
};

// Milliseconds of each of `steps` runs of `step`, each ending when the message loop is idle
// (the canvas presented).
Figures Time(const std::function<void(int)>& step) {
    std::vector<double> times;
    for (int i = 0; i < Steps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step(i);
        headless::RunUntilIdle();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void Click(platform::Point point) { headless::Click(workspace, point.x, point.y); }

}  // namespace

int main() {
    SetUp();
    const platform::WindowId canvas = program::Windows().canvas;
    const Figures paint = Time([&](int) { platform::InvalidateWindow(canvas, platform::Erase::Yes); });
    const Figures grow = Time([](int i) { Click(i % 2 == 0 ? platform::Point{740, 120} : platform::Point{740, 190}); });
    const Figures wheel = Time([](int i) { headless::Wheel(workspace, 400, 300, i % 2 == 0 ? 120 : -120); });
    const Figures rotate = Time([](int) {
        headless::Press(workspace, 70, 440);
        headless::ScheduleInput(50, [] { headless::Release(workspace, 70, 440); });
    });
    const Figures format = Time([](int i) { Click(i % 2 == 0 ? platform::Point{380, 35} : platform::Point{760, 35}); });
    // For comparison: a plain repaint with the photo turned, which every turning step needs.
    model::TheComposition().photoAngle = 7;
    const Figures turned = Time([&](int) { platform::InvalidateWindow(canvas, platform::Erase::Yes); });

    std::printf("%-34s %12s %12s %10s %10s\n", "workspace step (24 MP photo)", "median (ms)", "slowest (ms)",
                "median/x", "slowest/x");
    std::printf("%-34s %12.2f %12.2f\n", "plain canvas repaint", paint.median, paint.slowest);
    std::printf("%-34s %12.2f %12.2f %9.2fx\n", "plain repaint, photo turned 7 deg", turned.median, turned.slowest,
                turned.median / paint.median);
    const struct {
        const char* name;
        Figures figures;
    } rows[] = {{"grow or shrink click", grow},
                {"wheel notch", wheel},
                {"hold-to-rotate step", rotate},
                {"format change", format}};
    for (const auto& row : rows) {
        std::printf("%-34s %12.2f %12.2f %9.2fx %9.2fx\n", row.name, row.figures.median, row.figures.slowest,
                    row.figures.median / paint.median, row.figures.slowest / paint.median);
    }
    std::printf("(targets: median <= 3 x, slowest <= 20 x the plain repaint's median)\n");
    return 0;
}

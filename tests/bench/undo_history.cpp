// What the undo history costs: 100 steps made through the workspace and the canvas with a
// 24-megapixel photo, a 6x4 frame in all eight formats and three captions (grow clicks,
// format changes, mirrors, photo drags, caption drags, matte choices, wheel bursts, turns
// held), then the memory the steps hold beside the creation's own pictures (target: no more
// than those again; a mirror needs one more photo), the process's resident memory
// before and after, and the time of an undo and a redo beside a plain repaint of the canvas
// (target: median at most 3 x).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "bench_scene.h"
#include "model/composition.h"
#include "model/composition_history.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/window.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/creation_history.h"
#include "ui/screen.h"

namespace {

namespace headless = platform::headless;

constexpr int Steps = 100;

platform::WindowId workspace = platform::NoWindow;

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::int64_t PictureBytes(const model::Composition& composition) {
    std::vector<const std::uint8_t*> seen;
    std::int64_t bytes = 0;
    const auto add = [&](const imaging::Image& image) {
        const imaging::Image::PixelView pixels = image.ReadPixels();
        if (pixels.data == nullptr || std::find(seen.begin(), seen.end(), pixels.data) != seen.end()) return;
        seen.push_back(pixels.data);
        bytes += std::int64_t{pixels.stride} * pixels.height;
    };
    add(composition.photoImage);
    for (const imaging::Image& image : composition.frameImages) add(image);
    add(composition.canvasFrame);
    for (const imaging::Image& image : composition.canvasFrames) add(image);
    return bytes;
}

void SetUp() {
    headless::Reset();
    headless::UseVirtualClock(true);
    workspace = bench::MakeWorkspaceWindows();
    model::Composition& composition = model::TheComposition();
    // The four art folders' pictures, each shared by its two formats as a chosen frame is.
    const imaging::Image wide = bench::MakeFrame(1800, 1200, 160), tall = bench::MakeFrame(1200, 1800, 160);
    for (model::PrintFormat format : model::ButtonOrder) {
        model::SetFrameImage(composition, format, model::FormatRow(format).isLandscape ? wide.Share() : tall.Share());
    }
    model::ApplyFormat(composition, model::PrintFormat::Format6x4);
    model::SetPhoto(composition, bench::MakePhoto(), "/photos/bench.jpg");
    bench::PutCaption(composition, 0, "Summer by the sea", 120, 60);
    bench::PutCaption(composition, 1, "2024", 210, 250);
    bench::PutCaption(composition, 2, "With love", 330, 280);
    program::Settings().growStep = 3;
    program::Settings().rotationStep = 3;
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
    platform::SetFocus(program::Windows().canvas);
    headless::RunUntilIdle();
    screens::StartHistoryAfresh();
}

void Click(platform::Point point) { headless::Click(workspace, point.x, point.y); }

void Drag(platform::Point from, platform::Point to) {
    const platform::WindowId canvas = program::Windows().canvas;
    headless::Press(canvas, from.x, from.y);
    headless::Move(canvas, to.x, to.y);
    headless::Release(canvas, to.x, to.y);
}

// The kinds of step, in turn: grow, format (8x10 and back to 6x4 every other round), mirror,
// a photo drag, a caption drag, a matte, a wheel burst, a held turn.
const std::function<void(int)> Kinds[] = {
    [](int) {
        Click({740, 120});
    },
    [](int i) {
        Click(i / 8 % 2 == 0 ? platform::Point{380, 35} : platform::Point{760, 35});
    },
    [](int) {
        Click({70, 290});
    },
    [](int i) {
        Drag({300, 200}, {300 + (i % 7), 190});
    },
    [](int i) {
        Drag({130, 70}, {140 + (i % 5), 80});
    },
    [](int i) {
        headless::ExpectColour(platform::MakeColour(10 * (i % 20), 60, 90));
        Click({70, 140});
    },
    [](int) {
        for (int turn = 0; turn < 3; ++turn) headless::Wheel(program::Windows().canvas, 200, 150, 120);
    },
    [](int) {
        headless::Press(workspace, 70, 440);
        headless::ScheduleInput(150, [] { headless::Release(workspace, 70, 440); });
    },
};

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double Milliseconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    headless::RunUntilIdle();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    SetUp();
    const model::Composition& composition = model::TheComposition();
    model::CompositionHistory& history = model::TheCompositionHistory();
    const double residentBefore = ResidentMegabytes();
    const std::int64_t creationBytes = PictureBytes(composition);
    const std::int64_t photoBytes = std::int64_t{composition.photoImage.Width()} * composition.photoImage.Height() * 4;

    for (int i = 0; i < Steps; ++i) {
        Kinds[static_cast<std::size_t>(i) % std::size(Kinds)](i);
        headless::RunUntilIdle();
        platform::core::AdvanceClock(1000);  // wheel bursts a second apart are steps of their own
    }
    const double residentAfter = ResidentMegabytes();
    const std::int64_t heldBytes = history.HeldPixelBytes(composition);
    const std::size_t steps = history.UndoSteps();

    std::vector<double> paint, undo, redo;
    const platform::WindowId canvas = program::Windows().canvas;
    for (int i = 0; i < 20; ++i) {
        paint.push_back(Milliseconds([&] { platform::InvalidateWindow(canvas, platform::Erase::Yes); }));
        undo.push_back(Milliseconds([] { headless::Key('Z', platform::ModifierControl); }));
        redo.push_back(Milliseconds([] { headless::Key('Y', platform::ModifierControl); }));
    }

    const double mb = 1024.0 * 1024.0;
    std::printf("undo history, %zu steps recorded of %d made (24 MP photo, 6x4 frame in 8 formats)\n", steps, Steps);
    std::printf("%-46s %10.1f MB\n", "creation's own pictures", creationBytes / mb);
    std::printf("%-46s %10.1f MB   (target <= the creation's own; one photo is %.1f MB)\n",
                "pictures only the steps hold", heldBytes / mb, photoBytes / mb);
    std::printf("%-46s %10.1f MB -> %.1f MB\n", "resident memory before -> after the steps", residentBefore,
                residentAfter);
    std::printf("%-46s %10.2f ms\n", "plain canvas repaint, median", Median(paint));
    std::printf("%-46s %10.2f ms   %.2fx (target <= 3 x)\n", "Ctrl+Z to the canvas presented, median", Median(undo),
                Median(undo) / Median(paint));
    std::printf("%-46s %10.2f ms   %.2fx (target <= 3 x)\n", "Ctrl+Y to the canvas presented, median", Median(redo),
                Median(redo) / Median(paint));
    return 0;
}

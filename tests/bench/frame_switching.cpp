// Frame switching in the workspace through the headless message loop: the next frame button
// clicked (752 < x < 788, 419 < y < 456) and timed to the presented canvas (the end of the
// canvas's first paint after the click), and to the end of the step, when the program takes
// input again (the step shows the new frame as soon as the shown format's art is read, and
// sets the other formats' art after that), with a 24-megapixel
// photo and three captions, once with the default art and once with a generated group at
// 300 pixels per inch (four frames of 2400 x 3000, 3000 x 2400, 1200 x 1800 and 1800 x 1200
// PNG art in the four art folders' frame.pak). The workspace reads the next frame's art ahead
// while a person looks at the current one, so each scene is stepped three ways: after a look
// of 400 ms at each frame, as a person steps through frames; clicking again at once, before
// the reading ahead can have ended; and with nothing read ahead or kept (each click as the
// first visit of a frame). Beside each, in the same process, the time to decode the largest
// of the frame's four art files alone, and the process's peak resident memory; also what
// loading the frame's art alone costs, reading its four entries from the packs (on four
// threads at once, as the art load reads them), and reading the largest entry from its pack
// and decoding it, alone (the packs deflate their entries, and the step waits for that too).
// Target: the median step at most 1.3 x that one decode.
//
// Usage: bench_frame_switching [--scene=TEXT] [install folder with the default art; build/quillory
// of the sources]
// Each scene runs in a process of its own, so each peak memory is that scene's alone.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "archive/pack_archive.h"
#include "bench_scene.h"
#include "catalogue/frame_groups.h"
#include "imaging/encoder.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "pack_writer/pack_writer.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/workspace.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

constexpr int Steps = 12;
constexpr int Decodes = 7;
constexpr platform::Point NextFrame{770, 437};
const char* const PackGroup = "Bench 300 ppi";

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// ----- The generated 300 ppi group -----

// A textured band around a transparent opening, as frame art is: the texture keeps the PNG
// about as large as real art of this size.
imaging::Image MakeFrameArt(int width, int height, int border, std::uint32_t seed) {
    imaging::Image frame = imaging::Image::Blank(width, height);
    platform::PixelBuffer pixels = frame.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < width; ++x) {
            const bool opening = x >= border && x < width - border && y >= border && y < height - border;
            const std::uint32_t grain = ((x * 7919u) ^ (y * 104729u) ^ seed) % 29;
            const std::uint32_t shade = 80 + (x / 3 + y / 7 + seed) % 70 + grain;
            row[x] = opening ? 0 : 0xFF000000u | (shade << 16) | ((shade * 3 / 4) << 8) | (shade / 2);
        }
    }
    return frame;
}

// Four frames in each art folder's pack of the group, at 300 pixels per inch of its formats.
bool WritePackGroup(const fs::path& install) {
    struct FolderArt {
        const char* folder;
        int width;
        int height;
    };
    const FolderArt folders[] = {{"8X10", 2400, 3000}, {"10X8", 3000, 2400}, {"4X6", 1200, 1800}, {"6X4", 1800, 1200}};
    const int png = imaging::FindEncoder("image/png");
    for (const FolderArt& art : folders) {
        std::vector<platform::Bytes> files;
        for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
            platform::Result<platform::Bytes> encoded = imaging::EncodeImage(
                MakeFrameArt(art.width, art.height, art.width / 8, seed), png, std::nullopt, imaging::PngEffort::Quick);
            if (!encoded) return false;
            files.push_back(encoded.TakeValue());
        }
        const fs::path folder = install / art.folder / PackGroup;
        fs::create_directories(folder);
        const std::vector<pack_writer::PackEntry> entries = {
            {"Ash.png", files[0], pack_writer::EntryCompression::DeflateWhereSmaller},
            {"Elm.png", files[1], pack_writer::EntryCompression::DeflateWhereSmaller},
            {"Fir.png", files[2], pack_writer::EntryCompression::DeflateWhereSmaller},
            {"Oak.png", files[3], pack_writer::EntryCompression::DeflateWhereSmaller},
        };
        if (!pack_writer::WritePack((folder / "frame.pak").string(), entries).Ok()) return false;
        std::printf("  %s: %d x %d, PNGs of %.1f to %.1f MB\n", art.folder, art.width, art.height,
                    files[0].size() / 1e6, files[3].size() / 1e6);
    }
    return true;
}

// ----- One scene -----

platform::WindowId workspace = platform::NoWindow;
std::optional<std::chrono::steady_clock::time_point> canvasPainted;  // the first paint since it was reset

// The workspace shown with the group's first frame, a 24-megapixel photo and three captions.
bool SetUp(const std::string& install, const std::string& group) {
    headless::Reset();
    headless::UseVirtualClock(true);
    program::Settings().installFolder = install.back() == '/' ? install : install + "/";
    workspace = bench::MakeWorkspaceWindows([](const platform::Message& message) {
        const platform::Handling handling = screens::CanvasProcedure(message);
        if (message.kind == platform::MessageKind::Paint && !canvasPainted) {
            canvasPainted = std::chrono::steady_clock::now();
        }
        return handling;
    });

    // The group's frame list, as opening it in the browser makes it, without building an index.
    archive::OpenPackArchive("6X4", group + "//frame.pak");
    archive::ListArchiveNames();
    archive::CloseAllPackArchives();
    if (archive::EntryNameList().count < 2) return false;

    model::Composition& composition = model::TheComposition();
    model::ApplyFormat(composition, model::PrintFormat::Format6x4);
    composition.groupName = group;
    composition.frameIndex = 0;
    composition.frameName = archive::EntryNameList().Row(0);
    catalogue::FrameArt art = catalogue::LoadFrameArt(composition.groupName, composition.frameName);
    for (model::PrintFormat format : model::FrameLoadingOrder) {
        model::SetFrameImage(composition, format, std::move(art[model::FormatRow(format).slot]));
    }
    model::SetMatte(composition, platform::MakeColour(40, 60, 90));
    model::SetPhoto(composition, bench::MakePhoto(), "/photos/bench.jpg");
    bench::PutCaption(composition, 0, "Summer by the sea", 120, 60);
    bench::PutCaption(composition, 1, "2024", 210, 250);
    bench::PutCaption(composition, 2, "With love", 330, 280);
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
    headless::RunUntilIdle();
    return true;
}

// The bytes of the largest of the frame's four art files, and the folder whose pack holds it.
std::pair<platform::Bytes, std::string> LargestArtFile(const std::string& group, const std::string& entry) {
    platform::Bytes largest;
    std::string largestFolder;
    for (const char* folder : {"8X10", "10X8", "4X6", "6X4"}) {
        archive::OpenPackArchive(folder, group + "//frame.pak");
        std::optional<std::vector<std::uint8_t>> bytes = archive::ReadWholePackEntry(entry);
        archive::CloseAllPackArchives();
        if (bytes && bytes->size() > largest.size()) {
            largest = std::move(*bytes);
            largestFolder = folder;
        }
    }
    return {std::move(largest), largestFolder};
}

// How the person steps from frame to frame.
enum class Stepping { AfterALook, AtOnce, NothingAhead };
constexpr std::chrono::milliseconds LookAtAFrame{400};

int RunScene(const char* name, const std::string& install, const std::string& group, Stepping stepping) {
    if (!SetUp(install, group)) {
        std::printf("%-27s the group \"%s\" has fewer than two frames under %s\n", name, group.c_str(),
                    install.c_str());
        return 1;
    }
    auto step = [] {
        headless::Click(workspace, NextFrame.x, NextFrame.y);
        headless::RunUntilIdle();
    };
    step();  // the first visit of each frame warms the caches
    step();
    std::vector<double> steps, stepEnds;
    for (int i = 0; i < Steps; ++i) {
        if (stepping == Stepping::AfterALook) std::this_thread::sleep_for(LookAtAFrame);
        if (stepping == Stepping::NothingAhead) catalogue::ForgetFrameArtAhead();
        canvasPainted.reset();
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        if (!canvasPainted) {
            std::printf("%-27s a step did not paint the canvas\n", name);
            return 1;
        }
        steps.push_back(Milliseconds(*canvasPainted - start));
        stepEnds.push_back(Milliseconds(end - start));
    }
    catalogue::ForgetFrameArtAhead();
    const double peak = PeakMegabytes();

    const model::Composition& composition = model::TheComposition();
    const auto [largest, largestFolder] = LargestArtFile(composition.groupName, composition.frameName);
    std::vector<double> decodes;
    int width = 0;
    int height = 0;
    for (int i = 0; i < Decodes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeMemory(largest.data(), largest.size());
        decodes.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        if (!decoded) return 1;
        width = decoded.Value().Width();
        height = decoded.Value().Height();
    }
    // The same file read from its pack (inflated, where the pack deflates it) and decoded, alone:
    // what one art file costs the step at the least.
    std::vector<double> entryLoads;
    for (int i = 0; i < Decodes; ++i) {
        archive::OpenPackArchive(largestFolder, composition.groupName + "//frame.pak");
        std::optional<archive::LocatedEntry> entry = archive::LocatePackEntry(composition.frameName);
        archive::CloseAllPackArchives();
        if (!entry) return 1;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::uint8_t> bytes = entry->Read();
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeMemory(bytes.data(), bytes.size());
        entryLoads.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        if (!decoded) return 1;
    }
    // Where the step's time goes: loading the eight formats' art, and of that, reading and
    // inflating the four entries, each on a thread of its own as the art load does.
    std::vector<double> loads;
    std::vector<double> reads;
    for (int i = 0; i < Decodes; ++i) {
        auto start = std::chrono::steady_clock::now();
        catalogue::FrameArt art = catalogue::LoadFrameArt(composition.groupName, composition.frameName);
        loads.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        std::vector<std::future<std::size_t>> entries;
        for (const char* folder : {"8X10", "10X8", "4X6", "6X4"}) {
            archive::OpenPackArchive(folder, composition.groupName + "//frame.pak");
            std::optional<archive::LocatedEntry> entry = archive::LocatePackEntry(composition.frameName);
            archive::CloseAllPackArchives();
            if (!entry) continue;
            entries.push_back(
                std::async(std::launch::async, [located = std::move(*entry)] { return located.Read().size(); }));
        }
        for (std::future<std::size_t>& entry : entries) entry.get();
        reads.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    const double stepTime = Median(steps);
    const double decodeTime = Median(decodes);
    const double entryTime = Median(entryLoads);
    std::printf("%-27s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %11s %7.2fx %9.1f %7.2fx %8.0f\n", name, stepTime,
                *std::max_element(steps.begin(), steps.end()), Median(stepEnds), Median(loads), Median(reads),
                decodeTime, (std::to_string(width) + "x" + std::to_string(height)).c_str(), stepTime / decodeTime,
                entryTime, stepTime / entryTime, peak);
    return 0;
}

// Runs `scene` in a child process and waits for it.
int InChild(const std::function<int()>& scene) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int status = scene();
        std::fflush(stdout);
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Options for Google Benchmark's runners (tests/bench/run passes some) are not ours.
    // --scene=TEXT runs only the scenes whose names hold TEXT (for a profiler).
    std::string defaultArt = std::string(QUILLORY_SOURCE_DIR) + "/build/quillory";
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--scene=", 0) == 0) only = argument.substr(8);
        if (argument.rfind("--", 0) != 0) defaultArt = argument;
    }
    const fs::path generated = fs::temp_directory_path() / ("quillory-bench-frames-" + std::to_string(getpid()));
    std::printf("generating the 300 ppi group in %s\n", generated.c_str());
    int failed = InChild([&] { return WritePackGroup(generated) ? 0 : 1; });
    if (failed == 0) {
        std::printf("%-27s %9s %9s %9s %9s %9s %9s %11s %8s %9s %8s %8s\n", "next frame", "median", "slowest",
                    "step end", "load art", "read 4", "decode 1", "largest", "ratio", "entry 1", "ratio", "peak MB");
        const struct {
            const char* name;
            Stepping stepping;
        } ways[] = {{"after a look", Stepping::AfterALook},
                    {"at once", Stepping::AtOnce},
                    {"nothing ahead", Stepping::NothingAhead}};
        for (const auto& scene :
             {std::pair{"default art", defaultArt}, std::pair{"300 ppi pack", generated.string()}}) {
            const std::string group = scene.second == defaultArt ? "Natural Wood" : PackGroup;
            for (const auto& way : ways) {
                const std::string name = std::string(scene.first) + ", " + way.name;
                if (name.find(only) == std::string::npos) continue;
                failed |= InChild([&] { return RunScene(name.c_str(), scene.second, group, way.stepping); });
            }
        }
        std::printf(
            "(milliseconds; ratio: the median next frame to decoding the largest art file alone, target <= 1.3 x; "
            "entry 1: that file read from its pack and decoded, alone, and the step's ratio to it; "
            "after a look: %lld ms between clicks; peak MB: the scene process's ru_maxrss)\n",
            static_cast<long long>(LookAtAFrame.count()));
    }
    std::error_code ignored;
    fs::remove_all(generated, ignored);
    return failed;
}

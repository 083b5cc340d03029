// The first opening of a frame group in the frame browser whose index exists, through the
// headless message loop: the click on the group's cell timed to the painted page of frames,
// in a fresh process each time (the program opens a group's index once per visit, and the
// first visit finds nothing loaded), beside decoding the page's six thumbnail files one after
// the other: again and again in the same process after the opening, and once, as the first
// decodes, in a process set up the same way that decodes instead of opening, so that neither
// side has warm caches the other lacks. Target: the opening at most 1.2 x those six decodes. The
// process has drawn a text in the captions' font and loaded the busy cursor first, as the
// splash has in the program.
// While the groups page is shown, the browser reads the first pages of its groups ahead on a
// thread of its own; the click comes after a person's pause of 300 ms on that page, and, for
// the figure without that help, at once after the page is painted. The thumbnails of rows
// past the first page, which follow the page on a thread of their own, are waited for before
// the six decodes.
//
// Usage: bench_frame_browser [install folder with the default art; build/quillory of the sources]
// The group "Natural Wood" and the skin are copied to a temporary install folder, whose index
// is built first, in a process of its own.
#include "screens/frame_browser.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "imaging/font.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "platform/headless/headless.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

constexpr int Openings = 7;
constexpr int PauseMilliseconds = 300;  // a person's pause on the groups page before the click
constexpr const char* Group = "Natural Wood";
constexpr platform::Point FirstCell{140, 190};

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `scene` in a child process; its standard output is the pipe's. Returns its exit status.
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

void UseInstall(const fs::path& install) { program::Settings().installFolder = install.string() + "/"; }

// The index files of the group's first page, in the order the page shows them.
std::vector<std::string> FirstPageFiles() {
    const archive::EntryNameTable& names = archive::EntryNameList();
    std::vector<std::string> files;
    for (int row = 0; row < std::min(6, names.count); ++row) {
        if (auto file = catalogue::IndexFileName(names.Row(row))) {
            files.push_back(catalogue::IndexFolderPath(Group) + "/" + *file);
        }
    }
    return files;
}

// What a process set up as for an opening does `pause` after the groups page was painted: the
// first opening, then the six decodes again and again ("opening-ms decodes-ms frames"); or,
// instead of the opening, the six decodes once, the first in the process ("0 decodes-ms 6").
enum class Then { Open, DecodeOnce };

int OpenOnce(const fs::path& install, std::chrono::milliseconds pause, Then then) {
    headless::Reset();
    headless::UseVirtualClock(true);
    UseInstall(install);
    program::Windows() = {};
    ui::ClassProcedures procedures;
    procedures.frameBrowser = screens::FrameBrowserProcedure;
    ui::RegisterWindowClasses(procedures);
    ui::CreateScreenWindows();
    platform::ShowWindow(program::Windows().background);
    ui::LoadSkin();
    catalogue::ListFrameGroups(std::string(catalogue::CatalogueFolder));
    // The splash has drawn its version label in the captions' font, prepared the captions and
    // loaded the busy cursor before any browser opens.
    imaging::Image label = imaging::Image::Blank(120, 24);
    imaging::Graphics graphics(label);
    graphics.DrawString("Version", imaging::Font::FromLogFont(program::DefaultTextFont()), {0, 0, 120, 24}, {},
                        platform::ColourBlack);
    screens::PrepareFrameCaptions();
    catalogue::PrepareBusyCursor();
    platform::HideWindow(program::Windows().mainMenu);
    platform::ShowWindow(program::Windows().frameBrowser);
    headless::RunUntilIdle();
    // Real time: the reading ahead runs on while the program waits for input.
    std::this_thread::sleep_for(pause);

    if (then == Then::DecodeOnce) {
        archive::OpenPackArchive(std::string(catalogue::CatalogueFolder), std::string(Group) + "//frame.pak");
        archive::ListArchiveNames();
        const std::vector<std::string> files = FirstPageFiles();
        archive::CloseAllPackArchives();
        const auto begin = std::chrono::steady_clock::now();
        for (const std::string& file : files) {
            if (!imaging::Image::DecodeFile(file)) return 1;
        }
        std::printf("0 %.2f %zu\n", Milliseconds(std::chrono::steady_clock::now() - begin), files.size());
        return files.size() == 6 ? 0 : 1;
    }

    const auto start = std::chrono::steady_clock::now();
    headless::Click(program::Windows().frameBrowser, FirstCell.x, FirstCell.y);
    headless::RunUntilIdle();
    const double opening = Milliseconds(std::chrono::steady_clock::now() - start);
    // The rows past the first page, still decoding on their own thread, would share the cores
    // with the decodes below.
    (void)catalogue::FrameThumbnails();

    const std::vector<std::string> files = FirstPageFiles();
    std::vector<double> decodes;
    for (int i = 0; i < 7; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        for (const std::string& file : files) {
            if (!imaging::Image::DecodeFile(file)) return 1;
        }
        decodes.push_back(Milliseconds(std::chrono::steady_clock::now() - begin));
    }
    std::printf("%.2f %.2f %d\n", opening, Median(decodes), archive::EntryNameList().count);
    return files.size() == 6 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path art = fs::path(QUILLORY_SOURCE_DIR) / "build" / "quillory";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--", 0) != 0) art = argv[i];
    }
    const fs::path install = fs::temp_directory_path() / ("quillory-bench-browser-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(install / catalogue::CatalogueFolder / Group, error);
    fs::copy(art / "GameArt", install / "GameArt", fs::copy_options::recursive, error);
    for (const char* file : {"frame.pak", "tag.bmp"}) {
        fs::copy_file(art / catalogue::CatalogueFolder / Group / file,
                      install / catalogue::CatalogueFolder / Group / file, error);
    }
    int failed = InChild([&] {
        UseInstall(install);
        return catalogue::RebuildFrameIndex(Group, {}).Ok() ? 0 : 1;
    });
    if (failed != 0) {
        std::printf("the index of \"%s\" could not be built from %s\n", Group, art.c_str());
    } else {
        // Each process prints its line through a pipe of the parent's; false when it did not.
        auto runOnce = [&](std::chrono::milliseconds pause, Then then, double& opening, double& six, int& frames) {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0) return false;
            const int status = InChild([&] {
                dup2(pipeEnds[1], STDOUT_FILENO);
                return OpenOnce(install, pause, then);
            });
            close(pipeEnds[1]);
            char line[128] = {};
            const ssize_t got = read(pipeEnds[0], line, sizeof line - 1);
            close(pipeEnds[0]);
            return status == 0 && got > 0 && std::sscanf(line, "%lf %lf %d", &opening, &six, &frames) == 3;
        };
        auto measure = [&](std::chrono::milliseconds pause, const char* when) {
            std::vector<double> openings, decodes, firstDecodes;
            int frames = 0;
            for (int i = 0; i < Openings && failed == 0; ++i) {
                double opening = 0, six = 0, firstSix = 0, none = 0;
                int files = 0;
                if (!runOnce(pause, Then::Open, opening, six, frames) ||
                    !runOnce(pause, Then::DecodeOnce, none, firstSix, files)) {
                    failed = 1;
                    return;
                }
                openings.push_back(opening);
                decodes.push_back(six);
                firstDecodes.push_back(firstSix);
            }
            const double opening = Median(openings);
            const double six = Median(decodes);
            const double firstSix = Median(firstDecodes);
            std::printf("first opening of \"%s\" (%d frames, index built), %s, median of %d processes:\n", Group,
                        frames, when, Openings);
            std::printf("  click to painted page  %8.2f ms\n", opening);
            std::printf("  six thumbnail decodes  %8.2f ms again and again after the opening: ratio %.2f x\n", six,
                        opening / six);
            std::printf(
                "                         %8.2f ms as the first decodes of a process set up alike, instead of "
                "the opening: ratio %.2f x\n",
                firstSix, opening / firstSix);
            std::printf("  (target: the opening at most 1.2 x the six decodes)\n");
        };
        measure(std::chrono::milliseconds(PauseMilliseconds), "click 300 ms after the groups page");
        measure(std::chrono::milliseconds(0), "click at once");
    }
    fs::remove_all(install, error);
    return failed;
}

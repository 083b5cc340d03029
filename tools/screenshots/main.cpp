// quillory-screenshots ART_FOLDER PHOTO OUTPUT_FOLDER: pictures of the program's real screens
// for the desktop's software catalogue, made at build time. The program's own screens run on
// the headless backend over the default art, driven as a person would (the main menu, a frame
// group opened in the frame browser, a frame chosen and a photo loaded in the workspace), and
// each screen's picture is saved as a PNG. The art folder is only read: the program runs in
// a scratch mirror of it, removed afterwards.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "imaging/encoder.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/headless/headless.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/frame_browser.h"
#include "screens/main_menu.h"
#include "screens/options_screen.h"
#include "screens/project_browser.h"
#include "screens/splash.h"
#include "screens/workspace.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;

// The program's windows as start-up makes them, on the screen a desktop would give.
void StartProgram() {
    headless::SetScreenSize({1280, 800});
    program::ReadStartupSettings();
    app::CreateProgramWindows();
    screens::SkipSplash();
    headless::RunUntilIdle();
}

// A release on the visible screen window at (x, y), after its press.
void ClickScreen(platform::WindowId window, int x, int y) {
    headless::Click(window, x, y);
    headless::RunUntilIdle();
}

bool SaveScreen(const std::string& path) {
    const std::vector<std::uint32_t> screen = headless::ScreenPicture(program::Windows().background);
    if (screen.size() != 800u * 600u) return false;
    imaging::Image picture = imaging::Image::Blank(800, 600);
    platform::PixelBuffer pixels = picture.Pixels();
    if (pixels.data == nullptr) return false;
    for (int y = 0; y < 600; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < 800; ++x) row[x] = 0xFF000000u | screen[static_cast<std::size_t>(y) * 800 + x];
    }
    platform::Result<void> saved = imaging::SaveImage(picture, path, imaging::FindEncoder("image/png"), std::nullopt);
    if (!saved) std::fprintf(stderr, "quillory-screenshots: %s\n", saved.ErrorMessage().c_str());
    return saved.Ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quillory-screenshots ART_FOLDER PHOTO OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string art = argv[1];
    const std::string photo = fs::absolute(argv[2]).string();
    const fs::path output = argv[3];
    std::string pattern = (fs::temp_directory_path() / "quillory-screenshots-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path scratch = pattern;
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    bool ok = true;
    headless::SetFailureHandler([&](const std::string& failure) {
        std::fprintf(stderr, "quillory-screenshots: %s\n", failure.c_str());
        ok = false;
    });

    // Frame indexes are built as the frame browser opens a group: in the mirror, never in
    // the art folder.
    const std::string mirror = (scratch / "install").string();
    ok = program::RefreshArtMirror(art, mirror).ok && ok;
    program::Settings().installFolder = mirror + "/";
    std::error_code error;
    fs::create_directories(output, error);

    StartProgram();
    const program::ProgramWindows& windows = program::Windows();
    ok = ok && SaveScreen((output / "main-menu.png").string());
    ClickScreen(windows.mainMenu, 620, 243);      // view frames
    ClickScreen(windows.frameBrowser, 137, 190);  // the first group
    ok = ok && SaveScreen((output / "frame-browser.png").string());
    ClickScreen(windows.frameBrowser, 403, 190);  // its second frame
    headless::ExpectOpenFile(photo);
    ClickScreen(windows.workspace, 744, 286);  // load photo
    ok = ok && headless::UnansweredDialogs() == 0 && model::TheComposition().photoFile == photo;
    ok = ok && SaveScreen((output / "workspace.png").string());

    fs::remove_all(scratch, error);
    if (!ok) std::fprintf(stderr, "quillory-screenshots: the screens could not all be made\n");
    return ok ? 0 : 1;
}

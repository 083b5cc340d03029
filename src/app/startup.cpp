#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/background_window.h"
#include "catalogue/frame_groups.h"
#include "model/composition.h"
#include "platform/services.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/frame_browser.h"
#include "screens/options_screen.h"
#include "screens/project_browser.h"
#include "screens/workspace.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"

namespace app {

namespace {

// For end-to-end tests of screens that the main menu cannot reach yet:
// QUILLORY_FIRST_SCREEN names the screen shown instead of the main menu (ScreenNamed).
void ShowFirstScreenForTests() {
    const char* name = std::getenv("QUILLORY_FIRST_SCREEN");
    if (name == nullptr) return;
    const std::optional<ui::ScreenId> screen = ui::ScreenNamed(name);
    if (!screen) {
        std::fprintf(stderr, "quillory: QUILLORY_FIRST_SCREEN=%s names no screen\n", name);
        return;
    }
    if (*screen != ui::ScreenId::MainMenu) ui::ShowScreen(ui::ScreenId::MainMenu, *screen);
}

}  // namespace

int RunProgram(const std::string& executablePath) {
    program::ReadStartupSettings();
    program::ProgramSettings& settings = program::Settings();
    settings.installFolder = program::FindInstallFolder(executablePath);
    settings.frameCounter = 0;
    platform::ReadSettingNumber("CurrentFrame", settings.frameCounter);

    ui::ClassProcedures procedures;
    procedures.background = BackgroundProcedure;
    procedures.frameBrowser = screens::FrameBrowserProcedure;
    procedures.options = screens::OptionsProcedure;
    procedures.projectBrowser = screens::ProjectBrowserProcedure;
    procedures.workspace = screens::WorkspaceProcedure;
    procedures.canvas = screens::CanvasProcedure;
    procedures.textPopup = screens::CaptionEditorProcedure;
    ui::RegisterWindowClasses(procedures);
    program::ResetTextStyles();
    ui::CreateScreenWindows();
    platform::ShowWindow(program::Windows().background);
    platform::ShowWindow(program::Windows().mainMenu);
    // FIXME: prepare the splash here (advance "KVSplashScreen", load its picture) once the
    // splash screen exists.
    ui::CreateTextPopup();
    model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format6x4);
    ui::PlaceCanvasWindow();
    // FIXME: the splash loads the skin and lists the frame groups during its first paint;
    // until it exists both are done here, once every window is made.
    ui::LoadSkin();
    catalogue::ListFrameGroups(std::string(catalogue::CatalogueFolder));
    ShowFirstScreenForTests();

    platform::Message message;
    while (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
    }
    return message.exitCode;
}

}  // namespace app

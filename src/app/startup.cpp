#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/background_window.h"
#include "model/composition.h"
#include "platform/services.h"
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

namespace app {

namespace {

// For tests only: QUILLORY_FIRST_SCREEN names the screen (ScreenNamed) that the program starts
// on, without the splash, so that an end-to-end test reaches it directly. The splash's loading
// is done all the same, since no main menu paint will do it.
void ShowFirstScreenForTests() {
    const char* name = std::getenv("QUILLORY_FIRST_SCREEN");
    if (name == nullptr) return;
    const std::optional<ui::ScreenId> screen = ui::ScreenNamed(name);
    if (!screen) {
        std::fprintf(stderr, "quillory: QUILLORY_FIRST_SCREEN=%s names no screen\n", name);
        return;
    }
    screens::SkipSplash();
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
    procedures.mainMenu = screens::MainMenuProcedure;
    procedures.frameBrowser = screens::FrameBrowserProcedure;
    procedures.options = screens::OptionsProcedure;
    procedures.projectBrowser = screens::ProjectBrowserProcedure;
    procedures.workspace = screens::WorkspaceProcedure;
    procedures.canvas = screens::CanvasProcedure;
    procedures.textPopup = screens::CaptionEditorProcedure;
    ui::RegisterWindowClasses(procedures);
    program::ResetTextStyles();
    platform::LoadFontConfigurationAhead();
    ui::CreateFirstWindows();
    platform::ShowWindow(program::Windows().background);
    platform::ShowWindow(program::Windows().mainMenu);
    // The main menu's first paint shows the splash, which loads the skin and lists the frame
    // groups while it is up. The windows no one sees before the splash goes are made once it
    // is on screen, so that it shows sooner.
    screens::PrepareSplash();
    screens::TheSplashState().whileShown = [] {
        ui::CreateOtherWindows();
        ui::CreateTextPopup();
        model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format6x4);
        ui::PlaceCanvasWindow();
    };
    ShowFirstScreenForTests();

    platform::Message message;
    while (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
    }
    return message.exitCode;
}

}  // namespace app

#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/background_window.h"
#include "app/opened_photos.h"
#include "model/composition.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/single_instance.h"
#include "program/install_folder.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/frame_browser.h"
#include "screens/main_menu.h"
#include "screens/options_screen.h"
#include "screens/project_browser.h"
#include "screens/screen_procedures.h"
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

// The user asked for something (often from the file manager, with no terminal to read), so
// the refusal is a message box as well as a line on standard error.
void ExplainUnanswered(const std::string& failure, const std::string& photo) {
    std::string text = "Quillory is already running, but " + failure + ".";
    if (!photo.empty()) text += " The photo \"" + photo + "\" was not opened.";
    platform::ReportFailure("Quillory", text + " Try again once it has finished what it is doing.");
}

}  // namespace

void CreateProgramWindows() {
    ui::ClassProcedures procedures = screens::ScreenProcedures();
    procedures.background = BackgroundProcedure;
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
}

int RunProgram(const std::string& executablePath, const std::string& photo) {
    program::ReadStartupSettings();
    program::ProgramSettings& settings = program::Settings();
    settings.installFolder = program::FindInstallFolder(executablePath);
    // Before anything is written or shown: a second program on the same settings and install
    // folder would take the same project numbers.
    platform::SingleInstance instance = platform::SingleInstance::Claim(
        platform::InstanceKey(platform::SettingsFilePath(), settings.installFolder), {photo});
    switch (instance.Role()) {
    case platform::InstanceRole::HandedOver: return 0;
    case platform::InstanceRole::NoAnswer: ExplainUnanswered(instance.Failure(), photo); return 1;
    case platform::InstanceRole::Alone:
        std::fprintf(stderr, "quillory: %s; this Quillory runs without taking requests of later starts\n",
                     instance.Failure().c_str());
        break;
    case platform::InstanceRole::First: break;
    }
    settings.frameCounter = 0;
    platform::ReadSettingNumber("CurrentFrame", settings.frameCounter);

    CreateProgramWindows();
    ShowFirstScreenForTests();
    instance.Serve(TakeHandedRequest);
    if (!photo.empty()) QueuePhotoToOpen(photo);

    platform::Message message;
    while (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
        OpenQueuedPhotos();
    }
    return message.exitCode;
}

}  // namespace app

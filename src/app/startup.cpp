#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/background_window.h"
#include "app/screen.h"
#include "app/skin.h"
#include "archive/program_settings.h"
#include "archive/program_windows.h"
#include "catalogue/frame_browser.h"
#include "catalogue/frame_groups.h"
#include "options/options_screen.h"
#include "platform/controls.h"
#include "platform/services.h"
#include "workspace/canvas_interaction.h"
#include "workspace/composition.h"

namespace app {

using platform::Rect;
using platform::WindowSpec;
using platform::WindowStyle;

namespace {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// The options screen's number boxes, in the order HORZ_OFF, VERT_OFF, HORZ_PCT, VERT_PCT.
constexpr Rect NumberBoxRects[4] = {
    {168, 530, 40, 24}, {268, 530, 40, 24}, {442, 530, 40, 24}, {582, 530, 40, 24}};

constexpr int FontListControlId = 101;
constexpr int CaptionEditorControlId = 101;

platform::Handling DefaultHandling(const platform::Message&) { return platform::Handling::Default; }

platform::WindowProcedure OrDefault(const platform::WindowProcedure& procedure) {
    return procedure ? procedure : platform::WindowProcedure(DefaultHandling);
}

platform::WindowId CreateScreen(const char* className, const char* title, bool visible) {
    WindowSpec screen;
    screen.className = className;
    screen.title = title;
    screen.style = WindowStyle::Child;
    screen.parent = archive::Windows().background;
    screen.rect = {0, 0, ScreenWidth, ScreenHeight};
    screen.visible = visible;
    return platform::CreateWindow(screen);
}

// For end-to-end tests of screens that the main menu cannot reach yet:
// QUILLORY_FIRST_SCREEN names the screen shown instead of the main menu (ScreenNamed).
void ShowFirstScreenForTests() {
    const char* name = std::getenv("QUILLORY_FIRST_SCREEN");
    if (name == nullptr) return;
    const std::optional<ScreenId> screen = ScreenNamed(name);
    if (!screen) {
        std::fprintf(stderr, "quillory: QUILLORY_FIRST_SCREEN=%s names no screen\n", name);
        return;
    }
    if (*screen != ScreenId::MainMenu) ShowScreen(ScreenId::MainMenu, *screen);
}

}  // namespace

void ReadStartupSettings() {
    archive::ProgramSettings& settings = archive::Settings();
    // The copies hold 0 until read, so an absent value is clamped like a stored 0.
    settings.fullScreen = 0;
    settings.jpegQuality = 0;
    settings.growStep = 0;
    settings.rotationStep = 0;
    platform::ReadSettingNumber("FullScreen", settings.fullScreen);
    platform::ReadSettingNumber("CompValue", settings.jpegQuality);
    if (settings.jpegQuality < 30) settings.jpegQuality = 30;
    platform::ReadSettingNumber("GrowStep", settings.growStep);
    if (settings.growStep < 1) settings.growStep = 3;
    platform::ReadSettingNumber("RotStep", settings.rotationStep);
    if (settings.rotationStep < 1) settings.rotationStep = 3;
}

std::string FindInstallFolder(const std::string& executablePath) {
    std::string folder;
    if (platform::ReadSettingText("InstallPath", folder) && !folder.empty()) {
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    std::string::size_type slash = executablePath.rfind('/');
    return slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
}

platform::Point WindowedPosition(platform::Size screen) {
    return {(screen.width - 820) / 2, (screen.height - 700) / 2};
}

void RegisterWindowClasses(const ClassProcedures& procedures) {
    using platform::CursorKind;
    struct ClassRow {
        const char* name;
        platform::WindowProcedure procedure;
        CursorKind cursor;
        platform::Colour background;
    };
    const ClassRow rows[] = {
        {"FRAME_BACK", BackgroundProcedure, CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_MAIN", OrDefault(procedures.mainMenu), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_WORK", OrDefault(procedures.workspace), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_BROWSE", OrDefault(procedures.frameBrowser), CursorKind::Arrow, platform::ColourBlack},
        {"PROJECT_BROWSE", OrDefault(procedures.projectBrowser), CursorKind::Arrow, platform::ColourBlack},
        {"OPTIONS", OrDefault(procedures.options), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_DRAW_AREA", OrDefault(procedures.canvas), CursorKind::Hand, platform::ColourWhite},
        {"DRAW_TEXT", OrDefault(procedures.textPopup), CursorKind::Arrow, platform::ColourWhite},
    };
    for (const ClassRow& row : rows) {
        platform::RegisterWindowClass({row.name, row.procedure, row.cursor, row.background});
    }
}

void CreateScreenWindows() {
    archive::ProgramWindows& windows = archive::Windows();
    const platform::Size screen = platform::ScreenSize();

    WindowSpec background;
    background.className = "FRAME_BACK";
    if (archive::Settings().fullScreen != 0) {
        background.title = "Quillory 6.24";
        background.style = WindowStyle::FullScreen;
        background.rect = {0, 0, ScreenWidth, ScreenHeight};
    } else {
        background.title = "The Quillory 6.24";
        background.style = WindowStyle::Overlapped;
        const platform::Point at = WindowedPosition(screen);
        background.rect = {at.x, at.y, ScreenWidth, ScreenHeight};
    }
    windows.background = platform::CreateWindow(background);

    windows.mainMenu = CreateScreen("FRAME_MAIN", "Morvanta Main", true);
    windows.workspace = CreateScreen("FRAME_WORK", "Morvanta Create", false);
    windows.frameBrowser = CreateScreen("FRAME_BROWSE", "Morvanta Frame Browser", false);
    windows.projectBrowser = CreateScreen("PROJECT_BROWSE", "Morvanta Project Browser", false);
    windows.options = CreateScreen("OPTIONS", "Options Window", false);

    for (int box = 0; box < 4; ++box) {
        windows.numberBoxes[box] = platform::CreateControl(
            {platform::ControlKind::NumberBox, windows.options, NumberBoxRects[box], 0});
    }

    WindowSpec canvas;
    canvas.className = "FRAME_DRAW_AREA";
    canvas.style = WindowStyle::Child;
    canvas.parent = windows.workspace;
    canvas.rect = {219, 50, 400, 500};  // the print format moves and sizes it
    windows.canvas = platform::CreateWindow(canvas);
}

void CreateTextPopup() {
    archive::ProgramWindows& windows = archive::Windows();
    const platform::Size screen = platform::ScreenSize();
    WindowSpec popup;
    popup.className = "DRAW_TEXT";
    popup.title = "Text Object";
    popup.style = WindowStyle::Popup;
    popup.order = platform::StackOrder::TopMost;
    popup.parent = windows.mainMenu;
    popup.rect = {(screen.width - 412) / 2, (screen.height - 490) / 2, 412, 413};
    windows.textPopup = platform::CreateWindow(popup);
    windows.fontList = platform::CreateControl(
        {platform::ControlKind::SortedList, windows.textPopup, {24, 252, 190, 160}, FontListControlId});
    windows.captionEditor = platform::CreateControl(
        {platform::ControlKind::TextBox, windows.textPopup, {30, 72, 251, 128}, CaptionEditorControlId});
}

int RunProgram(const std::string& executablePath) {
    ReadStartupSettings();
    archive::ProgramSettings& settings = archive::Settings();
    settings.installFolder = FindInstallFolder(executablePath);
    settings.frameCounter = 0;
    platform::ReadSettingNumber("CurrentFrame", settings.frameCounter);

    ClassProcedures procedures;
    procedures.frameBrowser = catalogue::FrameBrowserProcedure;
    procedures.options = options::OptionsProcedure;
    procedures.canvas = workspace::CanvasProcedure;
    RegisterWindowClasses(procedures);
    archive::ResetTextStyles();
    CreateScreenWindows();
    workspace::TheComposition().canvasWindow = archive::Windows().canvas;
    platform::ShowWindow(archive::Windows().background);
    platform::ShowWindow(archive::Windows().mainMenu);
    // FIXME: prepare the splash here (advance "KVSplashScreen", load its picture) once the
    // splash screen exists.
    CreateTextPopup();
    workspace::ApplyFormat(workspace::TheComposition(), catalogue::PrintFormat::Format6x4);
    // FIXME: the splash loads the skin and lists the frame groups during its first paint;
    // until it exists both are done here, once every window is made.
    LoadSkin();
    catalogue::ListFrameGroups(std::string(catalogue::CatalogueFolder));
    ShowFirstScreenForTests();

    platform::Message message;
    while (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
    }
    return message.exitCode;
}

}  // namespace app

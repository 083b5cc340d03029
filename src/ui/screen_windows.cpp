/*
 * Registers the program's window classes by name, then creates windows of those classes and
 * records their ids in program::Windows(). That shared record also drives the order of calls: each
 * step reads the parent ids that an earlier one stored there. The classes come first, then the
 * background window, then the screens inside it, then the controls and the canvas inside their
 * screens. The text pop-up is created by a separate call, which needs the main menu's id to be
 * recorded already.
 */
#include "ui/screen_windows.h"

#include "platform/controls.h"
#include "platform/services.h"
#include "program/settings.h"
#include "program/windows.h"

namespace ui {

using platform::Rect;
using platform::WindowSpec;
using platform::WindowStyle;

namespace {

constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// The options screen's number boxes, in the order HORZ_OFF, VERT_OFF, HORZ_PCT, VERT_PCT.
constexpr Rect NumberBoxRects[4] = {{168, 530, 40, 24}, {268, 530, 40, 24}, {442, 530, 40, 24}, {582, 530, 40, 24}};

constexpr int FontListControlId = 101;
constexpr int CaptionEditorControlId = 101;

platform::Handling DefaultHandling(const platform::Message&) { return platform::Handling::Default; }

// Lets a caller fill in just the procedures it has: an empty one becomes DefaultHandling, so a
// registered class has something to call. The explicit WindowProcedure gives both branches of the
// conditional the same type.
platform::WindowProcedure OrDefault(const platform::WindowProcedure& procedure) {
    return procedure ? procedure : platform::WindowProcedure(DefaultHandling);
}

// The parent is read from program::Windows() at the time of the call, so the background window's
// id must be stored before the first screen is made. The screens share one rectangle and cover
// each other, which is why the caller decides which of them starts visible.
platform::WindowId CreateScreen(const char* className, const char* title, bool visible) {
    WindowSpec screen;
    screen.className = className;
    screen.title = title;
    screen.style = WindowStyle::Child;
    screen.parent = program::Windows().background;
    screen.rect = {0, 0, ScreenWidth, ScreenHeight};
    screen.visible = visible;
    return platform::CreateWindow(screen);
}

}  // namespace

// Centres an 820 x 700 box in whole pixels: a 1280 x 1024 screen gives (230, 162). A screen
// smaller than the box gives negative coordinates, such as (-10, -50) for 800 x 600.
platform::Point WindowedPosition(platform::Size screen) {
    return {(screen.width - 820) / 2, (screen.height - 700) / 2};
}

// The class names in the table are the link to the creating functions below, which repeat them as
// className; change a name in both places.
void RegisterWindowClasses(const ClassProcedures& procedures) {
    using platform::CursorKind;
    struct ClassRow {
        const char* name;
        platform::WindowProcedure procedure;
        CursorKind cursor;
        platform::Colour background;
    };
    const ClassRow rows[] = {
        // clang-format off
        {"FRAME_BACK", OrDefault(procedures.background), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_MAIN", OrDefault(procedures.mainMenu), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_WORK", OrDefault(procedures.workspace), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_BROWSE", OrDefault(procedures.frameBrowser), CursorKind::Arrow, platform::ColourBlack},
        {"PROJECT_BROWSE", OrDefault(procedures.projectBrowser), CursorKind::Arrow, platform::ColourBlack},
        {"OPTIONS", OrDefault(procedures.options), CursorKind::Arrow, platform::ColourBlack},
        {"FRAME_DRAW_AREA", OrDefault(procedures.canvas), CursorKind::Hand, platform::ColourWhite},
        {"DRAW_TEXT", OrDefault(procedures.textPopup), CursorKind::Arrow, platform::ColourWhite},
        // clang-format on
    };
    for (const ClassRow& row : rows) {
        platform::RegisterWindowClass({row.name, row.procedure, row.cursor, row.background});
    }
}

void CreateScreenWindows() {
    // Must run first: the screens made by the second call take windows.background as their parent.
    CreateFirstWindows();
    CreateOtherWindows();
}

void CreateFirstWindows() {
    program::ProgramWindows& windows = program::Windows();
    const platform::Size screen = platform::ScreenSize();

    WindowSpec background;
    background.className = "FRAME_BACK";
    if (program::Settings().fullScreen != 0) {
        background.title = "Quillory 6.24";
        background.style = WindowStyle::FullScreen;
        // Full-screen form keeps the 800 x 600 layout at the origin; the measured screen size
        // matters only to the windowed form.
        background.rect = {0, 0, ScreenWidth, ScreenHeight};
    } else {
        background.title = "The Quillory 6.24";
        background.style = WindowStyle::Overlapped;
        const platform::Point at = WindowedPosition(screen);
        background.rect = {at.x, at.y, ScreenWidth, ScreenHeight};
    }
    // Stored before the main menu is made, because CreateScreen looks the parent up here.
    windows.background = platform::CreateWindow(background);

    windows.mainMenu = CreateScreen("FRAME_MAIN", "Morvanta Main", true);
}

// Needs the background window from CreateFirstWindows. The four screens start hidden, leaving the
// main menu as the one that shows.
void CreateOtherWindows() {
    program::ProgramWindows& windows = program::Windows();
    windows.workspace = CreateScreen("FRAME_WORK", "Morvanta Create", false);
    windows.frameBrowser = CreateScreen("FRAME_BROWSE", "Morvanta Frame Browser", false);
    windows.projectBrowser = CreateScreen("PROJECT_BROWSE", "Morvanta Project Browser", false);
    windows.options = CreateScreen("OPTIONS", "Options Window", false);

    // One index ties a box to its rectangle, so 2 is HORZ_PCT in both arrays. The boxes all get
    // control id 0 and are told apart by their place in numberBoxes.
    for (int box = 0; box < 4; ++box) {
        windows.numberBoxes[box] =
            platform::CreateControl({platform::ControlKind::NumberBox, windows.options, NumberBoxRects[box], 0});
    }

    WindowSpec canvas;
    canvas.className = "FRAME_DRAW_AREA";
    canvas.style = WindowStyle::Child;
    canvas.parent = windows.workspace;
    canvas.rect = {219, 50, 400, 500};  // the print format moves and sizes it
    windows.canvas = platform::CreateWindow(canvas);
}

void CreateTextPopup() {
    program::ProgramWindows& windows = program::Windows();
    const platform::Size screen = platform::ScreenSize();
    WindowSpec popup;
    popup.className = "DRAW_TEXT";
    popup.title = "Text Object";
    popup.style = WindowStyle::Popup;
    popup.order = platform::StackOrder::TopMost;
    popup.parent = windows.mainMenu;
    // The horizontal centring uses the pop-up's width, while the vertical one uses 490 rather than
    // the height of 413, so it sits above the middle: (306, 139) on a 1024 x 768 screen.
    popup.rect = {(screen.width - 412) / 2, (screen.height - 490) / 2, 412, 413};
    windows.textPopup = platform::CreateWindow(popup);
    windows.fontList = platform::CreateControl(
        {platform::ControlKind::SortedList, windows.textPopup, {24, 252, 190, 160}, FontListControlId});
    windows.captionEditor = platform::CreateControl(
        {platform::ControlKind::TextBox, windows.textPopup, {30, 72, 251, 128}, CaptionEditorControlId});
}

}  // namespace ui

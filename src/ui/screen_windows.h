// The windows of the program: the eight window classes and every window start-up creates
// (the background window, the five 800 x 600 screens, the options screen's number boxes, the
// canvas, and the text pop-up with its font list and caption editor), recorded in
// program::Windows(). The window procedures are passed in, so the screens that own them sit
// above this file.
#pragma once

#include "platform/geometry.h"
#include "platform/window.h"

namespace ui {

// Where the windowed background window goes: ((screen width - 820) / 2, (screen height - 700) / 2).
platform::Point WindowedPosition(platform::Size screen);

// The window procedures of the eight classes. A class whose procedure is not given keeps the
// default handling.
struct ClassProcedures {
    platform::WindowProcedure background;
    platform::WindowProcedure mainMenu;
    platform::WindowProcedure workspace;
    platform::WindowProcedure frameBrowser;
    platform::WindowProcedure projectBrowser;
    platform::WindowProcedure options;
    platform::WindowProcedure canvas;
    platform::WindowProcedure textPopup;
};

void RegisterWindowClasses(const ClassProcedures& procedures);

// Creates the background window (full-screen or windowed form), the five screens, the
// options screen's number boxes and the canvas, in that order, and fills program::Windows():
// CreateFirstWindows and then CreateOtherWindows.
void CreateScreenWindows();
// The background window and the main menu, all the splash needs.
void CreateFirstWindows();
// The other four screens, the number boxes and the canvas.
void CreateOtherWindows();
// The text pop-up with its font list and caption editor.
void CreateTextPopup();

}  // namespace ui

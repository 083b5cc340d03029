// The program's entry and exit: reads the settings (with their clamps), finds the install
// folder, registers the eight window classes, creates every window the program will use,
// runs the one message loop and returns the quit message's exit code.
// The pieces are separate functions so that tests can run them on the headless backend.
#pragma once

#include <array>
#include <string>

#include "platform/geometry.h"
#include "platform/window.h"

namespace app {

// The settings read at start-up, clamps applied: "CompValue" below 30 becomes 30,
// "GrowStep" and "RotStep" below 1 become 3. Fills archive::Settings().
void ReadStartupSettings();

// "InstallPath" when set, else the folder of `executablePath`; always ends with "/".
std::string FindInstallFolder(const std::string& executablePath);

// Where the windowed background window goes: ((screen width - 820) / 2, (screen height - 700) / 2).
platform::Point WindowedPosition(platform::Size screen);

// The window procedures of the eight classes. A screen whose code is not yet linked in
// keeps the default handling.
struct ClassProcedures {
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
// options screen's number boxes and the canvas, in that order, and fills archive::Windows().
void CreateScreenWindows();
// The text pop-up with its font list and caption editor.
void CreateTextPopup();

// Steps 1 to 17 of the start-up and the message loop; returns the exit code.
int RunProgram(const std::string& executablePath);

}  // namespace app

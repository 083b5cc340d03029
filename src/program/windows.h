// The ids of every window the program creates at start-up, so that each screen can show,
// hide, move and draw on the others. Filled once by start-up; NoWindow until then (and in
// tests that make no windows, where moving or showing NoWindow does nothing).
#pragma once

#include <array>

#include "platform/window.h"

namespace program {

struct ProgramWindows {
    platform::WindowId background = platform::NoWindow;      // FRAME_BACK, the top-level window
    platform::WindowId mainMenu = platform::NoWindow;        // FRAME_MAIN
    platform::WindowId workspace = platform::NoWindow;       // FRAME_WORK
    platform::WindowId frameBrowser = platform::NoWindow;    // FRAME_BROWSE
    platform::WindowId projectBrowser = platform::NoWindow;  // PROJECT_BROWSE
    platform::WindowId options = platform::NoWindow;         // OPTIONS
    std::array<platform::WindowId, 4> numberBoxes{};         // HORZ_OFF, VERT_OFF, HORZ_PCT, VERT_PCT
    platform::WindowId canvas = platform::NoWindow;          // FRAME_DRAW_AREA, inside the workspace
    platform::WindowId textPopup = platform::NoWindow;       // DRAW_TEXT
    platform::WindowId fontList = platform::NoWindow;        // in the text pop-up
    platform::WindowId captionEditor = platform::NoWindow;   // in the text pop-up
};

ProgramWindows& Windows();

}  // namespace program

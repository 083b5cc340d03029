// The splash: at every start one of ten pictures, in turn, shown in the main menu's window for
// four seconds with the version label in its lower right corner. The first paint of the main
// menu shows it; while it is up the skin is loaded and the frame groups are listed, and the
// main menu ignores the mouse (SplashPhase). It ends once, with a full repaint of the menu.
// The picture is a loose file of "GameArt", loaded before any archive is open; a missing one
// leaves the window black under the label and changes nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "imaging/image.h"
#include "platform/window.h"

namespace screens {

struct SplashState {
    bool splashPhase = true;   // the main menu paints the splash and ignores clicks
    bool loadingDone = false;  // the skin and the frame groups are loaded; the wait has begun
    imaging::Image picture;    // the chosen picture, kept for the run; empty when it did not load
    // Start-up work that can wait until the splash is on screen (windows not yet seen), run
    // first thing in the splash's loading; may be empty.
    std::function<void()> whileShown;
};
SplashState& TheSplashState();

// Whether the splash is still up (the main menu's paint and mouse handling ask).
bool SplashPhase();

// The picture shown when "KVSplashScreen" has just become `counter`: 1 "SplashScreen_4.jpg",
// 2 "SplashScreen_2.jpg", 3 "SplashScreen.jpg", 4 to 9 "SplashScreen_8.jpg" to
// "SplashScreen_18.jpg", 0 and any other value "SplashScreen_6.jpg".
std::string_view SplashFileFor(std::int32_t counter);

// Start-up's step: "KVSplashScreen" (0 when absent) advanced by one, back to 0 above 9, and
// stored before the picture it names is loaded, so a start that fails while loading it still
// shows the next picture the next time.
void PrepareSplash();

// The main menu's paint while SplashPhase(): the picture and "Version 6.24" are drawn and put
// on screen; the first time only, the skin is loaded, the frame groups of the catalogue folder
// are listed, messages are pumped for 4000 ms, the phase ends and the whole window is
// invalidated with erasing. A paint that comes during the wait only draws the splash again.
void PaintSplash(platform::WindowId window);

// For a test start on another screen, which never paints the main menu first: the splash's
// loading without the picture or the wait, and the phase ended.
void SkipSplash();

}  // namespace screens

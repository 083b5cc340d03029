// The screen framework shared by every screen: fixed 800 x 600 windows painted from skin
// images, buttons that show their pressed image while the mouse button is down and act when
// it is released, and the switch from one screen to the next.
// A screen describes itself as a ScreenLayout (its background and a table of SkinButtons
// with their images, positions, hit rectangles and actions); HandleScreenMessage is then its
// whole window procedure, and a screen with more to do composes the pieces below instead.
// Hit rectangles are strict on all sides, and only the release point decides the action: the
// mouse is never captured. Pressed images are drawn straight onto the window, not repainted.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "imaging/graphics.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "ui/skin.h"

namespace ui {

// ----- Screens -----

enum class ScreenId { MainMenu, Workspace, FrameBrowser, ProjectBrowser, Options };

// The screen's window, as start-up created it (program::Windows()).
platform::WindowId ScreenWindow(ScreenId screen);

// "main-menu", "workspace", "frame-browser", "project-browser", "options"; none for other names.
std::optional<ScreenId> ScreenNamed(std::string_view name);

// The screen whose window is visible; none before start-up made the windows.
std::optional<ScreenId> ShownScreen();

// Hides `from` and shows `to`; the new screen then gets its paint message. Opening the
// workspace also places its canvas for the current format (PlaceCanvasWindow), shows it and
// gives it the keyboard focus (leaving it hides the canvas with it).
void ShowScreen(ScreenId from, ScreenId to);

// Moves the canvas window to the current format's canvas rectangle in the workspace.
void PlaceCanvasWindow();

// After a change of state the screen shows: invalidates without erasing, so the next paint
// draws the new state over the old picture without a flash of the class background.
void InvalidateScreen(ScreenId screen);

// Draws straight onto the window's current picture: what `draw` drew is on screen when the
// call returns (the pressed image before a blocking click, a notice before a long wait). A
// window without a picture (hidden, or not made) draws nothing.
void DrawOnWindow(platform::WindowId window, const std::function<void(imaging::Graphics&)>& draw);
// DrawOnWindow for a drawing that stays inside `areas` (the window's pixels): only they are put
// on screen, not the whole window.
void DrawOnWindowIn(platform::WindowId window, const std::vector<platform::Rect>& areas,
                    const std::function<void(imaging::Graphics&)>& draw);

// ----- Buttons -----

// Which image a button shows. A state button shows its pressed image while it is the chosen
// one; a row of state buttons whose value is none of theirs shows none of them.
enum class ButtonLook { Normal, Chosen, Hidden };

struct SkinButton;
using ButtonAction = void (*)(const SkinButton& button);
using ButtonLookRule = ButtonLook (*)(const SkinButton& button);

// Exceptions to the usual press and release, combined with |.
enum ButtonTrait : unsigned {
    PlainButton = 0,
    QuietPress = 1,           // a press draws nothing and plays nothing
    KeptOnRelease = 2,        // the release does not redraw it (its action repaints it)
    PressedInNormalSize = 4,  // the pressed image is drawn in the normal image's width and height
};

struct SkinButton {
    std::string_view normalImage;   // skin image names, found in the screen's skin group
    std::string_view pressedImage;  // also the look of a state button while chosen
    platform::Point position;       // top-left corner of both images, window pixels
    platform::HitRect hitRect;      // a release inside runs the action; a press inside shows the pressed image
    ButtonAction action = nullptr;  // run on the release; none: the button only shows
    int value = 0;                  // what the button stands for (a quality, a step), for its action and look
    ButtonLookRule look = nullptr;  // state buttons: which image shows now; none: always the normal image
    unsigned traits = PlainButton;  // ButtonTrait flags
    platform::HitRect pressRect{};  // where a press shows the pressed image, when that differs; empty: hitRect
};

enum class PressSound {
    None,           // the press only draws
    BeforeDrawing,  // the click is heard first, then the pressed image appears
    AfterDrawing,   // the pressed image appears first, then the click is heard
};

struct ScreenLayout {
    SkinGroup skin;                       // where the images' names are looked up
    std::string_view background;          // drawn at (0, 0); while it is missing nothing is drawn
    std::span<const SkinButton> buttons;  // in painting order
    PressSound pressSound = PressSound::None;
};

// The button a release at the point acts on, or none (the first in table order).
const SkinButton* ButtonAt(const ScreenLayout& layout, platform::Point point);
// The button a press at the point shows pressed, or none.
const SkinButton* PressedButtonAt(const ScreenLayout& layout, platform::Point point);

ButtonLook CurrentLook(const SkinButton& button);

// Draws the button in the look: its normal image, its pressed image or nothing.
void DrawButton(imaging::Graphics& graphics, const ScreenLayout& layout, const SkinButton& button, ButtonLook look);
// Where the button's images are drawn, in any look or pressed: the areas a drawing of it reaches.
std::vector<platform::Rect> ButtonAreas(const ScreenLayout& layout, const SkinButton& button);

// Background, then every button in its current look. False, with nothing drawn, while the
// background image is missing.
bool DrawScreen(imaging::Graphics& graphics, const ScreenLayout& layout);

// The paint message: BeginPaint, DrawScreen, end of painting.
void PaintScreen(platform::WindowId window, const ScreenLayout& layout);

// The left button went down: the button under the point shows its pressed image straight on
// the window, visible at once, with the click sound before or after as the layout says.
void PressButton(platform::WindowId window, const ScreenLayout& layout, platform::Point point);

// Every button in its current look again, straight on the window (KeptOnRelease ones aside);
// where a button shows nothing, the background under it is drawn again.
void RedrawButtons(platform::WindowId window, const ScreenLayout& layout);
// RedrawButtons' drawing alone, for a release that draws more straight onto the window at once:
// what both draw then shows in one present.
void DrawButtonsAgain(imaging::Graphics& graphics, const ScreenLayout& layout);
// The areas DrawButtonsAgain reaches.
std::vector<platform::Rect> ButtonsAgainAreas(const ScreenLayout& layout);

// The left button came up: RedrawButtons, then the action of the button under the point.
void ReleaseButton(platform::WindowId window, const ScreenLayout& layout, platform::Point point);

// A complete window procedure for a screen made only of its layout: paint, left button down
// and up are handled, everything else gets the default handling.
platform::Handling HandleScreenMessage(const ScreenLayout& layout, const platform::Message& message);

}  // namespace ui

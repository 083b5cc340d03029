// Where every skin button lives: the screen it belongs to, its image names, the point the
// program draws it at, the rectangle the program tests clicks against, and the face we
// draw so that the visible button covers that rectangle. The generator checks the art
// against this table before it writes anything, and fails loudly when a button would not
// cover its hit rectangle.
#pragma once

#include <string>
#include <vector>

#include "draw_kit.h"

namespace artgen::ui {

enum class Screen { MainMenu, Workspace, FrameBrowser, ProjectBrowser, Options, TextPopup };
constexpr int ScreenCount = 6;

const char* ScreenBackgroundName(Screen screen);
const char* ScreenTitle(Screen screen);
int ScreenWidth(Screen screen);
int ScreenHeight(Screen screen);

// Click rectangle as the program tests it: inside when left < x < right and top < y < bottom.
struct HitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum class Content {
    IconAndTwoLines,  // icon at the left, a bold label and a small line under it
    IconAndLabel,     // icon and label side by side, centred
    IconAboveLabel,   // icon over a small label, centred
    IconOnly,
    LabelOnly,
    BoldGlyph,    // a large "B"
    ItalicGlyph,  // a large "I"
};

struct SkinButtonArt {
    Screen screen = Screen::MainMenu;
    std::string normal, pressed;
    int x = 0, y = 0;  // drawn at (top-left corner, screen pixels)
    HitRect hit;
    Rect face;                  // the visible button, screen pixels
    int width = 0, height = 0;  // the image size
    Content content = Content::IconAndLabel;
    Icon icon = Icon::None;
    std::string label, detail;
    double labelPx = 13;
    Corners corners;
    double radius = 7;
    // Pixels of the hit rectangle that the layout leaves outside the image: the exit
    // button is drawn 48 pixels right of where its hit rectangle starts, the second step
    // buttons one pixel right of theirs, and the updates button's last column lies under
    // the support button's image.
    // The workspace's Back takes clicks 39 pixels right of and 2 below the one Back image
    // that all four screens draw, which must fit the others' smaller rectangles.
    int slackLeft = 0, slackRight = 0, slackBottom = 0;
    // Made once for the first screen that uses the name; later entries share that image.
    bool sharedImage = false;
    // Drawn by no screen, so not checked against a hit rectangle.
    bool undrawn = false;
};

// Every button of every screen, in the order the skin loads them.
const std::vector<SkinButtonArt>& SkinButtons();

// The names every skin must hold (the full table of the skin).
const std::vector<std::string>& RequiredSkinNames();

// Areas the backgrounds must leave clear for things the program places there itself.
struct ClearArea {
    Screen screen = Screen::MainMenu;
    Rect area;
    const char* what;
};
const std::vector<ClearArea>& ClearAreas();

// The two translucent overlays.
constexpr int OverlayWidth = 224, OverlayHeight = 136;

}  // namespace artgen::ui

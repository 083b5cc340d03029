// The frame browser screen (window class FRAME_BROWSE): the installed frame groups by their
// tag pictures, then the frames of the group clicked by their thumbnails and names, six to a
// page, with previous and next page buttons and Back. Clicking a frame applies it to the
// composition in all eight print formats and opens the workspace. Where it opens and where
// Back leads are kept in catalogue::TheBrowserState(), which the main menu, the workspace
// and the project browser set too.
#pragma once

#include <array>

#include "platform/geometry.h"
#include "platform/window.h"

namespace catalogue {

// One place of the six-cell page grid (three columns, two rows) that the frame browser and
// the project browser share, in 800 x 600 screen pixels.
struct BrowserCell {
    platform::Point image;      // top-left corner of the picture, drawn at its own size
    platform::HitRect hitRect;  // a release strictly inside picks the cell's row
    platform::Point highlight;  // where the translucent "loading.png" goes when it is picked
    platform::RectF caption;    // the frame's name, centred in this box
};

constexpr int CellsPerPage = 6;

// Cell k shows row firstShown + k. The columns' hit ranges leave gaps between them.
constexpr std::array<BrowserCell, CellsPerPage> BrowserCells = {{
    {{48, 125}, {33, 125, 242, 256}, {31, 121}, {26, 266, 234, 24}},
    {{308, 125}, {290, 125, 516, 256}, {293, 121}, {288, 266, 234, 24}},
    {{572, 125}, {556, 125, 778, 256}, {557, 121}, {555, 266, 234, 24}},
    {{48, 305}, {33, 302, 242, 436}, {31, 302}, {26, 444, 234, 24}},
    {{308, 305}, {290, 302, 516, 436}, {293, 302}, {288, 444, 234, 24}},
    {{573, 305}, {556, 302, 778, 436}, {557, 302}, {555, 444, 234, 24}},
}};

// Paint, left button down and up; everything else gets the default handling.
platform::Handling FrameBrowserProcedure(const platform::Message& message);

// Applies the frame at the composition's frameIndex of the open group: the canvas is placed
// for the current format, each format's art is loaded from its art folder in the frame
// loading order (a format whose art does not load keeps the image it had), and the setting
// "FrameCount" is counted up.
void ApplyChosenFrame();

}  // namespace catalogue

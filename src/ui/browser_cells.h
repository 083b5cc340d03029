// The six-cell page grid (three columns, two rows) that the frame browser and the project
// browser share: where each cell's picture, hit rectangle, highlight and caption lie.
#pragma once

#include <array>

#include "platform/geometry.h"

namespace ui {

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

}  // namespace ui

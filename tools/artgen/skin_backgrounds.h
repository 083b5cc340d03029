// The screen backgrounds of the skin: the wall, the title band with the product name and
// the screen's purpose, the section labels and hints a person needs, and the recessed
// places where the program puts its own things (canvas, cells, number boxes, editor).
#pragma once

#include "draw_kit.h"
#include "skin_layout.h"

namespace artgen::ui {

// The seed of the wall grain; every screen uses the same one, so that an image shared by
// several screens (the Back button) sits on identical pixels everywhere.
constexpr std::uint64_t WallSeed = 20240624;

Canvas PaintScreenBackground(Screen screen);

// The two translucent overlays, OverlayWidth x OverlayHeight.
Canvas PaintLoadingOverlay();
Canvas PaintDeleteOverlay();

}  // namespace artgen::ui

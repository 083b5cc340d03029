// The splash pictures as drawn images, before they are encoded: also used by the skin
// contact sheet as stand-in pictures.
#pragma once

#include "draw_kit.h"

namespace artgen::ui {

constexpr int SplashCount = 10;

// Splash picture `index` (0 to 9, in the order "SplashScreen.jpg", "_2", "_4" ... "_18").
Canvas PaintSplash(int index);

}  // namespace artgen::ui

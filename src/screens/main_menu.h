// The main menu (window class FRAME_MAIN): the first screen after the splash and the hub
// between the others. Six buttons start a creation from a photo or from a frame, open the
// maker's frame-pack page, the project browser and the options, and end the program; the
// current project's picture, fitted into the preview box, reopens that project when clicked.
// While the splash is up the window paints the splash and ignores the mouse.
//
// A preview whose project file is missing (a first start) begins a creation from a frame under
// the current number, which is then never given to a later creation; a project file that is
// there but cannot be opened is explained and the menu stays, so that no new creation is ever
// saved over it.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "platform/window.h"
#include "ui/screen.h"

namespace screens {

// Paint, left button down and up, and files dropped on it after the splash (the first begins
// a new creation, FramePhotoFile); everything else gets the default handling.
platform::Handling MainMenuProcedure(const platform::Message& message);

// The screen's background and button table, as the procedure paints and tests them. The
// preview's click area is the last button; it has no images.
const ui::ScreenLayout& MainMenuLayout();

// A new creation from a photo file, as the frame photo button makes one with that file chosen
// in the dialog, from whichever screen shows: the screen is left as its way back to the menu
// leaves it (the workspace saves the creation, the options store their boxes), and the
// workspace opens with the photo under a new number. A file the dialog's choice would be
// refused for is explained the same way, and then nothing changes: false.
bool FramePhotoFile(const std::string& path);

// Where a picture of that size is drawn in the preview box (x 118, y 232, 270 x 200): a wider
// one 270 wide, a taller one 200 high, the other side in proportion (cut toward zero), centred
// with halves cut toward zero; a square or empty one gets no size and is not drawn.
platform::Rect PreviewRect(int width, int height);

}  // namespace screens

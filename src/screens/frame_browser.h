// The frame browser screen (window class FRAME_BROWSE): the installed frame groups by their
// tag pictures, then the frames of the group clicked by their thumbnails and names, six to a
// page, with previous and next page buttons and Back. Clicking a frame applies it to the
// composition in all eight print formats and opens the workspace. Where it opens and where
// Back leads are kept in program::TheBrowserState(), which the main menu, the workspace
// and the project browser set too.
#pragma once

#include "catalogue/frame_groups.h"
#include "platform/window.h"

namespace screens {

// The notice ("Please wait while we create our rapid response frame index for this group.")
// and a progress bar that fills frame by frame, drawn straight onto the window while an
// opening group builds its index.
catalogue::IndexBuildReport IndexNoticeOn(platform::WindowId window);

// Paint, left button down and up; everything else gets the default handling.
platform::Handling FrameBrowserProcedure(const platform::Message& message);

// Draws every printable character once as the captions of frames are drawn, off screen, so
// that the first page of frames does not wait for the text's font to be made ready.
void PrepareFrameCaptions();

// Applies the frame at the composition's frameIndex of the open group: the canvas is placed
// for the current format, each format's art is loaded from its art folder in the frame
// loading order (a format whose art does not load keeps the image it had), and the setting
// "FrameCount" is counted up.
void ApplyChosenFrame();

}  // namespace screens

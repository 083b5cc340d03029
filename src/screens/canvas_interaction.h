// Mouse and keyboard work on the canvas itself: a press on a caption selects it (elsewhere
// deselects), a left drag moves the selected caption or the photo with an inverted rectangle
// as live feedback and a full repaint only at the release, the wheel scales the photo,
// Delete empties the selected caption, Backspace removes the frame, F fits the photo to the
// frame's opening and a held space bar shows the frame half transparent. Every change goes through the composition's
// operations. The state is program-wide: the painter, the workspace and the caption editor read it.
#pragma once

#include "model/composition.h"
#include "platform/geometry.h"
#include "platform/window.h"

namespace screens {

// All positions in canvas pixels.
struct CanvasInteraction {
    bool dragActive = false;        // a drag started by a left press on the canvas is in progress
    platform::Point pressPoint;     // cursor at the last left press on the canvas
    platform::Point dragOrigin;     // the dragged item's position at the press: caption's left, top or the photo offset
    platform::Point dragPosition;   // where the dragged item would be now
    platform::Point feedbackShown;  // where the feedback rectangle was last drawn
    platform::Point lastMouse;      // the last cursor position handled in the drag; (-1, -1) right after a press
    bool seeThrough = false;        // the frame is drawn at half opacity (space bar held)
};

// The one interaction state of the program.
CanvasInteraction& TheCanvasInteraction();

// The first text caption, slot 0 to 24, whose captionBounds contain `point` with their edges
// (left <= x <= right, top <= y <= bottom) becomes the selection and the result is true; with
// none, nothing is selected and the result is false. The rectangles are those the last
// canvas paint measured; empty slots are never hit.
bool HitTestCaptions(model::Composition& composition, platform::Point point);

// The window procedure of the canvas window (FRAME_DRAW_AREA): paint, left press, mouse
// move, left release, wheel, key down and key up; everything else has the default handling.
platform::Handling CanvasProcedure(const platform::Message& message);

// A left release that the workspace passes on while a drag is in progress (dragActive), so a
// drag ended over the workspace is finished as on the canvas: the caption or the photo goes
// to the last dragPosition and the canvas is repainted with erasing. Without a drag it only
// repaints.
void FinishCanvasDrag();

// Key F, on the canvas and on the workspace alike (its virtual-key code is the letter's).
constexpr int FitToOpeningKey = 'F';
// What key F does: the photo scaled and placed to just cover the frame's opening, its angle
// and mirroring kept (model::FitPhotoToOpening), and the canvas repainted with erasing.
// Nothing happens without a photo or while a drag is in progress (its release would move the
// photo again).
void FitToOpening();

}  // namespace screens

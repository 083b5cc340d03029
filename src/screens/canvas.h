// The canvas: the workspace's picture of the composition at canvas scale. A full paint draws
// matte, photo, frame (half transparent while the space bar is held) and captions with the
// same drawing code as the renderer, measures each caption's rectangle and inverts the
// selected caption's rectangle as its mark. While a drag is in progress a paint only moves
// the inverted feedback rectangle and leaves the rest of the picture alone.
// The photo is drawn from a copy at about its display size, kept here beside the
// composition and rebuilt when the photo's pixels or its display size need it, so a paint
// costs the same for a small photo and for a 24-megapixel one.
#pragma once

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "platform/window.h"
#include "screens/canvas_interaction.h"

namespace screens {

// Paints the canvas of TheComposition() with TheCanvasInteraction() on a device context of
// the canvas window (a paint session's or one taken straight from the window).
void PaintCanvas(platform::DeviceContext& context);
// The same painter on any surface of the canvas's size (benchmarks and tests draw on an
// image or keep one context open); what it draws is shown when that surface is.
void PaintCanvas(imaging::Graphics& graphics);

// The selected caption's mark: its whole rectangle inverted, the 20 pixels beyond the text
// included. Only a text caption has one. A full paint puts it on; a press on the canvas
// takes it off again, inverting the same rectangle before the selection changes.
void InvertSelectionMark(imaging::Graphics& graphics, const model::Composition& composition);

// How the canvas draws: matte over (0, 0, 1000, 1000), which covers every canvas; the frame
// over the canvas at half opacity while `seeThrough`; captions measured as they are drawn.
model::DrawingScale CanvasDrawingScale(const model::Composition& composition, bool seeThrough);

// The picture the canvas draws for the photo layer: photoImage itself when it is at most
// twice its display size, else a copy made at the display size, kept while the display size
// stays within it and not below half of it, and while photoImage keeps its pixels
// (photoGeneration). A photo more than twice 1600 pixels long is first reduced once to 1600
// pixels, and later copies are made from that while the display fits it. Empty without a
// photo.
const imaging::Image& CanvasPhoto(const model::Composition& composition);

}  // namespace screens

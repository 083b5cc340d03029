// Drawing a composition onto a surface: the one piece of code behind the canvas, the
// full-resolution renderer and printing. The three differ only in a DrawingScale: where the
// matte and frame go, how canvas coordinates map to the surface, how caption fonts are
// sized, and whether caption rectangles are measured (the canvas) or only read (output).
// Layers in order: matte, photo (scaled into its display rectangle, turned about its
// centre), frame, captions in slot order.
#pragma once

#include <optional>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/geometry.h"

namespace model {

// Which layers a drawing puts down. The renderer draws the picture layers in bands on several
// threads and the captions once over the whole picture.
enum class DrawingLayers {
    All,       // matte, photo, frame, captions
    Picture,   // matte, photo, frame
    Captions,  // the captions alone
};

struct DrawingScale {
    platform::Rect matte;     // filled with the matte colour (canvas: 0, 0, 1000, 1000)
    platform::Rect frame;     // the frame image is stretched over it
    float frameAlpha = 1.0f;  // 0.5 while the canvas shows the frame see-through
    platform::Point origin;   // added to every photo and caption position (printing's calibrated corner)

    // Photo rectangle: x = origin.x + trunc(photoOffsetX x offsetScaleX), width = trunc(display width x sizeScaleX).
    double photoOffsetScaleX = 1.0;
    double photoOffsetScaleY = 1.0;
    double photoSizeScaleX = 1.0;
    double photoSizeScaleY = 1.0;

    // Caption font: none keeps captionFont as it is (the canvas); else lfHeight becomes
    // trunc(lfHeight x factor) and lfWidth 0.
    std::optional<double> captionFontFactor;
    // Caption layout rectangle, as floats: (origin.x + left x leftScale, origin.y + top x topScale,
    // (right - left) x widthScale, (bottom - top) x heightScale).
    double captionLeftScale = 1.0;
    double captionTopScale = 1.0;
    double captionWidthScale = 1.0;
    double captionHeightScale = 1.0;
    // The canvas measures each drawn caption first and sets its right and bottom
    // (LayoutCaption); the renderer and printing only read them.
    bool layoutCaptions = false;
    DrawingLayers layers = DrawingLayers::All;
    // The canvas's selection mark: this slot's rectangle is inverted right after the caption
    // is drawn, so later captions lie over the mark. -1: no mark (the renderer, printing).
    int markedCaption = -1;
};

// A caption's rectangle as left, top, width, height, the sizes cut to the 32-bit range (the
// bounds may come from a file).
platform::Rect CaptionRectangle(const CaptionBounds& bounds);

// Draws `composition` with `scale`. `photo` is the picture to draw for the photo layer: the
// composition's photoImage itself or a smaller copy of it (same content, fewer pixels), so
// that sizes are always reckoned from photoImage's own width and height. `frame` is the
// frame image to stretch (canvasFrame, or the format's full-size art), or null for none.
// Writes nothing into the composition unless scale.layoutCaptions is set.
void DrawComposition(imaging::Graphics& graphics, Composition& composition, const imaging::Image& photo,
                     const imaging::Image* frame, const DrawingScale& scale);

// Measures slot's text with its own font and sets right = left + trunc(width) + 20 and
// bottom = top + trunc(height).
void LayoutCaption(imaging::Graphics& graphics, Composition& composition, int slot);

// The photo's rectangle on the surface and its turning centre under `scale`.
PhotoPlacement ScaledPhotoPlacement(const Composition& composition, const DrawingScale& scale);

}  // namespace model

// Fit to the opening: scales and places the photo so that it just covers the frame's opening,
// the see-through region around the centre, so that no matte shows through it. The opening
// is found from the frame's alpha: every pixel that is not fully opaque and can be reached
// from the centre through such pixels (so an arch, an oval or a heart is covered as it is,
// not as its bounding box). The photo keeps its angle and its mirroring; only photoScale and
// the offset change, and the photo is centred on the opening as seen along its own axes.
// Without a frame the opening is the whole picture.
//
// The fit holds on the canvas and in the standard and high-resolution outputs alike. They do
// not quite agree: an output stretches the frame over the whole picture while it places the
// photo by the format's output scale, each position and size truncated (4x6 stretches the
// art by 1.5 down but the photo by 1.49), so a photo that just covers the opening on the
// canvas can leave a line of matte in the saved picture. Each picture's opening is therefore
// found in that picture's own frame, drawn as the canvas and the renderer draw it. A print is
// placed by the printer's resolution and calibration and is not taken into account.
// The workspace's key F calls it; quillory-render's batch framing calls it for --fit.
#pragma once

#include <vector>

#include "imaging/image.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "platform/geometry.h"

namespace model {

// A frame pixel whose alpha is below this belongs to the opening when it is reached from the
// centre: a half-transparent edge pixel lets the matte show too, so it is covered as well.
constexpr int OpeningAlphaLimit = 255;

// Pixels left .. right (both included) of row y.
struct OpeningSpan {
    int y = 0;
    int left = 0;
    int right = 0;
};

struct FrameOpening {
    std::vector<OpeningSpan> spans;  // every pixel of the opening once, row by row
    platform::Rect bounds;           // the spans' bounding box
};

// The opening of `frame` (drawn at the picture's size, width x height): the pixels with alpha
// below OpeningAlphaLimit joined to the picture's centre through their four neighbours. No
// frame (an empty image), or a frame opaque at the centre, gives the whole picture.
FrameOpening FindFrameOpening(const imaging::Image& frame, int width, int height);

// One picture the fit must hold in: how the photo is placed in it (the canvas's or an
// output's DrawingScale) and the opening there, in its pixels.
struct PictureOpening {
    DrawingScale scale;
    FrameOpening opening;
};
// The canvas first, then the standard and the high-resolution output.
using FitOpenings = std::vector<PictureOpening>;

// The openings of the composition's current format: on the canvas from canvasFrame, in the
// outputs from the format's frame image drawn at each output's size. They depend on the
// frame and the format alone, so a batch of photos finds them once.
FitOpenings FindFitOpenings(const Composition& composition);

// Scales and places the photo so that, at its current angle, it covers every pixel of every
// opening in full, at the smallest display size that does so (to the pixel: the drawing's
// sizes are whole pixels), its turning centre on the middle of the canvas opening along the
// photo's own axes. The scale survives a project file's narrowing to a 32-bit float. Without
// a photo nothing changes and the result is false.
bool FitPhotoToOpening(Composition& composition, const FitOpenings& openings);
// The same with the openings of the composition's current format.
bool FitPhotoToOpening(Composition& composition);

}  // namespace model

/*
 * Finds the photo's printed sharpness by repeating the high-resolution output's placement
 * arithmetic without rendering, then dividing the photo's own pixels by the inches it covers.
 */
#include "output/print_resolution.h"

#include <algorithm>

#include "model/composition_drawing.h"
#include "model/print_format.h"
#include "output/renderer.h"

namespace output {

std::optional<double> PhotoPixelsPerInch(const model::Composition& composition) {
    const imaging::Image& photo = composition.photoImage;
    if (photo.Empty()) return std::nullopt;
    const ProfileValues values = ProfileFor(composition.printFormat, OutputProfile::HighResJpeg);
    const platform::Rect placed = model::ScaledPhotoPlacement(composition, OutputDrawingScale(values)).rect;
    // Keeps the divisions at the end away from zero inches.
    if (placed.width <= 0 || placed.height <= 0) return std::nullopt;
    const model::PrintFormatInfo& format = model::FormatRow(composition.printFormat);
    // Output pixels per printed inch, the same across and down for every format.
    const double outputPerInchX = values.width / format.printedWidth;
    const double outputPerInchY = values.height / format.printedHeight;
    // For example, 2400 output pixels at 300 per inch cover 8 inches; a photo 3000 pixels wide
    // then gives 375 across.
    const double acrossInches = placed.width / outputPerInchX;
    const double downInches = placed.height / outputPerInchY;
    return std::min(photo.Width() / acrossInches, photo.Height() / downInches);
}

}  // namespace output

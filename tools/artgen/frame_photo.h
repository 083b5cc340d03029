// Stand-in photos for reviewing frames: painted landscapes (sky, mountains, a lake, a
// meadow) that read as a photo behind a frame's opening on the tags and the contact sheet.
#pragma once

#include <cairo.h>

namespace artgen {

constexpr int kSamplePhotoVariants = 4;

// A new RGB24 surface the caller owns; `variant` picks the time of day and the scenery.
cairo_surface_t* PaintSamplePhoto(int width, int height, int variant);

}  // namespace artgen

// The tag picture of a frame group: three of its frames hung on a gallery wall, each with a
// stand-in photo, above the group's name. The frame browser shows it as a 192 x 128
// thumbnail, so the name is set large enough to read at half size.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "frame_catalogue.h"

namespace artgen {

constexpr int kTagWidth = 384;
constexpr int kTagHeight = 256;

// `frames` are the group's 6X4 frame pictures (any size of 3 : 2), in catalogue order.
// Returns a new RGB24 surface of kTagWidth x kTagHeight that the caller owns.
cairo_surface_t* PaintGroupTag(const FrameGroupDesign& group, const std::vector<cairo_surface_t*>& frames);

// A frame picture over a stand-in photo, drawn into the rectangle (x, y, width, height).
void DrawFrameOverPhoto(cairo_t* cr, cairo_surface_t* frame, double x, double y, double width, double height,
                        int photoVariant);

// Writes an RGB24 surface as a 24-bit BMP file into `bytes`; false on failure.
bool EncodeBmp(cairo_surface_t* surface, std::vector<std::uint8_t>& bytes);

}  // namespace artgen

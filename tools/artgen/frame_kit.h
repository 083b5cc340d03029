// Small pieces shared by the frame designs: windows laid out inside a band, nail heads and
// rivets, bamboo, and the standard recipe of a moulding around a mat.
#pragma once

#include <cstdint>

#include "frame_materials.h"
#include "frame_mouldings.h"
#include "frame_raster.h"
#include "frame_shapes.h"

namespace artgen {

// The window left inside a band of `inset` design units around the picture edge. `lift`
// moves it up (a mat with a heavier bottom margin).
Window InsideBand(const FrameRaster& raster, double inset, WindowKind kind = WindowKind::Rectangle,
                  double radius = 0.0, double rise = 0.0, double lift = 0.0);

// The rise that suits an arched window of the given half extents in either orientation.
double ArchRise(const Window& window);

// A domed nail head or rivet.
void PaintNailHead(FrameRaster& raster, double x, double y, double radius, double base, const Material& material);

// Bamboo poles: a yellow-tan cane with darker streaks and a raised node every `spacing`.
Material BambooMaterial(std::uint8_t finish, std::uint32_t seed, double spacing);

// A colour that changes in bands over the width of a piece (stripes that run around the frame).
Material StripedPaint(const std::vector<Rgb>& colours, double stripeWidth, std::uint8_t finish, std::uint32_t seed);

// Sets the finish and a flat height inside the opening, where the photo lies.
void PaintPhotoBed(FrameRaster& raster);

}  // namespace artgen

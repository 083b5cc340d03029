// Small pieces shared by the frame designs: windows laid out inside a band, outlines and
// points along a window, panels, nail heads and rivets, bamboo and striped paint.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frame_materials.h"
#include "frame_mouldings.h"
#include "frame_raster.h"
#include "frame_shapes.h"

namespace artgen {

// The window left inside a band of `inset` design units around the picture edge. `lift`
// moves it up (a mat with a heavier bottom margin).
Window InsideBand(const FrameRaster& raster, double inset, WindowKind kind = WindowKind::Rectangle, double radius = 0.0,
                  double rise = 0.0, double lift = 0.0);

// The rise that suits an arched window of the given half extents in either orientation.
double ArchRise(const Window& window);

// A domed nail head or rivet.
void PaintNailHead(FrameRaster& raster, double x, double y, double radius, double base, const Material& material);

// Bamboo poles: a yellow-tan cane with darker streaks and a raised node every `spacing`.
Material BambooMaterial(std::uint8_t finish, std::uint32_t seed, double spacing);

// A colour that changes in bands over the width of a piece (stripes that run around the frame).
Material StripedPaint(const std::vector<Rgb>& colours, double stripeWidth, std::uint8_t finish, std::uint32_t seed);

// Adds the outline of `window` grown by `grow` design units to the current Cairo path, as a
// closed polyline fine enough for any print size.
void AddWindowPath(cairo_t* cr, const Window& window, double grow);

struct Point {
    double x, y;
};
// `count` points spaced evenly along the outline of `window` grown by `grow`, starting at the
// top and running clockwise.
std::vector<Point> PointsAround(const Window& window, double grow, int count);

// A flat panel over the whole picture outside `window` (the spandrels of an oval or arched
// frame, a liner): `height` plus the optional relief `pattern` (design units) at (x, y).
void PaintPanel(FrameRaster& raster, const Window& window, double height, const Material& material,
                const std::function<double(double x, double y)>& pattern = {});

}  // namespace artgen

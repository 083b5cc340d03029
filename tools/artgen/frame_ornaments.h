// Decoration for the playful and seasonal frames: motif outlines as Cairo paths in design
// units (stars, hearts, leaves, flowers, snowflakes, shells, balloons, fish...), painted on a
// frame's colour layer, raised as painted wooden cut-outs that cast their own shadows, or
// drawn in crayon on a mat.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "frame_raster.h"

namespace artgen {

using PathFunction = std::function<void(cairo_t*)>;

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation);
// A five-armed starfish with rounded arms.
void StarfishPath(cairo_t* cr, double cx, double cy, double radius, double rotation);
void HeartPath(cairo_t* cr, double cx, double cy, double size, double rotation);
// A pointed leaf from its stem at (x, y), `length` long in the direction `rotation`.
void LeafPath(cairo_t* cr, double x, double y, double length, double width, double rotation);
void HollyLeafPath(cairo_t* cr, double x, double y, double length, double width, double rotation);
void MapleLeafPath(cairo_t* cr, double cx, double cy, double size, double rotation);
void CloudPath(cairo_t* cr, double cx, double cy, double width);
void FlowerPath(cairo_t* cr, double cx, double cy, double radius, int petals, double rotation);
void ShellPath(cairo_t* cr, double cx, double cy, double size, double rotation);
void BalloonPath(cairo_t* cr, double cx, double cy, double radiusX, double radiusY);
// A fish facing along `rotation`, `length` from nose to tail.
void FishPath(cairo_t* cr, double cx, double cy, double length, double rotation);
// A six-armed snowflake as strokes (the caller sets the line width and strokes).
void SnowflakePath(cairo_t* cr, double cx, double cy, double radius, double rotation, int style);

// Fills `path` on the colour layer: flat `colour` at `alpha`.
void PaintShape(FrameRaster& raster, const PathFunction& path, const Rgb& colour, double alpha = 1.0);
// A cut-out glued onto the frame: `path` painted in `colour`, raised `height` units with
// edges rounded over `softness` units, with `finish`.
void CutOut(FrameRaster& raster, const PathFunction& path, const Rgb& colour, double height, std::uint8_t finish,
            double softness = 2.5);
// Raises `path` without painting it (carving, embossing).
void Emboss(FrameRaster& raster, const PathFunction& path, double height, double softness, bool stroke = false,
            double lineWidth = 1.0);
// Crayon on paper: `path` stroked (or filled) with the waxy, broken texture of a crayon.
void Crayon(FrameRaster& raster, const PathFunction& path, const Rgb& colour, double width, std::uint32_t seed,
            bool fill = false);

}  // namespace artgen

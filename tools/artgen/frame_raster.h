// The drawing surface of one frame picture: a height field, a colour (albedo) layer that
// Cairo can paint on, and a finish per pixel, lit at the end by one light from the top left
// with cast shadows and ambient occlusion, then cut by the photo opening. Designs draw in
// design units: the short side of every picture is 600 units, so one design gives the same
// frame in every art folder, drawn for that folder's proportions.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame_shapes.h"

namespace artgen {

struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

Rgb Hex(std::uint32_t rgb);  // 0xRRGGBB
Rgb Mix(const Rgb& a, const Rgb& b, double t);
Rgb Scale(const Rgb& a, double k);

// How a surface answers the light.
struct Finish {
    double ambient = 0.32;    // light that reaches every point, scaled by occlusion
    double diffuse = 0.68;    // directional light on a flat surface
    double specular = 0.0;    // strength of the highlight
    double shininess = 20.0;  // its tightness (a whole number)
    bool metal = false;       // highlights take the surface colour; reflections follow the relief
};

Finish MatteFinish();    // chalk paint, weathered wood
Finish PaperFinish();    // mat board: lit mostly by the room, so a bevel in shade stays light
Finish SatinFinish();    // oiled or waxed wood, satin paint
Finish GlossFinish();    // lacquer, enamel
Finish GoldFinish();     // gold leaf
Finish SilverFinish();   // silver leaf, polished metal
Finish BrushedFinish();  // brushed aluminium

class FrameRaster {
public:
    FrameRaster(int pixelWidth, int pixelHeight);
    ~FrameRaster();
    FrameRaster(const FrameRaster&) = delete;
    FrameRaster& operator=(const FrameRaster&) = delete;

    double Unit() const { return unit_; }             // pixels per design unit
    double W() const { return pixelWidth_ / unit_; }  // width in design units
    double H() const { return pixelHeight_ / unit_; }

    // Registers a finish; the returned index goes into Paint.
    std::uint8_t AddFinish(const Finish& finish);

    // What a design function writes for one pixel.
    struct Cell {
        double height = 0.0;  // design units above the backing board
        Rgb albedo;
        std::uint8_t finish = 0;
    };
    // Calls `paint` for every pixel centre (in design units); `paint` leaves the cell
    // untouched by returning false.
    void Paint(const std::function<bool(double x, double y, Cell& cell)>& paint);
    // The same, restricted to the pixel rows and columns covering the design-unit box.
    void PaintBox(double x0, double y0, double x1, double y1,
                  const std::function<bool(double x, double y, Cell& cell)>& paint);

    // Calls `paint` with the distance d to `window` for every pixel of the design-unit box
    // that lies at least `from` outside the window. Where the window is at least `beyond`
    // away, d is only a lower bound of at least `beyond`, so the callback must treat every
    // d >= beyond alike. Window distances change by at most one unit per unit, which lets
    // the inside and the far outside be crossed without measuring every pixel.
    void PaintOutside(const Window& window, double from, double beyond, double x0, double y0, double x1, double y1,
                      const std::function<bool(double x, double y, double d, Cell& cell)>& paint);
    void PaintOutside(const Window& window, double from, double beyond,
                      const std::function<bool(double x, double y, double d, Cell& cell)>& paint) {
        PaintOutside(window, from, beyond, 0.0, 0.0, W(), H(), paint);
    }

    // A Cairo context on the colour layer in design units, for painted decoration.
    // Destroy it before Render.
    cairo_t* ColourContext();
    // A Cairo context on a fresh relief mask (A8, design units): whatever is drawn on it
    // is softened by `softness` design units and added to the height field as `height`
    // units where it is fully covered, when the context is handed back to AddRelief
    // (which destroys it). With a `finish`, the covered part takes that finish.
    cairo_t* ReliefContext();
    void AddRelief(cairo_t* relief, double height, double softness, int finish = -1);

    // The photo opening: alpha 0 inside, anti-aliased over one pixel at its outline.
    void SetOpening(const Window& opening) { opening_ = opening; }

    // Lights the picture and cuts the opening; returns a premultiplied ARGB32 surface that
    // the caller owns.
    cairo_surface_t* Render() const;

private:
    int pixelWidth_, pixelHeight_;
    double unit_;
    std::vector<float> height_;
    std::vector<std::uint8_t> finishIndex_;
    std::vector<Finish> finishes_;
    cairo_surface_t* colour_;
    Window opening_;
};

// Checks a rendered frame: the opening transparent at the centre, every pixel of the outer
// edge opaque, and no partial alpha away from the opening's outline. Returns an empty string
// when the frame passes, else what is wrong.
std::string CheckFrameAlpha(cairo_surface_t* surface);

// Encodes a surface as PNG with alpha.
std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface);

}  // namespace artgen

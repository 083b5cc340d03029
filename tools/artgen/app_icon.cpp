// GenerateAppIcon: the application icon of the desktop menu, in the skin's style: a small
// framed picture (a gilt moulding with mitred corners, a cream mat, a teal landscape) on a
// rounded tile of the gallery wall. One drawing, written as a scalable SVG and as PNGs at
// the usual sizes of the hicolor theme.
#include <cairo.h>

#include <cairo-svg.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "art_files.h"
#include "artgen.h"
#include "draw_kit.h"
#include "frame_photo.h"

namespace artgen::ui {
namespace {

constexpr double IconSize = 256;  // the drawing's own units; every output is scaled from it
constexpr int PngSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

void Fill(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// One side of the moulding as a trapezoid from the outer to the inner edge, so the corners
// meet on the diagonal as a mitre does; `light` is how much of the light from the top left
// this side catches.
void MouldingSide(cairo_t* cr, Rect outer, Rect inner, int side, double light) {
    const double ox[] = {outer.x, outer.Right(), outer.Right(), outer.x};
    const double oy[] = {outer.y, outer.y, outer.Bottom(), outer.Bottom()};
    const double ix[] = {inner.x, inner.Right(), inner.Right(), inner.x};
    const double iy[] = {inner.y, inner.y, inner.Bottom(), inner.Bottom()};
    const int a = side, b = (side + 1) % 4;
    cairo_move_to(cr, ox[a], oy[a]);
    cairo_line_to(cr, ox[b], oy[b]);
    cairo_line_to(cr, ix[b], iy[b]);
    cairo_line_to(cr, ix[a], iy[a]);
    cairo_close_path(cr);
    const Rgb gilt = Mix(Hex(0x8a6a2e), Hex(0xe2c27a), light);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(ox[a], oy[a], ix[a], iy[a]);
    cairo_pattern_add_color_stop_rgb(sheen, 0, gilt.r, gilt.g, gilt.b);
    const Rgb deep = Mix(gilt, Hex(0x5a4318), 0.45);
    cairo_pattern_add_color_stop_rgb(sheen, 1, deep.r, deep.g, deep.b);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

void DrawAppIcon(cairo_t* cr) {
    // The wall tile.
    const Rect tile{12, 12, 232, 232};
    SoftShadow(cr, tile, 44, 8, 0.22, 4);
    RoundedRectPath(cr, tile, 44);
    cairo_pattern_t* wall = cairo_pattern_create_linear(0, tile.y, 0, tile.Bottom());
    cairo_pattern_add_color_stop_rgb(wall, 0, palette::band.r, palette::band.g, palette::band.b);
    cairo_pattern_add_color_stop_rgb(wall, 1, palette::wallShade.r, palette::wallShade.g, palette::wallShade.b);
    cairo_set_source(cr, wall);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(wall);
    Fill(cr, palette::line);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);

    // The frame, hanging a little above the middle, with its shadow on the wall.
    const Rect outer{48, 50, 160, 150};
    SoftShadow(cr, outer, 4, 10, 0.35, 7);
    const Rect inner = outer.Inset(24);
    const double light[] = {1.0, 0.55, 0.2, 0.75};  // top, right, bottom, left
    for (int side = 0; side < 4; ++side) MouldingSide(cr, outer, inner, side, light[side]);
    Fill(cr, Hex(0x4a3812), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, outer.x + 1, outer.y + 1, outer.w - 2, outer.h - 2);
    cairo_stroke(cr);

    // The mat with its cut bevel, then the picture: teal sky, a pale sun, two hills.
    Fill(cr, Hex(0xf6f1e4));
    cairo_rectangle(cr, inner.x, inner.y, inner.w, inner.h);
    cairo_fill(cr);
    const Rect picture = inner.Inset(12);
    Fill(cr, Hex(0xd9cfb8));
    cairo_rectangle(cr, picture.x - 3, picture.y - 3, picture.w + 6, picture.h + 6);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, picture.x, picture.y, picture.w, picture.h);
    cairo_clip(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, picture.y, 0, picture.Bottom());
    cairo_pattern_add_color_stop_rgb(sky, 0, palette::accent.r, palette::accent.g, palette::accent.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, palette::accentPale.r, palette::accentPale.g, palette::accentPale.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    Fill(cr, Hex(0xf7e6b0));
    cairo_arc(cr, picture.x + picture.w * 0.72, picture.y + picture.h * 0.32, picture.h * 0.14, 0, 6.2832);
    cairo_fill(cr);
    Fill(cr, palette::accentDeep);
    cairo_move_to(cr, picture.x - 4, picture.Bottom());
    cairo_curve_to(cr, picture.x + picture.w * 0.25, picture.y + picture.h * 0.45, picture.x + picture.w * 0.45,
                   picture.y + picture.h * 0.55, picture.x + picture.w * 0.62, picture.Bottom());
    cairo_close_path(cr);
    cairo_fill(cr);
    Fill(cr, Mix(palette::accentDeep, Hex(0x2d2d2d), 0.35));
    cairo_move_to(cr, picture.x + picture.w * 0.3, picture.Bottom());
    cairo_curve_to(cr, picture.x + picture.w * 0.6, picture.y + picture.h * 0.5, picture.x + picture.w * 0.85,
                   picture.y + picture.h * 0.6, picture.Right() + 4, picture.y + picture.h * 0.7);
    cairo_line_to(cr, picture.Right() + 4, picture.Bottom());
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);

    // The picture wire's nail above the frame.
    Fill(cr, palette::inkSoft);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, outer.x + 40, outer.y + 2);
    cairo_line_to(cr, 128, 30);
    cairo_line_to(cr, outer.Right() - 40, outer.y + 2);
    cairo_stroke(cr);
    Fill(cr, palette::ink);
    cairo_arc(cr, 128, 30, 5, 0, 6.2832);
    cairo_fill(cr);
}

}  // namespace
}  // namespace artgen::ui

namespace artgen {

bool GenerateAppIcon(const std::string& iconFolder, const std::string& iconName) {
    std::error_code error;
    const std::string scalable = iconFolder + "/scalable/apps";
    std::filesystem::create_directories(scalable, error);
    const std::string svgPath = scalable + "/" + iconName + ".svg";
    cairo_surface_t* svg = cairo_svg_surface_create(svgPath.c_str(), ui::IconSize, ui::IconSize);
    cairo_t* cr = cairo_create(svg);
    ui::DrawAppIcon(cr);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    const bool svgWritten = cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(svg);
    if (!svgWritten) {
        std::fprintf(stderr, "quillory-artgen: cannot write %s\n", svgPath.c_str());
        return false;
    }
    for (int size : ui::PngSizes) {
        ui::Canvas canvas(size, size);
        cairo_scale(canvas.Cr(), size / ui::IconSize, size / ui::IconSize);
        ui::DrawAppIcon(canvas.Cr());
        const std::string folder = iconFolder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!WriteLooseFile(folder + "/" + iconName + ".png", ui::EncodePng(canvas.Surface()))) return false;
    }
    return true;
}

bool GenerateSamplePhoto(const std::string& path) {
    cairo_surface_t* photo = PaintSamplePhoto(1200, 800, 1);
    const bool written = WriteLooseFile(path, ui::EncodePng(photo));
    cairo_surface_destroy(photo);
    return written;
}

}  // namespace artgen

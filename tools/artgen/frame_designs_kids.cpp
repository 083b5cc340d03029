// Playful Kids: bright painted frames with patterns and wooden cut-outs: a rainbow, polka
// dots, a space porthole, an undersea scene, alphabet blocks, crayon drawings, a giraffe
// print and a candy-cane rope.
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_catalogue.h"
#include "frame_kit.h"
#include "frame_noise.h"
#include "frame_ornaments.h"

namespace artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Draws `text` centred on (cx, cy), `size` units tall, into the current path.
void TextPath(cairo_t* cr, const std::string& text, const char* family, double size, double cx, double cy,
              double rotation = 0.0) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    // An absolute size is in the drawing's own units instead of points, so the letters do not
    // depend on a font resolution setting. Pango counts in fractions of a unit, hence PANGO_SCALE.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoRectangle ink;
    // The ink box surrounds the visible glyphs, while the logical box also holds the line's spare
    // space above and below. Centring by ink puts a single capital truly in the middle of its
    // block.
    pango_layout_get_extents(layout, &ink, nullptr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    // Moves the start of the text so that the ink box's centre falls on the origin, which is now
    // (cx, cy). With an ink offset of 1 unit and a width of 20 the shift is -(1 + 10) = -11.
    cairo_move_to(cr, -(ink.x + ink.width / 2.0) / PANGO_SCALE, -(ink.y + ink.height / 2.0) / PANGO_SCALE);
    pango_cairo_layout_path(cr, layout);
    // The path survives the restore because cairo keeps it in final coordinates. The caller can
    // then fill or emboss it without knowing about the rotation.
    cairo_restore(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// A rounded toy moulding: a fat half round with eased edges.
Moulding ToyMoulding(double width, double height, const Material& material) {
    Moulding m;
    m.seam = 0.25;
    // The steps add up to `width`, which must be above 8. The bead's two numbers add up to
    // `height`: for a height of 24 they are 9 and 15. The base is left at its default, so a caller
    // that lays the moulding on a mat sets it afterwards.
    m.profile.steps = {
        {4, Curve::Convex, 2, 9, 0},
        {width - 8, Curve::Bead, 9, height - 9, 0},
        {4, Curve::Convex, 9, 3, 0},
    };
    m.zones = {material};
    return m;
}

void RainbowBright(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto satin = r.AddFinish(SatinFinish());
    // Must equal the profile's width below, 60 + 4. The further 16 units in the window's band are
    // the white panel left showing.
    const double bw = 64;
    const Window opening = InsideBand(r, bw + 16, WindowKind::Rounded, 34);
    PaintPanel(r, opening, 6, PaintMaterial(Hex(0xfbfaf5), satin, 301));
    Moulding m;
    m.seam = 0.2;
    m.profile.steps = {
        {60, Curve::Bead, 4, 16, 0},
        {4, Curve::Convex, 9, 5, 1},
    };
    // Six colours at 10 units each fill the 60 unit bead exactly once. Adding a colour or changing
    // the stripe width means changing the bead too, and `bw` with it.
    m.zones = {StripedPaint({Hex(0xe53935), Hex(0xfb8c00), Hex(0xfdd835), Hex(0x43a047), Hex(0x1e88e5), Hex(0x8e24aa)},
                            10, gloss, 302),
               PaintMaterial(Hex(0xfbfaf5), satin, 303)};
    PaintMoulding(r, m);
    // A smiling sun over the top left corner and a cloud over the bottom right.
    const double sx = bw * 0.78, sy = bw * 0.78;
    // The sun is built from the back forwards: rays, disc, eyes, mouth. Its centre is about 50
    // units in from both edges, so the 40 unit rays reach beyond the 64 unit moulding onto the
    // panel.
    CutOut(
        r, [&](cairo_t* cr) { StarPath(cr, sx, sy, 40, 28, 12, 0.1); }, Hex(0xffb300), 6, gloss);
    CutOut(
        r, [&](cairo_t* cr) { cairo_arc(cr, sx, sy, 27, 0, 2 * kPi); }, Hex(0xffd54f), 5, gloss);
    PaintShape(
        r,
        [&](cairo_t* cr) {
            cairo_arc(cr, sx - 9, sy - 5, 3.2, 0, 2 * kPi);
            // Without a new subpath cairo would draw a line from the first eye to the start of the
            // second, and the fill would take it in.
            cairo_new_sub_path(cr);
            cairo_arc(cr, sx + 9, sy - 5, 3.2, 0, 2 * kPi);
        },
        Hex(0x6d3b00));
    cairo_t* cr = r.ColourContext();
    // Angles run clockwise on screen because y points down, so a quarter to three quarters of pi
    // is the lower part of the circle: a smile.
    cairo_arc(cr, sx, sy + 2, 12, 0.25 * kPi, 0.75 * kPi);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.43, 0.23, 0.0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    CutOut(
        r, [&](cairo_t* c) { CloudPath(c, r.W() - bw * 0.9, r.H() - bw * 0.75, 96); }, Hex(0xffffff), 6, satin);
    r.SetOpening(opening);
}

void PolkaDotParty(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const double bw = 62;
    // The 14 units beyond the moulding hold the white lip, 3 + 5 + 3 = 11 wide, and leave 3 units
    // of yellow panel beside it.
    const Window opening = InsideBand(r, bw + 14, WindowKind::Rounded, 30);
    PaintPanel(r, opening, 6, PaintMaterial(Hex(0xffd23f), gloss, 311));
    Moulding lip;
    lip.base = 6;
    lip.profile.steps = {{3, Curve::Convex, 0, 5, 0}, {5, Curve::Bead, 5, 2, 0}, {3, Curve::Convex, 5, 0, 0}};
    lip.zones = {PaintMaterial(Hex(0xffffff), gloss, 312)};
    PaintShapedMoulding(r, opening, lip);
    PaintMoulding(r, ToyMoulding(bw, 24, PaintMaterial(Hex(0x22a6b3), gloss, 313)));
    // Painted dots on a jittered grid over the moulding.
    const Rgb dots[] = {Hex(0xffffff), Hex(0xffd23f), Hex(0xff6fa5), Hex(0xffffff)};
    cairo_t* cr = r.ColourContext();
    Random random(314);
    // The spacing leaves just enough room for the jitter. Two neighbours moved 5 units towards
    // each other are still 23 - 10 = 13 apart, which is twice the largest radius of 6.5, so dots
    // can touch but not overlap.
    const double step = 23;
    for (double y = step / 2; y < r.H(); y += step) {
        for (double x = step / 2; x < r.W(); x += step) {
            const double px = x + random.Range(-5, 5), py = y + random.Range(-5, 5);
            const double e = std::min({px, py, r.W() - px, r.H() - py});
            const double radius = random.Range(3.5, 6.5);
            // White stands in the table twice, so about half of the dots are white. The colour is
            // drawn before the test below, so a skipped dot uses up as many random numbers as a
            // painted one and does not shift the dots after it.
            const Rgb c = dots[random.Next() % 4];
            // Keeps the whole dot on the moulding and away from its edges. `e` is the distance
            // from the raster's nearest outer side: a dot of radius 5 is kept from 9 to 51 units
            // of the 62.
            if (e < radius + 4 || e > bw - radius - 6) continue;
            cairo_arc(cr, px, py, radius, 0, 2 * kPi);
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    r.SetOpening(opening);
}

// Stars of every brightness over the whole picture, and a few four-pointed sparkles.
void PaintStarfield(FrameRaster& r) {
    cairo_t* cr = r.ColourContext();
    Random random(322);
    for (int i = 0; i < 420; ++i) {
        // Positions are taken from the whole raster without any test. The planet, rocket, ring and
        // frame are painted later and cover the stars that lie under them.
        const double x = random.Range(0, r.W()), y = random.Range(0, r.H()), size = random.Range(0.5, 1.6);
        cairo_arc(cr, x, y, size, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 0.95, random.Range(0.5, 1.0));
        cairo_fill(cr);
    }
    for (int i = 0; i < 22; ++i) {
        const double x = random.Range(0, r.W()), y = random.Range(0, r.H()), size = random.Range(4, 8);
        // An inner radius of 0.22 of the outer one draws the four arms out into thin points.
        StarPath(cr, x, y, size, size * 0.22, 4, 0);
        cairo_set_source_rgb(cr, 1.0, 0.97, 0.8);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

void PaintRingedPlanet(FrameRaster& r, double px, double py, std::uint8_t gloss) {
    CutOut(
        r, [&](cairo_t* c) { cairo_arc(c, px, py, 36, 0, 2 * kPi); }, Hex(0xf08a3c), 6, gloss);
    cairo_t* cr = r.ColourContext();
    // Clips to the planet's disc. The bands are 76 units wide against a disc of 72, so they run
    // off both sides and the clip gives them their curved ends. It lasts until the context is
    // destroyed.
    cairo_arc(cr, px, py, 36, 0, 2 * kPi);
    cairo_clip(cr);
    for (double band : {-20.0, 0.0, 17.0}) {
        // The bands grow thicker towards the bottom: 4, 6 and 7.7 units for the three positions.
        cairo_rectangle(cr, px - 38, py + band, 76, 6 + band * 0.1);
        cairo_set_source_rgb(cr, 0.82, 0.38, 0.16);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    CutOut(
        r,
        [&](cairo_t* c) {
            cairo_save(c);
            cairo_translate(c, px, py);
            cairo_rotate(c, -0.35);
            cairo_scale(c, 1.0, 0.28);
            cairo_arc(c, 0, 0, 64, 0, 2 * kPi);
            // The inner circle runs the opposite way to the outer one, so the winding rule leaves
            // a hole between radius 48 and the planet. The squashing by 0.28 above turns both
            // circles into flat ellipses.
            cairo_arc_negative(c, 0, 0, 48, 2 * kPi, 0);
            cairo_restore(c);
        },
        Hex(0xffd37a), 3, gloss, 1.5);
}

// A rocket centred on (rx, ry), climbing to the upper right: fins, body, window, flame.
void PaintRocket(FrameRaster& r, double rx, double ry, std::uint8_t gloss) {
    // Lets the parts be written for an upright rocket around the origin, nose at (0, -44). Scaling
    // by 1.35 and turning by 0.7 radians puts that nose about 38 units right of and 45 above (rx,
    // ry). The restore leaves just the finished path behind.
    auto place = [&](cairo_t* c, const PathFunction& path) {
        cairo_save(c);
        cairo_translate(c, rx, ry);
        cairo_rotate(c, 0.7);
        cairo_scale(c, 1.35, 1.35);
        path(c);
        cairo_restore(c);
    };
    // The fins come before the body, whose sides then cover the fins' inner edges at x = 12 and
    // -12.
    CutOut(
        r,
        [&](cairo_t* c) {
            place(c, [](cairo_t* p) {
                cairo_move_to(p, 12, 4);
                cairo_line_to(p, 26, 30);
                cairo_line_to(p, 12, 24);
                cairo_close_path(p);
                cairo_move_to(p, -12, 4);
                cairo_line_to(p, -26, 30);
                cairo_line_to(p, -12, 24);
                cairo_close_path(p);
            });
        },
        Hex(0xe53935), 5, gloss);
    CutOut(
        r,
        [&](cairo_t* c) {
            place(c, [](cairo_t* p) {
                cairo_move_to(p, 0, -44);
                cairo_curve_to(p, 16, -30, 16, 10, 12, 26);
                cairo_line_to(p, -12, 26);
                cairo_curve_to(p, -16, 10, -16, -30, 0, -44);
                cairo_close_path(p);
            });
        },
        Hex(0xf5f5f5), 7, gloss);
    PaintShape(
        r, [&](cairo_t* c) { place(c, [](cairo_t* p) { cairo_arc(p, 0, -14, 7, 0, 2 * kPi); }); }, Hex(0x1e88e5));
    PaintShape(
        r,
        [&](cairo_t* c) {
            place(c, [](cairo_t* p) {
                cairo_move_to(p, -8, 26);
                cairo_curve_to(p, -6, 40, -2, 44, 0, 52);
                cairo_curve_to(p, 2, 44, 6, 40, 8, 26);
                cairo_close_path(p);
            });
        },
        Hex(0xffa726));
}

// A shooting star at (x, y) trailing down to the left.
void PaintShootingStar(FrameRaster& r, double x, double y, std::uint8_t gloss) {
    cairo_t* cr = r.ColourContext();
    // The gradient runs along the same line as the stroke, from clear at the far end to 0.85
    // opaque at the star. If the end points of one are changed, the other must follow.
    cairo_pattern_t* tail = cairo_pattern_create_linear(x - 80, y + 40, x, y);
    cairo_pattern_add_color_stop_rgba(tail, 0, 1, 1, 0.9, 0);
    cairo_pattern_add_color_stop_rgba(tail, 1, 1, 1, 0.9, 0.85);
    cairo_move_to(cr, x - 80, y + 40);
    cairo_line_to(cr, x, y);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source(cr, tail);
    cairo_stroke(cr);
    // The context holds its own reference to the pattern, so it may be released before the
    // context. The star is cut out afterwards and hides the round end of the trail.
    cairo_pattern_destroy(tail);
    cairo_destroy(cr);
    CutOut(
        r, [&](cairo_t* c) { StarPath(c, x, y, 14, 6, 5, 0.2); }, Hex(0xffe066), 5, gloss);
}

void SpaceExplorer(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto satin = r.AddFinish(SatinFinish());
    const auto metal = r.AddFinish(BrushedFinish());
    // 22 is the toy moulding and 58 the sky beside the porthole. The 20 added in the window's band
    // is the ring's own width, 4 + 12 + 4.
    const double bw = 22, margin = 58;
    const double W = r.W(), H = r.H();
    const Window opening = InsideBand(r, bw + margin + 20, WindowKind::Oval);
    // Deep space: navy board with a faint nebula.
    const Material sky{[](const SurfacePoint& p) {
                           // Brings the noise to the range 0 to 1. Squaring it below keeps the sky
                           // mostly navy: a middling 0.5 mixes in about 14 per cent of the purple,
                           // and the strongest 55 per cent.
                           const double n = 0.5 + 0.5 * Fbm(p.x * 0.006, p.y * 0.006, 321, 3);
                           return Mix(Hex(0x141c44), Hex(0x3a2a6e), 0.55 * n * n);
                       },
                       satin,
                       {}};
    PaintPanel(r, opening, 8, sky);
    // The stars go straight after the sky panel, so the cut-outs that follow lie in front of them.
    PaintStarfield(r);
    PaintRingedPlanet(r, W - 84, 80, gloss);
    // A crescent moon top left.
    CutOut(
        r,
        [&](cairo_t* c) {
            cairo_arc(c, 74, 76, 40, 0, 2 * kPi);
            cairo_new_sub_path(c);
            cairo_arc_negative(c, 92, 63, 35, 2 * kPi, 0);
        },
        Hex(0xfff1a8), 6, gloss);
    PaintRocket(r, 84, H - 98, gloss);
    PaintShootingStar(r, W - 70, H - 80, gloss);
    // The porthole: a riveted steel ring.
    Moulding ring;
    ring.base = 8;
    ring.profile.steps = {{4, Curve::Convex, 0, 9, 0}, {12, Curve::Bead, 9, 4, 0}, {4, Curve::Convex, 9, 2, 0}};
    ring.zones = {BrushedMaterial(Hex(0xb8bec6), metal, 323)};
    PaintShapedMoulding(r, opening, ring);
    const Material rivet{[](const SurfacePoint&) { return Hex(0xc9ced4); }, metal, {}};
    // An inset of 10 is half the ring's width and puts the rivets along its crown. They have to
    // follow the ring, which would otherwise be painted over them.
    for (const Point& p : PointsAround(opening, 10, 28)) PaintNailHead(r, p.x, p.y, 4.5, 21, rivet);
    // The frame's own edge: a red toy moulding.
    PaintMoulding(r, ToyMoulding(bw, 20, PaintMaterial(Hex(0xd93636), gloss, 324)));
    r.SetOpening(opening);
}

// Sand along the foot of the picture, outside the window, with a wavy edge.
void PaintSeaFloor(FrameRaster& r, const Window& opening, std::uint8_t matte) {
    const double H = r.H();
    const double sandTop = H - 52;
    // The two waves in the edge can lift it by 8 + 5 = 13 units at most, so starting the box 16
    // units above `sandTop` takes in the highest crest.
    r.PaintBox(0, sandTop - 16, r.W(), H, [&](double x, double y, FrameRaster::Cell& cell) {
        const double edge = sandTop + 8 * std::sin(x * 0.025) + 5 * std::sin(x * 0.061 + 1.0);
        // A negative distance means inside the window, which must stay free of sand.
        if (y < edge - 1 || opening.Distance(x, y) < 0) return false;
        // Softens the edge over one unit: 0 half a unit above it, 0.5 on it, 1 half a unit below.
        // Colour and height are both weighted by this, so the sand fades in without a step.
        const double cover = std::clamp(y - edge + 0.5, 0.0, 1.0);
        const Rgb sand =
            Scale(Hex(0xe9d39a), 0.93 + 0.1 * Noise(x * 0.5, y * 0.5, 333) + 0.05 * Noise(x * 2, y * 2, 334));
        cell.albedo = Mix(cell.albedo, sand, cover);
        cell.height += 1.5 * cover + 0.5 * Noise(x * 0.3, y * 0.3, 335) * cover;
        // A finish is a number and cannot be blended as a colour can, so the cell changes over
        // once the sand covers more than half of it.
        if (cover > 0.5) cell.finish = matte;
        return true;
    });
}

// Seaweed swaying up from the sand in the bottom corners, and bubbles rising beside it.
void PaintSeaweedAndBubbles(FrameRaster& r) {
    const double W = r.W(), H = r.H();
    cairo_t* cr = r.ColourContext();
    // Each weed has an x position, a height and a phase, so that they do not sway in step.
    const double weeds[][3] = {
        {30, 160, 0.0}, {52, 120, 1.0}, {W - 36, 170, 2.0}, {W - 60, 110, 3.0}, {W - 16, 90, 4.0}};
    for (const auto& weed : weeds) {
        const double x0 = weed[0], height = weed[1];
        cairo_move_to(cr, x0, H - 30);
        for (int i = 1; i <= 24; ++i) {
            const double t = i / 24.0;
            // The sideways sway is multiplied by `t`, which holds the root still and lets the tip
            // move up to 10 units. The root at H - 30 lies below the sand's mean level of H - 52,
            // so the weed appears to grow out of it.
            cairo_line_to(cr, x0 + 10 * std::sin(t * 6 + weed[2]) * t, H - 30 - height * t);
        }
        cairo_set_line_width(cr, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgb(cr, 0.20, 0.62, 0.34);
        cairo_stroke(cr);
    }
    // Bubbles rising.
    Random random(336);
    for (int i = 0; i < 26; ++i) {
        // Picks the left or the right strip first, then a place 28 to 100 units from that side.
        // The middle stays free of bubbles.
        const double x = random.Unit() < 0.5 ? random.Range(28, 100) : random.Range(W - 100, W - 28);
        const double y = random.Range(30, H - 80), radius = random.Range(3, 9);
        cairo_arc(cr, x, y, radius, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        // Keeps the circle so that the stroke below can outline it. A plain fill would clear the
        // path and leave nothing to stroke.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        // The glint reaches about 0.75 of the radius from the centre (0.35 on both axes plus its
        // own 0.25), so it stays within the bubble.
        cairo_arc(cr, x - radius * 0.35, y - radius * 0.35, radius * 0.25, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

// A clownfish, a yellow tang and a small blue fish, each with its eye.
void PaintFish(FrameRaster& r, std::uint8_t gloss) {
    const double W = r.W(), H = r.H();
    struct Fish {
        double x, y, length, rotation;
        std::uint32_t body;
    };
    const Fish fish[] = {{84, 84, 84, kPi - 0.15, 0xff7a1a},
                         {W - 84, H - 150, 64, 0.15, 0xffd31a},
                         {W - 78, 70, 52, kPi + 0.1, 0x4fb7ff}};
    for (const Fish& f : fish) {
        CutOut(
            r, [&](cairo_t* c) { FishPath(c, f.x, f.y, f.length, f.rotation); }, Hex(f.body), 6, gloss);
        cairo_t* cr = r.ColourContext();
        // FishPath takes picture coordinates, so the clip has to be set before the context is
        // moved and turned. After that, x runs along the body and y across it, and the stripes and
        // the eye can be given as fractions of the length.
        FishPath(cr, f.x, f.y, f.length, f.rotation);
        cairo_clip(cr);
        cairo_translate(cr, f.x, f.y);
        cairo_rotate(cr, f.rotation);
        // The body colour also marks the clownfish. Changing it in the table without changing it
        // here would take away the white stripes.
        if (f.body == 0xff7a1a) {
            for (double band : {0.22, -0.05, -0.3}) {
                cairo_rectangle(cr, band * f.length - 4, -f.length, 8, 2 * f.length);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill(cr);
            }
        }
        // On the clownfish, 84 units long, the eye sits 25 units ahead of the centre with a radius
        // of 4.6.
        cairo_arc(cr, 0.3 * f.length, -0.04 * f.length, 0.055 * f.length, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
        cairo_fill(cr);
        // Dropping the context also drops its clip and rotation, so the next fish starts from a
        // fresh one.
        cairo_destroy(cr);
    }
}

void UnderTheSea(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto satin = r.AddFinish(SatinFinish());
    const auto matte = r.AddFinish(MatteFinish());
    // 20 is the toy moulding, 56 the water and the 16 added below the rope's width, which puts the
    // window 92 units in.
    const double bw = 20, margin = 56;
    const double W = r.W(), H = r.H();
    const Window opening = InsideBand(r, bw + margin + 16, WindowKind::Oval, 0, 0, 6);
    // Water, lighter towards the surface, with sunlight rippling over it.
    const Material sea{[H](const SurfacePoint& p) {
                           Rgb c = Mix(Hex(0x6fd0e0), Hex(0x145a96), std::clamp(p.y / H, 0.0, 1.0));
                           // Sunlight focused by the waves into a wavering net.
                           const double wx = p.x * 0.022 + 0.7 * Noise(p.x * 0.008, p.y * 0.008, 331);
                           // Noise shifts the lookup position by up to 0.7, which makes the net's
                           // lines waver. The smaller factor on x stretches the meshes sideways.
                           const double wy = p.y * 0.032 + 0.7 * Noise(p.x * 0.008 + 5.0, p.y * 0.008, 330);
                           const CellSample cell = Cells(wx, wy, 332);
                           // `second` and `nearest` are equal on the border between two cells, so
                           // this is 1 there and drops off fast: 0.37 at a difference of 0.035 and
                           // 0.02 at 0.07. What remains is a net of thin bright lines.
                           const double caustic = std::exp(-std::pow((cell.second - cell.nearest) / 0.035, 2.0));
                           // The light weakens with depth, from a share of 0.16 at the surface to
                           // 0.04 at the bottom.
                           return Mix(c, Hex(0xe8fbff), 0.16 * caustic * (1.0 - 0.75 * p.y / H));
                       },
                       satin,
                       {}};
    PaintPanel(r, opening, 6, sea);
    // The sand blends with the water's colour already in the cells, so it must follow the panel.
    // Plants, fish, starfish and shell then go on top.
    PaintSeaFloor(r, opening, matte);
    PaintSeaweedAndBubbles(r);
    PaintFish(r, gloss);
    CutOut(
        r, [&](cairo_t* c) { StarfishPath(c, 128, H - 30, 22, 0.3); }, Hex(0xff6f61), 5, satin);
    CutOut(
        r, [&](cairo_t* c) { ShellPath(c, W - 140, H - 28, 18, -0.2); }, Hex(0xf7c6b4), 5, satin);
    // A rope around the porthole, and a painted edge.
    Moulding rope;
    rope.base = 6;
    rope.profile.steps = {{16, Curve::Flat, 0, 0, 0, Carving::Rope, 13, 9}};
    rope.zones = {PaintMaterial(Hex(0xd4b27a), satin, 337)};
    PaintShapedMoulding(r, opening, rope);
    PaintMoulding(r, ToyMoulding(bw, 18, PaintMaterial(Hex(0x1769aa), gloss, 338)));
    r.SetOpening(opening);
}

void AlphabetBlocks(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto satin = r.AddFinish(SatinFinish());
    const double W = r.W(), H = r.H();
    const double target = 70;
    // Rounds to a whole number of blocks and then stretches them to fit, so none is cut off at the
    // edge. A width of 600 gives 600 / 70, rounded to 9 blocks of 66.7 units.
    const int across = std::max(3, static_cast<int>(std::lround(W / target)));
    const double size = W / across;
    // The side columns fill just the space between the top and bottom rows, which own the corners.
    // For a height of 750 that is 616.7 units, or 9 blocks of 68.5, so side blocks may be slightly
    // taller than wide.
    const int down = std::max(3, static_cast<int>(std::lround((H - 2 * size) / size)));
    const double sizeDown = (H - 2 * size) / down;
    struct Block {
        double x, y, w, h;
    };
    // Letters read in order: along the top, along the bottom, then down each side.
    std::vector<Block> blocks;
    // A block's position in this list decides its letter, colour and tilt. With 9 across and 9
    // down, the top row reads A to I, the bottom J to R, and the left column S to Z and then A
    // again.
    for (int i = 0; i < across; ++i) blocks.push_back({i * size, 0, size, size});
    for (int i = 0; i < across; ++i) blocks.push_back({i * size, H - size, size, size});
    for (int i = 0; i < down; ++i) blocks.push_back({0, size + i * sizeDown, size, sizeDown});
    for (int i = 0; i < down; ++i) blocks.push_back({W - size, size + i * sizeDown, size, sizeDown});
    const Rgb colours[] = {Hex(0xe53935), Hex(0xfdd835), Hex(0x1e88e5), Hex(0x43a047), Hex(0xfb8c00), Hex(0x8e24aa)};
    const Rgb letters[] = {Hex(0xffffff), Hex(0xd81b60), Hex(0xffffff), Hex(0xffffff), Hex(0xffffff), Hex(0xfff176)};
    // The rim inside the blocks first, then the blocks: each a painted cube with chamfered
    // edges and a raised letter.
    Moulding rim;
    // The rim is `size` + 12 wide in total, the same as the opening set at the end. Its first
    // `size` units disappear under the blocks and 12 remain in view.
    rim.profile.steps = {{size + 8, Curve::Flat, 6, 6, 0}, {4, Curve::Convex, 6, 2, 0}};
    rim.zones = {PaintMaterial(Hex(0xfafafa), satin, 341)};
    PaintMoulding(r, rim);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        // Within a run of six this steps backwards through the table: 0, 5, 4, 3, 2, 1. The `k /
        // 6` part shifts the start of the next run by one. The letter's colour below uses the same
        // formula, so the two tables must stay paired entry by entry.
        const Rgb colour = colours[(k * 5 + k / 6) % 6];
        r.PaintBox(b.x, b.y, b.x + b.w, b.y + b.h, [&](double x, double y, FrameRaster::Cell& cell) {
            // Taking off 1.2 makes `e` negative in a thin strip along the block's sides. That
            // strip is painted low and dark as the joint, 2.4 units wide between two neighbours.
            const double e = std::min({x - b.x, b.x + b.w - x, y - b.y, b.y + b.h - y}) - 1.2;
            if (e < -1.2) return false;
            const double chamfer = 6.0;
            // The face starts at 16 and rises to 24 over the 6 unit chamfer, so at e = 3 it is 20.
            // Beyond the chamfer it is flat.
            cell.height = e < 0 ? 4.0 : 16.0 + 8.0 * std::min(e, chamfer) / chamfer;
            cell.albedo =
                e < 0 ? Hex(0x3a3a3a) : PaintColour(colour, x + y, x - y, 342 + static_cast<std::uint32_t>(k));
            cell.finish = gloss;
            return true;
        });
        const std::string letter(1, static_cast<char>('A' + k % 26));
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        // With a hash between 0 and 1 the tilt stays within 0.15 radians either way. It depends on
        // `k` alone, so a letter leans the same way on each run.
        const double tilt = (HashUnit(static_cast<std::int32_t>(k), 343) - 0.5) * 0.3;
        cairo_t* cr = r.ColourContext();
        TextPath(cr, letter, "DejaVu Sans", std::min(b.w, b.h) * 0.62, cx, cy, tilt);
        const Rgb ink = letters[(k * 5 + k / 6) % 6];
        cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Repeats the text, size, place and tilt of the painted letter. They must match, or the
        // raised shape will not lie under its colour.
        Emboss(
            r, [&](cairo_t* c) { TextPath(c, letter, "DejaVu Sans", std::min(b.w, b.h) * 0.62, cx, cy, tilt); }, 2.5,
            1.5);
    }
    r.SetOpening(InsideBand(r, size + 12));
}

// A child's crayon drawings around the window on the mat between a frame `bw` wide and
// `window`: a sun, a rainbow under a cloud, flowers, a house, grass, stars and hearts.
void DrawCrayonDoodles(FrameRaster& r, double bw, const Window& window) {
    const double W = r.W(), H = r.H();
    // Shortens the calls below, which give plain colour numbers. Filled shapes pass a width of 0
    // and set `fill`. No two calls share a seed: the rainbow takes 354 to 358, so the cloud goes
    // on at 359.
    auto crayon = [&](std::uint32_t colour, double width, std::uint32_t seed, const PathFunction& path,
                      bool fill = false) { Crayon(r, path, Hex(colour), width, seed, fill); };
    // A sun in the top left corner.
    const double sx = bw + 40, sy = bw + 38;
    crayon(
        0xffc107, 0, 352, [&](cairo_t* c) { cairo_arc(c, sx, sy, 22, 0, 2 * kPi); }, true);
    crayon(0xff9800, 5, 353, [&](cairo_t* c) {
        for (int i = 0; i < 10; ++i) {
            const double a = i * kPi / 5 + 0.2;
            cairo_move_to(c, sx + 29 * std::cos(a), sy + 29 * std::sin(a));
            cairo_line_to(c, sx + 42 * std::cos(a), sy + 42 * std::sin(a));
        }
    });
    // A rainbow in the top right corner, under a cloud.
    const Rgb bands[] = {Hex(0xe53935), Hex(0xfb8c00), Hex(0xfdd835), Hex(0x43a047), Hex(0x1e88e5)};
    // The radii go down by 7 from 54 to 26 while the strokes are 6 wide, which leaves a narrow gap
    // of paper. The angles cover the upper half of the circle and stop a little short of level at
    // both ends.
    for (int i = 0; i < 5; ++i) {
        Crayon(
            r, [&](cairo_t* c) { cairo_arc(c, W - bw - 62, bw + 70, 54 - i * 7, kPi * 1.04, kPi * 1.96); }, bands[i], 6,
            354 + i);
    }
    crayon(0x90caf9, 3.5, 359, [&](cairo_t* c) { CloudPath(c, W - bw - 112, bw + 62, 46); });
    // Flowers in the bottom left, a house in the bottom right, grass under both.
    for (int f = 0; f < 3; ++f) {
        // The middle flower sits 12 units lower than its neighbours. In each one the stem is drawn
        // first, then the petals, then the centre, so that later shapes cover the joins.
        const double fx = bw + 26 + f * 30, fy = H - bw - 58 + (f % 2) * 12;
        crayon(0x43a047, 4, 360 + f, [&](cairo_t* c) {
            cairo_move_to(c, fx, fy);
            cairo_curve_to(c, fx - 4, fy + 16, fx + 4, fy + 30, fx, fy + 48);
        });
        crayon(
            f == 1 ? 0x8e24aa : 0xe91e63, 0, 363 + f, [&](cairo_t* c) { FlowerPath(c, fx, fy, 15, 5, f * 0.5); }, true);
        crayon(
            0xffc107, 0, 366 + f, [&](cairo_t* c) { cairo_arc(c, fx, fy, 5, 0, 2 * kPi); }, true);
    }
    // (hx, hy) is the middle of the line where roof meets wall. The roof rises 26 units above it
    // and the wall drops 38 below. The door starts at 16 and is 22 high, so it ends level with the
    // wall.
    const double hx = W - bw - 70, hy = H - bw - 44;
    crayon(0xe53935, 5, 370, [&](cairo_t* c) {
        cairo_move_to(c, hx - 30, hy);
        cairo_line_to(c, hx, hy - 26);
        cairo_line_to(c, hx + 30, hy);
        cairo_close_path(c);
    });
    crayon(0x1e88e5, 4.5, 371, [&](cairo_t* c) { cairo_rectangle(c, hx - 23, hy, 46, 38); });
    crayon(
        0x795548, 0, 372, [&](cairo_t* c) { cairo_rectangle(c, hx - 7, hy + 16, 14, 22); }, true);
    crayon(
        0xfdd835, 0, 374, [&](cairo_t* c) { cairo_rectangle(c, hx + 9, hy + 7, 9, 9); }, true);
    crayon(0x66bb6a, 3.5, 373, [&](cairo_t* c) {
        // A blade every 6 units along the mat. The sine of a fast-changing value stands in for
        // random heights and gives blades between 5 and 15 units tall.
        for (double x = bw + 8; x < W - bw - 8; x += 6) {
            cairo_move_to(c, x, H - bw - 8);
            cairo_line_to(c, x + 3, H - bw - 18 - 5 * std::sin(x * 1.7));
        }
    });
    // Hearts and stars scattered round the window, and a wavy line framing it.
    const double marks[][3] = {{W / 2 - 110, bw + 30, 0},    {W / 2 + 40, bw + 34, 1},
                               {bw + 34, H / 2 + 4, 2},      {W - bw - 34, H / 2 + 14, 3},
                               {W / 2 + 20, H - bw - 36, 4}, {W / 2 - 120, H - bw - 34, 5}};
    for (const auto& mark : marks) {
        // The third number does three jobs: even means a star and odd a heart, it is added to the
        // seed, and it sets the tilt.
        const int kind = static_cast<int>(mark[2]);
        if (kind % 2 == 0)
            crayon(0xfbc02d, 4, 380 + kind, [&](cairo_t* c) { StarPath(c, mark[0], mark[1], 17, 7, 5, 0.1 * kind); });
        else
            crayon(
                0xe91e63, 0, 380 + kind, [&](cairo_t* c) { HeartPath(c, mark[0], mark[1], 28, 0.2 - 0.1 * kind); },
                true);
    }
    // Follows the window's own scalloped outline 11 units further out, which is where the waves
    // come from.
    crayon(0x7e57c2, 3, 390, [&](cairo_t* c) { AddWindowPath(c, window, 11); });
}

void CrayonDoodles(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double bw = 36, margin = 74;
    const double W = r.W(), H = r.H();
    MatBoard mat;
    mat.window = InsideBand(r, bw + margin, WindowKind::Scalloped, 13);
    mat.colour = Hex(0xfdfcf7);
    mat.core = Hex(0xffffff);
    mat.finish = paper;
    mat.seed = 351;
    PaintMat(r, mat);
    // Drawn on the finished mat but before the moulding, so a stroke that strays past `bw` is
    // covered by the frame.
    DrawCrayonDoodles(r, bw, mat.window);
    Moulding m = ToyMoulding(bw, 18, PaintMaterial(Hex(0xffffff), satin, 391));
    // ToyMoulding does not set a base, so the frame is lifted onto the mat here before it is
    // painted.
    m.base = mat.thickness;
    PaintMoulding(r, m);
    // Coloured pencil lines along the white frame.
    cairo_t* cr = r.ColourContext();
    cairo_set_line_width(cr, 3);
    const Rgb stripe[] = {Hex(0xe53935), Hex(0xfdd835), Hex(0x1e88e5)};
    for (int i = 0; i < 3; ++i) {
        // The lines lie 10, 17 and 24 units in. All three fall on the bead, which spans 4 to 32 of
        // the 36 unit moulding.
        const double inset = 10 + i * 7;
        cairo_rectangle(cr, inset, inset, W - 2 * inset, H - 2 * inset);
        cairo_set_source_rgba(cr, stripe[i].r, stripe[i].g, stripe[i].b, 0.9);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    r.SetOpening(mat.window);
}

void SafariFriends(FrameRaster& r) {
    PaintBacking(r);
    const auto satin = r.AddFinish(SatinFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double bw = 58, margin = 56;
    const double W = r.W(), H = r.H();
    MatBoard mat;
    mat.window = InsideBand(r, bw + margin, WindowKind::Arch, 0, 0, 4);
    mat.colour = Hex(0x8fbf5a);
    mat.core = Hex(0xf7f3e4);
    mat.finish = paper;
    mat.seed = 401;
    PaintMat(r, mat);
    // Jungle leaves in the mat's corners.
    const Rgb greens[] = {Hex(0x3f7d2c), Hex(0x5a9a3a), Hex(0x2e6b2a), Hex(0x6fae44)};
    Random random(402);
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner == 1 || corner == 2, bottom = corner >= 2;
        // The leaves spring from a point 6 units under the moulding, which is painted later and
        // hides where they meet.
        const double cx = right ? W - bw + 6 : bw - 6, cy = bottom ? H - bw + 6 : bw - 6;
        // Gives the diagonal from this corner towards the middle of the picture: pi/4 at the top
        // left and -3pi/4 at the bottom right.
        const double base = std::atan2(bottom ? -1.0 : 1.0, right ? -1.0 : 1.0);
        for (int i = 0; i < 5; ++i) {
            // The five leaves fan out 0.32 radians apart, 0.64 to each side, with a little jitter.
            // The vein below is drawn before the next leaf, so an overlapping leaf hides it as it
            // should.
            const double angle = base + (i - 2) * 0.32 + random.Range(-0.08, 0.08);
            const double length = random.Range(70, 96);
            const Rgb g = greens[(corner + i) % 4];
            PaintShape(
                r, [&](cairo_t* c) { LeafPath(c, cx, cy, length, length * 0.42, angle); }, g);
            cairo_t* cr = r.ColourContext();
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + length * 0.9 * std::cos(angle), cy + length * 0.9 * std::sin(angle));
            cairo_set_source_rgba(cr, 0.85, 0.95, 0.7, 0.6);
            cairo_set_line_width(cr, 1.4);
            cairo_stroke(cr);
            cairo_destroy(cr);
        }
    }
    // A giraffe-print moulding: brown patches parted by cream lines.
    Material giraffe{[](const SurfacePoint& p) {
                         const CellSample c = Cells(p.x * 0.055, p.y * 0.055, 403);
                         // 0 close to a border between cells, which gives the cream line, and 1
                         // inside a patch. The change runs from a difference of 0.09 to 0.14, so
                         // 0.115 is an even mix and the patches get soft edges.
                         const double line = std::clamp((c.second - c.nearest - 0.09) / 0.05, 0.0, 1.0);
                         // The low eight bits of the cell's number become a share from 0 to 1, so
                         // a patch has one brown throughout.
                         const Rgb patch = Mix(Hex(0xb8692a), Hex(0x8a4a1c), (c.cell & 0xff) / 255.0);
                         return Mix(Hex(0xf3dfb2), patch, line);
                     },
                     satin,
                     {}};
    Moulding m = ToyMoulding(bw, 22, giraffe);
    m.base = mat.thickness;
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

void CandyStripes(FrameRaster& r) {
    PaintBacking(r);
    const auto gloss = r.AddFinish(GlossFinish());
    const auto paper = r.AddFinish(PaperFinish());
    const double W = r.W(), H = r.H();
    MatBoard mat;
    // 46 is the moulding's full width, 4 + 38 + 4, and 60 the mat left showing. The sprinkles
    // below use the same 46 as their outer limit.
    mat.window = InsideBand(r, 46 + 60, WindowKind::Notched, 30);
    mat.colour = Hex(0xbfe9d6);
    mat.core = Hex(0xffffff);
    mat.finish = paper;
    mat.seed = 411;
    PaintMat(r, mat);
    // Sprinkles over the mat.
    cairo_t* cr = r.ColourContext();
    Random random(412);
    const Rgb sprinkles[] = {Hex(0xff5c8a), Hex(0xffd23f), Hex(0x4fb7ff), Hex(0xffffff), Hex(0xb388ff)};
    for (int i = 0; i < 170; ++i) {
        const double x = random.Range(46, W - 46), y = random.Range(46, H - 46);
        const double angle = random.Range(0, kPi);
        // Skips points in the window or within 10 units of it. A sprinkle reaches 4 + 1.3 = 5.3
        // units from its centre, so none touches the opening. Skipped ones are not replaced, and
        // fewer than 170 may appear.
        if (mat.window.Distance(x, y) < 10) continue;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, angle);
        cairo_move_to(cr, -4, 0);
        cairo_line_to(cr, 4, 0);
        cairo_restore(cr);
        const Rgb c = sprinkles[random.Next() % 5];
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_set_line_width(cr, 2.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // A candy-cane rope: red and white strands twisted together.
    const double ropeWidth = 38, period = 22;
    Material candy{[ropeWidth, period](const SurfacePoint& p) {
                       // Rounds to a whole number of strands for the run, so the pattern meets its
                       // end without a cut strand. The lower limit of 1 prevents a division by
                       // zero on a very short run. A length of 600 gives 27 strands of 22.2 units
                       // instead of 22.
                       const double repeats = std::max(1.0, std::round(p.length / period));
                       const double u = p.along / (p.length / repeats);
                       // Adding an amount that depends on the position across the rope makes the
                       // borders between strands slant. With `s` from 0 to 1 the shift goes from
                       // about -0.94 to +0.94 of a strand on that 600 unit run.
                       const double strand = std::floor(u + (p.s - 0.5) * ropeWidth / (p.length / repeats) * 1.1);
                       // The slant can make `strand` negative. Comparing the remainder with 0
                       // still works there, since -1 % 2 is -1 and -2 % 2 is 0, so the colours
                       // keep alternating.
                       const bool red = static_cast<long>(strand) % 2 == 0;
                       return PaintColour(red ? Hex(0xe0283c) : Hex(0xfbf7f2), p.along, p.across, 413);
                   },
                   gloss,
                   {}};
    Moulding m;
    m.base = mat.thickness;
    m.seam = 0.2;
    // The rope step takes its width and period from the same constants as the candy colour, so
    // paint and carving are changed together.
    m.profile.steps = {
        {4, Curve::Convex, 2, 8, 1},
        {ropeWidth, Curve::Flat, 6, 6, 0, Carving::Rope, period, 16},
        {4, Curve::Convex, 8, 2, 1},
    };
    m.zones = {candy, PaintMaterial(Hex(0xfbf7f2), gloss, 414)};
    PaintMoulding(r, m);
    r.SetOpening(mat.window);
}

}  // namespace

// The catalogue's tag numbers 4, 3 and 2 select Alphabet Blocks, Under the Sea and Space Explorer
// by position, so new designs are best added at the end.
std::vector<FrameDesign> PlayfulKidsFrames() {
    return {
        {"Rainbow Bright", RainbowBright}, {"Polka Dot Party", PolkaDotParty},  {"Space Explorer", SpaceExplorer},
        {"Under the Sea", UnderTheSea},    {"Alphabet Blocks", AlphabetBlocks}, {"Crayon Doodles", CrayonDoodles},
        {"Safari Friends", SafariFriends}, {"Candy Stripes", CandyStripes},
    };
}

}  // namespace artgen

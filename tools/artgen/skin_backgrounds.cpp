/*
 * Paints the fixed artwork behind each screen and the two translucent overlays.
 * PaintScreenBackground covers a canvas with wall and hands its cairo context to the painter for
 * that screen, which builds its layout from the shared helpers for cards, mats, bands and text
 * styles. Later drawing lies over earlier, so shadows come first, then surfaces, then text.
 * Positions are fixed numbers in screen pixels. Buttons are not drawn here, but RenderButton
 * copies these pixels under them, so a change here also changes button images and can fail the
 * checks in skin.cpp.
 */
#include "skin_backgrounds.h"

#include <cmath>

namespace artgen::ui {
namespace {

// The fill of the workspace tray; kSlotFill below is the slightly lighter one inside picture mats.
constexpr Rgb kWellFill = Hex(0xe9e3d8);
constexpr Rgb kSlotFill = Hex(0xece6db);

// The style of the small headings: bold with widened letter spacing. It does not change the case
// of the text, so callers write the capitals themselves.
TextStyle Caps(double px = 10.5, Rgb color = palette::inkSoft) {
    TextStyle s;
    s.px = px;
    s.bold = true;
    s.color = color;
    s.letterSpacing = 1.3;
    return s;
}

// The style for running text. Colour, alignment and weight have defaults, so most calls give only
// a size and a colour.
TextStyle Body(double px, Rgb color = palette::ink, Align align = Align::Left, bool bold = false) {
    TextStyle s;
    s.px = px;
    s.color = color;
    s.align = align;
    s.bold = bold;
    return s;
}

// TitleBand measures the name with its own copy of this style. A change to the face, slant or
// weight here has to be made there too, or the divider will no longer sit right after the name.
void Wordmark(cairo_t* cr, double x, double y, double px) {
    TextStyle s;
    s.px = px;
    s.serif = true;
    s.italic = true;
    s.bold = true;
    s.color = palette::accent;
    DrawText(cr, "Quillory", {x, y, 0, 0}, s);
}

// The light band across the top of a screen: mark, name, a divider and the screen's purpose,
// and a hint at the right.
void TitleBand(cairo_t* cr, double width, double height, const char* purpose, const char* hint) {
    // A soft shadow below the band: 10% dark at the band's lower edge, fading to nothing 7 pixels
    // further down. The gradient runs over the same span as the rectangle it fills, so the two
    // have to change together.
    cairo_pattern_t* fall = cairo_pattern_create_linear(0, height, 0, height + 7);
    cairo_pattern_add_color_stop_rgba(fall, 0, 0.24, 0.19, 0.12, 0.10);
    cairo_pattern_add_color_stop_rgba(fall, 1, 0.24, 0.19, 0.12, 0.0);
    cairo_rectangle(cr, 0, height, width, 7);
    cairo_set_source(cr, fall);
    cairo_fill(cr);
    cairo_pattern_destroy(fall);
    FillRect(cr, {0, 0, width, height}, palette::band);
    FillRect(cr, {0, height - 1, width, 1}, palette::line);
    FillRect(cr, {0, height - 3, width, 2}, palette::accent, 0.0);
    const double markSize = 26;
    // Centred vertically by the band's height: at 62 the margin is (62 - 26) / 2 = 18, the same as
    // the margin at the left.
    DrawMark(cr, 18, (height - markSize) / 2, markSize, palette::accent);
    Wordmark(cr, 52, height / 2 - 16, 25);
    // The end of the name is measured, not assumed, because its width depends on the font. The
    // divider follows after 14, is 1 wide, and has 14 free behind it, which puts the purpose at 14
    // + 1 + 14 = 29.
    const double nameEnd = 52 + TextWidth(cr, "Quillory", [] {
                               TextStyle s;
                               s.px = 25, s.serif = true, s.italic = true, s.bold = true;
                               return s;
                           }());
    FillRect(cr, {nameEnd + 14, height / 2 - 11, 1, 22}, palette::line);
    DrawText(cr, purpose, {nameEnd + 29, 0, 400, height}, Body(17, palette::ink));
    // A null or empty hint is left out. The box ends 20 short of the right edge: on a screen 800
    // wide it runs from 380 to 780, with the text against its right side.
    if (hint && *hint) DrawText(cr, hint, {width - 420, 0, 400, height}, Body(12.5, palette::inkSoft, Align::Right));
}

// The shadow goes down first so that the paper hides the part of it under the card.
void Card(cairo_t* cr, Rect r, double radius = 8) {
    SoftShadow(cr, r, radius, 4, 0.16, 1.5);
    RoundedRectPath(cr, r, radius);
    SetColor(cr, palette::paper);
    cairo_fill(cr);
    RoundedRectPath(cr, r.Inset(0.5), radius);
    cairo_set_line_width(cr, 1);
    SetColor(cr, palette::line);
    cairo_stroke(cr);
}

// A mat card around a picture place: the picture itself goes into the recessed slot.
void PictureMat(cairo_t* cr, Rect slot, double padX, double padY) {
    // The slot stays where the caller put it and the mat grows around it: a slot at 48, 125 of 192
    // x 128 with padding 12 and 8 gives a mat at 36, 117 of 216 x 144.
    const Rect mat{slot.x - padX, slot.y - padY, slot.w + 2 * padX, slot.h + 2 * padY};
    Card(cr, mat, 6);
    RecessedPanel(cr, slot, 2, kSlotFill);
}

// A picture frame moulding of walnut around an opening, mitred, lit from the top left.
void WalnutFrame(cairo_t* cr, Rect opening, double width) {
    // A negative inset grows the rectangle. An opening at 118, 232 of 270 x 200 with a width of 14
    // gives an outer edge at 104, 218 of 298 x 228. The opening itself is left for the caller to
    // fill.
    const Rect outer = opening.Inset(-width);
    SoftShadow(cr, outer, 2, 7, 0.35, 4);
    struct Side {
        double x0, y0, x1, y1, x2, y2, x3, y3;
        double light;
    };
    // Four trapezoids in the order top, left, right, bottom. Each joins an outer edge to the
    // matching edge of the opening, so neighbours meet along the mitres. The last number sets how
    // far the wood is blended from the dark brown to the light one, highest at the top and left.
    const Side sides[] = {
        {outer.x, outer.y, outer.Right(), outer.y, opening.Right(), opening.y, opening.x, opening.y, 1.0},
        {outer.x, outer.y, opening.x, opening.y, opening.x, opening.Bottom(), outer.x, outer.Bottom(), 0.85},
        {outer.Right(), outer.y, outer.Right(), outer.Bottom(), opening.Right(), opening.Bottom(), opening.Right(),
         opening.y, 0.55},
        {outer.x, outer.Bottom(), opening.x, opening.Bottom(), opening.Right(), opening.Bottom(), outer.Right(),
         outer.Bottom(), 0.45},
    };
    for (const Side& s : sides) {
        cairo_move_to(cr, s.x0, s.y0);
        cairo_line_to(cr, s.x1, s.y1);
        cairo_line_to(cr, s.x2, s.y2);
        cairo_line_to(cr, s.x3, s.y3);
        cairo_close_path(cr);
        const Rgb base = Mix(Hex(0x3a2417), Hex(0x7a5236), s.light);
        SetColor(cr, base);
        cairo_fill(cr);
    }
    // A rounded profile: lighter ridge a third of the way in, a dark cove next to the opening.
    for (int i = 0; i < 3; ++i) {
        // The rings lie at 0.28, 0.50 and 0.72 of the width: for 14 that is 3.92, 7 and 10.08 in
        // from the outer edge. All are pale, the outermost about twice as strong as the others.
        const double d = width * (0.28 + 0.22 * i);
        RoundedRectPath(cr, outer.Inset(d), 0.5);
        cairo_set_line_width(cr, 1.2);
        cairo_set_source_rgba(cr, 1, 0.9, 0.75, i == 0 ? 0.22 : 0.10);
        cairo_stroke(cr);
    }
    // The seed is a constant, so the grain does not depend on when or where the frame is drawn.
    // The lines share one sequence of numbers: an added or removed draw changes those after it.
    Random grain(77);
    cairo_save(cr);
    cairo_rectangle(cr, outer.x, outer.y, outer.w, outer.h);
    // The negative width makes this rectangle run the opposite way round from the outer one. Under
    // cairo's default winding rule the two cancel inside the opening, so the clip is the moulding
    // alone and grain lines cannot cross the picture place.
    cairo_rectangle(cr, opening.Right(), opening.y, -opening.w, opening.h);
    cairo_clip(cr);
    for (int i = 0; i < 70; ++i) {
        const double t = grain.Uniform();
        const bool horizontal = i % 2 == 0;
        cairo_set_line_width(cr, grain.Range(0.4, 1.0));
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.02, grain.Range(0.05, 0.16));
        if (horizontal) {
            // The first random number chooses the rail, the next the place across it. For the main
            // menu frame, horizontal lines start at a y between 218 and 232 or between 432 and
            // 446. Odd turns do the same for the two upright sides.
            const double y = t < 0.5 ? outer.y + grain.Range(0, width) : opening.Bottom() + grain.Range(0, width);
            cairo_move_to(cr, outer.x, y);
            // The line runs the full length of the frame with control points at its thirds, moved
            // by at most 1 pixel, so it wavers slightly but stays along the wood.
            cairo_curve_to(cr, outer.x + outer.w / 3, y + grain.Range(-1, 1), outer.x + 2 * outer.w / 3,
                           y + grain.Range(-1, 1), outer.Right(), y + grain.Range(-0.6, 0.6));
        } else {
            const double x = t < 0.5 ? outer.x + grain.Range(0, width) : opening.Right() + grain.Range(0, width);
            cairo_move_to(cr, x, outer.y);
            cairo_curve_to(cr, x + grain.Range(-1, 1), outer.y + outer.h / 3, x + grain.Range(-1, 1),
                           outer.y + 2 * outer.h / 3, x + grain.Range(-0.6, 0.6), outer.Bottom());
        }
        cairo_stroke(cr);
    }
    // Ends the clip. If it stayed in force, the mat that PaintMainMenu fills in the opening
    // afterwards would not appear.
    cairo_restore(cr);
    // Mitre lines and the gilt lip at the opening.
    cairo_set_line_width(cr, 0.8);
    cairo_set_source_rgba(cr, 0.08, 0.04, 0.02, 0.45);
    // Each pair picks a corner: a is 1 for the right side, b is 1 for the bottom, so {1, 0} is the
    // top right. The four lines gather in one path and are stroked together.
    for (auto [a, b] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        cairo_move_to(cr, a ? outer.Right() : outer.x, b ? outer.Bottom() : outer.y);
        cairo_line_to(cr, a ? opening.Right() : opening.x, b ? opening.Bottom() : opening.y);
    }
    cairo_stroke(cr);
    // Centred 1.5 outside the opening and 2 wide, the lip covers from 2.5 to 0.5 outside it and so
    // takes nothing from the picture place.
    cairo_rectangle(cr, opening.x - 1.5, opening.y - 1.5, opening.w + 3, opening.h + 3);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Hex(0xc9a45c));
    cairo_stroke(cr);
    cairo_rectangle(cr, outer.x + 0.5, outer.y + 0.5, outer.w - 1, outer.h - 1);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.02, 0.6);
    cairo_stroke(cr);
}

void Footer(cairo_t* cr, double y) {
    DrawText(cr, "Quillory 6.24  \u00b7  Morvanta", {24, y, 300, 18}, Body(11.5, palette::inkFaint));
}

// ---- Main menu --------------------------------------------------------------------------

void PaintMainMenu(cairo_t* cr) {
    // A taller band than the other screens: this is the front door.
    const double band = 100;
    // The same shadow as in TitleBand, here 8 deep: it begins at y 100, the band's lower edge, and
    // is gone at 108.
    cairo_pattern_t* fall = cairo_pattern_create_linear(0, band, 0, band + 8);
    cairo_pattern_add_color_stop_rgba(fall, 0, 0.24, 0.19, 0.12, 0.10);
    cairo_pattern_add_color_stop_rgba(fall, 1, 0.24, 0.19, 0.12, 0.0);
    cairo_rectangle(cr, 0, band, 800, 8);
    cairo_set_source(cr, fall);
    cairo_fill(cr);
    cairo_pattern_destroy(fall);
    FillRect(cr, {0, 0, 800, band}, palette::band);
    FillRect(cr, {0, band - 1, 800, 1}, palette::line);
    DrawMark(cr, 40, 24, 48, palette::accent);
    Wordmark(cr, 104, 14, 48);
    DrawText(cr, "Put your favourite photos into beautiful frames", {108, 68, 500, 20}, Body(15, palette::inkSoft));
    DrawText(cr, "by Morvanta", {560, 0, 216, band}, Body(12.5, palette::inkFaint, Align::Right));

    // The current project hangs on the wall as a small framed picture.
    const Rect box{118, 232, 270, 200};
    // The heading's box is centred at 102 + 151 = 253, the same as the picture's 118 + 135. The
    // nail, taken from the box, and the plate below share that axis, so moving the picture means
    // moving the heading and the plate as well.
    DrawText(cr, "YOUR LAST PROJECT", {102, 150, 302, 16}, [] {
        TextStyle s = Caps();
        s.align = Align::Center;
        return s;
    }());
    // The wire rises from 158, 216 to the nail at 253, 192 and falls to 348, 216. Its ends stop
    // just above the frame, whose outer edge is at 232 - 14 = 218.
    const double nailX = box.x + box.w / 2, nailY = 192;
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.25, 0.22, 0.2, 0.65);
    cairo_move_to(cr, box.x + 40, box.y - 16);
    cairo_line_to(cr, nailX, nailY);
    cairo_line_to(cr, box.Right() - 40, box.y - 16);
    cairo_stroke(cr);
    WalnutFrame(cr, box, 14);
    // Starting a new sub-path keeps the arc from being joined by a line to an earlier point. The
    // nail comes after the wire and covers its bend.
    cairo_new_sub_path(cr);
    cairo_arc(cr, nailX, nailY, 2.6, 0, 2 * M_PI);
    SetColor(cr, Hex(0x8a7d6b));
    cairo_fill(cr);
    // The mat, shown around a picture that does not fill the box, and the empty state.
    FillRect(cr, box, Hex(0xf7f3ea));
    // Leaves a mat of 10 pixels on each side, so the recess is 250 x 180 at 128, 242.
    RecessedPanel(cr, box.Inset(10), 1, Hex(0xf1ece2));
    DrawIcon(cr, Icon::Photo, box.x + box.w / 2, box.y + box.h / 2 - 16, 40, Hex(0xb9b0a0), 1.6);
    // The icon above is 40 high around y 316 and ends at 336, so the text box starting at 340
    // clears it by 4.
    DrawText(cr, "Your latest creation\nwill hang here", {box.x + 60, box.y + box.h / 2 + 8, box.w - 120, 36},
             Body(12.5, Hex(0xa69d8e), Align::Center));
    // The museum label under the picture.
    const Rect plate{163, 462, 180, 30};
    // The plate starts at 462, which is 16 below the frame's outer edge at 446.
    Card(cr, plate, 4);
    DrawText(cr, "Click the picture to open it", plate.Inset(2), Body(12, palette::inkSoft, Align::Center));

    DrawText(cr, "START SOMETHING NEW", {514, 130, 222, 16}, Caps());
    Footer(cr, 574);
}

// ---- Workspace --------------------------------------------------------------------------

void PaintWorkspace(cairo_t* cr) {
    // The band is drawn here and not by TitleBand because its layout differs: the purpose stands
    // below the name, not beside it. The band's height is used for the shadow, the fill and the
    // line, so these move together.
    const double band = 66;
    cairo_pattern_t* fall = cairo_pattern_create_linear(0, band, 0, band + 7);
    cairo_pattern_add_color_stop_rgba(fall, 0, 0.24, 0.19, 0.12, 0.10);
    cairo_pattern_add_color_stop_rgba(fall, 1, 0.24, 0.19, 0.12, 0.0);
    cairo_rectangle(cr, 0, band, 800, 7);
    cairo_set_source(cr, fall);
    cairo_fill(cr);
    cairo_pattern_destroy(fall);
    FillRect(cr, {0, 0, 800, band}, palette::band);
    FillRect(cr, {0, band - 1, 800, 1}, palette::line);
    DrawMark(cr, 16, 14, 24, palette::accent);
    Wordmark(cr, 46, 8, 23);
    DrawText(cr, "Frame your photo", {48, 38, 140, 18}, Body(12.5, palette::inkSoft));
    DrawText(cr, "PRINT SIZE IN INCHES", {200, 3, 300, 14}, Caps(9.5));

    // The canvas sits in a recessed tray that takes every print size's canvas.
    RecessedPanel(cr, {156, 74, 526, 430}, 10, kWellFill);

    // Draws a small centred heading; the width given is that of the column it stands over, so the
    // text is centred at x + w / 2.
    auto column = [&](const char* text, double x, double y, double w) {
        TextStyle s = Caps(9.5);
        s.align = Align::Center;
        DrawText(cr, text, {x, y, w, 14}, s);
    };
    column("EDIT", 38, 96, 72);
    // The three headings at the right share one axis although their boxes differ in width: 700 +
    // 46 and 696 + 50 are both 746. The note under NEXT FRAME is centred there too.
    column("SIZE", 700, 76, 92);
    column("OPEN", 700, 248, 92);
    column("NEXT FRAME", 696, 400, 100);
    DrawText(cr, "in this group", {696, 461, 100, 16}, Body(11, palette::inkFaint, Align::Center));

    DrawText(cr, "Save and\nshare", {20, 508, 122, 38}, Body(12.5, palette::inkSoft, Align::Right, true));
    // Two lines in a box that ends at 556 + 36 = 592, the same depth as the footer on other
    // screens. Both would take the same place, so this screen has no footer.
    DrawText(cr,
             "Drag the photo to move it  \u00b7  mouse wheel: zoom  \u00b7  hold Space to see through the frame\n"
             "Click a caption to select it; drag to move it, Delete removes it",
             {20, 556, 660, 36}, Body(11.5, palette::inkSoft));
}

// ---- Frame browser ----------------------------------------------------------------------

void PaintFrameBrowser(cairo_t* cr) {
    TitleBand(cr, 800, 62, "Choose a frame", "Click a group to open it, then click a frame");
    // The places are listed singly because their spacing is not even: the columns are 260 and 264
    // apart in the upper row, and the last one starts at 573 instead of 572 in the lower row. A
    // computed grid would shift some of them.
    const double cellX[] = {48, 308, 572, 48, 308, 573};
    const double cellY[] = {125, 125, 125, 305, 305, 305};
    // The vertical padding of 8 leaves 36 of wall between the rows: the upper mats end at 261 and
    // the lower ones begin at 297.
    for (int k = 0; k < 6; ++k) PictureMat(cr, {cellX[k], cellY[k], 192, 128}, 12, 8);
    DrawText(cr, "Page", {360, 465, 61, 16}, Body(12, palette::inkSoft, Align::Center));
    DrawText(cr, "Back returns to the groups. More frame packs: main menu, Get more frames.", {24, 552, 640, 18},
             Body(11.5, palette::inkSoft));
    Footer(cr, 574);
}

// ---- Project browser --------------------------------------------------------------------

void PaintProjectBrowser(cairo_t* cr) {
    TitleBand(cr, 800, 62, "My projects", "Click a picture to open it  \u00b7  right-click to delete it");
    // Uneven like the slots of the frame browser: the columns are 262 and 265 apart. With the
    // padding of 6 the first mat runs from 26 to 258 and the second starts at 288.
    const double boxX[] = {32, 294, 559, 32, 294, 559};
    const double boxY[] = {122, 122, 122, 302, 302, 302};
    for (int k = 0; k < 6; ++k) PictureMat(cr, {boxX[k], boxY[k], 220, 132}, 6, 6);
    DrawText(cr, "Your work is saved as a project every time you leave the workspace.", {24, 470, 752, 18},
             Body(12, palette::inkSoft, Align::Center));
    DrawText(cr, "Page", {306, 544, 158, 16}, Body(12, palette::inkSoft, Align::Center));
    Footer(cr, 574);
}

// ---- Options ----------------------------------------------------------------------------

void OptionRow(cairo_t* cr, Rect card, const char* title, const char* detail) {
    // Title and detail keep within the first 292 pixels of the card, which leaves the rest of the
    // row free. The detail does not break by itself in the callers' text: they put the line breaks
    // in.
    Card(cr, card, 8);
    DrawText(cr, title, {card.x + 16, card.y + 12, 260, 20}, Body(15, palette::ink, Align::Left, true));
    DrawText(cr, detail, {card.x + 16, card.y + 33, 276, 0}, Body(12, palette::inkSoft));
}

void PaintOptions(cairo_t* cr) {
    TitleBand(cr, 800, 62, "Options", "Changes take effect at once unless noted");
    OptionRow(cr, {24, 94, 752, 68}, "Picture quality",
              "JPEG quality of saved pictures:\n30 smallest files, 100 best pictures");
    // The note is centred on its card: the card's middle is 94 + 34 = 128, and so is 120 + 8. The
    // notes of the next two rows follow the same sum, so a card and its note have to be moved
    // together.
    DrawText(cr, "JPEG quality", {636, 120, 130, 16}, Body(11.5, palette::inkFaint));
    OptionRow(cr, {24, 184, 752, 68}, "Grow and shrink step",
              "How much one click on Larger or\nSmaller resizes the photo");
    DrawText(cr, "of the photo's size", {636, 210, 130, 16}, Body(11.5, palette::inkFaint));
    OptionRow(cr, {24, 273, 752, 68}, "Rotation step", "How far the photo turns per step\nwhile Rotate is held");
    DrawText(cr, "per step", {636, 299, 130, 16}, Body(11.5, palette::inkFaint));

    // Display and photo folder share one card.
    const Rect card{24, 356, 752, 90};
    Card(cr, card, 8);
    DrawText(cr, "Display", {40, 372, 220, 20}, Body(15, palette::ink, Align::Left, true));
    DrawText(cr, "Full screen or a window; takes effect at the next start", {40, 394, 228, 0},
             Body(12, palette::inkSoft));
    DrawText(cr, "Full screen", {326, 400, 84, 18}, Body(13, palette::ink));
    DrawText(cr, "Window", {459, 400, 80, 18}, Body(13, palette::ink));
    // Separates the display choice from the photo folder. It stands 12 clear of the card's top and
    // bottom: 356 + 12 = 368, and 368 + 66 = 434 against the card's end at 446.
    FillRect(cr, {560, 368, 1, 66}, palette::line);
    DrawText(cr, "Photo folder", {668, 376, 104, 18}, Body(13, palette::ink, Align::Left, true));
    DrawText(cr, "where Load photo starts looking", {668, 394, 104, 0}, Body(11, palette::inkSoft));

    DrawText(cr, "ON THE WEB", {80, 459, 200, 14}, Caps(9.5));

    // Print calibration: four number boxes the program places itself.
    DrawText(cr, "Print calibration", {24, 527, 140, 18}, Body(13.5, palette::ink, Align::Left, true));
    DrawText(cr, "For prints that come out shifted or scaled.\nUsual: 0, 0, 100, 100", {24, 547, 136, 0},
             Body(10.5, palette::inkSoft));
    // One style serves both headings, each of which spans a pair of boxes: the offsets at the
    // left, the percentages at the right.
    TextStyle head = Caps(9);
    head.align = Align::Center;
    DrawText(cr, "OFFSET IN SCREEN PIXELS", {160, 516, 190, 12}, head);
    DrawText(cr, "PRINTED SIZE IN PERCENT", {430, 516, 220, 12}, head);
    const double boxX[] = {168, 268, 442, 582};
    const char* units[] = {"px", "px", "%", "%"};
    const char* meanings[] = {"to the right", "down", "width", "height"};
    // The three arrays are read by the same index, so box, unit and meaning must stay in the same
    // order.
    for (int i = 0; i < 4; ++i) {
        const Rect box{boxX[i], 530, 40, 24};
        // The white ground reaches 2.5 beyond the box, and the outline, 1 wide and centred 2
        // beyond it, covers from 1.5 to 2.5. The 40 x 24 of the box itself therefore stays free of
        // the border.
        RoundedRectPath(cr, box.Inset(-2.5), 4);
        SetColor(cr, palette::white);
        cairo_fill(cr);
        RoundedRectPath(cr, box.Inset(-2), 3.5);
        cairo_set_line_width(cr, 1);
        SetColor(cr, Hex(0xb9ae9b));
        cairo_stroke(cr);
        DrawText(cr, units[i], {box.Right() + 6, 533, 30, 18}, Body(12.5, palette::inkSoft));
        // The label is 80 wide and starts 20 before the box, so both have their centre at box.x +
        // 20.
        DrawText(cr, meanings[i], {box.x - 20, 558, 80, 16}, Body(11.5, palette::inkSoft, Align::Center));
    }
}

// ---- Text pop-up -------------------------------------------------------------------------

void PaintTextPopup(cairo_t* cr) {
    // Used for the band and its line only. The canvas takes its size from ScreenWidth, and if that
    // were larger the band would stop short of the right edge.
    const double w = 412;
    FillRect(cr, {0, 0, w, 46}, palette::band);
    FillRect(cr, {0, 45, w, 1}, palette::line);
    DrawMark(cr, 16, 12, 22, palette::accent);
    DrawText(cr, "Caption", {46, 0, 200, 46}, Body(16, palette::ink, Align::Left, true));
    DrawText(cr, "up to 25 on a picture", {200, 0, 196, 46}, Body(11.5, palette::inkFaint, Align::Right));
    DrawText(cr, "YOUR TEXT", {30, 54, 200, 14}, Caps(9.5));
    RecessedPanel(cr, {27, 69, 257, 134}, 4, palette::white);
    DrawText(cr, "FONT", {24, 234, 190, 14}, Caps(9.5));
    RecessedPanel(cr, {21, 249, 196, 170}, 4, palette::white);
    DrawText(cr, "STYLE", {222, 198, 184, 14}, Caps(9.5));
    // Shared by the three labels below so that they match; each is centred in its own box.
    TextStyle small = Body(11.5, palette::inkSoft, Align::Center);
    DrawText(cr, "Bold", {222, 274, 54, 16}, small);
    DrawText(cr, "Italic", {286, 274, 54, 16}, small);
    DrawText(cr, "Colour", {344, 274, 62, 16}, small);
    DrawText(cr,
             "Select a caption on the picture before opening this to change it. Larger and Smaller resize "
             "the selected caption.",
             {224, 298, 180, 0}, Body(11, palette::inkSoft));
    DrawText(cr, "Cancel", {350, 368, 60, 16}, Body(12, palette::inkSoft));
}

}  // namespace

// The wall has the same colour and seed on each screen. A seed per screen could make the wall
// under a shared button differ, which CheckSharedBackgrounds compares exactly.
Canvas PaintScreenBackground(Screen screen) {
    Canvas canvas(ScreenWidth(screen), ScreenHeight(screen));
    cairo_t* cr = canvas.Cr();
    PaintWall(cr, canvas.Width(), canvas.Height(), palette::wall, WallSeed);
    // There is no default case: a screen added to the enum without a painter here would come out
    // as bare wall.
    switch (screen) {
    case Screen::MainMenu: PaintMainMenu(cr); break;
    case Screen::Workspace: PaintWorkspace(cr); break;
    case Screen::FrameBrowser: PaintFrameBrowser(cr); break;
    case Screen::ProjectBrowser: PaintProjectBrowser(cr); break;
    case Screen::Options: PaintOptions(cr); break;
    case Screen::TextPopup: PaintTextPopup(cr); break;
    }
    return canvas;
}

// Unlike the screens, an overlay gets no wall. The corners outside the rounded shape stay
// unpainted and the tint is only 30% strong, so what lies beneath shows through.
static Canvas PaintOverlay(Rgb tint, Icon icon, const char* label) {
    Canvas canvas(OverlayWidth, OverlayHeight);
    cairo_t* cr = canvas.Cr();
    const Rect all{0, 0, double(OverlayWidth), double(OverlayHeight)};
    RoundedRectPath(cr, all.Inset(1), 10);
    SetColor(cr, tint, 0.30);
    cairo_fill(cr);
    // Centred 2.5 in and 3 wide, the border covers from 1 to 4 inside the edge, so its outer side
    // meets the edge of the tinted fill.
    RoundedRectPath(cr, all.Inset(2.5), 9);
    cairo_set_line_width(cr, 3);
    SetColor(cr, tint, 0.95);
    cairo_stroke(cr);
    TextStyle s;
    s.px = 15;
    s.bold = true;
    s.color = palette::white;
    const double textW = TextWidth(cr, label, s);
    // The 52 is 33 before the text and 19 after it. A label 60 wide gives a pill of 112, with the
    // icon from 10 to 28 and the text from 33 to 93.
    const double pillW = textW + 52, pillH = 34;
    const Rect pill{(OverlayWidth - pillW) / 2, (OverlayHeight - pillH) / 2, pillW, pillH};
    SoftShadow(cr, pill, pillH / 2, 3, 0.3, 1.5);
    // A radius of half the height makes both ends full half circles; the shadow uses the same
    // radius so that it follows them.
    RoundedRectPath(cr, pill, pillH / 2);
    SetColor(cr, tint);
    cairo_fill(cr);
    DrawIcon(cr, icon, pill.x + 19, pill.y + pillH / 2, 18, palette::white, 2.0);
    // The box is 4 wider than the measured text, so rounding in the measurement does not leave it
    // too narrow.
    DrawText(cr, label, {pill.x + 33, pill.y, textW + 4, pillH}, s);
    return canvas;
}

Canvas PaintLoadingOverlay() { return PaintOverlay(palette::accent, Icon::Updates, "Opening\u2026"); }
Canvas PaintDeleteOverlay() { return PaintOverlay(palette::danger, Icon::Trash, "Delete?"); }

}  // namespace artgen::ui

// GenerateSkinContactSheet: "contact-sheet-skin.png", for review: every screen composed as
// the program paints it (all buttons normal, then all pressed), the two overlays in use,
// and every skin image at its own size with its name.
#include <algorithm>
#include <cstdio>

#include "art_files.h"
#include "artgen.h"
#include "skin_art.h"
#include "splash_art.h"

namespace artgen::ui {
namespace {

// ScreenLabel is the strip above each composed screen that holds its caption. SheetWidth allows
// two 800 pixel columns side by side: 2 * 800 + 20 + 2 * 24 = 1668.
constexpr int Margin = 24, Gap = 20, ScreenLabel = 26;
constexpr int SheetWidth = 2 * 800 + Gap + 2 * Margin;

// The backing shows through wherever an image is transparent. The squares are 8 pixels and the
// loops run on until r is covered, so the last ones may overhang: for a height of 38, five rows
// reach down to 40. The clip cuts that excess off.
void Checkerboard(cairo_t* cr, Rect r) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    for (int y = 0; y * 8 < r.h; ++y)
        for (int x = 0; x * 8 < r.w; ++x)
            FillRect(cr, {r.x + x * 8, r.y + y * 8, 8, 8}, (x + y) % 2 ? Hex(0xd9d9d9) : Hex(0xf7f7f7));
    cairo_restore(cr);
}

// x and y are in the current user space, so a translation or scale set by the caller moves and
// resizes the image too. PaintScaled and the overlay demo rely on this by painting at 0, 0.
void Paint(cairo_t* cr, const Canvas& image, double x, double y, double alpha = 1.0) {
    cairo_set_source_surface(cr, image.Surface(), x, y);
    cairo_paint_with_alpha(cr, alpha);
}

void Caption(cairo_t* cr, const std::string& text, double x, double y, double w, double px = 13, bool bold = false) {
    TextStyle s;
    s.px = px;
    s.bold = bold;
    s.color = palette::ink;
    DrawText(cr, text, {x, y, w, 0}, s);
}

// The overlays as the screens use them: scaled over the main menu's preview, at their own
// size over browser cells, always at 65 % opacity.
Canvas OverlayDemo(const SkinArt& art, Screen screen) {
    Canvas canvas = ComposeScreen(art, screen, Look::Normal);
    cairo_t* cr = canvas.Cr();
    const Canvas* loading = art.Find("loading.png");
    const Canvas* remove = art.Find("delete.png");
    if (screen == Screen::MainMenu) {
        // Translate comes before scale so that 75, 226 stays in screen pixels; the other way round
        // the offset would be scaled as well. The two factors are independent, which stretches the
        // overlay to exactly 358 x 214.
        cairo_save(cr);
        cairo_translate(cr, 75, 226);
        cairo_scale(cr, 358.0 / loading->Width(), 214.0 / loading->Height());
        Paint(cr, *loading, 0, 0, 0.65);
        cairo_restore(cr);
    } else if (screen == Screen::FrameBrowser) {
        Paint(cr, *loading, 293, 121, 0.65);
    } else {
        Paint(cr, *loading, 32, 121, 0.65);
        Paint(cr, *remove, 294, 302, 0.65);
    }
    return canvas;
}

void ProgramText(cairo_t* cr, const char* text, Rect box, double px) {
    TextStyle s;
    s.px = px;
    s.color = Hex(0x000000);
    s.align = Align::Center;
    DrawText(cr, text, {box.x, box.y, box.w, 0}, s);
}

// Stretches the image to fill the box without keeping its proportions. The clip is set before the
// transforms, so it is in the caller's coordinates and nothing is painted outside the box.
void PaintScaled(cairo_t* cr, const Canvas& image, Rect into) {
    cairo_save(cr);
    cairo_rectangle(cr, into.x, into.y, into.w, into.h);
    cairo_clip(cr);
    cairo_translate(cr, into.x, into.y);
    cairo_scale(cr, into.w / image.Width(), into.h / image.Height());
    Paint(cr, image, 0, 0);
    cairo_restore(cr);
}

// The screens with things the program draws itself, for judging the whole: splash pictures
// stand in for photos, tags and thumbnails; texts are drawn where and as the program writes
// them (black, 16 and 20 pixel Arial).
Canvas InUse(const SkinArt& art, Screen screen) {
    Canvas canvas = ComposeScreen(art, screen, Look::Normal);
    cairo_t* cr = canvas.Cr();
    if (screen == Screen::Workspace) {
        Paint(cr, *art.Find("6x4_over.png"), 724, 18);
        PaintScaled(cr, PaintSplash(3), {164, 116, 500, 332});
    } else if (screen == Screen::FrameBrowser) {
        // Six cells in reading order, with index k shared by pictures, captions and names. The
        // positions repeat the frame browser's cell and caption entries in ClearAreas, including
        // the last cell's 573 where the one above has 572; a layout change has to be made in both
        // places.
        const double cx[] = {48, 308, 572, 48, 308, 573}, cy[] = {125, 125, 125, 305, 305, 305};
        const double bx[] = {26, 288, 555, 26, 288, 555}, by[] = {266, 266, 266, 444, 444, 444};
        const char* names[] = {"Walnut Classic", "Gilded Baroque", "Gallery White", "Playful Dots", "Confetti", "Oak"};
        for (int k = 0; k < 6; ++k) {
            PaintScaled(cr, PaintSplash(k + 1), {cx[k], cy[k], 192, 128});
            ProgramText(cr, names[k], {bx[k], by[k], 234, 24}, 16);
        }
        ProgramText(cr, "Please wait while we create our rapid response frame index for this group.",
                    {100, 70, 700, 32}, 18);
        Paint(cr, *art.Find("loading.png"), 293, 121, 0.65);
    } else if (screen == Screen::MainMenu) {
        PaintScaled(cr, PaintSplash(3), {118, 242, 270, 180});
    }
    return canvas;
}

// Dry run of the image grid that PaintSkinContactSheet draws last, needed because the canvas
// height must be known before anything is painted. Its cell sizes, the 22 pixel caption allowance
// and the wrap test must match that loop, or the bottom rows are cut off or leave blank space.
int GridHeight(const SkinArt& art, int width) {
    int y = 0, x = 0, rowH = 0;
    for (const SkinImageArt& image : art.images) {
        const bool screen = image.canvas.Width() >= 400;
        const int w = screen ? 200 : image.canvas.Width(),
                  h = screen ? image.canvas.Height() * 200 / image.canvas.Width() : image.canvas.Height();
        const int cellW = std::max(w, 150) + Gap;
        // rowH is the tallest cell so far, so a new row starts below it. cellW includes the
        // trailing gap: small images take 150 + 20 = 170 pixels, so nine fit in 1620 and the tenth
        // (1700) wraps.
        if (x + cellW > width) y += rowH + Gap, x = 0, rowH = 0;
        x += cellW;
        rowH = std::max(rowH, h + 22);
    }
    return y + rowH;
}

}  // namespace

Canvas PaintSkinContactSheet(const SkinArt& art) {
    const int gridWidth = SheetWidth - 2 * Margin;
    // Nine rows: one for each of the six screens and three for the demonstrations below. A change
    // in the number of either has to be made here too. Each row takes 600 + 26 + 20 = 646 pixels,
    // 5814 together.
    const int screensHeight = 9 * (600 + ScreenLabel + Gap);
    const int height = 70 + screensHeight + 40 + GridHeight(art, gridWidth) + Margin;
    Canvas sheet(SheetWidth, height);
    cairo_t* cr = sheet.Cr();
    FillRect(cr, {0, 0, double(SheetWidth), double(height)}, Hex(0xe4ded3));
    Caption(cr, "Quillory skin: every screen as painted, normal and pressed, then every image with its name", Margin,
            22, 1500, 20, true);
    double y = 70;
    for (int s = 0; s < ScreenCount; ++s) {
        const Screen screen = static_cast<Screen>(s);
        for (int look = 0; look < 2; ++look) {
            const double x = Margin + look * (800 + Gap);
            Caption(cr, std::string(ScreenTitle(screen)) + (look ? ", every button pressed or chosen" : ", normal"), x,
                    y, 800, 14, true);
            Canvas composed = ComposeScreen(art, screen, look ? Look::Pressed : Look::Normal);
            Paint(cr, composed, x, y + ScreenLabel);
        }
        y += 600 + ScreenLabel + Gap;
    }
    Caption(cr, "main menu: loading.png at 65 % over the preview", Margin, y, 800, 14, true);
    Paint(cr, OverlayDemo(art, Screen::MainMenu), Margin, y + ScreenLabel);
    Caption(cr, "project browser: loading.png and delete.png at 65 % over cells", Margin + 800 + Gap, y, 800, 14, true);
    Paint(cr, OverlayDemo(art, Screen::ProjectBrowser), Margin + 800 + Gap, y + ScreenLabel);
    y += 600 + ScreenLabel + Gap;
    Caption(cr, "in use: workspace with a 6x4 canvas (splash art stands in for the photo)", Margin, y, 800, 14, true);
    Paint(cr, InUse(art, Screen::Workspace), Margin, y + ScreenLabel);
    Caption(cr, "in use: frame browser with tags, captions, the index notice and a highlight", Margin + 800 + Gap, y,
            800, 14, true);
    Paint(cr, InUse(art, Screen::FrameBrowser), Margin + 800 + Gap, y + ScreenLabel);
    y += 600 + ScreenLabel + Gap;
    Caption(cr, "in use: main menu with a project picture", Margin, y, 800, 14, true);
    Paint(cr, InUse(art, Screen::MainMenu), Margin, y + ScreenLabel);
    Caption(cr, "in use: a splash picture with the version label", Margin + 800 + Gap, y, 800, 14, true);
    {
        Canvas splash = PaintSplash(0);
        // Written onto the splash canvas before that is copied to the sheet, so the box is in
        // splash coordinates.
        ProgramText(splash.Cr(), "Version 6.24", {680, 578, 120, 24}, 16);
        Paint(cr, splash, Margin + 800 + Gap, y + ScreenLabel);
    }
    y += 600 + ScreenLabel + Gap + 20;

    double x = Margin;
    int rowH = 0;
    for (const SkinImageArt& image : art.images) {
        const bool screen = image.canvas.Width() >= 400;
        const int w = screen ? 200 : image.canvas.Width(),
                  h = screen ? image.canvas.Height() * 200 / image.canvas.Width() : image.canvas.Height();
        const int cellW = std::max(w, 150) + Gap;
        if (x + cellW > Margin + gridWidth) y += rowH + Gap, x = Margin, rowH = 0;
        Checkerboard(cr, {x, y, double(w), double(h)});
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The width decides both factors, so proportions are kept: an 800 x 600 screen shrinks to
        // 200 x 150.
        if (screen) cairo_scale(cr, 200.0 / image.canvas.Width(), 200.0 / image.canvas.Width());
        Paint(cr, image.canvas, 0, 0);
        cairo_restore(cr);
        char size[32];
        std::snprintf(size, sizeof size, "  %d\u00d7%d", image.canvas.Width(), image.canvas.Height());
        Caption(cr, image.name + size, x, y + h + 3, cellW - 4, 11);
        x += cellW;
        rowH = std::max(rowH, h + 22);
    }
    return sheet;
}

}  // namespace artgen::ui

namespace artgen {

bool GenerateSkinContactSheet(const std::string& outputFolder) {
    using namespace ui;
    // The art is a temporary that lives until the sheet is finished. The result is that of the
    // file write, and the folder is passed without a trailing slash.
    Canvas sheet = PaintSkinContactSheet(BuildSkinArt());
    return WriteLooseFile(outputFolder + "/contact-sheet-skin.png", EncodePng(sheet.Surface()));
}

}  // namespace artgen

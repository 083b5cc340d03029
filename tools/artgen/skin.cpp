// GenerateSkin: draws every skin image and writes them into "GameArt/qy_00.qy8".
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "art_files.h"
#include "artgen.h"
#include "skin_art.h"
#include "skin_backgrounds.h"

namespace artgen::ui {
namespace {

// ---- Button content ---------------------------------------------------------------------

TextStyle LabelStyle(const SkinButtonArt& b, Look look) {
    // The shared starting point for button text. DrawContent takes a copy and changes alignment,
    // size or face where a content kind needs it.
    TextStyle s;
    s.px = b.labelPx;
    s.bold = true;
    s.color = ContentColor(look);
    s.align = Align::Center;
    return s;
}

// Draws in screen coordinates, because b.face is given in them and RenderButton has moved the
// origin to match. The pressed look shifts the content down by one pixel.
void DrawContent(cairo_t* cr, const SkinButtonArt& b, Look look) {
    const Rect f = b.face.Moved(0, look == Look::Pressed ? 1 : 0);
    const double cx = f.x + f.w / 2, cy = f.y + f.h / 2;
    TextStyle label = LabelStyle(b, look);
    switch (b.content) {
    case Content::IconAndTwoLines: {
        // The icon is placed by its centre: 24 wide around f.x + 27, it spans f.x + 15 to f.x +
        // 39. Both text lines then start at f.x + 52 and stop 6 short of the right edge.
        DrawIcon(cr, b.icon, f.x + 27, cy, 24, IconColor(look), 1.9);
        label.align = Align::Left;
        DrawText(cr, b.label, {f.x + 52, f.y + 5, f.w - 58, 19}, label);
        TextStyle detail;
        detail.px = 11.5;
        detail.color = look == Look::Normal ? palette::inkSoft : palette::accentPale;
        DrawText(cr, b.detail, {f.x + 52, f.y + 23, f.w - 58, 15}, detail);
        break;
    }
    case Content::IconAndLabel: {
        // The icon shrinks, then goes, when the label needs the room.
        double iconSize = std::min(18.0, f.h * 0.5), gap = 7;
        const double textW = TextWidth(cr, b.label, label);
        // On a face 100 wide and at least 36 high the icon starts at 18 with a gap of 7. A label
        // 70 wide needs 95, more than 88, so the icon drops to 14 and the gap to 5; 89 then fits
        // within 92. A label 75 wide would still need 94, so its icon is left out.
        if (iconSize + gap + textW > f.w - 12) iconSize = 14, gap = 5;
        if (iconSize + gap + textW > f.w - 8) iconSize = 0;
        const double total = iconSize + (iconSize > 0 ? gap : 0) + textW;
        const double left = cx - total / 2;
        if (iconSize > 0) DrawIcon(cr, b.icon, left + iconSize / 2, cy, iconSize, IconColor(look), 1.7);
        // The box is 2 wider than the text at each side. The label is centred in it, so the slack
        // does not move the text.
        DrawText(cr, b.label, {left + total - textW - 2, f.y, textW + 4, f.h}, label);
        break;
    }
    case Content::IconAboveLabel: {
        const bool big = f.h > 80;
        const double iconSize = big ? 34 : 21;
        // Line breaks in the label are counted so that the whole stack can be centred. With
        // labelPx 14, two lines and no detail, the label takes 14 * 1.15 * 2 = 32.2, and with the
        // small icon the stack is 21 + 4 + 32.2 = 57.2 high, starting 28.6 above the centre.
        const double lines = 1 + static_cast<double>(std::count(b.label.begin(), b.label.end(), '\n'));
        const double labelH = b.labelPx * 1.15 * lines, detailH = b.detail.empty() ? 0 : 15;
        const double total = iconSize + 4 + labelH + detailH;
        const double top = cy - total / 2;
        DrawIcon(cr, b.icon, cx, top + iconSize / 2, iconSize, IconColor(look), big ? 2.6 : 1.7);
        DrawText(cr, b.label, {f.x, top + iconSize + 3, f.w, labelH}, label);
        if (!b.detail.empty()) {
            TextStyle detail;
            detail.px = 11;
            detail.align = Align::Center;
            detail.color = look == Look::Normal ? palette::inkSoft : palette::accentPale;
            DrawText(cr, b.detail, {f.x, top + iconSize + 4 + labelH, f.w, detailH}, detail);
        }
        break;
    }
    case Content::IconOnly:
        // The icon takes 55% of the face's shorter side, at most 24: a face 30 by 30 gets 16.5,
        // and from about 44 upwards the cap applies.
        DrawIcon(cr, b.icon, cx, cy, std::min(24.0, std::min(f.w, f.h) * 0.55), IconColor(look), 2.0);
        break;
    case Content::LabelOnly: DrawText(cr, b.label, {f.x, f.y, f.w, f.h}, label); break;
    case Content::BoldGlyph:
    case Content::ItalicGlyph: {
        TextStyle glyph = label;
        glyph.px = 27;
        glyph.serif = true;
        // Set from the content kind, which overrides the bold that LabelStyle gives all labels;
        // the italic glyph is therefore not bold.
        glyph.bold = b.content == Content::BoldGlyph;
        glyph.italic = b.content == Content::ItalicGlyph;
        DrawText(cr, b.label, {f.x, f.y, f.w, f.h}, glyph);
        break;
    }
    }
}

Canvas RenderButton(const SkinButtonArt& b, const Canvas& background, Look look) {
    Canvas canvas(b.width, b.height);
    cairo_t* cr = canvas.Cr();
    // The button carries the wall it sits on, so it is fully opaque: the program draws the
    // normal and pressed images over each other without repainting the background, and
    // translucent edges would otherwise darken with every click.
    cairo_set_source_surface(cr, background.Surface(), -b.x, -b.y);
    // The wall has to be painted before the origin moves. With the translation already in force,
    // the offset of -b.x, -b.y would be applied twice and the wrong piece of wall would end up
    // under the button.
    cairo_paint(cr);
    cairo_translate(cr, -b.x, -b.y);
    ButtonFace(cr, b.face, b.radius, look, b.corners);
    DrawContent(cr, b, look);
    return canvas;
}

// ---- Checks -----------------------------------------------------------------------------

double Luma(std::uint32_t argb) {
    // The colour channels are divided by alpha to undo premultiplication, so a half-transparent
    // white still counts as white.
    const double a = ((argb >> 24) & 0xff) / 255.0;
    // A fully transparent pixel has no colour to recover and would divide by zero; it counts as
    // white, which passes the clear area check.
    if (a == 0) return 1.0;
    const double r = ((argb >> 16) & 0xff) / 255.0 / a, g = ((argb >> 8) & 0xff) / 255.0 / a,
                 b = (argb & 0xff) / 255.0 / a;
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// Compares all four channels, alpha included, with a tolerance of 6 steps each: 100 against 106 is
// the same, 100 against 107 differs.
bool Differs(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (d > 6 || d < -6) return true;
    }
    return false;
}

// Collects the result of the checks. Reporting does not stop the run, so one pass can list faults
// on many buttons, and VerifySkinArt only has to look at the count.
struct Faults {
    int count = 0;
    void Report(const std::string& what) {
        std::fprintf(stderr, "artgen: skin check: %s\n", what.c_str());
        ++count;
    }
};

// Tests one button in stages, from sizes and positions to pixels. The early returns matter: the
// pixel loops rely on the image reaching the hit rectangle, which the coverage test has
// established by then.
void CheckCoverage(const SkinArt& art, const SkinButtonArt& b, Faults& faults) {
    const Canvas* normal = art.Find(b.normal);
    const Canvas* pressed = art.Find(b.pressed);
    const Canvas* background = art.Find(ScreenBackgroundName(b.screen));
    if (!normal || !pressed || !background) return;  // reported by the name check
    const std::string who = b.normal + " on the " + ScreenTitle(b.screen);
    if (normal->Width() != pressed->Width() || normal->Height() != pressed->Height())
        faults.Report(who + ": pressed image differs in size from the normal image");
    if (b.x + normal->Width() > ScreenWidth(b.screen) || b.y + normal->Height() > ScreenHeight(b.screen))
        faults.Report(who + ": image runs off the screen");
    // Undrawn buttons are held only to the size and screen edge tests above.
    if (b.undrawn) return;
    // The pixels inside the hit rectangle are left+1 .. right-1 and top+1 .. bottom-1.
    const HitRect& h = b.hit;
    // With left 10 and right 50 the pixels to cover are columns 11 to 49, so an image 39 wide
    // drawn at x 11 just does it: 11 + 39 = 50. A slackRight of 2 would let it end two columns
    // earlier. There is no slack at the top.
    const bool covers = b.x <= h.left + 1 + b.slackLeft && b.y <= h.top + 1 &&
                        b.x + normal->Width() >= h.right - b.slackRight &&
                        b.y + normal->Height() >= h.bottom - b.slackBottom;
    if (!covers) {
        char text[200];
        std::snprintf(text, sizeof text, "%d x %d at (%d, %d) does not cover %d < x < %d, %d < y < %d", normal->Width(),
                      normal->Height(), b.x, b.y, h.left, h.right, h.top, h.bottom);
        faults.Report(who + ": image " + text);
        return;
    }
    // What looks clickable is clickable: the face may pass the hit rectangle's edges by its
    // outline at most (segments of a bar share their edge columns).
    constexpr double Outline = 3;
    // The opposite limit to the coverage test: the image may be larger than the hit rectangle, but
    // the visible face may not pass it by more than Outline.
    if (b.face.x < h.left - Outline || b.face.y < h.top - Outline || b.face.Right() > h.right + Outline ||
        b.face.Bottom() > h.bottom + Outline) {
        char text[200];
        std::snprintf(text, sizeof text, "face %g, %g to %g, %g reaches beyond %d < x < %d, %d < y < %d", b.face.x,
                      b.face.y, b.face.Right(), b.face.Bottom(), h.left, h.right, h.top, h.bottom);
        faults.Report(who + ": " + text);
    }
    // Inside the hit rectangle the button's face must be there (drawn as a mask of the face
    // outline, rounded corners and all), and the pressed look must read differently.
    Canvas mask(normal->Width(), normal->Height());
    // The same offset as in RenderButton, so that a mask pixel and an image pixel with the same
    // indices belong to the same screen point.
    cairo_translate(mask.Cr(), -b.x, -b.y);
    ButtonFacePath(mask.Cr(), b.face, b.radius, b.corners);
    cairo_set_source_rgba(mask.Cr(), 0, 0, 0, 1);
    cairo_fill(mask.Cr());
    int inside = 0, covered = 0, changed = 0;
    // Only pixels that lie in both the hit rectangle and the image are visited, since slack may
    // leave the image short at the left, right or bottom. The top needs no clamp because coverage
    // has shown b.y <= h.top + 1.
    for (int y = h.top + 1; y < std::min(h.bottom, b.y + normal->Height()); ++y) {
        for (int x = std::max(h.left + 1, b.x); x < std::min(h.right, b.x + normal->Width()); ++x) {
            ++inside;
            // An antialiased edge pixel counts as face when the mask covers at least about half of
            // it.
            covered += (mask.Pixel(x - b.x, y - b.y) >> 24) >= 128;
            changed += Differs(normal->Pixel(x - b.x, y - b.y), pressed->Pixel(x - b.x, y - b.y));
        }
    }
    // Of 3000 pixels, 2910 must lie on the face, which leaves 3% for rounded corners and edges.
    // Zero pixels is tested separately, because 0 < 0 would let an empty hit rectangle pass.
    if (inside == 0 || covered < inside * 0.97)
        faults.Report(who + ": the button face does not fill its hit rectangle (" + std::to_string(covered) + " of " +
                      std::to_string(inside) + " pixels)");
    if (inside == 0 || changed < inside * 0.6) faults.Report(who + ": pressed image hardly differs from normal");
    for (int y = 0; y < normal->Height(); ++y)
        for (int x = 0; x < normal->Width(); ++x)
            if ((normal->Pixel(x, y) >> 24) != 0xff || (pressed->Pixel(x, y) >> 24) != 0xff) {
                // One report per button is enough; without the return each translucent pixel would
                // print a line.
                faults.Report(who + ": button image is not fully opaque");
                return;
            }
}

// Looks at each pair once, by the sizes in the layout table. Edges that only touch are allowed: a
// button 100 wide at x 0 and another at x 100 do not overlap.
void CheckOverlaps(const SkinArt& /*art*/, Faults& faults) {
    const auto& buttons = SkinButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            const SkinButtonArt &a = buttons[i], &b = buttons[j];
            if (a.screen != b.screen || a.undrawn || b.undrawn) continue;
            if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
                faults.Report(a.normal + " and " + b.normal + " overlap on the " + ScreenTitle(a.screen));
        }
    }
}

// A shared image carries the wall of the one screen it was rendered for, so on another screen any
// difference underneath would show as a patch. The comparison is therefore exact, with no
// tolerance.
void CheckSharedBackgrounds(const SkinArt& art, Faults& faults) {
    std::map<std::string, const SkinButtonArt*> first;
    for (const SkinButtonArt& b : SkinButtons()) {
        // The first button with a given name becomes the reference, and later ones are compared
        // with it. That is enough, because pixels equal to the same reference are equal to each
        // other.
        auto [it, fresh] = first.emplace(b.normal, &b);
        if (fresh) continue;
        const Canvas* one = art.Find(ScreenBackgroundName(it->second->screen));
        const Canvas* other = art.Find(ScreenBackgroundName(b.screen));
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x)
                if (one->Pixel(x, y) != other->Pixel(x, y)) {
                    faults.Report(b.normal + " is shared, but the " + ScreenTitle(b.screen) +
                                  " background under it differs from the " + ScreenTitle(it->second->screen) + "'s");
                    // Leaves both pixel loops at the first difference, so a button is reported
                    // once.
                    goto next;
                }
    next:;
    }
}

// Judges each area by its single darkest background pixel, so one stroke of dark text is enough to
// fail it. Buttons are not looked at.
void CheckClearAreas(const SkinArt& art, Faults& faults) {
    for (const ClearArea& area : ClearAreas()) {
        const Canvas* bg = art.Find(ScreenBackgroundName(area.screen));
        if (!bg) continue;
        double darkest = 1;
        for (int y = int(area.area.y); y < int(area.area.Bottom()); ++y)
            for (int x = int(area.area.x); x < int(area.area.Right()); ++x)
                darkest = std::min(darkest, Luma(bg->Pixel(x, y)));
        if (darkest < 0.6)
            faults.Report(std::string(area.what) + " on the " + ScreenTitle(area.screen) +
                          " is not clear (darkest luma " + std::to_string(darkest) + ")");
    }
}

// Compares the names in three passes: made twice, missing, and unknown. When none reports, the
// images made and the names required are the same set.
void CheckNames(const SkinArt& art, Faults& faults) {
    std::set<std::string> seen;
    for (const SkinImageArt& image : art.images)
        if (!seen.insert(image.name).second) faults.Report("image " + image.name + " is made twice");
    for (const std::string& name : RequiredSkinNames())
        if (!seen.count(name)) faults.Report("image " + name + " is missing");
    const std::set<std::string> required(RequiredSkinNames().begin(), RequiredSkinNames().end());
    for (const std::string& name : seen)
        if (!required.count(name)) faults.Report("image " + name + " is not a skin name");
}

}  // namespace

// The pointer leads into the images vector, so it is valid only until an image is added. Callers
// have to expect null for a name that is not there.
const Canvas* SkinArt::Find(const std::string& name) const {
    for (const SkinImageArt& image : images)
        if (image.name == name) return &image.canvas;
    return nullptr;
}

// The static local is initialised on the first call only. Backgrounds are painted before any
// button, because RenderButton copies its piece of wall from them.
const SkinArt& BuildSkinArt() {
    static const std::unique_ptr<SkinArt> art = [] {
        auto skin = std::make_unique<SkinArt>();
        for (int s = 0; s < ScreenCount; ++s) {
            const Screen screen = static_cast<Screen>(s);
            skin->images.push_back({ScreenBackgroundName(screen), PaintScreenBackground(screen)});
        }
        skin->images.push_back({"loading.png", PaintLoadingOverlay()});
        skin->images.push_back({"delete.png", PaintDeleteOverlay()});
        // Button images are gathered apart from skin->images. Adding them there directly could
        // reallocate the vector after the normal image and leave `background` dangling when the
        // pressed one is rendered.
        std::vector<SkinImageArt> buttons;
        for (const SkinButtonArt& b : SkinButtons()) {
            // The image of this name comes from another entry in the table; drawing it again would
            // make CheckNames report a duplicate.
            if (b.sharedImage) continue;
            const Canvas* background = skin->Find(ScreenBackgroundName(b.screen));
            buttons.push_back({b.normal, RenderButton(b, *background, Look::Normal)});
            buttons.push_back({b.pressed, RenderButton(b, *background, Look::Pressed)});
        }
        for (SkinImageArt& image : buttons) skin->images.push_back(std::move(image));
        return skin;
    }();
    return *art;
}

// Runs all the checks even after a fault. CheckCoverage and CheckClearAreas silently pass over
// images they cannot find, so they depend on CheckNames to report those.
bool VerifySkinArt(const SkinArt& art) {
    Faults faults;
    CheckNames(art, faults);
    for (const SkinButtonArt& b : SkinButtons()) CheckCoverage(art, b, faults);
    CheckOverlaps(art, faults);
    CheckSharedBackgrounds(art, faults);
    CheckClearAreas(art, faults);
    return faults.count == 0;
}

// Looks images up by name, so a button with a shared image appears here although its own entry
// drew none. Undrawn buttons are left out, and an image that is not found is skipped.
Canvas ComposeScreen(const SkinArt& art, Screen screen, Look look) {
    Canvas canvas(ScreenWidth(screen), ScreenHeight(screen));
    cairo_t* cr = canvas.Cr();
    if (const Canvas* bg = art.Find(ScreenBackgroundName(screen))) {
        cairo_set_source_surface(cr, bg->Surface(), 0, 0);
        cairo_paint(cr);
    }
    for (const SkinButtonArt& b : SkinButtons()) {
        if (b.screen != screen || b.undrawn) continue;
        if (const Canvas* image = art.Find(look == Look::Normal ? b.normal : b.pressed)) {
            cairo_set_source_surface(cr, image->Surface(), b.x, b.y);
            cairo_paint(cr);
        }
    }
    return canvas;
}

}  // namespace artgen::ui

namespace artgen {

namespace {

// The program takes every image out of the skin pack one column narrower than it is stored
// (the rightmost column is dropped), so each image is stored with its last column repeated
// once more: what the program draws is then exactly the image designed here.
std::vector<std::uint8_t> EncodeForPack(const ui::Canvas& image) {
    const int width = image.Width();
    const int height = image.Height();
    cairo_surface_t* stored = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 1, height);
    cairo_t* cr = cairo_create(stored);
    // SOURCE replaces pixels, alpha included, so translucent overlays are copied as they are
    // instead of being blended.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image.Surface(), 0, 0);
    cairo_paint(cr);
    // For an image 100 wide, the first paint fills columns 0 to 99 and leaves column 100
    // transparent. The clip then limits the second paint, shifted right by one, to column 100,
    // which receives source column 99. Without the clip the whole image would move by a column.
    cairo_rectangle(cr, width, 0, 1, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image.Surface(), 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<std::uint8_t> png = ui::EncodePng(stored);
    cairo_surface_destroy(stored);
    return png;
}

}  // namespace

// Checks before it encodes, so a skin that fails leaves an existing pack untouched. Entries follow
// the order of art.images, which BuildSkinArt sets: backgrounds, overlays, then each button's
// normal and pressed image.
bool GenerateSkin(const std::string& outputFolder) {
    using namespace ui;
    const SkinArt& art = BuildSkinArt();
    if (!VerifySkinArt(art)) {
        std::fprintf(stderr, "artgen: the skin does not fit its screens; nothing written\n");
        return false;
    }
    std::vector<PackEntryData> entries;
    for (const SkinImageArt& image : art.images) entries.push_back({image.name, EncodeForPack(image.canvas)});
    return WriteArtPack(outputFolder + "/GameArt/qy_00.qy8", entries);
}

}  // namespace artgen

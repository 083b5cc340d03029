/*
 * Holds the fixed geometry and file names of the skin as tables. Each Add function fills rows for
 * one screen or group, Make turns a row into a SkinButtonArt, and the optional fields are then set
 * before or just after the button enters the list. SkinButtons runs the Add functions once and
 * keeps the result; RequiredSkinNames and ClearAreas are built once in the same way. The list of
 * required names is written out separately from the buttons, so adding or renaming an image means
 * changing both.
 */
#include "skin_layout.h"

namespace artgen::ui {

// The names follow no common pattern, so they are spelled out; the same six stand first in
// RequiredSkinNames. A value that matches no case yields an empty string.
const char* ScreenBackgroundName(Screen screen) {
    switch (screen) {
    case Screen::MainMenu: return "main_bg.png";
    case Screen::Workspace: return "FramePhoto_bg.png";
    case Screen::FrameBrowser: return "view_frames_bg.png";
    case Screen::ProjectBrowser: return "view_projects_bg.png";
    case Screen::Options: return "options_bg.png";
    case Screen::TextPopup: return "pop_font_bg.png";
    }
    return "";
}

const char* ScreenTitle(Screen screen) {
    switch (screen) {
    case Screen::MainMenu: return "main menu";
    case Screen::Workspace: return "workspace";
    case Screen::FrameBrowser: return "frame browser";
    case Screen::ProjectBrowser: return "project browser";
    case Screen::Options: return "options";
    case Screen::TextPopup: return "text pop-up";
    }
    return "";
}

// The text pop-up is the one screen with its own size, 412 x 413; its buttons are placed from its
// own top left corner, not from that of an 800 x 600 screen.
int ScreenWidth(Screen screen) { return screen == Screen::TextPopup ? 412 : 800; }
int ScreenHeight(Screen screen) { return screen == Screen::TextPopup ? 413 : 600; }

namespace {

// Face from its four edges, screen pixels.
Rect Edges(double left, double top, double right, double bottom) { return {left, top, right - left, bottom - top}; }

// One table row with three rectangles that may differ: the image (x, y, width, height), the click
// range (hit) and the visible button (face), all in screen pixels. Exit shows the difference: the
// image covers 708 to 783, the click range 660 to 780 and the face 708 to 780. Rows are filled by
// position, so reordering the fields would break or silently change them.
struct ButtonPlace {
    Screen screen;
    const char* normal;
    const char* pressed;
    int x, y;
    HitRect hit;
    Rect face;
    int width, height;
    Content content;
    Icon icon;
    const char* label;
};

// Copies only what every button has. Font size, radius, corners, slack, detail and the flags keep
// the defaults of SkinButtonArt until the caller sets them on the returned value.
SkinButtonArt Make(const ButtonPlace& s) {
    SkinButtonArt b;
    b.screen = s.screen, b.normal = s.normal, b.pressed = s.pressed;
    b.x = s.x, b.y = s.y, b.hit = s.hit, b.face = s.face, b.width = s.width, b.height = s.height;
    b.content = s.content, b.icon = s.icon, b.label = s.label;
    return b;
}

// Corner sets for buttons joined into a bar: the first and last segment have theirs on the outer
// side, and those between have none, since both sides meet a neighbour.
constexpr Corners LeftEnd{true, false, false, true};
constexpr Corners RightEnd{false, true, true, false};
constexpr Corners Middle{false, false, false, false};

// The image is exactly as large as the click range: 745 - 702 = 43 wide and 582 - 544 = 38 high.
// All callers get the same file names and position, and AddWorkspace alone changes the copy it
// receives.
SkinButtonArt SharedBack(Screen screen) {
    // clang-format off
    auto b = Make({screen, "Back.png", "Back_over.png", 702, 544, {702, 544, 745, 582}, Edges(702, 544, 745, 582), 43,
                   38, Content::IconAboveLabel, Icon::Back, "Back"});
    // clang-format on
    b.labelPx = 11;
    b.sharedImage = true;
    return b;
}

void AddMainMenu(std::vector<SkinButtonArt>& list) {
    using enum Content;
    // clang-format off
    auto exit = Make({Screen::MainMenu, "exit.png", "exit_over.png", 708, 537, {660, 540, 780, 580},
                      Edges(708, 540, 780, 580), 75, 46, IconAndLabel, Icon::Exit, "Exit"});
    // clang-format on
    exit.labelPx = 14;
    exit.slackLeft = 48;
    list.push_back(exit);
    struct Row {
        const char *normal, *pressed;
        int y;
        HitRect hit;
        int height;
        Icon icon;
        const char *label, *detail;
    };
    // The visible buttons are all 224 x 40, centred on their hit rectangles, so that the
    // column reads evenly although the rectangles differ in height (36 to 40 pixels).
    constexpr double FaceHeight = 40;
    // y and height belong to the image, which is taller than the face. Consecutive images stay
    // clear of each other: the first covers 154 to 210 and the next starts at 211, so a taller
    // image would need the rows below it moved.
    const Row rows[] = {
        // clang-format off
        {"frame_photo.png", "frame_photo_over.png", 154, {514, 164, 734, 204}, 56, Icon::Photo,
         "Frame a photo", "Start with a picture of your own"},
        {"view_frames.png", "view_frames_over.png", 211, {514, 224, 734, 262}, 58, Icon::Frame,
         "Choose a frame", "Browse the frame collection first"},
        {"add_frames.png", "add_frames_over.png", 274, {514, 284, 734, 322}, 55, Icon::AddFrames,
         "Get more frames", "Frame packs on our website"},
        {"view_projects.png", "view_projects_over.png", 331, {514, 346, 734, 382}, 59, Icon::Projects,
         "My projects", "Open or delete saved creations"},
        {"options.png", "options_over.png", 392, {514, 406, 734, 442}, 58, Icon::Options,
         "Options", "Quality, steps, display, printing"},
        // clang-format on
    };
    for (const Row& r : rows) {
        // For the click range 346 to 382 the centre is 364 and the face runs from 344 to 384, two
        // pixels beyond the range at either end. Dividing by 2.0 keeps the half pixel if a sum is
        // odd.
        const double faceTop = (r.hit.top + r.hit.bottom) / 2.0 - FaceHeight / 2;
        auto b =
            Make({Screen::MainMenu, r.normal, r.pressed, 503, r.y, r.hit,
                  Edges(512, faceTop, 736, faceTop + FaceHeight), 237, r.height, IconAndTwoLines, r.icon, r.label});
        b.detail = r.detail;
        b.labelPx = 15;
        b.radius = 9;
        list.push_back(b);
    }
}

void AddWorkspace(std::vector<SkinButtonArt>& list) {
    using enum Content;
    // The one Back image of all four screens fits the smallest of their hit rectangles; the
    // workspace's own rectangle reaches further right and down.
    SkinButtonArt back = SharedBack(Screen::Workspace);
    // The slack values record how far this range goes beyond the image, which still ends at 745
    // and 582: 39 pixels to the right and 2 at the bottom.
    back.hit = {702, 544, 784, 584};
    back.slackRight = 784 - 745;
    back.slackBottom = 584 - 582;
    back.sharedImage = false;
    list.push_back(back);
    // The eight print sizes, a segmented bar from 196 to the right edge; every segment's
    // image is exactly its click range wide so that the images tile.
    struct Format {
        const char *normal, *pressed;
        // left and right give the image position, its width and the click range at once, so each
        // right must equal the next left; a difference would open a gap or an overlap in the bar.
        int left, right;
        bool landscape;
        const char* label;
    };
    const Format formats[] = {
        {"8_5x11.png", "8_5x11_over.png", 196, 272, false, "8.5\u00d711"},
        {"11x8_5.png", "11x8_5_over.png", 272, 345, true, "11\u00d78.5"},
        {"8x10.png", "8x10_over.png", 345, 422, false, "8\u00d710"},
        {"10x8.png", "10x8_over.png", 422, 496, true, "10\u00d78"},
        {"5x7.png", "5x7_over.png", 496, 572, false, "5\u00d77"},
        {"7x5.png", "7x5_over.png", 572, 648, true, "7\u00d75"},
        {"4x6.png", "4x6_over.png", 648, 724, false, "4\u00d76"},
        {"6x4.png", "6x4_over.png", 724, 800, true, "6\u00d74"},
    };
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        const Format& f = formats[i];
        // The last segment ends at 800, the screen edge, and has no neighbour to reach into. For
        // the others the extra pixel lies outside their own image: the first image covers 196 to
        // 272 while its face goes on to 273, so its right edge is cut off.
        const bool last = i + 1 == std::size(formats);
        // Each face reaches one pixel into its right neighbour, whose left edge then draws
        // the single divider between them.
        // clang-format off
        auto b = Make({Screen::Workspace, f.normal, f.pressed, f.left, 18, {f.left, 18, f.right, 52},
                       Edges(f.left, 18, last ? f.right : f.right + 1, 52), f.right - f.left, 38, IconAndLabel,
                       f.landscape ? Icon::Landscape : Icon::Portrait, f.label});
        // clang-format on
        b.corners = i == 0 ? LeftEnd : last ? RightEnd : Middle;
        b.labelPx = 13;
        list.push_back(b);
    }
    struct Output {
        const char *normal, *pressed;
        int left, right;
        Icon icon;
        const char* label;
    };
    // Same tiling as the print sizes. The images start at 508, two pixels above the face, and end
    // at 546, four below it. The high resolution pair ends in 0 and 1 instead of using "_over",
    // which RequiredSkinNames has to allow for.
    const Output outputs[] = {
        {"save_as.png", "save_as_over.png", 150, 252, Icon::Save, "Save JPEG"},
        {"save_hr_jpg0.png", "save_hr_jpg1.png", 252, 354, Icon::SaveHighRes, "Hi-res JPEG"},
        {"wallpaper.png", "wallpaper_over.png", 354, 456, Icon::Wallpaper, "Wallpaper"},
        {"email.png", "email_over.png", 456, 560, Icon::Email, "E-mail"},
        {"print.png", "print_over.png", 560, 662, Icon::Print, "Print"},
    };
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const Output& o = outputs[i];
        // The last image is 3 pixels wider than its click range, 662 - 560 + 3 = 105, which leaves
        // room beside the bar's right end. The other images have no such margin, as it would cover
        // the next segment.
        const bool last = i + 1 == std::size(outputs);
        // clang-format off
        auto b = Make({Screen::Workspace, o.normal, o.pressed, o.left, 508, {o.left, 510, o.right, 542},
                       Edges(o.left, 510, last ? o.right : o.right + 1, 542), o.right - o.left + (last ? 3 : 0), 38,
                       IconAndLabel, o.icon, o.label});
        // clang-format on
        b.corners = i == 0 ? LeftEnd : last ? RightEnd : Middle;
        list.push_back(b);
    }
    // The tool column at the left: one face width for all, each face at least 48 high.
    struct Tool {
        const char *normal, *pressed;
        int x, y;
        HitRect hit;
        double top, bottom;
        int height;
        Icon icon;
        const char* label;
    };
    // Image positions and click ranges differ from tool to tool, while top and bottom set the face
    // apart from both. Matte's click range is 44 high, from 119 to 163, but its face is 48 high,
    // from 117 to 165.
    const Tool tools[] = {
        {"pick_matte.png", "pick_matte_over.png", 27, 116, {48, 119, 100, 163}, 117, 165, 52, Icon::Matte, "Matte"},
        {"edit_text.png", "edit_text_over.png", 45, 189, {48, 190, 98, 242}, 190, 242, 57, Icon::Text, "Text"},
        {"flip_h.png", "flip_h_over.png", 32, 262, {48, 268, 98, 316}, 268, 316, 58, Icon::FlipH, "Mirror"},
        {"flip_v.png", "flip_v_over.png", 38, 338, {48, 342, 98, 390}, 342, 390, 56, Icon::FlipV, "Flip"},
        {"rotate.png", "rotate_over.png", 46, 415, {48, 418, 98, 466}, 418, 466, 55, Icon::Rotate, "Rotate"},
    };
    for (const Tool& t : tools) {
        // The width 104 - x makes every image end at 104, three pixels right of the face: 77 for
        // Matte at 27, 59 for Text at 45. No x may be above 46, where the face begins, or its left
        // edge would be lost.
        auto b = Make({Screen::Workspace, t.normal, t.pressed, t.x, t.y, t.hit, Edges(46, t.top, 101, t.bottom),
                       104 - t.x, t.height, IconAboveLabel, t.icon, t.label});
        b.labelPx = 12;
        list.push_back(b);
    }
    struct Side {
        const char *normal, *pressed;
        int x, y;
        HitRect hit;
        Rect face;
        int width, height;
        Content content;
        Icon icon;
        const char* label;
    };
    const Side sides[] = {
        // clang-format off
        {"Grow.png", "Grow_over.png", 719, 94, {719, 94, 770, 144}, Edges(719, 94, 770, 146), 54, 58, IconAboveLabel,
         Icon::ZoomIn, "Larger"},
        {"Shrink.png", "Shrink_over.png", 719, 166, {719, 166, 770, 220}, Edges(719, 166, 770, 220), 54, 58,
         IconAboveLabel, Icon::ZoomOut, "Smaller"},
        {"load_frame.png", "load_frame_over.png", 710, 330, {710, 330, 778, 373}, Edges(710, 330, 778, 373), 71, 47,
         IconAndLabel, Icon::Frame, "Frame"},
        {"load_photo.png", "load_photo_over.png", 710, 267, {710, 267, 778, 306}, Edges(710, 267, 778, 306), 71, 47,
         IconAndLabel, Icon::Photo, "Photo"},
        {"next_frame.png", "next_frame_over.png", 752, 419, {752, 419, 788, 456}, Edges(752, 419, 788, 456), 39, 41,
         IconOnly, Icon::ChevronRight, ""},
        {"past_frame.png", "past_frame_over.png", 703, 419, {703, 419, 738, 456}, Edges(703, 419, 738, 456), 38, 41,
         IconOnly, Icon::ChevronLeft, ""},
        // clang-format on
    };
    for (const Side& s : sides) {
        auto b = Make({Screen::Workspace, s.normal, s.pressed, s.x, s.y, s.hit, s.face, s.width, s.height, s.content,
                       s.icon, s.label});
        b.labelPx = s.content == IconAboveLabel ? 12 : 13;
        list.push_back(b);
    }
}

void AddBrowsers(std::vector<SkinButtonArt>& list) {
    using enum Content;
    list.push_back(SharedBack(Screen::FrameBrowser));
    // clang-format off
    list.push_back(Make({Screen::FrameBrowser, "view_frames_prev.png", "view_frames_prev_over.png", 317, 456,
                         {317, 456, 360, 490}, Edges(317, 456, 360, 490), 46, 38, IconOnly, Icon::ChevronLeft, ""}));
    list.push_back(Make({Screen::FrameBrowser, "view_frames_next.png", "view_frames_next_over.png", 421, 456,
                         {421, 456, 460, 490}, Edges(421, 456, 460, 490), 42, 38, IconOnly, Icon::ChevronRight, ""}));
    // clang-format on
    list.push_back(SharedBack(Screen::ProjectBrowser));
    // clang-format off
    list.push_back(Make({Screen::ProjectBrowser, "view_projects_next.png", "view_projects_next_over.png", 464, 534,
                         {464, 534, 503, 570}, Edges(464, 534, 503, 570), 42, 40, IconOnly, Icon::ChevronRight, ""}));
    list.push_back(Make({Screen::ProjectBrowser, "view_projects_prev.png", "view_projects_prev_over.png", 264, 534,
                         {264, 534, 306, 570}, Edges(264, 534, 306, 570), 45, 40, IconOnly, Icon::ChevronLeft, ""}));
    // clang-format on
    // Loaded with the skin but drawn by no screen (deleting is a right click on a picture).
    // clang-format off
    auto remove = Make({Screen::ProjectBrowser, "view_projects_delete.png", "view_projects_delete_over.png", 334, 536,
                        {334, 536, 450, 568}, Edges(334, 536, 450, 568), 119, 38, IconAndLabel, Icon::Trash, "Delete"});
    // clang-format on
    remove.undrawn = true;
    // RequiredSkinNames asks for both of its images, so the entry has to stay in the list.
    list.push_back(remove);
}

void AddOptions(std::vector<SkinButtonArt>& list) {
    using enum Content;
    list.push_back(SharedBack(Screen::Options));
    // Returns a reference into the vector so that optional fields can be set on the stored button.
    // The next add may reallocate the vector and leave that reference dangling, so finish with one
    // button before adding another.
    auto add = [&](const char* normal, const char* pressed, int x, int y, HitRect hit, Rect face, int w, int h,
                   Content content, Icon icon, const char* label) -> SkinButtonArt& {
        list.push_back(Make({Screen::Options, normal, pressed, x, y, hit, face, w, h, content, icon, label}));
        return list.back();
    };
    add("full_screen.png", "full_screen_over.png", 282, 387, {282, 387, 321, 430}, Edges(282, 387, 321, 430), 42, 47,
        IconOnly, Icon::FullScreen, "");
    add("windowed.png", "windowed_over.png", 413, 387, {413, 387, 454, 430}, Edges(413, 387, 454, 430), 44, 47,
        IconOnly, Icon::Windowed, "");
    add("website.png", "website_over.png", 80, 477, {80, 477, 298, 510}, Edges(80, 477, 299, 510), 218, 37,
        IconAndLabel, Icon::Globe, "Quillory website")
        .corners = LeftEnd;
    auto& updates = add("updates.png", "updates_over.png", 298, 477, {298, 477, 511, 510}, Edges(298, 477, 511, 510),
                        212, 37, IconAndLabel, Icon::Updates, "Updates");
    updates.corners = Middle;
    // The image ends at 298 + 212 = 510, where the support image begins, but the click range goes
    // on to 511, so one column of it lies outside the image.
    updates.slackRight = 1;
    add("support.png", "support_over.png", 510, 477, {510, 477, 730, 510}, Edges(510, 477, 730, 510), 223, 37,
        IconAndLabel, Icon::Support, "Help and support")
        .corners = RightEnd;
    // Beside the calibration boxes, between the offsets and the sizes.
    add("test_page.png", "test_page_over.png", 348, 521, {348, 521, 430, 573}, Edges(348, 521, 430, 573), 85, 56,
        IconAboveLabel, Icon::Print, "Print a\ntest page")
        .labelPx = 11;
    add("folder.png", "folder_over.png", 614, 368, {614, 368, 662, 410}, Edges(614, 368, 662, 410), 51, 46, IconOnly,
        Icon::Folder, "");
    struct Choice {
        const char *normal, *pressed;
        int x;
        HitRect hit;
        const char* label;
    };
    const Choice quality[] = {
        {"30.png", "30_over.png", 331, {331, 107, 376, 148}, "30"},
        {"60.png", "60_over.png", 448, {448, 107, 496, 148}, "60"},
        {"100.png", "100_over.png", 573, {573, 107, 620, 148}, "100"},
    };
    for (const Choice& c : quality) {
        // The image is 3 pixels wider than the range, for 30 that is 376 - 331 + 3 = 48, and 4
        // higher than the face, 45 against 41. The reference is used up before the next turn of
        // the loop adds a button.
        auto& b = add(c.normal, c.pressed, c.x, 107, c.hit, Edges(c.x, 107, c.hit.right, 148), c.hit.right - c.x + 3,
                      45, LabelOnly, Icon::None, c.label);
        b.labelPx = 16;
    }
    // The step rows: the second button of each row is drawn one pixel right of where its
    // click range starts.
    const int stepX[] = {331, 397, 452, 514, 573};
    const int stepLeft[] = {331, 395, 452, 514, 573};
    const int stepRight[] = {378, 448, 497, 560, 620};
    const char* digits[] = {"1", "2", "3", "4", "5"};
    for (int row = 0; row < 2; ++row) {
        const int y = row == 0 ? 197 : 286, bottom = row == 0 ? 240 : 329;
        for (int i = 0; i < 5; ++i) {
            const std::string n = std::to_string(i + 1);
            // The second row's normal images start with "rotation_" but its pressed ones with
            // "rotate_". RequiredSkinNames lists the same mixed pair, so neither stem can be
            // changed here alone.
            const std::string normal = (row == 0 ? "shrink_" : "rotation_") + n + ".png";
            const std::string pressed = (row == 0 ? "shrink_" : "rotate_") + n + "_over.png";
            // ButtonPlace takes plain character pointers, so the row goes in with empty names and
            // the composed strings are assigned through the reference. The width for the second
            // column is 448 - 397 + 3 = 54, so its image ends at 451, just before the next one at
            // 452.
            auto& b = add("", "", stepX[i], y, {stepLeft[i], y, stepRight[i], bottom},
                          Edges(stepX[i], y, stepRight[i], bottom), stepRight[i] - stepX[i] + 3, 47, LabelOnly,
                          Icon::None, "");
            b.normal = normal;
            b.pressed = pressed;
            b.label = row == 0 ? std::string(digits[i]) + " %" : std::string(digits[i]) + "\u00b0";
            b.labelPx = 15;
            // Only a start more than one pixel away counts, less that pixel: the second column
            // gives 397 - 395 - 1 = 1, the others start together and give 0.
            b.slackLeft = stepX[i] - stepLeft[i] > 1 ? stepX[i] - stepLeft[i] - 1 : 0;
        }
    }
}

void AddTextPopup(std::vector<SkinButtonArt>& list) {
    using enum Content;
    // clang-format off
    auto cancel = Make({Screen::TextPopup, "cancel.png", "cancel_over.png", 302, 353, {302, 353, 344, 400},
                        Edges(302, 353, 344, 400), 45, 51, IconOnly, Icon::Cross, ""});
    // clang-format on
    list.push_back(cancel);
    // clang-format off
    auto ok = Make({Screen::TextPopup, "ok.png", "ok_over.png", 293, 84, {293, 84, 399, 186}, Edges(293, 84, 399, 186),
                    109, 106, IconAboveLabel, Icon::Check, "OK"});
    // clang-format on
    ok.labelPx = 18;
    ok.detail = "Place the caption";
    ok.radius = 10;
    list.push_back(ok);
    // clang-format off
    list.push_back(Make({Screen::TextPopup, "bold.png", "bold_over.png", 222, 215, {222, 215, 276, 268},
                         Edges(222, 215, 276, 268), 57, 57, BoldGlyph, Icon::None, "B"}));
    // The images nearly touch: bold ends at 222 + 57 = 279, italic runs from 286 to 343 and the
    // colour button starts at 344. Wider images here would overlap.
    list.push_back(Make({Screen::TextPopup, "italic.png", "italic_over.png", 286, 215, {286, 215, 340, 268},
                         Edges(286, 215, 340, 268), 57, 57, ItalicGlyph, Icon::None, "I"}));
    list.push_back(Make({Screen::TextPopup, "color.png", "color_over.png", 344, 214, {344, 214, 406, 270},
                         Edges(344, 214, 406, 270), 65, 60, IconOnly, Icon::Palette, ""}));
    // clang-format on
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to the list and its
// elements stay valid. The Add functions run in a fixed order, which is the order in which callers
// meet the buttons.
const std::vector<SkinButtonArt>& SkinButtons() {
    static const std::vector<SkinButtonArt> list = [] {
        std::vector<SkinButtonArt> all;
        AddMainMenu(all);
        AddWorkspace(all);
        AddBrowsers(all);
        AddOptions(all);
        AddTextPopup(all);
        return all;
    }();
    return list;
}

const std::vector<std::string>& RequiredSkinNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {
            // clang-format off
            "main_bg.png", "FramePhoto_bg.png", "view_frames_bg.png", "view_projects_bg.png", "options_bg.png",
            "pop_font_bg.png", "loading.png", "delete.png",
            "exit.png", "frame_photo.png", "view_frames.png", "add_frames.png", "view_projects.png", "options.png",
            "Back.png", "8x10.png", "10x8.png", "8_5x11.png", "11x8_5.png", "5x7.png", "7x5.png", "4x6.png", "6x4.png",
            "save_as.png", "wallpaper.png", "email.png", "print.png", "Grow.png", "Shrink.png", "load_frame.png",
            "load_photo.png", "next_frame.png", "past_frame.png", "pick_matte.png", "edit_text.png", "flip_h.png",
            "flip_v.png", "rotate.png", "view_frames_prev.png", "view_frames_next.png", "view_projects_next.png",
            "view_projects_prev.png", "view_projects_delete.png", "full_screen.png", "windowed.png", "website.png",
            "updates.png", "support.png", "folder.png", "30.png", "60.png", "100.png", "cancel.png", "ok.png",
            "bold.png", "italic.png", "color.png", "test_page.png",
            // clang-format on
        };
        // Every normal image above except the backgrounds and overlays has an "_over" twin.
        const std::size_t plain = n.size();
        // Starts at 8 to pass over the six backgrounds and two overlays, which must therefore stay
        // first. "exit.png" loses its last four characters and becomes "exit_over.png". The end is
        // fixed in plain beforehand, because the loop appends to the vector it reads; testing
        // against n.size() would never stop.
        for (std::size_t i = 8; i < plain; ++i) n.push_back(n[i].substr(0, n[i].size() - 4) + "_over.png");
        n.push_back("save_hr_jpg0.png");
        n.push_back("save_hr_jpg1.png");
        for (int i = 1; i <= 5; ++i) {
            const std::string d = std::to_string(i);
            n.push_back("shrink_" + d + ".png");
            n.push_back("shrink_" + d + "_over.png");
            n.push_back("rotation_" + d + ".png");
            n.push_back("rotate_" + d + "_over.png");
        }
        return n;
    }();
    return names;
}

// These rectangles are x, y, width, height, unlike the click ranges above, which are four edges:
// canvas 8x10 starts at 238, 82 and ends at 558, 482. The contact sheet repeats several of them as
// literal numbers, so a change here has to be carried over there.
const std::vector<ClearArea>& ClearAreas() {
    // The canvas rectangles of all eight print formats, the browser cells' pictures and
    // captions, the options' number boxes and the text pop-up's editor and font list.
    static const std::vector<ClearArea> areas = {
        {Screen::Workspace, {238, 82, 320, 400}, "canvas 8x10"},
        {Screen::Workspace, {164, 82, 500, 400}, "canvas 10x8"},
        {Screen::Workspace, {256, 82, 268, 400}, "canvas 4x6"},
        {Screen::Workspace, {164, 116, 500, 332}, "canvas 6x4"},
        {Screen::Workspace, {247, 82, 286, 400}, "canvas 5x7"},
        {Screen::Workspace, {164, 103, 500, 358}, "canvas 7x5"},
        {Screen::Workspace, {247, 82, 317, 410}, "canvas 8.5x11"},
        {Screen::Workspace, {164, 103, 510, 394}, "canvas 11x8.5"},
        {Screen::FrameBrowser, {100, 70, 700, 32}, "index notice"},
        {Screen::FrameBrowser, {48, 125, 192, 128}, "cell 0"},
        {Screen::FrameBrowser, {308, 125, 192, 128}, "cell 1"},
        {Screen::FrameBrowser, {572, 125, 192, 128}, "cell 2"},
        {Screen::FrameBrowser, {48, 305, 192, 128}, "cell 3"},
        {Screen::FrameBrowser, {308, 305, 192, 128}, "cell 4"},
        {Screen::FrameBrowser, {573, 305, 192, 128}, "cell 5"},
        {Screen::FrameBrowser, {26, 266, 234, 24}, "caption 0"},
        {Screen::FrameBrowser, {288, 266, 234, 24}, "caption 1"},
        {Screen::FrameBrowser, {555, 266, 234, 24}, "caption 2"},
        {Screen::FrameBrowser, {26, 444, 234, 12}, "caption 3"},
        {Screen::FrameBrowser, {288, 444, 234, 12}, "caption 4"},
        {Screen::FrameBrowser, {555, 444, 234, 12}, "caption 5"},
        {Screen::ProjectBrowser, {32, 122, 220, 132}, "picture 0"},
        {Screen::ProjectBrowser, {294, 122, 220, 132}, "picture 1"},
        {Screen::ProjectBrowser, {559, 122, 220, 132}, "picture 2"},
        {Screen::ProjectBrowser, {32, 302, 220, 132}, "picture 3"},
        {Screen::ProjectBrowser, {294, 302, 220, 132}, "picture 4"},
        {Screen::ProjectBrowser, {559, 302, 220, 132}, "picture 5"},
        {Screen::Options, {168, 530, 40, 24}, "horizontal offset box"},
        {Screen::Options, {268, 530, 40, 24}, "vertical offset box"},
        {Screen::Options, {442, 530, 40, 24}, "horizontal size box"},
        {Screen::Options, {582, 530, 40, 24}, "vertical size box"},
        {Screen::TextPopup, {30, 72, 251, 128}, "caption editor"},
        {Screen::TextPopup, {24, 252, 190, 160}, "font list"},
        {Screen::MainMenu, {118, 232, 270, 200}, "preview box"},
    };
    // Captions 3 to 5 are 12 high, half of the upper row's 24, which ends them at 444 + 12 = 456,
    // where the arrow buttons of the frame browser begin.
    return areas;
}

}  // namespace artgen::ui

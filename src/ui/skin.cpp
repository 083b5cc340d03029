/*
 * Loads the skin's images into an array that runs parallel to a fixed table of groups and file
 * names, and looks them up through that table. An entry's index in the table is also its image's
 * index in the array, so the table decides both loading order and storage. LoadSkin opens the
 * archive, fills the shared slots, refreshes the current project's preview, fills the remaining
 * slots and closes the archives. FindSkinImage then scans the table and hands out references into
 * the array, without loading anything itself.
 */
#include "ui/skin.h"

#include <array>
#include <cstdio>
#include <string>

#include "archive/asset_image.h"
#include "archive/pack_archive.h"
#include "platform/files.h"
#include "platform/services.h"
#include "program/project_state.h"
#include "program/settings.h"

namespace ui {

namespace {

using enum SkinGroup;

// Loading order: the backgrounds and overlays first, then the buttons screen by screen,
// each normal image followed by its pressed (or chosen) one.
constexpr SkinImageName SkinNames[] = {
    // backgrounds and overlays, shared by every screen
    {Shared, "main_bg.png"},
    {Shared, "FramePhoto_bg.png"},
    {Shared, "view_frames_bg.png"},
    {Shared, "view_projects_bg.png"},
    {Shared, "options_bg.png"},
    {Shared, "loading.png"},
    {Shared, "delete.png"},
    // main menu
    {MainMenu, "exit.png"},
    {MainMenu, "exit_over.png"},
    {MainMenu, "frame_photo.png"},
    {MainMenu, "frame_photo_over.png"},
    {MainMenu, "view_frames.png"},
    {MainMenu, "view_frames_over.png"},
    {MainMenu, "view_projects.png"},
    {MainMenu, "view_projects_over.png"},
    {MainMenu, "add_frames.png"},
    {MainMenu, "add_frames_over.png"},
    {MainMenu, "options.png"},
    {MainMenu, "options_over.png"},
    // workspace
    {Workspace, "Back.png"},
    {Workspace, "Back_over.png"},
    {Workspace, "8x10.png"},
    {Workspace, "8x10_over.png"},
    {Workspace, "10x8.png"},
    {Workspace, "10x8_over.png"},
    {Workspace, "8_5x11.png"},
    {Workspace, "8_5x11_over.png"},
    {Workspace, "11x8_5.png"},
    {Workspace, "11x8_5_over.png"},
    {Workspace, "5x7.png"},
    {Workspace, "5x7_over.png"},
    {Workspace, "7x5.png"},
    {Workspace, "7x5_over.png"},
    {Workspace, "4x6.png"},
    {Workspace, "4x6_over.png"},
    {Workspace, "6x4.png"},
    {Workspace, "6x4_over.png"},
    {Workspace, "save_as.png"},
    {Workspace, "save_as_over.png"},
    {Workspace, "save_hr_jpg0.png"},
    {Workspace, "save_hr_jpg1.png"},
    {Workspace, "wallpaper.png"},
    {Workspace, "wallpaper_over.png"},
    {Workspace, "email.png"},
    {Workspace, "email_over.png"},
    {Workspace, "print.png"},
    {Workspace, "print_over.png"},
    {Workspace, "Grow.png"},
    {Workspace, "Grow_over.png"},
    {Workspace, "Shrink.png"},
    {Workspace, "Shrink_over.png"},
    {Workspace, "load_frame.png"},
    {Workspace, "load_frame_over.png"},
    {Workspace, "load_photo.png"},
    {Workspace, "load_photo_over.png"},
    {Workspace, "next_frame.png"},
    {Workspace, "next_frame_over.png"},
    {Workspace, "past_frame.png"},
    {Workspace, "past_frame_over.png"},
    {Workspace, "pick_matte.png"},
    {Workspace, "pick_matte_over.png"},
    {Workspace, "edit_text.png"},
    {Workspace, "edit_text_over.png"},
    {Workspace, "flip_h.png"},
    {Workspace, "flip_h_over.png"},
    {Workspace, "flip_v.png"},
    {Workspace, "flip_v_over.png"},
    {Workspace, "rotate.png"},
    {Workspace, "rotate_over.png"},
    // frame browser
    {FrameBrowser, "Back.png"},
    {FrameBrowser, "Back_over.png"},
    {FrameBrowser, "view_frames_prev.png"},
    {FrameBrowser, "view_frames_prev_over.png"},
    {FrameBrowser, "view_frames_next.png"},
    {FrameBrowser, "view_frames_next_over.png"},
    // project browser (the delete button is loaded though no screen draws it)
    {ProjectBrowser, "Back.png"},
    {ProjectBrowser, "Back_over.png"},
    {ProjectBrowser, "view_projects_next.png"},
    {ProjectBrowser, "view_projects_next_over.png"},
    {ProjectBrowser, "view_projects_prev.png"},
    {ProjectBrowser, "view_projects_prev_over.png"},
    {ProjectBrowser, "view_projects_delete.png"},
    {ProjectBrowser, "view_projects_delete_over.png"},
    // options: the rotation steps have pressed images of their own names
    {Options, "Back.png"},
    {Options, "Back_over.png"},
    {Options, "full_screen.png"},
    {Options, "full_screen_over.png"},
    {Options, "windowed.png"},
    {Options, "windowed_over.png"},
    {Options, "website.png"},
    {Options, "website_over.png"},
    {Options, "updates.png"},
    {Options, "updates_over.png"},
    {Options, "support.png"},
    {Options, "support_over.png"},
    {Options, "test_page.png"},
    {Options, "test_page_over.png"},
    {Options, "folder.png"},
    {Options, "folder_over.png"},
    {Options, "30.png"},
    {Options, "30_over.png"},
    {Options, "60.png"},
    {Options, "60_over.png"},
    {Options, "100.png"},
    {Options, "100_over.png"},
    {Options, "shrink_1.png"},
    {Options, "shrink_1_over.png"},
    {Options, "shrink_2.png"},
    {Options, "shrink_2_over.png"},
    {Options, "shrink_3.png"},
    {Options, "shrink_3_over.png"},
    {Options, "shrink_4.png"},
    {Options, "shrink_4_over.png"},
    {Options, "shrink_5.png"},
    {Options, "shrink_5_over.png"},
    {Options, "rotation_1.png"},
    {Options, "rotate_1_over.png"},
    {Options, "rotation_2.png"},
    {Options, "rotate_2_over.png"},
    {Options, "rotation_3.png"},
    {Options, "rotate_3_over.png"},
    {Options, "rotation_4.png"},
    {Options, "rotate_4_over.png"},
    {Options, "rotation_5.png"},
    {Options, "rotate_5_over.png"},
    // text pop-up
    {TextPopup, "pop_font_bg.png"},
    {TextPopup, "cancel.png"},
    {TextPopup, "cancel_over.png"},
    {TextPopup, "ok.png"},
    {TextPopup, "ok_over.png"},
    {TextPopup, "bold.png"},
    {TextPopup, "bold_over.png"},
    {TextPopup, "italic.png"},
    {TextPopup, "italic_over.png"},
    {TextPopup, "color.png"},
    {TextPopup, "color_over.png"},
};

// Splits the table into the two loading passes of LoadSkin. The assertion checks the boundary:
// entry 6 must be Shared and entry 7 must not. Adding an eighth shared image at the front without
// raising the count therefore stops the build.
constexpr std::size_t SharedImageCount = 7;  // the backgrounds and overlays come first
static_assert(SkinNames[SharedImageCount - 1].group == Shared && SkinNames[SharedImageCount].group != Shared);

// Built on first use with one empty image per table entry, so a lookup before LoadSkin finds empty
// images. The array never moves or changes size; loading again assigns into the same slots, and a
// reference obtained earlier then shows the new image.
std::array<SkinImage, std::size(SkinNames)>& SkinImages() {
    static std::array<SkinImage, std::size(SkinNames)> images;
    return images;
}

// Sets the project number and its preview in the shared project state. The number has to be read
// first, since the file name is made from it.
void LoadProjectPreview() {
    program::ProjectState& project = program::TheProjectState();
    platform::ReadSettingNumber("KVCurrentProject", project.currentProjectNumber);
    char fileName[32];
    // The precision pads with zeros to at least five digits: 42 gives frame_00042.jpg, and 123456
    // keeps all six digits. The longest int, with its sign, needs 22 bytes including the
    // terminator, so the 32-byte buffer holds any value.
    std::snprintf(fileName, sizeof fileName, "frame_%.5d.jpg", project.currentProjectNumber);
    const std::string path = program::Settings().installFolder + "/MyFrames/" + fileName;
    // Cleared before the file is looked for, so a missing or undecodable picture leaves an empty
    // preview instead of the one from an earlier load.
    project.projectPreview = SkinImage();
    // No picture yet is the normal state before the first project is saved.
    if (!platform::FileExists(path)) return;
    platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(path);
    if (picture) {
        project.projectPreview = picture.TakeValue();
    } else {
        // A picture that can't be decoded is only reported; the preview stays empty and LoadSkin
        // goes on with the buttons.
        std::fprintf(stderr, "quillory: the current project's picture %s: %s\n", path.c_str(),
                     picture.ErrorMessage().c_str());
    }
}

}  // namespace

// Images are requested by file name alone, without the group. Back.png is listed in four groups
// and is therefore loaded four times, into four separate slots.
void LoadSkin() {
    std::array<SkinImage, std::size(SkinNames)>& images = SkinImages();
    // Opened before the first image is requested and closed after the last, so both loops below
    // can draw on it.
    archive::OpenPackArchive("GameArt", "qy_00.qy8");
    for (std::size_t i = 0; i < SharedImageCount; ++i) {
        // The table holds string_view names, which don't convert to std::string implicitly, hence
        // the explicit construction.
        images[i] = archive::LoadAssetImage(std::string(SkinNames[i].name));
    }
    // Fills no skin slot: the preview goes to the project state and comes from the install
    // folder's MyFrames, not from the skin.
    LoadProjectPreview();
    for (std::size_t i = SharedImageCount; i < std::size(SkinNames); ++i) {
        images[i] = archive::LoadAssetImage(std::string(SkinNames[i].name));
    }
    archive::CloseAllPackArchives();
}

// Scans the table once for an exact, case-sensitive name. A match in the caller's own group wins
// at once; a shared match is only remembered, so a screen can override a shared image by listing
// the same name. For Options and "Back.png" the three earlier Back.png entries of other groups are
// passed over; for Options and "loading.png" the scan runs to the end and returns shared slot 5.
const SkinImage& FindSkinImage(SkinGroup group, std::string_view name) {
    // Static because the function returns a reference, which must stay valid after the call when
    // nothing matches.
    static const SkinImage none;
    const SkinImage* shared = nullptr;
    for (std::size_t i = 0; i < std::size(SkinNames); ++i) {
        if (SkinNames[i].name != name) continue;
        if (SkinNames[i].group == group) return SkinImages()[i];
        // Keeps the first shared match and goes on scanning, since the group's own entry may come
        // later in the table.
        if (SkinNames[i].group == Shared && shared == nullptr) shared = &SkinImages()[i];
    }
    return shared != nullptr ? *shared : none;
}

// A view of the constant table itself, so it stays valid for the whole run and can be used before
// LoadSkin.
std::span<const SkinImageName> SkinImageNames() { return SkinNames; }

}  // namespace ui

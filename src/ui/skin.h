// The skin: every image the screens are drawn from, loaded once by LoadSkin and kept for the
// rest of the run. Images are found by the group that owns them and their file name, so a
// screen's button table names its images exactly as the skin files are called. Each screen
// with a Back button has its own pair of Back images; "loading.png" and the backgrounds are
// shared by all. A name that failed to load, or that the skin does not list, is an empty
// image that draws nothing.
#pragma once

#include <span>
#include <string_view>

#include "imaging/image.h"

namespace ui {

using SkinImage = imaging::Image;

// Whose images a name refers to. Shared holds the backgrounds and overlays, which every
// screen finds as well as its own images.
enum class SkinGroup { Shared, MainMenu, Workspace, FrameBrowser, ProjectBrowser, Options, TextPopup };

// Loads, in this order: the skin archive "GameArt/qy_00.qy8" (loose files in "GameArt" serve
// any name it lacks, or all names when it is missing), the backgrounds and overlays,
// "KVCurrentProject" into currentProjectNumber with the ProjectPreview from
// "MyFrames/frame_%.5d.jpg", the button images screen by screen (each normal image followed
// by its pressed one), and finally closes all archives. Loading again replaces every image.
void LoadSkin();

// The image of that name in the group, else in Shared; an empty image when neither has it.
const SkinImage& FindSkinImage(SkinGroup group, std::string_view name);

// Every image the skin lists, in loading order, with its group (for tests and tools).
struct SkinImageName {
    SkinGroup group;
    std::string_view name;
};
std::span<const SkinImageName> SkinImageNames();

}  // namespace ui

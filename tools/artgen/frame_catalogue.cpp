/*
 * Builds the constant tables the generator reads: the frame groups, with frames taken from the
 * per-group functions, and the art folders with their pixel sizes. Each table is built on its
 * function's first call and then shared by reference.
 */
#include "frame_catalogue.h"

namespace artgen {

const std::vector<FrameGroupDesign>& FrameCatalogue() {
    // The three tag numbers are zero-based positions in that group's own frame list.
    static const std::vector<FrameGroupDesign> kCatalogue = {
        // clang-format off
        {"Natural Wood", "Solid wood, hand finished", NaturalWoodFrames(), {5, 6, 0}, 0xe9dcc6},
        {"Gilded and Ornate", "Gold and silver leaf, carved", GildedOrnateFrames(), {1, 3, 0}, 0x6f2b35},
        {"Modern Gallery", "Slim frames, museum mats", ModernGalleryFrames(), {2, 7, 0}, 0xdfe3e6},
        {"Playful Kids", "Bright, bold and fun", PlayfulKidsFrames(), {4, 3, 2}, 0xbfe3f2},
        {"Seasons and Celebrations", "For every time of year", CelebrationFrames(), {1, 7, 5}, 0xd9e8cf},
        // clang-format on
    };
    return kCatalogue;
}

const std::vector<ArtFolder>& ArtFolders() {
    static const std::vector<ArtFolder> kFolders = {
        {"8X10", 1200, 1500},
        {"10X8", 1500, 1200},
        {"4X6", 600, 900},
        {"6X4", 900, 600},
    };
    return kFolders;
}

}  // namespace artgen

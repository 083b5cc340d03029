#include "frame_catalogue.h"

namespace artgen {

const std::vector<FrameGroupDesign>& FrameCatalogue() {
    static const std::vector<FrameGroupDesign> kCatalogue = {
        {"Natural Wood", "Solid wood, hand finished", NaturalWoodFrames(), {5, 6, 0}},
        {"Gilded and Ornate", "Gold and silver leaf, carved", GildedOrnateFrames(), {1, 3, 0}},
        {"Modern Gallery", "Slim frames, museum mats", ModernGalleryFrames(), {2, 7, 0}},
        {"Playful Kids", "Bright, bold and fun", PlayfulKidsFrames(), {4, 3, 2}},
        {"Seasons and Celebrations", "For every time of year", CelebrationFrames(), {1, 7, 5}},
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

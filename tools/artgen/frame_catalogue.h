// The sample frame library: the groups, their folder names and their frames in the order the
// generator writes them. A frame design draws itself into a FrameRaster of any proportions;
// the generator runs every design once for each art folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_raster.h"

namespace artgen {

struct FrameDesign {
    std::string name;  // the entry name without ".png"
    void (*draw)(FrameRaster& raster);
};

struct FrameGroupDesign {
    std::string folder;   // the group's folder name, shown on its tag
    std::string tagline;  // a few words for the tag
    std::vector<FrameDesign> frames;
    std::vector<int> tagFrames;     // the three frames the tag shows, back to front
    std::uint32_t wall = 0xf3efe7;  // the tag's wall colour, 0xRRGGBB
};

// Each group's frames, one file per group.
std::vector<FrameDesign> NaturalWoodFrames();
std::vector<FrameDesign> GildedOrnateFrames();
std::vector<FrameDesign> ModernGalleryFrames();
std::vector<FrameDesign> PlayfulKidsFrames();
std::vector<FrameDesign> CelebrationFrames();

const std::vector<FrameGroupDesign>& FrameCatalogue();

// The four art folders with the pixel size the generator draws for each (150 pixels per
// inch of the folder's print size).
struct ArtFolder {
    const char* name;
    int width;
    int height;
};
const std::vector<ArtFolder>& ArtFolders();

}  // namespace artgen

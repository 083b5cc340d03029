// Images from pack archive entries and loose asset files. An entry is decoded from memory,
// never through a file on disk, and comes back one column narrower than the decoded
// picture (its last column dropped), as every archive image of this program always has. A loose
// file from "GameArt" comes back at full width. The caller owns the image; an empty one means
// there is nothing to draw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace archive {

struct ExtractedImage {
    bool entryFound = false;  // some open archive holds the entry (even if it did not decode)
    imaging::Image image;     // empty when not found, not decodable, or nothing was left to copy
};

// Looks `entryName` up in the open archives, reads it whole and decodes it from memory; no
// file is written.
ExtractedImage ExtractEntryImage(std::string_view entryName);

// An entry's bytes as ExtractEntryImage decodes them: the one-column-narrower copy, or an empty
// image. Touches no archive, so a caller may read entries in turn (ReadWholePackEntry) and
// decode them on several threads.
imaging::Image DecodeEntryImage(const std::vector<std::uint8_t>& bytes, std::string_view entryName);

// The entry `name` from the open archives (through ExtractEntryImage); when no open archive holds
// it, the loose file "GameArt/<name>" in the install folder, unchanged.
imaging::Image LoadAssetImage(const std::string& name);

}  // namespace archive

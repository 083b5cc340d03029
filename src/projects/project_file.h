// The project file: a creation's kept fields in exactly 29012 bytes, little-endian, with no
// signature, version or checksum. An 812-byte ProjectHeader comes first, then the 25 caption
// records of 1128 bytes each, slot 0 first, byte for byte including their reserved bytes.
// Reading refuses a damaged file with the reason: a size other than 29012 bytes, a header text
// without a terminating zero within its width, a print format that is none of the eight, a
// scale or angle that is not a finite number. Writing zero-fills every text after its
// terminator, so the same creation always gives the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "model/composition.h"
#include "platform/files.h"
#include "platform/result.h"

namespace projects {

constexpr std::size_t ProjectHeaderBytes = 812;
constexpr std::size_t TextObjectBytes = 1128;
constexpr std::size_t ProjectFileBytes = ProjectHeaderBytes + model::CaptionSlots * TextObjectBytes;
static_assert(ProjectFileBytes == 29012);

// Widths of the header's text fields, terminating zero included.
constexpr std::size_t FrameNameFieldBytes = 255;
constexpr std::size_t PhotoFileFieldBytes = 257;
constexpr std::size_t GroupNameFieldBytes = 256;

// The header as its fields, in file order (offsets in the comments). Texts are the bytes
// before the terminating zero, kept as they are (UTF-8, or Windows-1252 in older files).
struct ProjectHeader {
    std::string frameName;            //   0: entry name of the frame in its group's packs; "" = no frame
    std::string photoFile;            // 255: full path of the photo; "" = no photo
    std::int32_t printFormat = 16;    // 512: a PrintFormat code
    std::int32_t photoOffsetX = 0;    // 516: canvas pixels
    std::int32_t photoOffsetY = 0;    // 520: canvas pixels
    float photoScale = 1.0f;          // 524: the composition's double narrowed to float
    std::int32_t frameIndex = -1;     // 528: row in the group's frame list; -1 = no frame
    std::int32_t matteRed = 0;        // 532: 0..255, the matte colour's low byte
    std::int32_t matteGreen = 0;      // 536: its second byte
    std::int32_t matteBlue = 0;       // 540: its third byte
    std::string groupName;            // 544: folder of the frame group; "" = no frame
    std::int32_t flipHorizontal = 0;  // 800: 1 when the photo is shown mirrored left to right
    std::int32_t flipVertical = 0;    // 804: 1 when mirrored top to bottom
    float photoAngle = 0.0f;          // 808: degrees, bit for bit
};

struct ProjectFile {
    ProjectHeader header;
    std::array<model::TextObject, model::CaptionSlots> captions{};
};

// The file's 29012 bytes. A text longer than its field allows (the composition never holds
// one) is cut at a character boundary so that its terminator still fits.
platform::Bytes WriteProjectFile(const ProjectFile& project);

// The project in `bytes`, or why they are no project file.
platform::Result<ProjectFile> ReadProjectFile(std::span<const std::uint8_t> bytes);
// The first of its checks, for a file's size before the file is read.
platform::Result<void> CheckProjectFileSize(std::uint64_t size);

// The kept fields of a composition, as a save stores them.
ProjectFile ProjectFromComposition(const model::Composition& composition);

// Sets the composition's kept fields from a project that ReadProjectFile accepted: the texts,
// the format code (the canvas is not placed here), the placement, the flags as 0 or 1, the
// matte from the low byte of each component and the 25 caption records. No image is touched.
void ApplyProjectFields(const ProjectFile& project, model::Composition& composition);

}  // namespace projects

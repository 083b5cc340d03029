// JPEG decoding in pieces of restart intervals: a file that can be cut there gives exactly
// the pixels of one decoder going row by row, at every shrink factor, orientation and kind of
// colour; a file that cannot (smooth upsampling, intervals that are not whole MCU rows, one
// interval, progressive scans, a file too large to read whole) and a damaged or cut-off file
// go row by row and end as before.
// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/imaging_internal.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/imaging/picture_fixtures.h"

namespace {

using imaging::Image;

enum class Colours { Rgb, Grey, Cmyk };

struct JpegKind {
    int width = 640;
    int height = 424;
    Colours colours = Colours::Rgb;
    int lumaSampling[2] = {2, 2};  // h, v of the first component (4:2:0 by default)
    int restartRows = 1;           // MCU rows per restart interval; 0: restart_interval in MCUs below
    unsigned restartMcus = 0;
    bool progressive = false;
    int orientation = 0;      // an Exif block when above 0
    std::size_t padding = 0;  // bytes of APP2 blocks before the scan, to push it past the first read
};

// A JPEG of fine detail (so that every interval holds real data) as `kind` says.
std::vector<std::uint8_t> MakeJpeg(const JpegKind& kind) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(kind.width);
    info.image_height = static_cast<JDIMENSION>(kind.height);
    const int channels = kind.colours == Colours::Grey ? 1 : kind.colours == Colours::Cmyk ? 4 : 3;
    info.input_components = channels;
    info.in_color_space = kind.colours == Colours::Grey   ? JCS_GRAYSCALE
                          : kind.colours == Colours::Cmyk ? JCS_CMYK
                                                          : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.comp_info[0].h_samp_factor = kind.colours == Colours::Grey ? 1 : kind.lumaSampling[0];
    info.comp_info[0].v_samp_factor = kind.colours == Colours::Grey ? 1 : kind.lumaSampling[1];
    info.restart_in_rows = kind.restartRows;
    info.restart_interval = kind.restartMcus;
    if (kind.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (kind.orientation > 0) {
        std::vector<std::uint8_t> block = fixtures::ExifOrientationBlock(kind.orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, block.data(), static_cast<unsigned>(block.size()));
    }
    for (std::size_t written = 0; written < kind.padding; written += 60000) {
        const std::vector<std::uint8_t> block(60000, 0x5A);
        jpeg_write_marker(&info, JPEG_APP0 + 2, block.data(), static_cast<unsigned>(block.size()));
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kind.width) * static_cast<std::size_t>(channels));
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < kind.width; ++x) {
            const std::uint32_t colour =
                fixtures::PatternColour(x, y) ^ static_cast<std::uint32_t>((x * 7919) ^ (y * 104729));
            for (int c = 0; c < channels; ++c)
                row[static_cast<std::size_t>(x * channels + c)] = static_cast<std::uint8_t>(colour >> (8 * c));
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

Image Wrapped(const imaging::JpegResult& result) { return imaging::ImageFromSurface(result.surface); }

struct Decoded {
    imaging::JpegResult inPieces;  // DecodeJpeg's
    Image pieces;
    Image rowByRow;
    std::string rowByRowFailure;
};

Decoded DecodeBothWays(const std::vector<std::uint8_t>& bytes, int minimumLongSide) {
    Decoded decoded;
    decoded.inPieces = imaging::DecodeJpeg(bytes.data(), bytes.size(), nullptr, minimumLongSide);
    decoded.pieces = Wrapped(decoded.inPieces);
    const imaging::JpegResult reference = imaging::DecodeJpegRowByRow(bytes.data(), bytes.size(), minimumLongSide);
    decoded.rowByRow = Wrapped(reference);
    decoded.rowByRowFailure = reference.failure;
    return decoded;
}

TEST(JpegReader, RestartIntervalsDecodeInPiecesToThePixelsOfOneDecoder) {
    struct Case {
        const char* name;
        JpegKind kind;
        int minimumLongSide;  // 0: full size; 320 of 640: half; 160: a quarter; 80: an eighth
        bool inPieces;
    };
    const Case cases[] = {
        {"4:2:0 at full size upsamples smoothly across rows", {}, 0, false},
        {"4:2:0 at half size", {}, 320, true},
        {"4:2:0 at a quarter", {}, 160, true},
        {"4:2:0 at an eighth", {}, 80, true},
        {"4:2:0, odd sizes, half", {.width = 642, .height = 418}, 321, true},
        {"4:4:4 at full size, 3 MCU rows an interval", {.lumaSampling = {1, 1}, .restartRows = 3}, 0, true},
        {"4:2:2 at half size upsamples across columns", {.lumaSampling = {2, 1}}, 320, false},
        {"grey at full size", {.colours = Colours::Grey}, 0, true},
        {"CMYK at full size", {.colours = Colours::Cmyk, .lumaSampling = {1, 1}}, 0, true},
        {"turned a quarter (orientation 6), half", {.orientation = 6}, 320, true},
        {"mirrored (orientation 2), half", {.orientation = 2}, 320, true},
        {"intervals of 7 MCUs, not whole rows", {.restartRows = 0, .restartMcus = 7}, 320, false},
        {"one interval for the whole picture", {.restartRows = 27}, 320, false},
        {"no restarts", {.restartRows = 0}, 320, false},
        {"progressive", {.progressive = true}, 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = DecodeBothWays(MakeJpeg(c.kind), c.minimumLongSide);
        ASSERT_FALSE(decoded.rowByRow.Empty());
        EXPECT_EQ(decoded.inPieces.pieces, c.inPieces);
        EXPECT_TRUE(fixtures::SameBytes(decoded.pieces, decoded.rowByRow));
    }
}

// From a file, as a decode from a file reads it: a first piece, then the rest on demand. A
// file whose headers outgrow that piece still decodes in pieces; one larger than 64 MiB (here
// by what follows its end marker, which no decoder reads) goes row by row, never read whole.
TEST(JpegReader, FromAFileThePiecesTakeWhatTheHeadersReadAndNoHugeFile) {
    const fixtures::TempFolder folder;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool inPieces;
    };
    std::vector<Case> cases = {{"headers past the first read", MakeJpeg({.padding = 150000}), true}};
    std::vector<std::uint8_t> huge = MakeJpeg({});
    huge.resize((std::size_t{64} << 20) + 1, 0);
    cases.push_back({"a file of 64 MiB and a byte", std::move(huge), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("photo.jpg", c.bytes);
        platform::Result<platform::ContentFile> file =
            platform::OpenContentFile(folder.File("photo.jpg"), c.bytes.size());
        ASSERT_TRUE(file.Ok());
        std::vector<std::uint8_t> head(64 * 1024);
        ASSERT_EQ(file.Value().Read(head.data(), head.size()).Value(), head.size());
        const imaging::JpegResult fromFile = imaging::DecodeJpeg(head.data(), head.size(), &file.Value(), 320);
        const Image decoded = Wrapped(fromFile);
        EXPECT_EQ(fromFile.pieces, c.inPieces);
        const Image reference = Wrapped(imaging::DecodeJpegRowByRow(c.bytes.data(), c.bytes.size(), 320));
        ASSERT_FALSE(reference.Empty());
        EXPECT_TRUE(fixtures::SameBytes(decoded, reference));
    }
}

// The restart markers of a file our encoder-like writer made, by offset.
std::vector<std::size_t> RestartMarkerOffsets(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7) offsets.push_back(i);
    }
    return offsets;
}

TEST(JpegReader, DamagedOrCutOffFilesGoRowByRowAndEndAsBefore) {
    const std::vector<std::uint8_t> good = MakeJpeg({});
    const std::vector<std::size_t> markers = RestartMarkerOffsets(good);
    ASSERT_GT(markers.size(), 8u);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<std::uint8_t> bytes = good;
        bytes[markers[3] + 1] = 0xD6;  // RST6 where RST3 belongs
        cases.push_back({"a restart marker out of its order", bytes});
    }
    {
        std::vector<std::uint8_t> bytes = good;
        for (std::size_t i = markers[5] + 10; i < markers[5] + 40; ++i)
            bytes[i] = static_cast<std::uint8_t>(bytes[i] * 37 + 11) & 0xFE;
        cases.push_back({"garbage inside an interval", bytes});
    }
    {
        std::vector<std::uint8_t> bytes = good;
        bytes[markers[2]] = 0x00;  // the marker becomes data
        cases.push_back({"a restart marker missing", bytes});
    }
    cases.push_back(
        {"cut off in the middle of the scan",
         std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(markers[6] + 5))});
    cases.push_back({"cut off before its end marker", std::vector<std::uint8_t>(good.begin(), good.end() - 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = DecodeBothWays(c.bytes, 320);
        EXPECT_FALSE(decoded.inPieces.pieces);
        EXPECT_EQ(decoded.inPieces.failure, decoded.rowByRowFailure);
        EXPECT_EQ(decoded.pieces.Empty(), decoded.rowByRow.Empty());
        EXPECT_TRUE(decoded.rowByRow.Empty() || fixtures::SameBytes(decoded.pieces, decoded.rowByRow));
    }
}

}  // namespace

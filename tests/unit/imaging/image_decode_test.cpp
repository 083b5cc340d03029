// Decoding what a person or a pack may hand the program: only JPEG, PNG, BMP and TIFF are
// read, told from their bytes; special files, oversized claims and cut-off files are refused
// at once and within a small amount of memory; photos come out upright by their orientation.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "imaging/image.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/imaging/picture_fixtures.h"

namespace {

using imaging::Image;

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// A 1 x 1 GIF that gdk-pixbuf itself would read.
const std::vector<std::uint8_t> TinyGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                           0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                           0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                           0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

void Put32BigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A small real PNG whose first chunk after the header claims `length` bytes it does not have.
std::vector<std::uint8_t> PngWithHugeChunk(const char* type, std::uint32_t length) {
    std::vector<std::uint8_t> png = fixtures::EncodeWithPixbuf(8, 8, "png", false);
    std::vector<std::uint8_t> bytes(png.begin(), png.begin() + 33);  // signature and IHDR
    bytes.resize(bytes.size() + 8);
    Put32BigEndian(bytes, 33, length);
    std::memcpy(bytes.data() + 37, type, 4);
    bytes.resize(bytes.size() + 4096, 0x55);
    return bytes;
}

// A real JPEG whose frame header is made to claim width x height.
std::vector<std::uint8_t> JpegClaiming(int width, int height) {
    std::vector<std::uint8_t> bytes = fixtures::CornerPhotoJpeg(32, 32, 0);
    for (std::size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xC0) {
            bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<std::uint8_t>(height);
            bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return bytes;
}

template <typename T>
std::vector<T> Head(const std::vector<T>& bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size()))};
}

constexpr long MemoryBoundKiB = 64 * 1024;  // far below what any of these files claims

TEST(ImageDecodeInput, WhatIsNotAPictureToReadIsRefusedAtOnceWithItsReason) {
    fixtures::TempFolder folder;
    const std::vector<std::uint8_t> jpeg = fixtures::CornerPhotoJpeg(64, 64, 0);
    const std::vector<std::uint8_t> bmp = fixtures::EncodeWithPixbuf(64, 64, "bmp", false);
    const std::vector<std::uint8_t> png = fixtures::EncodeWithPixbuf(64, 64, "png", false);
    // gdk-pixbuf's loader would take memory for the info header's claimed length first.
    std::vector<std::uint8_t> bmpHugeHeader = bmp;
    for (int i = 0; i < 4; ++i) bmpHugeHeader[14 + i] = 0x8A;
    // ... and for the colour table's claimed count of colours (here 4,024,565,956).
    std::vector<std::uint8_t> bmpHugePalette = bmp;
    bmpHugePalette[28] = 8;  // bits per pixel
    const std::uint8_t colourCount[] = {0xC4, 0x00, 0xE2, 0xEF};
    std::copy(std::begin(colourCount), std::end(colourCount), bmpHugePalette.begin() + 46);
    std::vector<std::uint8_t> tiffClaiming = fixtures::CornerPhotoTiff(4, 4, 1);
    for (std::size_t sideAt : {18, 30}) {  // the values of its width and height entries
        tiffClaiming[sideAt] = 20000 & 0xFF;
        tiffClaiming[sideAt + 1] = 20000 >> 8;
    }
    std::vector<std::uint8_t> pngWithoutHeader = png;
    std::memcpy(pngWithoutHeader.data() + 12, "tEXt", 4);
    std::vector<std::uint8_t> pngClaiming = png;
    Put32BigEndian(pngClaiming, 16, 20000);
    Put32BigEndian(pngClaiming, 20, 20000);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    const std::string notOurs = "is not a JPEG, PNG, BMP or TIFF picture";
    const std::vector<Case> cases = {
        {"huge.svg",
         Text("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\">"
              "<filter id=\"b\"><feGaussianBlur stdDeviation=\"900\"/></filter>"
              "<rect width=\"100000\" height=\"100000\" filter=\"url(#b)\"/></svg>"),
         notOurs},
        {"tiny.gif", TinyGif, notOurs},
        {"red.xpm", Text("/* XPM */\nstatic char * red[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n"), notOurs},
        {"icon.ico", {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0}, notOurs},
        {"cut.jpg", Head(jpeg, jpeg.size() / 2), "the file ends before the picture does"},
        {"header-only.jpg", Head(jpeg, 200), "the file ends before the picture does"},
        {"cut.bmp", Head(bmp, bmp.size() / 2), "the file ends before the picture does"},
        {"cut.png", Head(png, png.size() / 2), "the file ends before the picture does"},
        {"huge-text-chunk.png", PngWithHugeChunk("tEXt", 0x7FFFFFF0u), "could not be read"},
        {"huge-data-chunk.png", PngWithHugeChunk("IDAT", 0x7FFFFFF0u), "could not be read"},
        {"huge-header.bmp", bmpHugeHeader, "its header claims to be 2324335242 bytes long"},
        {"huge-palette.bmp", bmpHugePalette, "its colour table is said to be longer than the file"},
        {"claims-400-megapixels.jpg", JpegClaiming(20000, 20000), "20000 x 20000 pixels, larger than"},
        {"claims-400-megapixels.png", pngClaiming, "20000 x 20000 pixels, larger than"},
        {"claims-400-megapixels.tif", tiffClaiming, "20000 x 20000 pixels, larger than"},
        {"no-header.png", pngWithoutHeader, "it does not begin with its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        fixtures::BoundedRun run = fixtures::RunInChild([&] {
            platform::Result<Image> decoded = Image::DecodeFile(folder.File(c.name));
            return decoded.Ok() ? std::string() : decoded.ErrorMessage();
        });
        ASSERT_TRUE(run.ended);
        EXPECT_NE(run.message.find(c.reason), std::string::npos) << run.message;
        EXPECT_NE(run.message.find(c.name), std::string::npos) << run.message;
        if (fixtures::PeakMemoryMeasurable) {
            // From memory (a pack's entry) the same refusal.
            EXPECT_LT(run.peakGrowthKiB, MemoryBoundKiB);
        }
        platform::Result<Image> fromMemory = Image::DecodeMemory(c.bytes.data(), c.bytes.size());
        ASSERT_FALSE(fromMemory.Ok());
        EXPECT_NE(fromMemory.ErrorMessage().find(c.reason), std::string::npos) << fromMemory.ErrorMessage();
    }
    // The refused files are as they were.
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::file_size(folder.File(c.name)), c.bytes.size());
}

TEST(ImageDecodeInput, SpecialFilesAndHugeFilesAreRefusedWithoutReadingThem) {
    fixtures::TempFolder folder;
    ASSERT_EQ(mkfifo(folder.File("photo-fifo.jpg").c_str(), 0600), 0);
    fixtures::WriteSparseFile(folder.File("sparse-1GiB.jpg"), imaging::MaximumImageFileBytes);
    fixtures::WriteSparseFile(folder.File("sparse-over.png"), imaging::MaximumImageFileBytes + 1);
    std::filesystem::create_directory(folder.File("folder.png"));
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder.File("photo-fifo.jpg"), "it is a pipe (FIFO), not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {folder.File("folder.png"), "it is a folder, not a file"},
        {folder.File("sparse-1GiB.jpg"), "is not a JPEG, PNG, BMP or TIFF picture"},
        {folder.File("sparse-over.png"), "bytes long, more than the"},
        {folder.File("missing.jpg"), "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (int shrunk : {0, 1}) {
            fixtures::BoundedRun run = fixtures::RunInChild([&] {
                platform::Result<Image> decoded =
                    shrunk ? Image::DecodeFileShrunk(c.path, 100) : Image::DecodeFile(c.path);
                return decoded.Ok() ? std::string() : decoded.ErrorMessage();
            });
            ASSERT_TRUE(run.ended) << "the decode did not end";
            EXPECT_NE(run.message.find(c.reason), std::string::npos) << run.message;
            EXPECT_NE(run.message.find("The picture \"" + c.path + "\" could not be read: "), std::string::npos)
                << run.message;
            if (fixtures::PeakMemoryMeasurable) {
                EXPECT_LT(run.peakGrowthKiB, MemoryBoundKiB);
            }
        }
    }
    struct stat status {};
    ASSERT_EQ(stat(folder.File("photo-fifo.jpg").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The corners of the upright picture, top left, top right, bottom left, bottom right, for each
// orientation of a photo stored red, green, blue, yellow.
struct OrientationCase {
    int orientation;
    std::array<std::uint32_t, 4> corners;
    bool turned;  // width and height trade places
};
using namespace fixtures;
const OrientationCase Orientations[] = {
    {1, {CornerRed, CornerGreen, CornerBlue, CornerYellow}, false},
    {2, {CornerGreen, CornerRed, CornerYellow, CornerBlue}, false},  // mirrored left to right
    {3, {CornerYellow, CornerBlue, CornerGreen, CornerRed}, false},  // half a turn
    {4, {CornerBlue, CornerYellow, CornerRed, CornerGreen}, false},  // mirrored top to bottom
    {5, {CornerRed, CornerBlue, CornerGreen, CornerYellow}, true},   // mirrored across the diagonal
    {6, {CornerBlue, CornerRed, CornerYellow, CornerGreen}, true},   // a quarter turn clockwise
    {7, {CornerYellow, CornerGreen, CornerBlue, CornerRed}, true},   // across the other diagonal
    {8, {CornerGreen, CornerYellow, CornerRed, CornerBlue}, true},   // a quarter turn anticlockwise
};

void ExpectCorners(const Image& image, const std::array<std::uint32_t, 4>& corners) {
    const int right = image.Width() - 3;
    const int bottom = image.Height() - 3;
    EXPECT_TRUE(IsCorner(image.PixelAt(2, 2), corners[0])) << std::hex << image.PixelAt(2, 2);
    EXPECT_TRUE(IsCorner(image.PixelAt(right, 2), corners[1])) << std::hex << image.PixelAt(right, 2);
    EXPECT_TRUE(IsCorner(image.PixelAt(2, bottom), corners[2])) << std::hex << image.PixelAt(2, bottom);
    EXPECT_TRUE(IsCorner(image.PixelAt(right, bottom), corners[3])) << std::hex << image.PixelAt(right, bottom);
}

TEST(ImageDecodeOrientation, EveryOrientationOfAJpegOrATiffDecodesUpright) {
    fixtures::TempFolder folder;
    for (const OrientationCase& c : Orientations) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const std::vector<std::uint8_t> bytes = CornerPhotoJpeg(64, 32, c.orientation);
        platform::Result<Image> fromMemory = Image::DecodeMemory(bytes.data(), bytes.size());
        ASSERT_TRUE(fromMemory.Ok()) << fromMemory.ErrorMessage();
        EXPECT_EQ(fromMemory.Value().Width(), c.turned ? 32 : 64);
        EXPECT_EQ(fromMemory.Value().Height(), c.turned ? 64 : 32);
        ExpectCorners(fromMemory.Value(), c.corners);

        // Shrunk on load by 8 (the factor divides the sides as stored), then turned the same way.
        const std::string name = "photo-" + std::to_string(c.orientation) + ".jpg";
        folder.Write(name, CornerPhotoJpeg(1600, 1200, c.orientation));
        platform::Result<Image> shrunk = Image::DecodeFileShrunk(folder.File(name), 150);
        ASSERT_TRUE(shrunk.Ok()) << shrunk.ErrorMessage();
        EXPECT_EQ(shrunk.Value().Width(), c.turned ? 150 : 200);
        EXPECT_EQ(shrunk.Value().Height(), c.turned ? 200 : 150);
        ExpectCorners(shrunk.Value(), c.corners);
    }
    // A TIFF's own orientation tag turns it the same way.
    for (const OrientationCase& c : Orientations) {
        SCOPED_TRACE("TIFF orientation " + std::to_string(c.orientation));
        const std::vector<std::uint8_t> bytes = CornerPhotoTiff(40, 20, c.orientation);
        platform::Result<Image> decoded = Image::DecodeMemory(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
        EXPECT_EQ(decoded.Value().Width(), c.turned ? 20 : 40);
        ExpectCorners(decoded.Value(), c.corners);
    }
    // A damaged or absent orientation leaves the picture as stored.
    for (int tag : {0, 9, 255}) {
        const std::vector<std::uint8_t> bytes = CornerPhotoJpeg(64, 32, tag);
        platform::Result<Image> decoded = Image::DecodeMemory(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded.Ok());
        EXPECT_EQ(decoded.Value().Width(), 64);
        ExpectCorners(decoded.Value(), Orientations[0].corners);
    }
}

TEST(ImageDecodeHeader, TellsFormatSizeOrientationAndMemoryFromTheFirstBytes) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        imaging::PictureFormat format;
        int width;  // as stored
        int height;
        int orientation;
    };
    const Case cases[] = {
        {CornerPhotoJpeg(40, 24, 6), imaging::PictureFormat::Jpeg, 40, 24, 6},
        {CornerPhotoJpeg(40, 24, 0), imaging::PictureFormat::Jpeg, 40, 24, 1},
        {CornerPhotoTiff(40, 24, 8), imaging::PictureFormat::Tiff, 40, 24, 8},
        {fixtures::EncodeWithPixbuf(40, 24, "png", true), imaging::PictureFormat::Png, 40, 24, 1},
        {fixtures::EncodeWithPixbuf(40, 24, "bmp", false), imaging::PictureFormat::Bmp, 40, 24, 1},
        {fixtures::EncodeWithPixbuf(40, 24, "tiff", true), imaging::PictureFormat::Tiff, 40, 24, 1},
        {TinyGif, imaging::PictureFormat::Unknown, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const imaging::PictureHeader header = imaging::ReadPictureHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.orientation, c.orientation);
        // The upright size is the size the decode gives.
        if (platform::Result<Image> decoded = Image::DecodeMemory(c.bytes.data(), c.bytes.size())) {
            EXPECT_EQ(header.UprightWidth(), decoded.Value().Width());
            EXPECT_EQ(header.UprightHeight(), decoded.Value().Height());
        }
        const std::uint64_t estimate = imaging::DecodeMemoryEstimate(c.bytes.data(), c.bytes.size());
        // At least the pixels and the bytes; for what is refused, the bytes alone.
        EXPECT_GE(estimate, c.bytes.size() + std::uint64_t{4} * c.width * c.height);
        if (c.format == imaging::PictureFormat::Unknown) {
            EXPECT_EQ(estimate, c.bytes.size());
        }
    }
    // A header that claims more than the budget is refused before decoding: it costs its bytes.
    const std::vector<std::uint8_t> claiming = JpegClaiming(20000, 20000);
    EXPECT_EQ(imaging::DecodeMemoryEstimate(claiming.data(), claiming.size()), claiming.size());
}

}  // namespace

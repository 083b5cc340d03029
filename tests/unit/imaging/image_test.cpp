// Image: decoding each format from memory and from a file, refusing what does not decode or
// is too large, thumbnails, copies of an area, views of rows, blank bitmaps and the two mirrors.
#include "imaging/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "imaging/graphics.h"
#include "unit/imaging/imaging_fixtures.h"

namespace {

using fixtures::ChannelDistance;
using fixtures::PatternColour;
using imaging::Image;

// A 24-bit BMP header claiming `width` x `height` with no pixel data after it.
std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height) {
    // The header is 54 bytes: a 14-byte file header, then a 40-byte info header. Starting from
    // zeros leaves the fields not set below, compression among them, at 0.
    std::vector<std::uint8_t> bytes(54, 0);
    auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
        // BMP stores its numbers low byte first, so the value is written byte by byte whatever the
        // byte order of the machine. A width of 40000 (0x9C40) becomes 40 9C 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The file size field says 102 bytes, which must agree with the resize at the end of the
    // function.
    put32(2, 54 + 3 * 16);
    // Offset at which the pixel data starts, straight after both headers.
    put32(10, 54);
    // Size of the info header; it tells a reader which layout the following fields have.
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits per pixel
    // Growing the vector keeps the header and adds 48 grey bytes, enough for 16 pixels. The
    // claimed sizes need far more: 40000 x 2 alone would take 240000 bytes.
    bytes.resize(54 + 3 * 16, 0x80);
    return bytes;
}

// Number of this process's open descriptors that refer to `path`.
int OpenDescriptorsOn(const std::string& path) {
    int count = 0;
    std::error_code ignored;
    // The links in /proc/self/fd show resolved paths, so `path` is resolved too; otherwise a
    // temporary folder reached through a symbolic link would never match. If it cannot be
    // resolved, `wanted` is empty and nothing is counted, so the file must still exist when this
    // is called.
    std::filesystem::path wanted = std::filesystem::canonical(path, ignored);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor may close between listing and reading, so an unreadable link is skipped
        // rather than thrown as an exception. The iterator's own descriptor refers to the fd
        // folder and does not match a picture file.
        std::error_code error;
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target == wanted) ++count;
    }
    return count;
}

// One row of the decoding tests. A tolerance above 0 does more than widen the comparison: it also
// selects the flat-block picture and skips the pixels near block edges.
struct FormatCase {
    const char* type;
    // Encodes a fourth channel and makes every third column translucent.
    bool alpha;
    int tolerance;  // per channel; JPEG is lossy
};

// The body below runs once for each FormatCase listed in INSTANTIATE_TEST_SUITE_P.
class DecodeEachFormat : public testing::TestWithParam<FormatCase> {};

// Lossy JPEG gets a picture of flat 16 x 16 blocks, which it keeps close to exact.
std::uint32_t FixtureColour(const FormatCase& format, int x, int y) {
    // Integer division rounds down to the block's corner, so x = 37 gives 32 and columns 32 to 47
    // share one colour.
    if (format.tolerance > 0) return PatternColour(x / 16 * 16, y / 16 * 16);
    std::uint32_t colour = PatternColour(x, y);
    if (format.alpha && x % 3 == 0) colour = (colour & 0x00FFFFFF) | 0x80000000u;  // translucent columns
    return colour;
}

// The ASSERT macros return from this helper only, not from the test that called it. After a
// mismatch in the memory picture, the test still goes on to the file.
void ExpectFixturePixels(const Image& image, const FormatCase& format, int width, int height) {
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Inside blocks only for JPEG: its edges ring.
            if (format.tolerance > 0 && (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12)) continue;
            // Translucent pixels may be one off because premultiplied 8-bit storage loses
            // precision: channel 101 at alpha 128 is kept as 51, which stands for about 101.6.
            // Opaque pixels of a lossless format must match exactly.
            int allowed = format.tolerance + ((FixtureColour(format, x, y) >> 24) < 255 ? 1 : 0);
            int distance = ChannelDistance(image.PixelAt(x, y), FixtureColour(format, x, y));
            ASSERT_LE(distance, allowed) << format.type << " at " << x << "," << y;
        }
    }
}

TEST_P(DecodeEachFormat, FromMemoryAndFromFileGiveTheEncodedPicture) {
    const FormatCase& format = GetParam();
    auto colour = [&format](int x, int y) { return FixtureColour(format, x, y); };
    // 48 x 32 is a whole number of 16 x 16 blocks, three by two, so the JPEG picture has no
    // partial block at its right or bottom edge.
    std::vector<std::uint8_t> bytes = fixtures::EncodeWithPixbuf(48, 32, format.type, format.alpha, colour);

    platform::Result<Image> fromMemory = Image::DecodeMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(fromMemory.Ok()) << fromMemory.ErrorMessage();
    ExpectFixturePixels(fromMemory.Value(), format, 48, 32);

    fixtures::TempFolder folder;
    // The name has no extension, so it gives no hint of the format; the bytes have to.
    folder.Write("picture", bytes);
    platform::Result<Image> fromFile = Image::DecodeFile(folder.File("picture"));
    ASSERT_TRUE(fromFile.Ok()) << fromFile.ErrorMessage();
    ExpectFixturePixels(fromFile.Value(), format, 48, 32);
    // The decoded image keeps no hold on its file: it can be replaced or deleted at once.
    EXPECT_EQ(OpenDescriptorsOn(folder.File("picture")), 0);
}

// PNG appears with and without alpha, so both pixel layouts of one format are decoded. Only the
// JPEG row has a tolerance.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeEachFormat,
                         testing::Values(FormatCase{"png", true, 0}, FormatCase{"png", false, 0},
                                         FormatCase{"bmp", false, 0}, FormatCase{"tiff", true, 0},
                                         FormatCase{"jpeg", false, 6}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             // googletest needs a unique name for each case, and the suffix tells
                             // the two PNG rows apart: "pngWithAlpha" and "png".
                             return std::string(info.param.type) + (info.param.alpha ? "WithAlpha" : "");
                         });

TEST(ImageDecode, WhatDoesNotDecodeGivesTheReasonAndNoImage) {
    fixtures::TempFolder folder;
    std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    std::vector<std::uint8_t> png = fixtures::EncodeWithPixbuf(64, 64, "png", false);
    // Half of the file: the header is whole and the size is known, but the pixel data breaks off.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::vector<std::uint8_t> bmp = fixtures::EncodeWithPixbuf(64, 64, "bmp", false);
    // The PNG signature and header chunk take 33 bytes, so 60 bytes are enough to learn the size
    // but not to get the picture.
    std::vector<std::uint8_t> headerOnly(png.begin(), png.begin() + 60);
    folder.Write("text.jpg", text);
    folder.Write("truncated.png", truncated);
    folder.Write("header-only.png", headerOnly);
    folder.Write("truncated.bmp", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + bmp.size() / 2));
    // Write still creates the file when there are no bytes, so this is an existing file of length
    // 0, unlike missing.png.
    folder.Write("empty.png", {});

    struct Case {
        std::string path;
        // A fragment the message must contain. Where it is only the file's name, the wording of
        // the reason is left open.
        std::string reasonContains;
    };
    const Case cases[] = {
        {folder.File("missing.png"), "No such file"},
        {folder.File("text.jpg"), "text.jpg"},
        {folder.File("truncated.png"), "ends before the picture"},
        {folder.File("header-only.png"), "ends before the picture"},
        {folder.File("truncated.bmp"), "ends before the picture"},
        {folder.File("empty.png"), "empty.png"},
        {folder.Path(), "it is a folder"},
    };
    for (const Case& c : cases) {
        platform::Result<Image> result = Image::DecodeFile(c.path);
        // Stops the test here, since a successful result has no error message for the next checks
        // to read.
        ASSERT_FALSE(result.Ok()) << c.path;
        EXPECT_NE(result.ErrorMessage().find(c.reasonContains), std::string::npos) << result.ErrorMessage();
        // Each failure, from a missing file to a folder, has to use the same sentence around its
        // own reason.
        EXPECT_NE(result.ErrorMessage().find(" could not be read: "), std::string::npos) << result.ErrorMessage();
    }
    // Bytes in memory have no path to name, so only the presence of some reason is required.
    platform::Result<Image> fromMemory = Image::DecodeMemory(truncated.data(), truncated.size());
    EXPECT_FALSE(fromMemory.Ok());
    EXPECT_FALSE(fromMemory.ErrorMessage().empty());
    // A null pointer with size 0 must come back as a failure.
    EXPECT_FALSE(Image::DecodeMemory(nullptr, 0).Ok());
}

TEST(ImageDecode, PictureClaimingTooManyPixelsIsRefusedBeforeDecoding) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    // 400 million pixels; and a side wider than any drawing surface.
    for (Case c : {Case{20000, 20000}, Case{40000, 2}}) {
        // The bytes are also too few for the claimed size, so failing alone would prove little.
        // The message checks below show that the claimed size was the reason.
        std::vector<std::uint8_t> bytes = BmpHeader(c.width, c.height);
        platform::Result<Image> result = Image::DecodeMemory(bytes.data(), bytes.size());
        ASSERT_FALSE(result.Ok());
        // The message must quote the claimed size, for example "40000 x 2". That picture has only
        // 80000 pixels, so it is its width that gets it refused, while 20000 x 20000 is refused
        // for 400 million pixels.
        EXPECT_NE(result.ErrorMessage().find(std::to_string(c.width) + " x " + std::to_string(c.height)),
                  std::string::npos)
            << result.ErrorMessage();
        EXPECT_NE(result.ErrorMessage().find("larger than"), std::string::npos) << result.ErrorMessage();
    }
}

TEST(ImageBlank, IsTransparentAndEmptyWhenItCannotBeMade) {
    Image blank = Image::Blank(7, 5);
    ASSERT_FALSE(blank.Empty());
    EXPECT_EQ(blank.Width(), 7);
    EXPECT_EQ(blank.Height(), 5);
    for (int y = 0; y < 5; ++y) {
        // 0 means alpha 0 as well as no colour, so the bitmap is transparent rather than black.
        for (int x = 0; x < 7; ++x) EXPECT_EQ(blank.PixelAt(x, y), 0u);
    }
    // In turn: a zero side, a negative side, one side too long, and sides shorter than that whose
    // product is too large.
    for (auto [width, height] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{40000, 1}, std::pair{20000, 20000}}) {
        Image none = Image::Blank(width, height);
        EXPECT_TRUE(none.Empty());
        EXPECT_EQ(none.Width(), 0);
        // An image that could not be made answers with size 0 and null pixel data, so callers must
        // check Empty() before they use the pointer.
        EXPECT_EQ(none.Pixels().data, nullptr);
    }
    EXPECT_EQ(Image().PixelAt(0, 0), 0u);
    // For a width of 7, x = 7 is the first column outside; reading there gives 0 rather than
    // failing.
    EXPECT_EQ(blank.PixelAt(7, 0), 0u);
    EXPECT_EQ(blank.PixelAt(-1, 0), 0u);
}

// Made with its memory taken at once, a blank bitmap is the same transparent picture, even in
// memory that held something else just before, small or large; and refused where Blank is.
TEST(ImageBlank, PrefaultedIsTheSameTransparentPicture) {
    for (auto [width, height] : {std::pair{7, 5}, std::pair{90, 70}, std::pair{1500, 1100}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // Four bytes a pixel, widened before multiplying. The three sizes come to 140, 25200 and
        // 6600000 bytes, so small and large allocations both occur.
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        // The allocator may hand a block of the same size straight back, so filling and freeing
        // some first makes it likelier that memory not cleared by BlankPrefaulted shows up as
        // 0xAB.
        for (int attempt = 0; attempt < 3; ++attempt) {
            void* dirty = std::malloc(bytes);
            ASSERT_NE(dirty, nullptr);
            std::memset(dirty, 0xAB, bytes);
            std::free(dirty);
        }
        const Image prefaulted = Image::BlankPrefaulted(width, height);
        ASSERT_FALSE(prefaulted.Empty());
        // Compares the stored bytes rather than colours read through PixelAt, so leftover colour
        // under an alpha of 0 would be seen too.
        EXPECT_TRUE(fixtures::SameBytes(prefaulted, Image::Blank(width, height)));
    }
    for (auto [width, height] : {std::pair{0, 5}, std::pair{40000, 1}, std::pair{20000, 20000}}) {
        EXPECT_TRUE(Image::BlankPrefaulted(width, height).Empty());
    }
}

TEST(ImageThumbnail, HasExactlyTheAskedSize) {
    Image source = fixtures::MakeImage(100, 40);
    // In turn: shrunk, down to one pixel, enlarged, shrunk in height only, narrower but taller,
    // and unchanged. The proportions need not be kept.
    for (auto [width, height] : {std::pair{30, 12}, std::pair{1, 1}, std::pair{250, 90}, std::pair{100, 3},
                                 std::pair{7, 160}, std::pair{100, 40}}) {
        Image thumbnail = source.Thumbnail(width, height);
        EXPECT_EQ(thumbnail.Width(), width);
        EXPECT_EQ(thumbnail.Height(), height);
    }
    EXPECT_TRUE(source.Thumbnail(0, 10).Empty());
    EXPECT_TRUE(Image().Thumbnail(10, 10).Empty());
    // Asking for the size the image already has must not blur or shift it.
    EXPECT_TRUE(fixtures::SamePixels(source.Thumbnail(100, 40), source));
}

TEST(ImageThumbnail, ShrinkingAveragesAreasWithoutDarkFringes) {
    // One-pixel black and white checks: sampling would give black or white, averaging grey.
    Image checks =
        fixtures::MakeImage(300, 200, [](int x, int y) { return (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u; });
    // Each thumbnail pixel covers about 4.3 by 4.4 source pixels, some 19 checks, so black and
    // white nearly balance and the result stays within 3 of 0x80.
    Image grey = checks.Thumbnail(70, 45);
    for (int y = 0; y < 45; y += 4) {
        for (int x = 0; x < 70; x += 4) ASSERT_LE(ChannelDistance(grey.PixelAt(x, y), 0xFF808080u), 3) << x << "," << y;
    }
    // Red beside transparency: the edge pixel turns half transparent but stays pure red.
    Image half = fixtures::MakeImage(64, 16, [](int x, int) { return x < 30 ? 0xFFFF0000u : 0x00000000u; });
    Image small = half.Thumbnail(16, 4);
    std::uint32_t edge = small.PixelAt(7, 1);  // covers source columns 28..31
    // Source columns 28 and 29 are red and 30 and 31 transparent, so half the area is covered and
    // alpha is about 128.
    EXPECT_NEAR(static_cast<int>(edge >> 24), 128, 2);
    // Averaging straight colours would mix in the black stored in the transparent pixels and give
    // a red near 128. Averaging premultiplied values keeps it at 255.
    EXPECT_EQ(edge & 0x00FFFFFF, 0x00FF0000u);
    // Column 3 covers source columns 12 to 15, all red, and column 12 covers 48 to 51, all
    // transparent; neither may pick up anything from the edge.
    EXPECT_EQ(small.PixelAt(3, 1), 0xFFFF0000u);
    EXPECT_EQ(small.PixelAt(12, 1), 0u);
}

TEST(ImageThumbnail, EnlargingInterpolatesBetweenNeighbours) {
    Image two = fixtures::MakeImage(2, 1, [](int x, int) { return x == 0 ? 0xFF000000u : 0xFFFFFFFFu; });
    Image wide = two.Thumbnail(8, 1);
    EXPECT_EQ(wide.PixelAt(0, 0), 0xFF000000u);
    EXPECT_EQ(wide.PixelAt(7, 0), 0xFFFFFFFFu);
    // The grey may stay level but never fall from left to right, which rules out overshoot between
    // the two source pixels.
    for (int x = 1; x < 8; ++x) EXPECT_GE(wide.PixelAt(x, 0) & 0xFF, wide.PixelAt(x - 1, 0) & 0xFF);
    // Column 3 lies over the black source pixel, so copying the nearest pixel would give 0. Linear
    // blending gives about 96, and the wide limits leave the exact filter open.
    int middle = static_cast<int>(wide.PixelAt(3, 0) & 0xFF);
    EXPECT_GT(middle, 40);
    EXPECT_LT(middle, 215);
}

TEST(ImageCloneArea, OneColumnNarrowerCopyKeepsPixelsAndIsIndependent) {
    Image source = fixtures::MakeImage(100, 40);
    Image copy = source.CloneArea(0, 0, 99, 40);
    ASSERT_EQ(copy.Width(), 99);
    ASSERT_EQ(copy.Height(), 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 99; ++x) ASSERT_EQ(copy.PixelAt(x, y), PatternColour(x, y));
    }
    {
        // The inner block ends the Graphics before the source is read and replaced.
        imaging::Graphics graphics(source);
        graphics.FillRectangle(platform::ColourBlack, {0, 0, 100, 40});
    }
    EXPECT_EQ(source.PixelAt(5, 5), 0xFF000000u);
    EXPECT_EQ(copy.PixelAt(5, 5), PatternColour(5, 5));
    // Lets go of the source's pixels. The copy's last pixel is then read to show that it does not
    // depend on them.
    source = Image();
    EXPECT_EQ(copy.PixelAt(98, 39), PatternColour(98, 39));
}

TEST(ImageThumbnailOfArea, IsTheThumbnailOfTheCopiedAreaPixelForPixel) {
    Image picture = fixtures::MakeImage(61, 43, [](int x, int y) {
        // Alpha varies too, so premultiplied rounding takes part in the comparison. It runs
        // through 0 to 255 and wraps: x = 60, y = 42 gives 282, which becomes 26.
        return (PatternColour(x, y) & 0x00FFFFFF) | (static_cast<std::uint32_t>(x * 4 + y) % 256 << 24);
    });
    struct Case {
        int x, y, areaWidth, areaHeight, width, height;
    };
    // One column narrower (shrunk and enlarged), an inner area, an area reaching past the edges.
    for (Case c : {Case{0, 0, 60, 43, 19, 13}, Case{0, 0, 60, 43, 120, 90}, Case{7, 5, 30, 20, 11, 9},
                   Case{-4, 30, 80, 40, 16, 6}}) {
        // ThumbnailOfArea must clip as CloneArea does. The area at -4,30 of 80 x 40 is cut to 61 x
        // 13 pixels, and it is that part which is scaled to the full 16 x 6.
        Image direct = picture.ThumbnailOfArea(c.x, c.y, c.areaWidth, c.areaHeight, c.width, c.height);
        Image copied = picture.CloneArea(c.x, c.y, c.areaWidth, c.areaHeight).Thumbnail(c.width, c.height);
        ASSERT_EQ(direct.Width(), c.width);
        ASSERT_EQ(direct.Height(), c.height);
        platform::PixelBuffer got = direct.Pixels();
        platform::PixelBuffer want = copied.Pixels();
        for (int y = 0; y < c.height; ++y) {
            // Compared row by row, because the two bitmaps may have different strides and bytes
            // past the width are not part of the picture.
            ASSERT_EQ(std::memcmp(got.data + y * got.stride, want.data + y * want.stride, c.width * 4), 0)
                << "area at " << c.x << "," << c.y << " row " << y;
        }
    }
    EXPECT_TRUE(picture.ThumbnailOfArea(0, 0, 0, 43, 19, 13).Empty());
    // Column 70 is beyond the 61 columns of the picture, so nothing is left after clipping.
    EXPECT_TRUE(picture.ThumbnailOfArea(70, 0, 10, 43, 19, 13).Empty());
}

TEST(ImageCloneArea, AreaIsClippedToTheImage) {
    Image source = fixtures::MakeImage(100, 40);
    // Columns 90 to 99 and rows 30 to 39 are all that lies inside, hence 10 x 10.
    Image corner = source.CloneArea(90, 30, 50, 50);
    ASSERT_EQ(corner.Width(), 10);
    ASSERT_EQ(corner.Height(), 10);
    EXPECT_EQ(corner.PixelAt(0, 0), PatternColour(90, 30));
    // Clipping on the left and top moves the start as well: the copy's first pixel is the source's
    // 0,0, not a blank margin.
    Image left = source.CloneArea(-5, -5, 10, 10);
    ASSERT_EQ(left.Width(), 5);
    EXPECT_EQ(left.PixelAt(0, 0), PatternColour(0, 0));
    EXPECT_TRUE(source.CloneArea(100, 0, 5, 5).Empty());
    EXPECT_TRUE(source.CloneArea(0, 0, 0, 40).Empty());
    // 2147483600 + 100 does not fit in a 32-bit int, so the clipping must not rely on that sum.
    EXPECT_TRUE(source.CloneArea(2147483600, 0, 100, 5).Empty());
    EXPECT_TRUE(fixtures::SamePixels(source.Clone(), source));
}

TEST(ImageRowsView, DrawingOnAViewDrawsOnItsRowsOfTheImageAlone) {
    Image image = fixtures::SolidImage(20, 10, 0xFF000000u);
    // Covers rows 4, 5 and 6 of the image.
    Image view = image.RowsView(4, 3);
    ASSERT_EQ(view.Width(), 20);
    ASSERT_EQ(view.Height(), 3);
    {
        imaging::Graphics graphics(view);
        graphics.FillRectangle(0x0000FF, {-5, -5, 40, 40});  // red, reaching past the view
    }
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(image.PixelAt(7, y), y >= 4 && y < 7 ? 0xFFFF0000u : 0xFF000000u) << "row " << y;
    }
    // Rows 8 to 10 would pass the last row, 9. Unlike CloneArea, a view is refused rather than
    // clipped.
    EXPECT_TRUE(image.RowsView(8, 3).Empty());
    EXPECT_TRUE(image.RowsView(-1, 2).Empty());
    EXPECT_TRUE(image.RowsView(0, 0).Empty());
    EXPECT_FALSE(image.RowsView(0, 10).Empty());
}

TEST(ImageRotateFlip, MirrorsMovePixelsAndTwiceRestores) {
    // A fixed seed gives the same colours in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Odd and even sides both occur. At 7 x 5 the middle column or row has to stay where it is.
    for (auto [width, height] : {std::pair{1, 1}, std::pair{6, 4}, std::pair{7, 5}, std::pair{33, 2}}) {
        std::vector<std::uint32_t> colours(width * height);
        // Opaque colours survive premultiplying unchanged, so the pixels can be compared exactly.
        for (std::uint32_t& c : colours) c = random() | 0xFF000000u;
        auto colour = [&](int x, int y) { return colours[y * width + x]; };
        Image image = fixtures::MakeImage(width, height, colour);

        image.RotateFlip(imaging::Flip::LeftRight);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) ASSERT_EQ(image.PixelAt(x, y), colour(width - 1 - x, y));
        }
        // Undoes the first mirror, so the top to bottom one is checked on its own against the
        // starting picture.
        image.RotateFlip(imaging::Flip::LeftRight);
        image.RotateFlip(imaging::Flip::TopBottom);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) ASSERT_EQ(image.PixelAt(x, y), colour(x, height - 1 - y));
        }
        image.RotateFlip(imaging::Flip::TopBottom);
        EXPECT_TRUE(fixtures::SamePixels(image, fixtures::MakeImage(width, height, colour)));
    }
    Image empty;
    empty.RotateFlip(imaging::Flip::LeftRight);
    EXPECT_TRUE(empty.Empty());
}

TEST(ImageKeepLeftColumns, GivesTheNarrowerCopysPixelsWithoutCopying) {
    const Image expected = fixtures::MakeImage(12, 5).CloneArea(0, 0, 11, 5);
    Image image = fixtures::MakeImage(12, 5);
    // The address is kept to show later that the narrower image uses the same memory.
    const std::uint8_t* pixels = image.ReadPixels().data;
    Image narrow = std::move(image).KeepLeftColumns(11);
    // KeepLeftColumns takes the pixels out of the image it is called on, which must be left empty.
    EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(fixtures::SamePixels(narrow, expected));
    EXPECT_EQ(narrow.ReadPixels().data, pixels);
    // It is an image like any other: changed in place, shared and copied on change.
    Image share = narrow.Share();
    // Changing `narrow` while `share` holds the same pixels makes it take a copy, which leaves
    // `share` the only holder for the drawing below.
    narrow.RotateFlip(imaging::Flip::LeftRight);
    EXPECT_TRUE(fixtures::SamePixels(share, expected));
    imaging::Graphics(share).FillRectangle(0x0000FF, {0, 0, 11, 5});
    EXPECT_EQ(share.PixelAt(10, 4), 0xFFFF0000u);

    EXPECT_TRUE(fixtures::MakeImage(12, 5).KeepLeftColumns(0).Empty());
    // Asking for more columns than there are keeps the 12 that exist.
    EXPECT_EQ(fixtures::MakeImage(12, 5).KeepLeftColumns(20).Width(), 12);
    EXPECT_TRUE(Image().KeepLeftColumns(3).Empty());
}

TEST(ImageKeepLeftColumns, CopiesPixelsThatOthersHoldOrDrawOn) {
    const Image expected = fixtures::MakeImage(12, 5);
    Image image = fixtures::MakeImage(12, 5);
    const Image share = image.Share();
    Image narrow = std::move(image).KeepLeftColumns(11);
    // If both still used one buffer, this mirror would show in `share`.
    narrow.RotateFlip(imaging::Flip::TopBottom);
    EXPECT_TRUE(fixtures::SamePixels(share, expected));

    Image drawn = fixtures::MakeImage(12, 5);
    imaging::Graphics graphics(drawn);
    // `graphics` is still open on these pixels, so the narrower image cannot simply take them
    // over.
    Image taken = std::move(drawn).KeepLeftColumns(11);
    EXPECT_TRUE(drawn.Empty());
    // Draws through the Graphics opened before the move. None of it may reach `taken`.
    graphics.FillRectangle(0x0000FF, {0, 0, 12, 5});
    EXPECT_TRUE(fixtures::SamePixels(taken, expected.CloneArea(0, 0, 11, 5)));
}

// ----- Shared pixels -----

// Every way of changing an image's pixels, each leaving a mark a pixel comparison sees.
struct PixelChange {
    const char* name;
    std::function<void(Image&)> apply;
};

// Tests of sharing and of origins go through this table, so a new way to change pixels belongs
// here. The changes fit the 9 x 7 images used below. The Pixels() entry writes through a bare
// pointer, so separating from other holders must happen in the call itself.
const PixelChange PixelChanges[] = {
    {"mirror left to right", [](Image& image) { image.RotateFlip(imaging::Flip::LeftRight); }},
    {"mirror top to bottom", [](Image& image) { image.RotateFlip(imaging::Flip::TopBottom); }},
    {"write through Pixels()", [](Image& image) { image.Pixels().data[5] ^= 0xFF; }},
    {"Graphics on the image",
     [](Image& image) {
         // The temporary Graphics is gone at the end of the statement, so the drawing is over when
         // `apply` returns.
         imaging::Graphics(image).FillRectangle(0x0000FF, {1, 1, 3, 2});
     }},
    {"Graphics in mapped units",
     [](Image& image) {
         // At half a pixel per unit, 4 x 4 units cover 2 x 2 pixels.
         imaging::Graphics(image, {.pixelsPerUnitX = 0.5, .pixelsPerUnitY = 0.5}).FillRectangle(0xFF00, {0, 0, 4, 4});
     }},
    {"drawing on a row view",
     [](Image& image) {
         // The view starts at row 2, so the change must reach the parent image's pixels through
         // it.
         Image view = image.RowsView(2, 3);
         imaging::Graphics(view).FillRectangle(0xFF0000, {0, 0, 2, 2});
     }},
};

TEST(ImageShare, HoldsTheSamePixelsWithoutACopy) {
    const Image original = fixtures::MakeImage(9, 7);
    const Image share = original.Share();
    EXPECT_TRUE(fixtures::SamePixels(share, original));
    // Equal addresses show that nothing was copied. ReadPixels is used because Pixels() gives
    // write access and would separate the two.
    EXPECT_EQ(share.ReadPixels().data, original.ReadPixels().data);
    EXPECT_TRUE(Image().Share().Empty());
}

TEST(ImageShare, ChangingEitherImageLeavesTheOtherAsItWas) {
    const Image expected = fixtures::MakeImage(9, 7);
    for (const PixelChange& change : PixelChanges) {
        for (bool changeTheShare : {false, true}) {
            SCOPED_TRACE(std::string(change.name) + (changeTheShare ? ", on the share" : ", on the original"));
            Image original = fixtures::MakeImage(9, 7);
            Image share = original.Share();
            Image& changed = changeTheShare ? share : original;
            const Image& kept = changeTheShare ? original : share;
            const std::uint8_t* keptPixels = kept.ReadPixels().data;

            change.apply(changed);
            // The same change on an image nobody shares gives the picture to expect.
            Image alone = fixtures::MakeImage(9, 7);
            change.apply(alone);
            // Guards the test itself: a change that left no mark would let the checks below pass
            // without proving anything.
            EXPECT_FALSE(fixtures::SamePixels(alone, expected)) << "the change must show";
            EXPECT_TRUE(fixtures::SamePixels(changed, alone));
            EXPECT_TRUE(fixtures::SamePixels(kept, expected));
            // The image that changed took the copy; the other kept the pixels it had.
            EXPECT_EQ(kept.ReadPixels().data, keptPixels);
            // A different address shows that the changed image moved to pixels of its own.
            EXPECT_NE(changed.ReadPixels().data, keptPixels);
        }
    }
}

// An origin says the pixels are those their maker made: shares keep it, copies are not
// known to, and any change of the pixels, on either image, ends it for the one changed.
TEST(ImageOrigin, SharesKeepItCopiesAndChangesDoNot) {
    Image image = fixtures::MakeImage(9, 7);
    // 0 stands for no known origin, which is what a newly made image has.
    EXPECT_EQ(image.Origin(), 0u);
    image.SetOrigin(77);
    EXPECT_EQ(image.Share().Origin(), 77u);
    EXPECT_EQ(image.Clone().Origin(), 0u);
    EXPECT_EQ(image.CloneArea(0, 0, 5, 5).Origin(), 0u);
    for (const PixelChange& change : PixelChanges) {
        for (bool changeTheShare : {false, true}) {
            SCOPED_TRACE(std::string(change.name) + (changeTheShare ? ", on the share" : ", on the original"));
            Image original = fixtures::MakeImage(9, 7);
            original.SetOrigin(77);
            Image share = original.Share();
            change.apply(changeTheShare ? share : original);
            EXPECT_EQ((changeTheShare ? share : original).Origin(), 0u);
            EXPECT_EQ((changeTheShare ? original : share).Origin(), 77u);
        }
        // With no other holder there is no copy on which the origin could get lost, so the change
        // itself has to clear it.
        Image alone = fixtures::MakeImage(9, 7);
        alone.SetOrigin(77);
        change.apply(alone);
        EXPECT_EQ(alone.Origin(), 0u) << change.name << ", changed in place";
    }
}

TEST(ImageShare, TheLastHolderChangesInPlace) {
    for (const PixelChange& change : PixelChanges) {
        SCOPED_TRACE(change.name);
        Image image = fixtures::MakeImage(9, 7);
        const std::uint8_t* pixels = image.ReadPixels().data;
        // The returned share is destroyed at the end of this statement, leaving `image` the only
        // holder again. A copy on the next change would be wasted.
        image.Share();  // made and released at once
        change.apply(image);
        EXPECT_EQ(image.ReadPixels().data, pixels);
    }
}

TEST(ImageShare, WhileTheImageIsDrawnOnTheShareIsACopy) {
    const Image expected = fixtures::MakeImage(9, 7);
    {
        Image image = fixtures::MakeImage(9, 7);
        imaging::Graphics graphics(image);
        // The Graphics is already attached to the pixels and can draw at any time, so the copy has
        // to be made now rather than at the next change.
        const Image share = image.Share();
        graphics.FillRectangle(0x0000FF, {0, 0, 9, 7});
        EXPECT_EQ(image.PixelAt(4, 4), 0xFFFF0000u);
        EXPECT_TRUE(fixtures::SamePixels(share, expected));
    }
    {
        Image image = fixtures::MakeImage(9, 7);
        Image view = image.RowsView(1, 4);
        const Image share = image.Share();
        // The view and its parent use the same memory, so sharing either while both exist has to
        // copy.
        const Image shareOfView = view.Share();
        imaging::Graphics(view).FillRectangle(0x0000FF, {0, 0, 9, 4});
        // Row 2 of the image is row 1 of the view, so the drawing did reach the parent.
        EXPECT_EQ(image.PixelAt(4, 2), 0xFFFF0000u);
        EXPECT_TRUE(fixtures::SamePixels(share, expected));
        EXPECT_TRUE(fixtures::SamePixels(shareOfView, expected.CloneArea(0, 1, 9, 4)));
    }
    // Once the drawing is over, sharing is free again.
    Image image = fixtures::MakeImage(9, 7);
    { imaging::Graphics(image).FillRectangle(0x0000FF, {0, 0, 1, 1}); }
    { Image view = image.RowsView(0, 2); }
    EXPECT_EQ(image.Share().ReadPixels().data, image.ReadPixels().data);
}

TEST(ImageDecodeShrunk, AJpegShrinksByTheLargestFactorThatKeepsItsProportionsAndEnough) {
    fixtures::TempFolder folder;
    folder.Write("photo.jpg", fixtures::EncodeWithPixbuf(1600, 1200, "jpeg", false));
    folder.Write("odd.jpg", fixtures::EncodeWithPixbuf(1601, 1200, "jpeg", false));
    folder.Write("photo.png", fixtures::EncodeWithPixbuf(1600, 1200, "png", false));
    struct Case {
        const char* file;
        // Lower limit for the longer side after shrinking. For 1600 x 1200, a limit of 150 allows
        // 8 (200 x 150), while 201 is just too much for 8 and leaves 4 (400 x 300).
        int minimumLongSide;
        int width;
        int height;
    } cases[] = {
        // clang-format off
        {"photo.jpg", 150, 200, 150},   // by 8
        {"photo.jpg", 201, 400, 300},   // by 4
        {"photo.jpg", 800, 800, 600},   // by 2, exactly long enough
        {"photo.jpg", 801, 1600, 1200}, // no factor leaves enough
        {"odd.jpg", 100, 1601, 1200},   // no factor divides both sides
        {"photo.png", 100, 1600, 1200}, // only JPEGs shrink on load
        // clang-format on
    };
    for (const Case& test : cases) {
        platform::Result<Image> image = Image::DecodeFileShrunk(folder.File(test.file), test.minimumLongSide);
        ASSERT_TRUE(image.Ok()) << image.ErrorMessage();
        EXPECT_EQ(image.Value().Width(), test.width) << test.file << " " << test.minimumLongSide;
        EXPECT_EQ(image.Value().Height(), test.height) << test.file << " " << test.minimumLongSide;
    }
    // Shrunk, it is the same picture: a smooth one matches the full decode made small.
    folder.Write("smooth.jpg", fixtures::EncodeWithPixbuf(1600, 1200, "jpeg", false, [](int x, int y) {
                     return 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 1600) << 16 |
                            static_cast<std::uint32_t>(y * 255 / 1200) << 8 | 0x60u;
                 }));
    platform::Result<Image> full = Image::DecodeFile(folder.File("smooth.jpg"));
    // A limit of 150 picks factor 8 and gives 200 x 150, the size of the thumbnail below, so
    // pixels can be compared one to one.
    platform::Result<Image> shrunk = Image::DecodeFileShrunk(folder.File("smooth.jpg"), 150);
    ASSERT_TRUE(full.Ok() && shrunk.Ok());
    const Image small = full.Value().Thumbnail(200, 150);
    int largest = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Blue, green and red in turn; alpha is left out.
            for (int shift : {0, 8, 16}) {
                int a = static_cast<int>(shrunk.Value().PixelAt(x, y) >> shift & 0xFF);
                int b = static_cast<int>(small.PixelAt(x, y) >> shift & 0xFF);
                largest = std::max(largest, std::abs(a - b));
            }
        }
    }
    EXPECT_LE(largest, 3);
    EXPECT_FALSE(Image::DecodeFileShrunk(folder.File("none.jpg"), 100).Ok());
}

}  // namespace

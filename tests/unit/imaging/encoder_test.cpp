// Encoders: the MIME type table, JPEG quality, BMP and PNG round trips, and saving that
// either writes the whole file or leaves nothing.
#include "imaging/encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "unit/imaging/imaging_fixtures.h"

namespace {

using imaging::EncodeImage;
using imaging::FindEncoder;
using imaging::Image;

Image Decode(const platform::Bytes& bytes) {
    platform::Result<Image> decoded = Image::DecodeMemory(bytes.data(), bytes.size());
    EXPECT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    return decoded.Ok() ? decoded.TakeValue() : Image();
}

platform::Bytes Encoded(const Image& image, const char* mimeType, std::optional<int> quality = std::nullopt) {
    platform::Result<platform::Bytes> bytes = EncodeImage(image, FindEncoder(mimeType), quality);
    EXPECT_TRUE(bytes.Ok()) << bytes.ErrorMessage();
    return bytes.Ok() ? bytes.TakeValue() : platform::Bytes();
}

platform::Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(FindEncoder, MatchesTheExactMimeTypeOnly) {
    int bmp = FindEncoder("image/bmp");
    int jpeg = FindEncoder("image/jpeg");
    int png = FindEncoder("image/png");
    EXPECT_GE(bmp, 0);
    EXPECT_GE(jpeg, 0);
    EXPECT_GE(png, 0);
    EXPECT_NE(bmp, jpeg);
    EXPECT_NE(jpeg, png);
    EXPECT_NE(bmp, png);
    EXPECT_EQ(imaging::EncoderMimeType(bmp), "image/bmp");
    EXPECT_EQ(imaging::EncoderMimeType(jpeg), "image/jpeg");
    EXPECT_EQ(imaging::EncoderMimeType(png), "image/png");
    for (const char* other : {"image/JPEG", "image/jpg", "image/gif", "image/tiff", "image/png ", "jpeg", ""}) {
        EXPECT_EQ(FindEncoder(other), -1) << other;
    }
    EXPECT_EQ(imaging::EncoderMimeType(-1), "");
    EXPECT_EQ(imaging::EncoderMimeType(3), "");
}

TEST(EncodeImage, JpegQualityTradesSizeAndKeepsTheSize) {
    Image photo = fixtures::MakeImage(160, 120);
    platform::Bytes low = Encoded(photo, "image/jpeg", 30);
    platform::Bytes high = Encoded(photo, "image/jpeg", 100);
    EXPECT_LT(low.size(), high.size() * 2 / 3);
    for (const platform::Bytes* bytes : {&low, &high}) {
        Image decoded = Decode(*bytes);
        EXPECT_EQ(decoded.Width(), 160);
        EXPECT_EQ(decoded.Height(), 120);
    }
    // Out-of-range qualities are held to 0..100; no quality means 75.
    EXPECT_EQ(Encoded(photo, "image/jpeg", 250), high);
    EXPECT_EQ(Encoded(photo, "image/jpeg", -4), Encoded(photo, "image/jpeg", 0));
    EXPECT_EQ(Encoded(photo, "image/jpeg"), Encoded(photo, "image/jpeg", 75));
    // A flat colour survives even the lowest quality closely.
    Image flat = Decode(Encoded(fixtures::SolidImage(64, 64, 0xFF3366CCu), "image/jpeg", 30));
    EXPECT_LE(fixtures::ChannelDistance(flat.PixelAt(30, 30), 0xFF3366CCu), 3);
}

TEST(EncodeImage, BmpIs24BitsAndRoundTripsOpaquePixels) {
    Image photo = fixtures::MakeImage(37, 21);  // odd width: rows are padded
    platform::Bytes bytes = Encoded(photo, "image/bmp");
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[28], 24);  // bits per pixel
    EXPECT_TRUE(fixtures::SamePixels(Decode(bytes), photo));

    // Alpha is dropped: a translucent pixel comes back opaque in its own colour.
    Image translucent = fixtures::SolidImage(4, 4, 0x80FF0000u);
    Image back = Decode(Encoded(translucent, "image/bmp"));
    EXPECT_LE(fixtures::ChannelDistance(back.PixelAt(1, 1), 0xFFFF0000u), 1);
}

// Either effort gives back the same pixels; the quick one is another (larger) file.
TEST(EncodeImage, PngRoundTripsPixelsAndAlphaAtEitherEffort) {
    Image photo = fixtures::MakeImage(96, 64, [](int x, int y) {
        std::uint32_t colour = fixtures::PatternColour(x, y);
        return x % 4 == 0 ? (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(y * 3) << 24) : colour;
    });
    const int png = FindEncoder("image/png");
    platform::Result<platform::Bytes> smallest = EncodeImage(photo, png, std::nullopt);
    platform::Result<platform::Bytes> quick = EncodeImage(photo, png, std::nullopt, imaging::PngEffort::Quick);
    ASSERT_TRUE(smallest.Ok() && quick.Ok());
    EXPECT_GT(quick.Value().size(), smallest.Value().size());
    for (const platform::Bytes* bytes : {&smallest.Value(), &quick.Value()}) {
        Image decoded = Decode(*bytes);
        ASSERT_EQ(decoded.Width(), 96);
        ASSERT_EQ(decoded.Height(), 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 96; ++x) {
                std::uint32_t want = photo.PixelAt(x, y);
                std::uint32_t got = decoded.PixelAt(x, y);
                ASSERT_EQ(got >> 24, want >> 24) << x << "," << y;
                if ((want >> 24) == 255) {
                    ASSERT_EQ(got, want) << x << "," << y;
                }
            }
        }
    }
}

TEST(EncodeImage, RefusesNothingToEncodeAndUnknownEncoders) {
    platform::Result<platform::Bytes> empty = EncodeImage(Image(), FindEncoder("image/png"), std::nullopt);
    EXPECT_FALSE(empty.Ok());
    EXPECT_FALSE(empty.ErrorMessage().empty());
    platform::Result<platform::Bytes> unknown = EncodeImage(fixtures::MakeImage(2, 2), -1, std::nullopt);
    EXPECT_FALSE(unknown.Ok());
    EXPECT_FALSE(unknown.ErrorMessage().empty());
}

TEST(SaveImage, WritesTheEncodedFileAndReplacesAnOldOne) {
    fixtures::TempFolder folder;
    std::string path = folder.File("creation.jpg");
    folder.Write("creation.jpg", {'o', 'l', 'd'});
    Image photo = fixtures::MakeImage(80, 60);
    platform::Result<void> saved = imaging::SaveImage(photo, path, FindEncoder("image/jpeg"), 90);
    ASSERT_TRUE(saved.Ok()) << saved.ErrorMessage();
    EXPECT_EQ(ReadFile(path), Encoded(photo, "image/jpeg", 90));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"creation.jpg"});  // no temporary left over
}

TEST(SaveImage, IntoAMissingFolderFailsWithAReasonAndLeavesNothing) {
    fixtures::TempFolder folder;
    std::string path = folder.File("no-such-folder/creation.jpg");
    platform::Result<void> saved = imaging::SaveImage(fixtures::MakeImage(8, 8), path, FindEncoder("image/jpeg"), 90);
    EXPECT_FALSE(saved.Ok());
    EXPECT_FALSE(saved.ErrorMessage().empty());
    EXPECT_TRUE(folder.Entries().empty());

    // Nothing to save is refused before anything is written.
    std::string other = folder.File("empty.png");
    EXPECT_FALSE(imaging::SaveImage(Image(), other, FindEncoder("image/png"), std::nullopt).Ok());
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace

// Encoders: the MIME type table, JPEG quality, JPEG in bands held to gdk-pixbuf's one-pass
// encode, BMP and PNG round trips, and saving that either writes the whole file or leaves
// nothing.
#include "imaging/encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "unit/imaging/imaging_fixtures.h"
#include "unit/imaging/pixbuf_reference.h"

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

// gdk-pixbuf's own JPEG saver at `quality` over the image's straight colours: one encoder, no restarts.
platform::Bytes PixbufJpeg(const Image& image, int quality) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, image.Width(), image.Height());
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint32_t colour = image.PixelAt(x, y);
            guint8* p = pixels + y * stride + x * 3;
            p[0] = static_cast<guint8>(colour >> 16);
            p[1] = static_cast<guint8>(colour >> 8);
            p[2] = static_cast<guint8>(colour);
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    const std::string qualityText = std::to_string(quality);
    EXPECT_TRUE(
        gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", qualityText.c_str(), nullptr));
    g_object_unref(pixbuf);
    platform::Bytes bytes(buffer, buffer + size);
    g_free(buffer);
    return bytes;
}

// The markers between the scan's start and its end: the restart markers' numbers in order.
std::vector<int> RestartMarkers(const platform::Bytes& jpeg) {
    std::vector<int> markers;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) markers.push_back(jpeg[i + 1] - 0xD0);
    }
    return markers;
}

// A JPEG is encoded in bands of 128 rows on all cores, joined by restart markers: its pixels
// are exactly those of one encoder over the whole picture, whatever the size, the quality or
// a translucent pixel, and a picture of one band is that encoder's file byte for byte.
TEST(EncodeImage, JpegInBandsDecodesToThePixelsOfOneEncoder) {
    struct Case {
        int width;
        int height;
        int quality;
        int restarts;  // bands less one
    };
    for (const Case& c : {Case{333, 517, 90, 4}, Case{160, 256, 30, 1}, Case{1203, 1030, 100, 8}, Case{77, 128, 75, 0},
                          Case{9, 5, 90, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.quality));
        Image picture = fixtures::MakeImage(c.width, c.height, [](int x, int y) {
            const std::uint32_t colour = fixtures::PatternColour(x, y);
            return (x + y) % 23 == 0 ? (colour & 0x00FFFFFFu) | 0x80000000u : colour;
        });
        const platform::Bytes banded = Encoded(picture, "image/jpeg", c.quality);
        const platform::Bytes reference = PixbufJpeg(picture, c.quality);
        const std::vector<int> markers = RestartMarkers(banded);
        ASSERT_EQ(static_cast<int>(markers.size()), c.restarts);
        for (std::size_t i = 0; i < markers.size(); ++i) EXPECT_EQ(markers[i], static_cast<int>(i % 8));
        if (c.restarts == 0) {
            EXPECT_EQ(banded, reference);
            continue;
        }
        const fixtures::ReferencePicture ours = fixtures::ReadWithGdkPixbuf(banded);
        const fixtures::ReferencePicture theirs = fixtures::ReadWithGdkPixbuf(reference);
        ASSERT_TRUE(ours.read && theirs.read);
        EXPECT_EQ(ours.width, c.width);
        EXPECT_EQ(ours.height, c.height);
        EXPECT_TRUE(ours.pixels == theirs.pixels);
    }
}

TEST(EncodeImage, BmpIs24BitsAndRoundTripsOpaquePixels) {
    Image photo = fixtures::MakeImage(37, 21);  // odd width: rows are padded
    platform::Bytes bytes = Encoded(photo, "image/bmp");
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[28], 24);  // bits per pixel
    EXPECT_TRUE(fixtures::SamePixels(Decode(bytes), photo));

    // The bytes padding each row to four are zeros, whatever the memory held before: the same
    // picture is the same file. Memory of the encoder's size is dirtied and given back first.
    const std::size_t rowBytes = 37 * 3;
    const std::size_t paddedRow = (rowBytes + 3) / 4 * 4;
    for (int attempt = 0; attempt < 4; ++attempt) {
        {
            std::vector<std::uint8_t> dirty(paddedRow * 21 + 4096, 0xA5);
            asm volatile("" : : "r"(dirty.data()) : "memory");
        }
        const platform::Bytes again = Encoded(photo, "image/bmp");
        ASSERT_EQ(again.size(), 54 + paddedRow * 21);
        for (std::size_t row = 0; row < 21; ++row) {
            for (std::size_t pad = rowBytes; pad < paddedRow; ++pad) ASSERT_EQ(again[54 + row * paddedRow + pad], 0);
        }
        EXPECT_EQ(again, bytes);
    }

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
    // The same straight pixels either way, whatever the bytes.
    EXPECT_TRUE(fixtures::SamePixels(Decode(smallest.Value()), Decode(quick.Value())));
    // Noise, which deflate cannot make smaller, is stored all the same.
    std::uint32_t seed = 12345;
    const Image noise = fixtures::MakeImage(192, 128, [&](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return seed | 0xFF000000u;
    });
    platform::Result<platform::Bytes> noisy = EncodeImage(noise, png, std::nullopt, imaging::PngEffort::Quick);
    ASSERT_TRUE(noisy.Ok()) << noisy.ErrorMessage();
    EXPECT_TRUE(fixtures::SamePixels(Decode(noisy.Value()), noise));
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

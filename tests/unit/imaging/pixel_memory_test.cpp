// The memory of large pictures is kept when they go and taken again by the next picture of the
// same size: what that picture shows must be its own pixels only, never the earlier one's,
// and what is kept stays within its limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/encoder.h"
#include "imaging/image.h"
#include "imaging/imaging_internal.h"
#include "unit/imaging/imaging_fixtures.h"

namespace {

using imaging::Image;

// Over 4 MB of pixels: memory that is kept.
constexpr int Width = 1100;
constexpr int Height = 1000;

const std::uint8_t* PixelsOf(const Image& image) { return image.ReadPixels().data; }

Image DecodedPng(const Image& image) {
    platform::Result<platform::Bytes> png =
        imaging::EncodeImage(image, imaging::FindEncoder("image/png"), std::nullopt, imaging::PngEffort::Quick);
    EXPECT_TRUE(png.Ok());
    if (!png.Ok()) return {};
    platform::Result<Image> decoded = Image::DecodeMemory(png.Value().data(), png.Value().size());
    EXPECT_TRUE(decoded.Ok());
    return decoded.Ok() ? decoded.TakeValue() : Image();
}

TEST(KeptPixelMemory, APictureInMemoryKeptFromAnotherHasOnlyItsOwnPixels) {
    const Image noise = fixtures::MakeImage(Width, Height, [](int x, int y) {
        return 0xFF000000u | ((static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u));
    });
    // A frame: an opaque band around a clear opening, which a decoder must write as well.
    const Image frame = fixtures::MakeImage(Width, Height, [](int x, int y) -> std::uint32_t {
        return x > 100 && x < Width - 100 && y > 100 && y < Height - 100 ? 0 : 0xFF806040u;
    });

    const std::uint8_t* held = nullptr;
    {
        const Image first = DecodedPng(noise);
        ASSERT_TRUE(fixtures::SameBytes(first, noise));
        held = PixelsOf(first);
    }
    const Image second = DecodedPng(frame);
    EXPECT_EQ(PixelsOf(second), held);  // the memory of the first, taken again
    EXPECT_TRUE(fixtures::SameBytes(second, frame));
}

TEST(KeptPixelMemory, ABlankPictureInKeptMemoryIsClear) {
    const std::uint8_t* held = nullptr;
    {
        const Image noise = DecodedPng(fixtures::SolidImage(Width, Height, 0xFFC08040u));
        held = PixelsOf(noise);
    }
    const Image blank = Image::BlankPrefaulted(Width, Height);
    ASSERT_EQ(PixelsOf(blank), held);
    EXPECT_TRUE(fixtures::SameBytes(blank, Image::Blank(Width, Height)));
}

TEST(KeptPixelMemory, WhatIsKeptStaysWithinItsLimit) {
    constexpr std::size_t Limit = std::size_t{192} << 20;
    // Pictures of 4 MB to 36 MB, each size once: 17 blocks of 340 MB in all.
    for (int rows = 1024; rows <= 9 * 1024; rows += 512) {
        cairo_surface_t* surface = imaging::CreateUnclearedSurface(1024, rows);
        ASSERT_NE(surface, nullptr);
        cairo_surface_destroy(surface);
        EXPECT_LE(imaging::KeptPixelBytes(), Limit);
    }
    EXPECT_GT(imaging::KeptPixelBytes(), Limit / 2);  // memory is kept, the newest first
}

}  // namespace

#include "model/photo_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/composition_drawing.h"
#include "unit/model/drawing_fixtures.h"
#include "unit/model/photo_fit_fixture.h"

namespace model {
namespace {

using photo_fit_fixture::MatteShowing;
using photo_fit_fixture::MatteShowsSomewhere;
using photo_fit_fixture::Picture;
using photo_fit_fixture::ShrinkAboutCentre;

using photo_fit_fixture::White;
constexpr platform::Colour Black = platform::MakeColour(0, 0, 0);

enum class Shape { Rectangle, Oval, Arch };

const char* NameOf(Shape shape) {
    switch (shape) {
    case Shape::Rectangle: return "rectangle";
    case Shape::Oval: return "oval";
    case Shape::Arch: return "arch";
    }
    return "";
}

// Frame art of width x height with an opening of `shape` set in by a fifth of each side, its
// edge smoothed over about a pixel as drawn art has it. The signed distance is negative inside.
imaging::Image ShapeFrame(int width, int height, Shape shape) {
    const double left = width / 5.0, right = width - left, top = height / 5.0, bottom = height - top;
    const double cx = width / 2.0, rx = (right - left) / 2;
    const auto box = [&](double x, double y, double boxTop) {
        return std::max({left - x, x - right, boxTop - y, y - bottom});
    };
    const auto distance = [&](double x, double y) {
        switch (shape) {
        case Shape::Rectangle: return box(x, y, top);
        case Shape::Oval: {
            const double ry = (bottom - top) / 2, cy = height / 2.0;
            const double r = std::hypot((x - cx) / rx, (y - cy) / ry);
            return (r - 1) * std::min(rx, ry);
        }
        case Shape::Arch: {
            // A half ellipse, as high as a third of the opening, on straight sides.
            const double rise = (bottom - top) / 3, spring = top + rise;
            const double r = std::hypot((x - cx) / rx, (y - spring) / rise);
            return std::min(box(x, y, spring), y <= spring ? (r - 1) * std::min(rx, rise) : 1e9);
        }
        }
        return 0.0;
    };
    imaging::Image image = drawing_fixtures::SolidImage(width, height, platform::MakeColour(120, 80, 40));
    platform::PixelBuffer pixels = image.Pixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < width; ++x) {
            const double opaque = std::clamp(distance(x + 0.5, y + 0.5) + 0.5, 0.0, 1.0);
            const auto alpha = static_cast<std::uint32_t>(std::lround(opaque * 255));
            row[x] = alpha << 24 | (120 * alpha / 255) << 16 | (80 * alpha / 255) << 8 | (40 * alpha / 255);
        }
    }
    return image;
}

class PhotoFitTest : public ::testing::Test {
protected:
    void Frame(PrintFormat format, Shape shape) {
        const PrintFormatInfo& row = FormatRow(format);
        // Art larger than the canvas, as the real art is: canvasFrame is its reduction.
        SetFrameImage(composition, format,
                      ShapeFrame(row.canvasRect.width * 3 / 2, row.canvasRect.height * 3 / 2, shape));
        ApplyFormat(composition, format);
    }
    void Photo(int width, int height, float angle) {
        composition.photoImage = drawing_fixtures::SolidImage(width, height, White);
        composition.photoAngle = angle;
        composition.photoScale = 0.2;
        MovePhoto(composition, 3, 4);
    }

    Composition composition;
};

// Every format, three shapes of opening, wide, tall and square photos, turned and not: the
// fitted photo leaves no see-through pixel without it on the canvas or in the saved picture,
// and one two pixels narrower and lower about the same centre (a pixel off each edge) leaves
// some on the canvas or in an output.
TEST_F(PhotoFitTest, FittedPhotoCoversEveryOpeningPixelAndIsNoLargerThanNeeded) {
    const Shape shapes[] = {Shape::Rectangle, Shape::Oval, Shape::Arch};
    struct PhotoCase {
        int width, height;
        float angle;
    } const photos[] = {
        {300, 200, 0.0f}, {200, 300, 0.0f}, {150, 150, 0.0f}, {300, 200, 17.0f}, {200, 300, -25.0f}, {640, 160, -90.0f},
    };
    for (PrintFormat format : ButtonOrder) {
        for (Shape shape : shapes) {
            Frame(format, shape);
            // The same for every photo.
            const FitOpenings openings = FindFitOpenings(composition);
            const photo_fit_fixture::DrawnFrames frames = photo_fit_fixture::DrawFrames(composition);
            for (const PhotoCase& test : photos) {
                const std::string where = std::to_string(CodeOf(format)) + " " + NameOf(shape) + " " +
                                          std::to_string(test.width) + "x" + std::to_string(test.height) + " at " +
                                          std::to_string(test.angle);
                Photo(test.width, test.height, test.angle);
                ASSERT_TRUE(FitPhotoToOpening(composition, openings)) << where;
                EXPECT_EQ(composition.photoAngle, test.angle) << where;
                EXPECT_EQ(MatteShowing(composition, Picture::Canvas, frames), 0) << where;
                EXPECT_EQ(MatteShowing(composition, Picture::StandardOutput, frames), 0) << where;
                // A project file keeps the scale as a 32-bit float: the display size stays.
                const platform::Size size =
                    PhotoDisplaySize(test.width, test.height, composition.canvasWidth, composition.canvasHeight,
                                     static_cast<float>(composition.photoScale));
                EXPECT_EQ(size.width, PhotoDisplayRect(composition).rect.width) << where;
                EXPECT_EQ(size.height, PhotoDisplayRect(composition).rect.height) << where;

                ShrinkAboutCentre(composition, 2);
                EXPECT_TRUE(MatteShowsSomewhere(composition, frames))
                    << where << ": the fitted photo is larger than needed";
            }
        }
    }
}

TEST_F(PhotoFitTest, AnUnturnedPhotoIsCentredOnTheOpening) {
    Frame(PrintFormat::Format6x4, Shape::Oval);
    Photo(300, 200, 0.0f);
    ASSERT_TRUE(FitPhotoToOpening(composition));
    const FrameOpening opening = FindFrameOpening(composition.canvasFrame, 500, 332);
    ASSERT_FALSE(opening.spans.empty());
    const PhotoPlacement placement = PhotoDisplayRect(composition);
    EXPECT_LE(std::abs(2 * placement.centre.x - (2 * opening.bounds.x + opening.bounds.width)), 2);
    EXPECT_LE(std::abs(2 * placement.centre.y - (2 * opening.bounds.y + opening.bounds.height)), 2);
    EXPECT_GE(placement.rect.width, opening.bounds.width);
    EXPECT_GE(placement.rect.height, opening.bounds.height);
}

TEST_F(PhotoFitTest, WithoutAFrameThePhotoCoversTheCanvas) {
    for (PrintFormat format : ButtonOrder) {
        for (float angle : {0.0f, 30.0f}) {
            ApplyFormat(composition, format);
            Photo(300, 200, angle);
            ASSERT_TRUE(FitPhotoToOpening(composition));
            EXPECT_EQ(MatteShowing(composition), 0) << CodeOf(format) << " at " << angle;
            if (angle == 0.0f) {
                const platform::Rect rect = PhotoDisplayRect(composition).rect;
                EXPECT_LE(rect.x, 0);
                EXPECT_LE(rect.y, 0);
                EXPECT_GE(rect.x + rect.width, composition.canvasWidth);
                EXPECT_GE(rect.y + rect.height, composition.canvasHeight);
            }
        }
    }
}

// Only the see-through region joined to the centre is the opening: a transparent nick in the
// border does not make the photo larger, and a frame opaque at its centre counts as none.
TEST_F(PhotoFitTest, TheOpeningIsTheRegionAroundTheCentre) {
    Frame(PrintFormat::Format6x4, Shape::Rectangle);
    Photo(300, 200, 0.0f);
    ASSERT_TRUE(FitPhotoToOpening(composition));
    const double plain = composition.photoScale;

    imaging::Image nicked = ShapeFrame(750, 498, Shape::Rectangle);
    platform::PixelBuffer pixels = nicked.Pixels();
    for (int y = 2; y < 12; ++y) {
        for (int x = 2; x < 12; ++x) reinterpret_cast<std::uint32_t*>(pixels.data + y * pixels.stride)[x] = 0;
    }
    SetFrameImage(composition, PrintFormat::Format6x4, std::move(nicked));
    ASSERT_TRUE(FitPhotoToOpening(composition));
    EXPECT_EQ(composition.photoScale, plain);

    SetFrameImage(composition, PrintFormat::Format6x4, drawing_fixtures::SolidImage(750, 498, Black));
    ASSERT_TRUE(FitPhotoToOpening(composition));
    composition.canvasFrame = imaging::Image();
    EXPECT_EQ(MatteShowing(composition), 0);
}

TEST_F(PhotoFitTest, MirroringAndAngleAreKeptAndNoPhotoChangesNothing) {
    Frame(PrintFormat::Format5x7, Shape::Arch);
    composition.photoImage =
        drawing_fixtures::MakeImage(90, 60, [](int x, int y) { return platform::MakeColour(x * 2, y * 4, 100); });
    FlipPhoto(composition, FlipDirection::Horizontal);
    composition.photoAngle = 12.5f;
    const std::uint32_t corner = composition.photoImage.PixelAt(0, 0);
    ASSERT_TRUE(FitPhotoToOpening(composition));
    EXPECT_TRUE(composition.flipHorizontal);
    EXPECT_FALSE(composition.flipVertical);
    EXPECT_EQ(composition.photoImage.PixelAt(0, 0), corner);
    EXPECT_EQ(composition.photoAngle, 12.5f);

    Composition empty;
    ApplyFormat(empty, PrintFormat::Format6x4);
    MovePhoto(empty, 5, 6);
    EXPECT_FALSE(FitPhotoToOpening(empty));
    EXPECT_EQ(empty.photoScale, 1.0);
    EXPECT_EQ(empty.photoOffsetX, 5);
    EXPECT_EQ(empty.photoOffsetY, 6);
}

}  // namespace
}  // namespace model

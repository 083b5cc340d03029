/*
 * Draws compositions of solid-coloured layers into blank images and checks single pixels, so each
 * layer's edges and stacking order can be read from its colour. The fixture supplies a red matte,
 * a green photo and a blue frame with a clear opening; captions are black. A DrawingScale built by
 * a helper says how canvas units map to the target, and DrawComposition or ScaledPhotoPlacement
 * applies it. Caption measuring writes back into the composition, so those tests read
 * captionBounds after the drawing or layout call.
 */
#include "model/composition_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "unit/model/drawing_fixtures.h"

namespace model {
namespace {

using drawing_fixtures::Rgb;
using drawing_fixtures::RgbAt;

constexpr platform::Colour Red = platform::MakeColour(255, 0, 0);
constexpr platform::Colour Green = platform::MakeColour(0, 255, 0);
constexpr platform::Colour Blue = platform::MakeColour(0, 0, 255);
constexpr platform::Colour Black = platform::MakeColour(0, 0, 0);

// Dark pixels (all channels below 128) inside [left, right) x [top, bottom).
int DarkPixels(const imaging::Image& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t rgb = RgbAt(image, x, y);
            // Red, Green and Blue each have one channel at 255, so none of those layers counts as
            // dark and a count above zero comes from the black caption text.
            if (((rgb >> 16) & 0xFF) < 128 && ((rgb >> 8) & 0xFF) < 128 && (rgb & 0xFF) < 128) ++count;
        }
    }
    return count;
}

DrawingScale CanvasScale(const Composition& composition) {
    DrawingScale scale;
    // Larger than the 500 x 332 canvas, so the matte reaches every edge; the frame instead takes
    // the exact canvas size.
    scale.matte = {0, 0, 1000, 1000};
    scale.frame = {0, 0, composition.canvasWidth, composition.canvasHeight};
    scale.layoutCaptions = true;
    return scale;
}

// Format 16's standard output: 600 x 400 at 1.2, captions by 1.15.
DrawingScale OutputScale() {
    DrawingScale scale;
    scale.matte = {0, 0, 600, 400};
    scale.frame = {0, 0, 600, 400};
    scale.photoOffsetScaleX = scale.photoOffsetScaleY = 1.2;
    scale.photoSizeScaleX = scale.photoSizeScaleY = 1.2;
    scale.captionFontFactor = 1.15;
    scale.captionLeftScale = scale.captionTopScale = 1.2;
    scale.captionWidthScale = scale.captionHeightScale = 1.2;
    return scale;
}

// googletest builds a fresh fixture for each test, so a test may move the photo or fill caption
// slots without affecting the others.
class CompositionDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplyFormat(composition, model::PrintFormat::Format6x4);  // 500 x 332
        composition.matteColor = Red;
        composition.photoImage = drawing_fixtures::SolidImage(300, 200, Green);
        composition.photoScale = 0.5;  // 250 x 166
        MovePhoto(composition, 40, 40);
    }

    Composition composition;
    imaging::Image frame = drawing_fixtures::FrameImage(500, 332, 20, Blue);
};

TEST_F(CompositionDrawingTest, CanvasScaleDrawsMattePhotoFrameAndMeasuredCaptionsInOrder) {
    MovePhoto(composition, 10, 40);  // its left part lies under the frame's band
    drawing_fixtures::PutCaption(composition, 0, "Hello", 300, 200, Black);
    drawing_fixtures::PutCaption(composition, 1, "Gone", 300, 260, Black);
    composition.captions[1].captionKind = CaptionEmpty;
    // A one-pixel box as a marker: captionBounds holds edges, not sizes, and measuring would push
    // right beyond 301 because it adds 20.
    composition.captions[1].captionBounds = {300, 260, 301, 261};

    imaging::Image canvas = imaging::Image::Blank(500, 332);
    imaging::Graphics graphics(canvas);
    DrawComposition(graphics, composition, composition.photoImage, &frame, CanvasScale(composition));

    EXPECT_EQ(RgbAt(canvas, 5, 5), Rgb(Blue));
    EXPECT_EQ(RgbAt(canvas, 15, 100), Rgb(Blue)) << "the frame lies above the photo";
    EXPECT_EQ(RgbAt(canvas, 30, 30), Rgb(Red));
    // The photo at (10, 40) measures 250 x 166, so its last column is 10 + 250 - 1 = 259 and its
    // last row 40 + 166 - 1 = 205; one pixel further shows the matte.
    EXPECT_EQ(RgbAt(canvas, 259, 205), Rgb(Green));
    EXPECT_EQ(RgbAt(canvas, 260, 100), Rgb(Red));
    EXPECT_EQ(RgbAt(canvas, 100, 205), Rgb(Green));
    EXPECT_EQ(RgbAt(canvas, 100, 206), Rgb(Red));

    const CaptionBounds& drawn = composition.captions[0].captionBounds;
    // The left edge plus the 20 pixels of padding plus at least 30 of text, which holds whatever
    // font the machine supplies.
    EXPECT_GT(drawn.right, 300 + 20 + 30);
    EXPECT_GT(drawn.bottom, 200 + 15);
    EXPECT_GT(DarkPixels(canvas, 300, 200, drawn.right, drawn.bottom), 30);
    EXPECT_EQ(DarkPixels(canvas, 300, 260, 380, 300), 0) << "an empty slot is not drawn";
    EXPECT_EQ(composition.captions[1].captionBounds.right, 301) << "an empty slot is not measured";
}

TEST_F(CompositionDrawingTest, OutputScaleMovesEveryLayerAndLeavesCaptionsUnmeasured) {
    drawing_fixtures::PutCaption(composition, 0, "Hello", 300, 250, Black);
    // Set by hand because this scale does not ask for captions to be laid out. The box of 80 x 30
    // at (300, 250) becomes 96 x 36 at (360, 300) when multiplied by 1.2.
    composition.captions[0].captionBounds = {300, 250, 380, 280};
    // A smaller copy of the photo is drawn into the rectangle reckoned from photoImage's own size.
    const imaging::Image copy = drawing_fixtures::SolidImage(150, 100, Green);

    imaging::Image output = imaging::Image::Blank(600, 400);
    imaging::Graphics graphics(output);
    DrawComposition(graphics, composition, copy, &frame, OutputScale());

    // Photo: (trunc(40 x 1.2), trunc(40 x 1.2), trunc(250 x 1.2), trunc(166 x 1.2)) = (48, 48, 300, 199).
    EXPECT_EQ(RgbAt(output, 47, 100), Rgb(Red));
    EXPECT_EQ(RgbAt(output, 48, 100), Rgb(Green));
    EXPECT_EQ(RgbAt(output, 347, 100), Rgb(Green));
    EXPECT_EQ(RgbAt(output, 348, 100), Rgb(Red));
    EXPECT_EQ(RgbAt(output, 100, 246), Rgb(Green));
    EXPECT_EQ(RgbAt(output, 100, 247), Rgb(Red));
    // The frame is stretched over the whole output: its 20-pixel band becomes 24.
    EXPECT_EQ(RgbAt(output, 20, 200), Rgb(Blue));
    // Just past the 24-pixel band and left of the photo's edge at 48, so the matte shows through
    // the frame's opening.
    EXPECT_EQ(RgbAt(output, 25, 200), Rgb(Red));
    EXPECT_EQ(RgbAt(output, 590, 395), Rgb(Blue));

    const CaptionBounds& bounds = composition.captions[0].captionBounds;
    EXPECT_EQ(bounds.right, 380);
    EXPECT_EQ(bounds.bottom, 280);
    // The text lies inside the scaled layout rectangle (360, 300, 96, 36) and is cut at it.
    EXPECT_GT(DarkPixels(output, 360, 300, 456, 336), 30);
    // The strips directly above and below the layout rectangle; text that spilled over its top or
    // bottom would be counted here.
    EXPECT_EQ(DarkPixels(output, 340, 280, 600, 300) + DarkPixels(output, 340, 336, 600, 400), 0);
}

TEST_F(CompositionDrawingTest, FrameAlphaBelowOneBlendsTheWholeFrameOverThePhoto) {
    // Puts the photo's corner under the frame's band, so that the pixel at (10, 10) has green
    // below blue.
    MovePhoto(composition, 0, 0);
    DrawingScale scale = CanvasScale(composition);
    scale.frameAlpha = 0.5f;
    imaging::Image canvas = imaging::Image::Blank(500, 332);
    imaging::Graphics graphics(canvas);
    DrawComposition(graphics, composition, composition.photoImage, &frame, scale);

    const std::uint32_t overPhoto = RgbAt(canvas, 10, 10);
    // No red at all means the matte does not show through: the half-transparent frame blends with
    // the opaque photo, giving about 255 x 0.5 in both green and blue.
    EXPECT_EQ(overPhoto >> 16, 0u);
    EXPECT_NEAR(static_cast<int>((overPhoto >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(overPhoto & 0xFF), 128, 2);
    EXPECT_EQ(RgbAt(canvas, 100, 100), Rgb(Green)) << "the opening stays clear";
}

struct PlacementCase {
    const char* name;
    DrawingScale scale;
    platform::Rect rect;
    platform::Point centre;
};

DrawingScale PrintingScale() {
    DrawingScale scale;
    scale.origin = {100, 50};
    // Deliberately different from the size scale, so swapping the two shows: 7 x 1.96 truncates to
    // 13, while 7 x 2.0 would give 14.
    scale.photoOffsetScaleX = scale.photoOffsetScaleY = 1.96;  // sx - 0.04
    scale.photoSizeScaleX = scale.photoSizeScaleY = 2.0;
    return scale;
}

DrawingScale HighResolutionScale() {
    DrawingScale scale;
    scale.photoOffsetScaleX = scale.photoOffsetScaleY = 3.6;
    scale.photoSizeScaleX = scale.photoSizeScaleY = 3.6;
    return scale;
}

TEST_F(CompositionDrawingTest, ScaledPlacementTruncatesEachProductTowardZero) {
    composition.photoScale = 1.0;  // 500 x trunc(500 x 200 / 300) = 500 x 333
    // A negative offset tells truncation from rounding down: -3 x 3.6 = -10.8 must give -10, not
    // -11.
    MovePhoto(composition, 7, -3);
    // The origin is added after truncating: for printing, -3 x 1.96 = -5.88 becomes -5, and 50 - 5
    // = 45, whereas truncating 44.12 would give 44. The centre is the scaled position plus half
    // the scaled size in whole numbers, as in -3 + 333 / 2 = 163.
    const PlacementCase cases[] = {
        {"canvas", DrawingScale{}, {7, -3, 500, 333}, {257, 163}},
        {"high resolution", HighResolutionScale(), {25, -10, 1800, 1198}, {925, 589}},
        {"printing", PrintingScale(), {113, 45, 1000, 666}, {613, 378}},
    };
    for (const PlacementCase& c : cases) {
        const PhotoPlacement placement = ScaledPhotoPlacement(composition, c.scale);
        EXPECT_EQ(placement.rect, c.rect) << c.name;
        EXPECT_EQ(placement.centre, c.centre) << c.name;
    }
    // A default DrawingScale must leave the placement identical to the unscaled display rectangle.
    EXPECT_EQ(ScaledPhotoPlacement(composition, DrawingScale{}).rect, PhotoDisplayRect(composition).rect);
}

TEST_F(CompositionDrawingTest, LayoutCaptionAddsTwentyPixelsToTheTruncatedMeasure) {
    drawing_fixtures::PutCaption(composition, 4, "", 30, 40, Black);
    drawing_fixtures::PutCaption(composition, 5, "Measured text", 30, 80, Black);
    imaging::Image canvas = imaging::Image::Blank(500, 332);
    imaging::Graphics graphics(canvas);
    LayoutCaption(graphics, composition, 4);
    LayoutCaption(graphics, composition, 5);

    const CaptionBounds& empty = composition.captions[4].captionBounds;
    // Empty text measures zero, leaving just the padding: 30 + 0 + 20 = 50. The height gets no
    // padding, so bottom stays at top.
    EXPECT_EQ(empty.right, 50);
    EXPECT_EQ(empty.bottom, 40);
    const platform::SizeF measured =
        graphics.MeasureString("Measured text", imaging::Font::FromLogFont(composition.captions[5].captionFont));
    // Without a real width the comparisons below could pass on the padding alone.
    ASSERT_GT(measured.width, 0.0f);
    const CaptionBounds& text = composition.captions[5].captionBounds;
    EXPECT_EQ(text.right, 30 + static_cast<int>(measured.width) + 20);
    EXPECT_EQ(text.bottom, 80 + static_cast<int>(measured.height));
}

}  // namespace
}  // namespace model

/*
 * Checks the functions that change a Composition: placing, scaling, turning and mirroring its
 * photo, switching print format and frame art, and adding, moving, deleting and counting captions.
 * The fixture gives each of its tests a new default Composition, so no state passes from one test
 * to the next, and most tests build their starting point with the same functions they check.
 * Photos and art are small BMPs made in memory and decoded, with pixels varied enough to reveal a
 * mirror or a rescale. Expected sizes follow from the canvas of a format, such as 500 x 332 for
 * 6x4, with fractions cut toward zero.
 */
#include "model/composition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless/headless_gtest.h"

namespace model {
namespace {

using model::PrintFormat;

// A 24-bit BMP of width x height whose every pixel differs from its neighbours, so that
// scaling and mirroring show in the pixels.
std::vector<std::uint8_t> PatternBmp(int width, int height) {
    // BMP rows are padded to a multiple of four bytes: a width of 7 needs 21 bytes and takes 24,
    // while a width of 40 needs 120 and takes no padding.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> bmp;
    // clang-format off
    auto u16 = [&](std::uint32_t v) { bmp.push_back(v & 0xFF); bmp.push_back((v >> 8) & 0xFF); };
    // Writes the low half first, as BMP fields are little-endian.
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // The file header: signature, total size, a reserved field and the offset of the pixels, which
    // is 54 because 14 bytes of file header and 40 of info header come before them.
    u16(0x4D42); u32(54 + pixelBytes); u32(0); u32(54);
    // The info header begins with its own size of 40. A positive height declares the rows
    // bottom-up, so the loop below has to write the last row first.
    u32(40); u32(static_cast<std::uint32_t>(width)); u32(static_cast<std::uint32_t>(height));
    u16(1); u16(24); u32(0); u32(pixelBytes); u32(2835); u32(2835); u32(0); u32(0);
    // clang-format on
    for (int row = height - 1; row >= 0; --row) {  // bottom-up
        for (int x = 0; x < width; ++x) {
            // The channels wrap at 256: in row 29 blue is 64 + 203 = 267, stored as 11. Neighbours
            // still differ, since blue moves by 7 from row to row and green by 13 from column to
            // column.
            bmp.push_back(static_cast<std::uint8_t>(64 + row * 7));  // blue
            bmp.push_back(static_cast<std::uint8_t>(x * 13 + row));  // green
            bmp.push_back(static_cast<std::uint8_t>(200 - x * 5));   // red
        }
        // Fills the row up to rowBytes; without it every later row would be read from a shifted
        // position.
        for (int pad = width * 3; pad < rowBytes; ++pad) bmp.push_back(0);
    }
    return bmp;
}

// A failed decode is reported but does not stop the test, because the fatal assertions need a
// function returning void. The caller then gets an empty image.
imaging::Image PatternImage(int width, int height) {
    const std::vector<std::uint8_t> bmp = PatternBmp(width, height);
    auto decoded = imaging::Image::DecodeMemory(bmp.data(), bmp.size());
    EXPECT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    return decoded.Ok() ? decoded.TakeValue() : imaging::Image();
}

// Lists the pixels row by row from the top, so pixel (x, y) sits at index y * width + x. The
// mirror test relies on this order.
std::vector<std::uint32_t> PixelsOf(const imaging::Image& image) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.PixelAt(x, y));
    return pixels;
}

class CompositionTest : public ::testing::Test {
protected:
    // What CommitCaption does for a new caption: take slot captionCount.
    int AddCaption(const char* text) {
        // The slot is the count before it is raised, and the bounds depend on it: slot 1 gets 10,
        // 20, 60, 44. There is no check for room, so a caller must not add more than CaptionSlots
        // captions.
        const int slot = composition.captionCount;
        TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
        caption.captionKind = CaptionText;
        // Copies at most all but the last byte of the field and fills what is left of that length
        // with zeros.
        std::strncpy(caption.captionText, text, sizeof caption.captionText - 1);
        caption.captionBounds = {10 * slot, 20, 10 * slot + 50, 44};
        caption.captionFont.lfHeight = 24;
        ++composition.captionCount;
        return slot;
    }

    Composition composition;
};

// ----- Photo display rectangle -----

TEST(PhotoDisplaySizeTest, WideTallAndSquarePhotosFitTheCanvas) {
    struct Case {
        int photoWidth, photoHeight, canvasWidth, canvasHeight;
        double scale;
        platform::Size expected;
    };
    // The longer side of the photo takes its length from the canvas and the other follows from the
    // photo's ratio, so 640 x 480 gives 500 x 375, taller than the canvas of 332. The second side
    // is worked out from the first after its cut: at 1.011 the width 505.5 becomes 505, and 505 x
    // 480 / 640 = 378.75 becomes 378, where the uncut width would have given 379. The huge scale
    // works the same way, with a height of three quarters of the saturated width.
    const Case cases[] = {
        {640, 480, 500, 332, 1.0, {500, 375}},   // wide: width from the canvas width
        {1000, 333, 500, 332, 1.0, {500, 166}},  // 166.5 cut toward zero
        {480, 640, 500, 332, 1.0, {249, 332}},   // tall: height from the canvas height
        {480, 640, 320, 400, 1.5, {450, 600}},
        {100, 100, 500, 332, 1.0, {332, 332}},  // square: the shorter canvas side
        {100, 100, 320, 400, 1.0, {320, 320}},
        {100, 100, 500, 332, 0.5, {166, 166}},
        {640, 480, 500, 332, 1.011, {505, 378}},  // 505.5 and 378.75 both cut
        {640, 480, 500, 332, 0.0, {0, 0}},        // no size at 0
        {640, 480, 500, 332, -0.25, {0, 0}},      // nor below it
        {100, 100, 500, 332, -1.0, {0, 0}},
        {0, 0, 500, 332, 1.0, {0, 0}},  // no photo
        {640, 480, 500, 332, std::numeric_limits<double>::quiet_NaN(), {0, 0}},
        {640, 480, 500, 332, 1e30, {std::numeric_limits<int>::max(), 1610612735}},  // saturates, no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhotoDisplaySize(c.photoWidth, c.photoHeight, c.canvasWidth, c.canvasHeight, c.scale), c.expected)
            << c.photoWidth << "x" << c.photoHeight << " on " << c.canvasWidth << "x" << c.canvasHeight << " at "
            << c.scale;
    }
}

// The centre is the offset plus half of each side in whole numbers, so the odd height 375
// contributes 187 and the odd width 249 contributes 124.
TEST_F(CompositionTest, DisplayRectangleStartsAtTheOffsetAndTurnsAboutItsCentre) {
    ApplyFormat(composition, PrintFormat::Format6x4);
    ASSERT_EQ(SetPhoto(composition, PatternImage(40, 30), "/photos/wide.bmp"), SetPhotoResult::Taken);
    MovePhoto(composition, 10, -7);
    const PhotoPlacement wide = PhotoDisplayRect(composition);
    EXPECT_EQ(wide.rect, (platform::Rect{10, -7, 500, 375}));
    EXPECT_EQ(wide.centre, (platform::Point{260, 180}));  // -7 + 187

    // A new photo puts the offset back to 0, 0, so the move after it starts from there and not
    // from 10, -7.
    SetPhoto(composition, PatternImage(30, 40), "/photos/tall.bmp");
    MovePhoto(composition, -15, 3);
    const PhotoPlacement tall = PhotoDisplayRect(composition);
    EXPECT_EQ(tall.rect, (platform::Rect{-15, 3, 249, 332}));
    EXPECT_EQ(tall.centre, (platform::Point{-15 + 124, 3 + 166}));

    // No move follows this photo, so the rectangle at 0, 0 also shows that the offset -15, 3 of
    // the previous one is gone.
    SetPhoto(composition, PatternImage(20, 20), "/photos/square.bmp");
    const PhotoPlacement square = PhotoDisplayRect(composition);
    EXPECT_EQ(square.rect, (platform::Rect{0, 0, 332, 332}));
    EXPECT_EQ(square.centre, (platform::Point{166, 166}));

    // With the photo released there are no dimensions to scale, and the rectangle has no size.
    ReleaseImages(composition);
    EXPECT_EQ(PhotoDisplayRect(composition).rect, (platform::Rect{0, 0, 0, 0}));
}

// ----- Photo operations -----

TEST_F(CompositionTest, SetPhotoStartsThePlacementAfreshAndRefusesWhatItCannotHold) {
    // The caption, the matte and the frame are set before any photo because they belong to the
    // creation, and must still be there after the photo is replaced.
    AddCaption("kept");
    SetMatte(composition, platform::MakeColour(200, 0, 0));
    SetFrameImage(composition, PrintFormat::Format6x4, PatternImage(60, 40));
    ASSERT_EQ(SetPhoto(composition, PatternImage(40, 30), "/photos/first.bmp"), SetPhotoResult::Taken);
    // Moves every placement value away from its default, so a refused photo that reset them, or an
    // accepted one that did not, would show.
    MovePhoto(composition, 30, 40);
    StepScale(composition, 0.2);
    StepAngle(composition, 15);
    FlipPhoto(composition, FlipDirection::Horizontal);

    // Refused: an empty image, and a path longer than a project file holds.
    EXPECT_EQ(SetPhoto(composition, imaging::Image(), "/photos/broken.jpg"), SetPhotoResult::NoImage);
    // The slash and the letters together make exactly PhotoFileMaxBytes, the longest path
    // accepted; the added x goes one byte past it.
    const std::string longest = "/" + std::string(PhotoFileMaxBytes - 1, 'p');
    EXPECT_EQ(SetPhoto(composition, PatternImage(8, 8), longest + "x"), SetPhotoResult::PathTooLong);
    EXPECT_FALSE(PhotoPathFits(longest + "x"));
    // A refusal must come before anything is written: the path, the image, the offset and the
    // mirror flag all still belong to the first photo.
    EXPECT_EQ(composition.photoFile, "/photos/first.bmp");
    EXPECT_EQ(composition.photoImage.Width(), 40);
    EXPECT_EQ(composition.photoOffsetX, 30);
    EXPECT_TRUE(composition.flipHorizontal);

    // The same path without the extra byte is taken, which fixes the limit as inclusive.
    ASSERT_EQ(SetPhoto(composition, PatternImage(8, 8), longest), SetPhotoResult::Taken);
    EXPECT_EQ(composition.photoFile, longest);
    EXPECT_EQ(composition.photoImage.Width(), 8);
    EXPECT_EQ(composition.photoOffsetX, 0);
    EXPECT_EQ(composition.photoOffsetY, 0);
    EXPECT_EQ(composition.photoScale, 1.0);
    EXPECT_EQ(composition.photoAngle, 0.0f);
    EXPECT_FALSE(composition.flipHorizontal);
    EXPECT_FALSE(composition.flipVertical);
    EXPECT_EQ(composition.captions[0].captionKind, CaptionText);
    EXPECT_EQ(composition.matteColor, platform::MakeColour(200, 0, 0));
    EXPECT_FALSE(composition.canvasFrame.Empty());
}

TEST_F(CompositionTest, StepScaleHasNoLowerBound) {
    SetPhoto(composition, PatternImage(40, 30), "/photos/wide.bmp");
    // A hundred steps of 0.01 down from 1.0 add up rounding errors, so the result is compared with
    // a tolerance and not with an exact 0.
    for (int i = 0; i < 100; ++i) StepScale(composition, -0.01);
    EXPECT_NEAR(composition.photoScale, 0.0, 1e-9);
    // Two more steps bring the scale to about -0.02, far beyond any rounding error. The scale
    // itself goes negative, and it is the display size that stays at 0.
    StepScale(composition, -0.01);
    StepScale(composition, -0.01);
    EXPECT_LT(composition.photoScale, 0.0);
    EXPECT_EQ(PhotoDisplayRect(composition).rect.width, 0);
    EXPECT_EQ(PhotoDisplayRect(composition).rect.height, 0);
}

TEST_F(CompositionTest, AngleIsNeverFoldedIntoARange) {
    // 120 steps of 3 make 360, which must not turn into 0. Whole numbers this small are exact in a
    // float, so the test can compare for equality.
    for (int i = 0; i < 120; ++i) StepAngle(composition, 3);
    EXPECT_EQ(composition.photoAngle, 360.0f);
    StepAngle(composition, -365);
    EXPECT_EQ(composition.photoAngle, -5.0f);
}

TEST_F(CompositionTest, FlippingTwiceRestoresThePhoto) {
    // The odd sides leave a middle column and a middle row in place, and the varied pixels make a
    // mirror visible; on a plain colour a flip that did nothing would pass.
    SetPhoto(composition, PatternImage(7, 5), "/photos/pattern.bmp");
    const std::vector<std::uint32_t> original = PixelsOf(composition.photoImage);

    FlipPhoto(composition, FlipDirection::Horizontal);
    EXPECT_TRUE(composition.flipHorizontal);
    EXPECT_EQ(composition.photoImage.PixelAt(0, 0), original[6]);  // the top row's right end
    FlipPhoto(composition, FlipDirection::Horizontal);
    EXPECT_FALSE(composition.flipHorizontal);
    EXPECT_EQ(PixelsOf(composition.photoImage), original);

    FlipPhoto(composition, FlipDirection::Vertical);
    EXPECT_TRUE(composition.flipVertical);
    EXPECT_EQ(composition.photoImage.PixelAt(0, 0), original[4 * 7]);  // the bottom row's left end
    FlipPhoto(composition, FlipDirection::Vertical);
    EXPECT_FALSE(composition.flipVertical);
    EXPECT_EQ(PixelsOf(composition.photoImage), original);
}

// A flag records that the stored pixels are mirrored. With no pixels to mirror it has to stay
// false, or a photo set later would seem to be flipped already.
TEST_F(CompositionTest, FlippingWithoutAPhotoChangesNothing) {
    FlipPhoto(composition, FlipDirection::Horizontal);
    FlipPhoto(composition, FlipDirection::Vertical);
    EXPECT_FALSE(composition.flipHorizontal);
    EXPECT_FALSE(composition.flipVertical);
    EXPECT_TRUE(composition.photoImage.Empty());
}

// ----- Formats and frames -----

TEST_F(CompositionTest, ApplyFormatPlacesTheCanvasAndRemakesTheCanvasFrame) {
    // The art is stored for two formats before either is applied, so ApplyFormat has to find the
    // slot of its own format and scale that art to the canvas: 40 x 60 becomes 268 x 400 and then
    // 286 x 400.
    SetFrameImage(composition, PrintFormat::Format4x6, PatternImage(40, 60));
    SetFrameImage(composition, PrintFormat::Format5x7, PatternImage(40, 60));

    ApplyFormat(composition, PrintFormat::Format4x6);
    EXPECT_EQ(composition.canvasWidth, 268);
    EXPECT_EQ(composition.canvasHeight, 400);
    EXPECT_FALSE(composition.isLandscape);
    EXPECT_EQ(composition.canvasFrame.Width(), 268);
    EXPECT_EQ(composition.canvasFrame.Height(), 400);

    ApplyFormat(composition, PrintFormat::Format5x7);
    EXPECT_EQ(composition.printFormat, PrintFormat::Format5x7);
    EXPECT_EQ(composition.canvasWidth, 286);
    EXPECT_EQ(composition.canvasFrame.Width(), 286);
    EXPECT_EQ(composition.canvasFrame.Height(), 400);

    // A format without art shows no frame; the photo's placement is the user's and stays.
    MovePhoto(composition, 12, 34);
    // Adds to the scale of 1.0, giving the 1.5 that must survive the change of format.
    StepScale(composition, 0.5);
    ApplyFormat(composition, PrintFormat::Format11x8_5);
    EXPECT_TRUE(composition.isLandscape);
    EXPECT_EQ(composition.canvasWidth, 510);
    EXPECT_EQ(composition.canvasHeight, 394);
    EXPECT_TRUE(composition.canvasFrame.Empty());
    EXPECT_EQ(composition.photoOffsetX, 12);
    EXPECT_EQ(composition.photoOffsetY, 34);
    EXPECT_EQ(composition.photoScale, 1.5);
}

TEST_F(CompositionTest, ApplyingTheCurrentFormatRebuildsTheSameCanvasFrame) {
    // Storing art for the format on show builds the canvas frame at once, which is why it already
    // measures 500 x 332 before the format is applied again.
    ApplyFormat(composition, PrintFormat::Format6x4);
    SetFrameImage(composition, PrintFormat::Format6x4, PatternImage(60, 40));
    ASSERT_EQ(composition.canvasFrame.Width(), 500);
    ASSERT_EQ(composition.canvasFrame.Height(), 332);
    // A list of values and not a reference to the image, since the image may be replaced by the
    // call that follows.
    const std::vector<std::uint32_t> before = PixelsOf(composition.canvasFrame);

    ApplyFormat(composition, PrintFormat::Format6x4);
    EXPECT_EQ(composition.canvasWidth, 500);
    EXPECT_EQ(composition.canvasHeight, 332);
    EXPECT_EQ(PixelsOf(composition.canvasFrame), before);
}

TEST_F(CompositionTest, SetFrameImageRemakesTheCanvasFrameOnlyForTheCurrentFormat) {
    ApplyFormat(composition, PrintFormat::Format8x10);
    // The format on show is 8x10, so this art goes into its own slot and the canvas frame stays
    // empty.
    SetFrameImage(composition, PrintFormat::Format10x8, PatternImage(50, 40));
    EXPECT_FALSE(FrameImage(composition, PrintFormat::Format10x8).Empty());
    EXPECT_TRUE(composition.canvasFrame.Empty());

    // Art for the format on show is scaled to its canvas immediately, from 40 x 50 to 320 x 400.
    SetFrameImage(composition, PrintFormat::Format8x10, PatternImage(40, 50));
    EXPECT_EQ(composition.canvasFrame.Width(), 320);
    EXPECT_EQ(composition.canvasFrame.Height(), 400);

    // Storing none (a reopened project whose art is missing) empties the slot and the canvas frame.
    SetFrameImage(composition, PrintFormat::Format8x10, imaging::Image());
    EXPECT_TRUE(FrameImage(composition, PrintFormat::Format8x10).Empty());
    EXPECT_TRUE(composition.canvasFrame.Empty());
    EXPECT_FALSE(FrameImage(composition, PrintFormat::Format10x8).Empty());
}

TEST_F(CompositionTest, AFormatShownAgainKeepsItsCanvasFrameUntilItsImageChanges) {
    SetFrameImage(composition, PrintFormat::Format6x4, PatternImage(60, 40));
    SetFrameImage(composition, PrintFormat::Format8x10, PatternImage(40, 50));
    ApplyFormat(composition, PrintFormat::Format6x4);
    // Keeps the pixels of the first showing. After a visit to 8x10 the 6x4 canvas frame must be
    // the same again, whether it was kept or made anew.
    const std::vector<std::uint32_t> wide = PixelsOf(composition.canvasFrame);
    ApplyFormat(composition, PrintFormat::Format8x10);
    ApplyFormat(composition, PrintFormat::Format6x4);
    EXPECT_EQ(PixelsOf(composition.canvasFrame), wide);

    // A new image for the format, while another format is shown, is what it shows next.
    ApplyFormat(composition, PrintFormat::Format8x10);
    // Replaces the 6x4 art while 8x10 is on show. A canvas frame kept from the old art is out of
    // date from here on and must not appear when 6x4 returns.
    SetFrameImage(composition, PrintFormat::Format6x4, PatternImage(30, 20));
    ApplyFormat(composition, PrintFormat::Format6x4);
    EXPECT_NE(PixelsOf(composition.canvasFrame), wide);
    EXPECT_EQ(composition.canvasFrame.Width(), 500);
    // Without a frame there is none to keep.
    ClearFrame(composition);
    SetFrameImage(composition, PrintFormat::Format8x10, imaging::Image());
    ApplyFormat(composition, PrintFormat::Format8x10);
    EXPECT_TRUE(composition.canvasFrame.Empty());
}

TEST_F(CompositionTest, ClearFrameRemovesTheFrameFromEveryFormat) {
    composition.groupName = "Classic Wood";
    composition.frameName = "Oak.png";
    composition.frameIndex = 4;
    // Fills every slot first, so that the later loop over the frame images would catch any format
    // left uncleared.
    for (PrintFormat format : model::FrameLoadingOrder) SetFrameImage(composition, format, PatternImage(30, 30));
    // A format other than the 6x4 a Composition starts with, so a ClearFrame that put the format
    // back would be noticed.
    ApplyFormat(composition, PrintFormat::Format7x5);
    ASSERT_FALSE(composition.canvasFrame.Empty());

    ClearFrame(composition);
    EXPECT_EQ(composition.frameIndex, -1);
    EXPECT_EQ(composition.frameName, "");
    EXPECT_EQ(composition.groupName, "");
    for (const imaging::Image& image : composition.frameImages) EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(composition.canvasFrame.Empty());
    EXPECT_EQ(composition.printFormat, PrintFormat::Format7x5);
}

TEST_F(CompositionTest, ClearFrameWithoutAFramePlacesTheCanvasForTheCurrentFormat) {
    // Setting the field directly leaves the canvas size as it was. ClearFrame then has to place
    // the canvas for 5x7 even though there is no frame to remove.
    composition.printFormat = PrintFormat::Format5x7;  // as a reopened project sets it
    ClearFrame(composition);
    EXPECT_EQ(composition.frameIndex, -1);
    EXPECT_TRUE(composition.canvasFrame.Empty());
    EXPECT_EQ(composition.canvasWidth, 286);
    EXPECT_EQ(composition.canvasHeight, 400);
    EXPECT_EQ(composition.printFormat, PrintFormat::Format5x7);
}

TEST_F(CompositionTest, ReleaseImagesKeepsTheTexts) {
    composition.groupName = "Classic Wood";
    composition.frameName = "Oak.png";
    SetPhoto(composition, PatternImage(40, 30), "/photos/wide.bmp");
    // Stores one image for the format on show and one for another, so the release is checked for
    // the canvas frame and for slots that are not visible.
    SetFrameImage(composition, PrintFormat::Format6x4, PatternImage(60, 40));
    SetFrameImage(composition, PrintFormat::Format8x10, PatternImage(40, 50));

    ReleaseImages(composition);
    EXPECT_TRUE(composition.photoImage.Empty());
    EXPECT_TRUE(composition.canvasFrame.Empty());
    for (const imaging::Image& image : composition.frameImages) EXPECT_TRUE(image.Empty());
    // The path and the names outlive the pixels, so they still tell which photo and frame were in
    // use.
    EXPECT_EQ(composition.photoFile, "/photos/wide.bmp");
    EXPECT_EQ(composition.frameName, "Oak.png");
    EXPECT_EQ(composition.groupName, "Classic Wood");
}

// A new creation from a photo, step by step as the main menu begins it.
TEST_F(CompositionTest, MatteSurvivesANewCreationFromAPhoto) {
    // The matte is the one setting here that no later step may touch; everything after it replaces
    // the photo, the captions or the frame.
    SetMatte(composition, platform::MakeColour(255, 0, 0));
    SetPhoto(composition, PatternImage(40, 30), "/photos/old.bmp");
    AddCaption("old");

    ClearCaptions(composition);
    composition.frameIndex = -1;
    composition.frameName.clear();
    composition.groupName.clear();
    // Released before the format is applied, so ApplyFormat finds no old art to build a canvas
    // frame from.
    ReleaseImages(composition);
    ApplyFormat(composition, PrintFormat::Format6x4);
    ASSERT_EQ(SetPhoto(composition, PatternImage(30, 40), "/photos/new.bmp"), SetPhotoResult::Taken);
    ClearCaptions(composition);

    EXPECT_EQ(composition.matteColor, platform::MakeColour(255, 0, 0));
    EXPECT_EQ(composition.canvasWidth, 500);
    EXPECT_EQ(composition.canvasHeight, 332);
    EXPECT_TRUE(composition.isLandscape);
}

// ----- Captions -----

TEST_F(CompositionTest, DeletedSlotIsNotTakenAgainUntilTheCaptionsAreCleared) {
    AddCaption("one");
    AddCaption("two");
    AddCaption("three");
    // Deletes the middle one of three, so the empty slot has a filled one on each side.
    composition.selectedCaption = 1;
    DeleteCaption(composition);

    EXPECT_EQ(composition.captions[1].captionKind, CaptionEmpty);
    EXPECT_EQ(composition.captions[1].captionText[0], '\0');
    EXPECT_EQ(composition.captions[1].captionBounds.right, 0);
    // The selection stays on the emptied slot and the count stays at 3. A deletion moves no other
    // caption, so the slot numbers of the rest remain valid.
    EXPECT_EQ(composition.selectedCaption, 1);
    EXPECT_EQ(composition.captionCount, 3);
    // The next caption goes by the count, not by the first empty slot, and so takes slot 3 and
    // leaves slot 1 empty.
    EXPECT_EQ(AddCaption("four"), 3);
    EXPECT_EQ(composition.captions[1].captionKind, CaptionEmpty);
    EXPECT_EQ(composition.captions[0].captionKind, CaptionText);
    EXPECT_EQ(composition.captions[2].captionKind, CaptionText);
}

TEST_F(CompositionTest, ThereIsRoomForTwentyFiveCaptions) {
    for (int i = 0; i < CaptionSlots; ++i) {
        // Fatal, because AddCaption does not check for room itself and would write past the last
        // slot if the loop went on.
        ASSERT_TRUE(HasRoomForCaption(composition)) << i;
        AddCaption("c");
    }
    EXPECT_FALSE(HasRoomForCaption(composition));
    composition.selectedCaption = 3;
    DeleteCaption(composition);
    EXPECT_FALSE(HasRoomForCaption(composition));  // a deleted slot does not make room
    // Clearing sets the count back to 0, which is what makes room again.
    ClearCaptions(composition);
    EXPECT_TRUE(HasRoomForCaption(composition));
}

TEST_F(CompositionTest, ClearCaptionsEmptiesTheSlotsButKeepsTheirOtherBytes) {
    AddCaption("hello");
    // The reference stays good after ClearCaptions because the records are emptied in place and
    // not replaced.
    TextObject& caption = composition.captions[0];
    caption.captionColor = 0x123456;
    caption.reserved4[2] = 0xAB;
    caption.reserved1126[1] = 0xCD;
    imaging::SetFaceName(caption.captionFont, "Arial");
    composition.selectedCaption = 0;

    ClearCaptions(composition);
    EXPECT_EQ(caption.captionKind, CaptionEmpty);
    EXPECT_EQ(caption.captionText[0], '\0');
    // Only the first byte of the text is set to zero. The remaining letters stay in the record,
    // and so do the colour, the font and the reserved bytes checked below.
    EXPECT_STREQ(caption.captionText + 1, "ello");
    EXPECT_EQ(caption.captionBounds.left, 0);
    EXPECT_EQ(caption.captionBounds.top, 0);
    EXPECT_EQ(caption.captionBounds.right, 0);
    EXPECT_EQ(caption.captionBounds.bottom, 0);
    EXPECT_EQ(caption.captionColor, 0x123456u);
    EXPECT_EQ(caption.captionFont.lfHeight, 24);
    EXPECT_EQ(imaging::FaceName(caption.captionFont), "Arial");
    EXPECT_EQ(caption.reserved4[2], 0xAB);
    EXPECT_EQ(caption.reserved1126[1], 0xCD);
    EXPECT_EQ(composition.selectedCaption, -1);
    EXPECT_EQ(composition.captionCount, 0);
}

TEST_F(CompositionTest, CaptionSizeStepsHeightAndWidthTogether) {
    AddCaption("size");
    // With no selection the call must do nothing, rather than use the selection as an index.
    StepCaptionSize(composition, 2);  // nothing selected
    EXPECT_EQ(composition.captions[0].captionFont.lfHeight, 24);
    EXPECT_EQ(composition.captions[0].captionFont.lfWidth, 0);

    composition.selectedCaption = 0;
    StepCaptionSize(composition, 2);
    EXPECT_EQ(composition.captions[0].captionFont.lfHeight, 26);
    // The width takes the same step as the height and is not scaled in proportion: from 24 and 0 a
    // step of 2 gives 26 and 2, and a step of -1 then gives 25 and 1.
    EXPECT_EQ(composition.captions[0].captionFont.lfWidth, 2);
    StepCaptionSize(composition, -1);
    EXPECT_EQ(composition.captions[0].captionFont.lfHeight, 25);
    EXPECT_EQ(composition.captions[0].captionFont.lfWidth, 1);
}

TEST_F(CompositionTest, MoveCaptionKeepsItsSize) {
    AddCaption("a");
    AddCaption("b");                     // bounds 10, 20, 60, 44
    MoveCaption(composition, 100, 100);  // nothing selected
    EXPECT_EQ(composition.captions[1].captionBounds.left, 10);

    composition.selectedCaption = 1;
    // The arguments are the new left and top, not a distance. The size of 50 x 24 is added to
    // them, giving a right edge of 45 and a bottom of 224, and a negative position is accepted.
    MoveCaption(composition, -5, 200);
    const CaptionBounds& bounds = composition.captions[1].captionBounds;
    EXPECT_EQ(bounds.left, -5);
    EXPECT_EQ(bounds.top, 200);
    EXPECT_EQ(bounds.right, 45);
    EXPECT_EQ(bounds.bottom, 224);
    EXPECT_EQ(composition.captions[0].captionBounds.left, 0);
}

TEST_F(CompositionTest, RecountAfterLoadingGivesTheSlotAfterTheLastCaption) {
    struct Case {
        std::vector<int> filledSlots;
        int expectedCount;
    };
    // The count is the highest filled slot plus one, not the number of captions: slots 2 and 24
    // give 25, which leaves no room although only two captions exist.
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{0, 4}, 5}, {{7}, 8}, {{2, 24}, 25}};
    for (const Case& c : cases) {
        // Empties the slots filled by the case before, which would otherwise be counted again.
        ClearCaptions(composition);
        // Sets only the kind and leaves the count at 0, as the recount has to work from the kinds
        // alone.
        for (int slot : c.filledSlots) composition.captions[static_cast<std::size_t>(slot)].captionKind = CaptionText;
        RecountCaptions(composition);
        EXPECT_EQ(composition.captionCount, c.expectedCount);
        EXPECT_EQ(HasRoomForCaption(composition), c.expectedCount < CaptionSlots);
    }
    // A kind other than 0 (not drawn, but not empty either) still holds its slot.
    ClearCaptions(composition);
    composition.captions[5].captionKind = 1;
    RecountCaptions(composition);
    EXPECT_EQ(composition.captionCount, 6);
}

}  // namespace
}  // namespace model

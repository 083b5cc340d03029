/*
 * Sends mouse, wheel and key input to a headless canvas window and checks what it does to the
 * shared composition, the interaction state and the painted pixels. Most tests arrange the
 * composition, send input, call RunUntilIdle so that pending paints are done, and then read
 * pixels. A caption's rectangle is measured by painting, so a caption is painted before a click is
 * aimed at it. During a drag the item stays where it is and an inverted rectangle moves instead;
 * the release stores the new position and repaints the canvas.
 */
#include "screens/canvas_interaction.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/photo_fit.h"
#include "unit/screens/canvas_fixture.h"

namespace screens {
namespace {

namespace headless = platform::headless;
using drawing_fixtures::Rgb;

constexpr platform::Colour Red = platform::MakeColour(255, 0, 0);
constexpr platform::Colour Green = platform::MakeColour(0, 255, 0);
constexpr platform::Colour Blue = platform::MakeColour(0, 0, 255);
constexpr platform::Colour Black = platform::MakeColour(0, 0, 0);
constexpr platform::Colour Slate = platform::MakeColour(0x33, 0x66, 0xCC);

// The colour an inverted pixel shows, with the top byte masked off: green 0x00FF00 gives 0xFF00FF,
// Slate 0x3366CC gives 0xCC9933. Inverting twice restores the pixel, so a mark can be taken away
// by drawing it again.
constexpr std::uint32_t Inverted(std::uint32_t rgb) { return ~rgb & 0xFFFFFF; }

class CanvasInteractionTest : public CanvasFixture {
protected:
    // The matte is set after the base SetUp, which starts a fresh composition and would discard
    // it. It reaches the window with the next full paint, not here.
    void SetUp() override {
        CanvasFixture::SetUp();
        model::SetMatte(composition(), Slate);
    }

    // A 400 x 200 green photo, shown 500 x 250 at scale 1.0.
    void LoadPhoto(double scale = 1.0) {
        // The shown size follows the scale: 0.5 gives 250 x 125 and 0.3 gives 150 x 75. Nothing is
        // painted here, so a test that reads pixels before its first input calls Repaint itself.
        model::SetPhoto(composition(), drawing_fixtures::SolidImage(400, 200, Green), "/photos/green.png");
        composition().photoScale = scale;
    }

    // Puts a caption in the slot and paints, so its rectangle is measured; returns it.
    model::CaptionBounds MeasuredCaption(int slot, const char* text, int left, int top) {
        drawing_fixtures::PutCaption(composition(), slot, text, left, top, Black);
        Repaint();
        return composition().captions[static_cast<std::size_t>(slot)].captionBounds;
    }

    // The moves are sent without running the window to idle in between, and the release point is
    // separate from the last move, so a test can let the two differ.
    void Drag(platform::Point from, const std::vector<platform::Point>& moves, platform::Point release) {
        headless::Press(canvas, from.x, from.y);
        for (const platform::Point& to : moves) headless::Move(canvas, to.x, to.y);
        headless::Release(canvas, release.x, release.y);
        headless::RunUntilIdle();
    }
};

TEST_F(CanvasInteractionTest, HitTestTakesTheLowestSlotAndIncludesEveryEdge) {
    composition().captions[2].captionKind = model::CaptionText;
    composition().captions[2].captionBounds = {10, 10, 110, 40};
    composition().captions[5].captionKind = model::CaptionText;
    composition().captions[5].captionBounds = {60, 20, 160, 60};
    composition().captions[0].captionBounds = {0, 0, 0, 0};        // empty slots, 0 among them
    composition().captions[8].captionBounds = {150, 50, 200, 90};  // an empty slot with a rectangle
    struct Case {
        platform::Point point;
        int selected;
    };
    const Case cases[] = {
        // clang-format off
        {{80, 30}, 2},    // in both: the lower slot, although the higher one is drawn on top
        {{10, 10}, 2},    // top-left corner
        {{110, 40}, 2},   // bottom-right corner
        {{111, 30}, 5},
        {{160, 60}, 5},
        {{161, 30}, -1},
        {{100, 61}, -1},
        {{0, 0}, -1},     // the corner that every empty slot's rectangle holds
        {{180, 70}, -1},  // inside an empty slot's rectangle
        // clang-format on
    };
    for (const Case& c : cases) {
        // Slot 7 is the answer to none of the cases, so a hit test that left the selection
        // untouched would fail for hits and misses alike.
        composition().selectedCaption = 7;
        EXPECT_EQ(HitTestCaptions(composition(), c.point), c.selected != -1) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(composition().selectedCaption, c.selected) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(CanvasInteractionTest, PressOnTheRightEdgeOfAMeasuredCaptionSelectsIt) {
    const model::CaptionBounds bounds = MeasuredCaption(0, "Edge", 100, 100);
    // For a click the right edge itself still belongs to the caption, while for painting the last
    // marked column is right - 1. The click below, one pixel further, misses the caption and
    // clears the selection.
    headless::Click(canvas, bounds.right, bounds.top + 5);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().selectedCaption, 0);
    // The full repaint after the release shows the mark, the 20 extra pixels included.
    EXPECT_EQ(At(bounds.right - 1, bounds.top), Inverted(Rgb(Slate)));

    headless::Click(canvas, bounds.right + 1, bounds.top + 5);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().selectedCaption, -1);
    EXPECT_EQ(At(bounds.right - 1, bounds.top), Rgb(Slate));
}

TEST_F(CanvasInteractionTest, DragMovesTheItemByTheMouseDistanceNotToTheRelease) {
    LoadPhoto(0.5);
    model::MovePhoto(composition(), 20, 30);
    // From the press at (200, 150) to the last move at (230, 140) is +30, -10, which takes the
    // photo from (20, 30) to (50, 20). Had the release at (260, 100) counted, it would have ended
    // at (80, -20).
    Drag({200, 150}, {{215, 145}, {230, 140}}, {260, 100});
    EXPECT_FALSE(interaction().dragActive);
    EXPECT_EQ(composition().photoOffsetX, 50);
    EXPECT_EQ(composition().photoOffsetY, 20);
    EXPECT_EQ(At(50, 20), Rgb(Green)) << "the full repaint shows the photo at its new place";
    EXPECT_EQ(At(49, 20), Rgb(Slate));

    const model::CaptionBounds before = MeasuredCaption(1, "Move me", 300, 200);
    const int width = before.right - before.left;
    // Both pixels are read before the press. After a move of +30, -10 the first is the last column
    // of the caption's rectangle and the second lies just outside it, which pins down the
    // rectangle's width.
    const std::uint32_t inCorner = At(before.right + 29, before.top - 10);
    const std::uint32_t besideCorner = At(before.right + 30, before.top - 10);
    headless::Press(canvas, before.left + 5, before.top + 5);
    headless::Move(canvas, before.left + 35, before.top - 5);
    headless::RunUntilIdle();
    // The feedback has the caption's size, not the photo's.
    EXPECT_EQ(At(before.left + 30 + width - 1, before.top - 10), Inverted(inCorner));
    EXPECT_EQ(At(before.left + 30 + width, before.top - 10), besideCorner);
    headless::Release(canvas, 10, 10);
    headless::RunUntilIdle();
    const model::CaptionBounds after = composition().captions[1].captionBounds;
    EXPECT_EQ(composition().selectedCaption, 1);
    EXPECT_EQ(after.left, before.left + 30);
    EXPECT_EQ(after.top, before.top - 10);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(composition().photoOffsetX, 50) << "a caption drag leaves the photo alone";
}

TEST_F(CanvasInteractionTest, PressAndReleaseWithoutAMoveChangesOnlyTheSelection) {
    LoadPhoto(0.3);  // 150 x 75 at (0, 0)
    const model::CaptionBounds bounds = MeasuredCaption(0, "Selected", 250, 200);
    composition().selectedCaption = 0;
    Repaint();
    ASSERT_EQ(At(bounds.left, bounds.top), Inverted(Rgb(Slate)));

    // The point is outside the caption and also outside the 150 x 75 photo: a press that hits no
    // caption takes hold of the photo wherever it lands.
    headless::Press(canvas, 400, 40);
    headless::RunUntilIdle();
    // The press took the old mark away at once and drew the photo's feedback rectangle.
    EXPECT_EQ(composition().selectedCaption, -1);
    EXPECT_EQ(At(bounds.left, bounds.top), Rgb(Slate));
    EXPECT_EQ(At(10, 10), Inverted(Rgb(Green)));
    // The press gives the canvas the keyboard focus, which the key tests below rely on or set
    // themselves.
    EXPECT_EQ(platform::FocusedWindow(), canvas);

    headless::Release(canvas, 400, 40);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().photoOffsetX, 0);
    EXPECT_EQ(composition().photoOffsetY, 0);
    EXPECT_EQ(composition().captions[0].captionBounds.left, 250);
    EXPECT_EQ(At(10, 10), Rgb(Green));
}

TEST_F(CanvasInteractionTest, DraggingATurnedPhotoMovesAnUprightRectangleOnly) {
    LoadPhoto(0.5);  // 250 x 125
    model::MovePhoto(composition(), 100, 100);
    model::StepAngle(composition(), 45);
    Repaint();
    const auto before = [&](int x, int y) { return At(x, y); };
    const std::uint32_t corner = before(101, 101);  // matte: the turned photo leaves the corner free
    // The last pixel of the rectangle after the move by (10, 10): 110 + 250 - 1 = 359 and 110 +
    // 125 - 1 = 234. Before the move it is outside, as the rectangle then ends at (349, 224). The
    // point (105, 105) below is the reverse: inside at first, left behind by the move.
    const std::uint32_t far = before(359, 234);
    const std::uint32_t outside = before(99, 150);
    const std::uint32_t centre = before(225, 162);
    const std::uint32_t leftBehind = before(105, 105);

    headless::Press(canvas, 20, 300);
    headless::RunUntilIdle();
    // The feedback is the unrotated display rectangle (100, 100, 250, 125), inverted.
    EXPECT_EQ(At(101, 101), Inverted(corner));
    EXPECT_EQ(At(225, 162), Inverted(centre));
    EXPECT_EQ(At(99, 150), outside);
    EXPECT_EQ(At(350, 150), before(350, 150));

    // A move shifts the rectangle and paints nothing else, even after a change a full paint would show.
    model::SetMatte(composition(), Red);
    // Counted before the first move. The second move goes to the same point and must not present
    // again, so the count may rise by one in total.
    const int presents = headless::PresentCount(top);
    headless::Move(canvas, 30, 310);
    headless::RunUntilIdle();
    EXPECT_EQ(At(105, 105), leftBehind);
    EXPECT_EQ(At(359, 234), Inverted(far));
    EXPECT_EQ(At(5, 5), Rgb(Slate));
    EXPECT_EQ(interaction().feedbackShown, (platform::Point{110, 110}));
    headless::Move(canvas, 30, 310);
    headless::RunUntilIdle();
    EXPECT_EQ(At(359, 234), Inverted(far)) << "a move to the same point draws nothing";
    EXPECT_EQ(headless::PresentCount(top), presents + 1);

    // The release stores the rectangle's position as the photo's offset and repaints in full,
    // which at last shows the red matte. The angle is untouched.
    headless::Release(canvas, 30, 310);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().photoOffsetX, 110);
    EXPECT_EQ(composition().photoAngle, 45.0f);
    EXPECT_EQ(At(5, 5), Rgb(Red));
}

TEST_F(CanvasInteractionTest, ReleasePassedOnByTheWorkspaceFinishesTheDrag) {
    LoadPhoto();
    headless::Press(canvas, 100, 100);
    headless::Move(canvas, 90, 125);
    headless::RunUntilIdle();
    ASSERT_TRUE(interaction().dragActive);
    // Stands for the workspace receiving the button's release in place of the canvas. It takes no
    // point: the drag ends at the last move, (-10, 25) from the press, and the photo may hang over
    // the canvas edge.
    FinishCanvasDrag();
    headless::RunUntilIdle();
    EXPECT_FALSE(interaction().dragActive);
    EXPECT_EQ(composition().photoOffsetX, -10);
    EXPECT_EQ(composition().photoOffsetY, 25);

    // A release with no drag (the press was on a workspace button) only repaints.
    model::SetMatte(composition(), Red);
    headless::Release(canvas, 300, 300);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().photoOffsetX, -10);
    EXPECT_EQ(composition().photoOffsetY, 25);
    // The photo covers rows 25 to 274 here, so row 300 shows the matte and turns red only through
    // a repaint.
    EXPECT_EQ(At(400, 300), Rgb(Red));
}

TEST_F(CanvasInteractionTest, WheelScalesThePhotoByItsSignEvenWithACaptionSelected) {
    LoadPhoto();
    // The slot is selected but empty. The wheel must still scale the photo and leave the caption's
    // font height at 0, as checked at the end.
    composition().selectedCaption = 0;
    struct Case {
        int delta;
        double scale;
    };
    // The cases run on from one another, starting at 1.00. Only the sign of the delta counts: 360
    // adds one step of 0.01 like 120, -1 takes off a full step, and 0 changes nothing. The sums
    // are compared with a tolerance because 0.01 has no exact binary form.
    const Case cases[] = {{120, 1.01}, {360, 1.02}, {-120, 1.01}, {-1, 1.00}, {0, 1.00}};
    for (const Case& c : cases) {
        headless::Wheel(canvas, 50, 50, c.delta);
        headless::RunUntilIdle();
        EXPECT_NEAR(composition().photoScale, c.scale, 1e-12) << c.delta;
    }
    EXPECT_EQ(composition().captions[0].captionFont.lfHeight, 0);
}

TEST_F(CanvasInteractionTest, DeleteEmptiesTheSelectedCaptionAndKeepsTheSelection) {
    const model::CaptionBounds bounds = MeasuredCaption(1, "Delete me", 120, 150);
    headless::Click(canvas, bounds.left + 3, bounds.top + 3);
    headless::RunUntilIdle();
    ASSERT_EQ(composition().selectedCaption, 1);

    headless::Key(platform::KeyDelete);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().captions[1].captionKind, model::CaptionEmpty);
    EXPECT_EQ(composition().selectedCaption, 1);
    // Samples every second pixel of the old rectangle: neither text nor the inverted mark may
    // remain, although the emptied slot is still selected.
    for (int y = bounds.top; y < bounds.bottom; y += 2)
        for (int x = bounds.left; x < bounds.right; x += 2) ASSERT_EQ(At(x, y), Rgb(Slate)) << x << ", " << y;
}

TEST_F(CanvasInteractionTest, SpaceShowsTheFrameSeeThroughUntilAnyKeyIsReleased) {
    LoadPhoto();
    model::SetFrameImage(composition(), model::PrintFormat::Format6x4,
                         drawing_fixtures::FrameImage(500, 332, 30, Blue));
    Repaint();
    // No click comes before the key in this test, so the canvas is given the focus directly.
    platform::SetFocus(canvas);
    ASSERT_EQ(At(10, 100), Rgb(Blue));

    headless::KeyDown(platform::KeySpace);
    headless::RunUntilIdle();
    EXPECT_TRUE(interaction().seeThrough);
    const std::uint32_t halfBlue = At(10, 100);
    EXPECT_NE(halfBlue, Rgb(Blue));

    headless::KeyUp(platform::KeyReturn);
    headless::RunUntilIdle();
    EXPECT_FALSE(interaction().seeThrough);
    EXPECT_EQ(At(10, 100), halfBlue) << "the release does not repaint";

    // A held space bar's auto-repeat does not turn it on again.
    headless::KeyDown(platform::KeySpace, true);
    headless::RunUntilIdle();
    EXPECT_FALSE(interaction().seeThrough);
    Repaint();
    EXPECT_EQ(At(10, 100), Rgb(Blue));
}

TEST_F(CanvasInteractionTest, BackspaceWithoutAFramePlacesTheCanvasAndChangesNothingElse) {
    LoadPhoto(0.6);
    model::MovePhoto(composition(), 30, 20);
    drawing_fixtures::PutCaption(composition(), 0, "Stays", 200, 250, Black);
    Repaint();
    std::vector<std::uint32_t> picture;
    for (int y = 0; y < 332; y += 7)
        for (int x = 0; x < 500; x += 7) picture.push_back(At(x, y));
    // The window is put in a wrong place and size on purpose, so that the key has something to
    // correct. The picture was sampled before this, while the canvas still had its 500 x 332
    // pixels.
    platform::MoveWindow(canvas, {0, 0, 100, 100});
    headless::RunUntilIdle();

    platform::SetFocus(canvas);
    headless::Key(platform::KeyBackspace);
    headless::RunUntilIdle();
    EXPECT_EQ(platform::WindowRect(canvas), (platform::Rect{164, 116, 500, 332}));
    EXPECT_EQ(composition().photoOffsetX, 30);
    EXPECT_EQ(composition().photoScale, 0.6);
    EXPECT_EQ(composition().captions[0].captionKind, model::CaptionText);
    std::vector<std::uint32_t> after;
    for (int y = 0; y < 332; y += 7)
        for (int x = 0; x < 500; x += 7) after.push_back(At(x, y));
    EXPECT_EQ(after, picture);
}

TEST_F(CanvasInteractionTest, BackspaceRemovesTheFrameOfEveryFormat) {
    // Fills the frame of each format in ButtonOrder, not just the current one, so the loop below
    // can show that the key empties them all.
    for (const model::PrintFormat format : model::ButtonOrder) {
        model::SetFrameImage(composition(), format, drawing_fixtures::FrameImage(100, 100, 20, Blue));
    }
    composition().frameIndex = 4;
    composition().frameName = "oak.png";
    Repaint();
    ASSERT_EQ(At(5, 5), Rgb(Blue));
    program::TheBrowserState().browseLevel = program::BrowseLevel::FrameLevel;

    platform::SetFocus(canvas);
    headless::Key(platform::KeyBackspace);
    headless::RunUntilIdle();
    for (const imaging::Image& image : composition().frameImages) EXPECT_TRUE(image.Empty());
    EXPECT_TRUE(composition().canvasFrame.Empty());
    EXPECT_EQ(composition().frameIndex, -1);
    EXPECT_EQ(program::TheBrowserState().browseLevel, program::BrowseLevel::GroupLevel);
    EXPECT_EQ(At(5, 5), Rgb(Slate));
}

// F fits the photo to the frame's opening as the model does and repaints; a held key's
// auto-repeat and a key pressed during a drag do nothing.
TEST_F(CanvasInteractionTest, FFitsThePhotoToTheOpeningAndRepaints) {
    model::SetFrameImage(composition(), model::PrintFormat::Format6x4,
                         drawing_fixtures::FrameImage(500, 332, 30, Blue));
    LoadPhoto(0.3);
    model::StepAngle(composition(), 10);
    Repaint();
    ASSERT_EQ(At(40, 300), Rgb(Slate));  // inside the opening, beside the small photo

    // The expected fit is worked out by the model on a second composition with the same format,
    // frame, photo and angle. The photo is cloned so that the one on the canvas stays in place.
    model::Composition expected;
    model::ApplyFormat(expected, model::PrintFormat::Format6x4);
    model::SetFrameImage(expected, model::PrintFormat::Format6x4, drawing_fixtures::FrameImage(500, 332, 30, Blue));
    expected.photoImage = composition().photoImage.Clone();
    expected.photoAngle = composition().photoAngle;
    ASSERT_TRUE(model::FitPhotoToOpening(expected));

    platform::SetFocus(canvas);
    headless::Press(canvas, 60, 60);  // a drag begun, not ended
    headless::Move(canvas, 70, 70);
    headless::RunUntilIdle();
    headless::Key(FitToOpeningKey);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().photoScale, 0.3) << "no fit during a drag";
    headless::Release(canvas, 70, 70);
    headless::RunUntilIdle();
    model::MovePhoto(composition(), 0, 0);

    headless::KeyDown(FitToOpeningKey, true);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().photoScale, 0.3) << "no fit on an auto-repeat";

    headless::Key(FitToOpeningKey);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().photoScale, expected.photoScale);
    EXPECT_EQ(composition().photoOffsetX, expected.photoOffsetX);
    EXPECT_EQ(composition().photoOffsetY, expected.photoOffsetY);
    EXPECT_EQ(composition().photoAngle, 10.0f);
    // (40, 300) and (459, 31) lie just inside two opposite corners of the opening, which runs from
    // (30, 30) to (469, 301). The photo is still turned by 10 degrees, so green at both shows that
    // the fit allowed for the turn.
    EXPECT_EQ(At(40, 300), Rgb(Green));
    EXPECT_EQ(At(459, 31), Rgb(Green));
    EXPECT_EQ(At(10, 10), Rgb(Blue));
}

}  // namespace
}  // namespace screens

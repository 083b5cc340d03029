#include "screens/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/composition_drawing.h"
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

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return most;
}

class CanvasTest : public CanvasFixture {
protected:
    // The canvas's pixels inside the rectangle, row by row.
    std::vector<std::uint32_t> Area(platform::Rect rect) const {
        std::vector<std::uint32_t> pixels;
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x) pixels.push_back(At(x, y));
        return pixels;
    }
};

TEST_F(CanvasTest, EmptyCompositionPaintsPlainMatte) {
    model::SetMatte(composition(), Slate);
    Repaint();
    ASSERT_EQ(platform::ClientSize(canvas), (platform::Size{500, 332}));
    for (int y = 0; y < 332; y += 11)
        for (int x = 0; x < 500; x += 13) ASSERT_EQ(At(x, y), Rgb(Slate)) << x << ", " << y;
    EXPECT_EQ(At(499, 331), Rgb(Slate));
}

TEST_F(CanvasTest, PhotoSizesFollowTheDisplayRuleOnFormat16) {
    struct Case {
        int photoWidth, photoHeight;
        platform::Size shown;
    };
    // Wide: 500 x 200; tall: trunc(332 x 0.4) x 332; square: the shorter canvas side.
    const Case cases[] = {{1000, 400, {500, 200}}, {400, 1000, {132, 332}}, {600, 600, {332, 332}}};
    for (const Case& c : cases) {
        model::SetPhoto(composition(), drawing_fixtures::SolidImage(c.photoWidth, c.photoHeight, Green),
                        "/photos/p.png");
        model::SetMatte(composition(), Red);
        Repaint();
        EXPECT_EQ(At(c.shown.width - 1, c.shown.height - 1), Rgb(Green)) << c.photoWidth << " x " << c.photoHeight;
        if (c.shown.width < 500) {
            EXPECT_EQ(At(c.shown.width, 10), Rgb(Red)) << c.photoWidth << " x " << c.photoHeight;
        }
        if (c.shown.height < 332) {
            EXPECT_EQ(At(10, c.shown.height), Rgb(Red)) << c.photoWidth << " x " << c.photoHeight;
        }
    }
}

TEST_F(CanvasTest, QuarterTurnKeepsThePhotoCentreAndTurnsClockwise) {
    // Left half red, right half blue; shown 500 x 250 at (0, 41), so its centre is (250, 166).
    model::SetPhoto(composition(),
                    drawing_fixtures::MakeImage(400, 200, [](int x, int) { return x < 200 ? Red : Blue; }),
                    "/photos/halves.png");
    model::MovePhoto(composition(), 0, 41);
    model::SetMatte(composition(), Black);
    Repaint();
    EXPECT_EQ(At(10, 166), Rgb(Red));
    EXPECT_EQ(At(490, 166), Rgb(Blue));
    EXPECT_EQ(At(250, 20), Rgb(Black));

    model::StepAngle(composition(), 90);
    Repaint();
    // Turned clockwise about (250, 166): the left half is now on top, the upright box is
    // 250 wide from x = 125, and the red-blue boundary runs through the centre.
    EXPECT_EQ(At(250, 20), Rgb(Red));
    EXPECT_EQ(At(250, 160), Rgb(Red));
    EXPECT_EQ(At(250, 172), Rgb(Blue));
    EXPECT_EQ(At(250, 320), Rgb(Blue));
    EXPECT_EQ(At(127, 100), Rgb(Red));
    EXPECT_EQ(At(372, 230), Rgb(Blue));
    EXPECT_EQ(At(122, 166), Rgb(Black));
    EXPECT_EQ(At(378, 166), Rgb(Black));
    EXPECT_EQ(At(10, 166), Rgb(Black));
}

TEST_F(CanvasTest, SeeThroughHalvesTheFrameAndLeavesMatteAndCaptionsAlone) {
    model::SetMatte(composition(), Red);
    model::SetPhoto(composition(), drawing_fixtures::SolidImage(400, 200, Green), "/photos/green.png");  // 500 x 250
    model::SetFrameImage(composition(), model::PrintFormat::Format6x4,
                         drawing_fixtures::FrameImage(500, 332, 30, Blue));
    drawing_fixtures::PutCaption(composition(), 0, "Caption", 60, 262, Black);
    Repaint();
    const model::CaptionBounds bounds = composition().captions[0].captionBounds;
    const platform::Rect captionArea{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
    ASSERT_LE(bounds.bottom, 302) << "the caption must lie inside the frame's opening";
    const std::vector<std::uint32_t> captionBefore = Area(captionArea);
    EXPECT_EQ(At(10, 100), Rgb(Blue));
    EXPECT_EQ(At(10, 300), Rgb(Blue));
    const std::uint32_t matte = At(400, 280);
    EXPECT_EQ(matte, Rgb(Red));

    interaction().seeThrough = true;
    Repaint();
    EXPECT_LE(ChannelDifference(At(10, 100), 0x008080), 2) << "half blue over the green photo";
    EXPECT_LE(ChannelDifference(At(10, 300), 0x800080), 2) << "half blue over the red matte";
    EXPECT_EQ(At(400, 280), matte);
    EXPECT_EQ(Area(captionArea), captionBefore);
}

TEST_F(CanvasTest, SelectedCaptionIsInvertedIncludingItsTwentyExtraPixels) {
    model::SetMatte(composition(), Slate);
    drawing_fixtures::PutCaption(composition(), 3, "Mark", 100, 100, Black);
    Repaint();
    const model::CaptionBounds bounds = composition().captions[3].captionBounds;
    const platform::Rect area{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
    const std::vector<std::uint32_t> plain = Area(area);

    composition().selectedCaption = 3;
    Repaint();
    const std::vector<std::uint32_t> marked = Area(area);
    ASSERT_EQ(marked.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(marked[i], ~plain[i] & 0xFFFFFF) << "pixel " << i;
    EXPECT_EQ(At(bounds.right - 1, bounds.top), ~Rgb(Slate) & 0xFFFFFF) << "the extra pixels are marked too";
    EXPECT_EQ(At(bounds.right, bounds.top), Rgb(Slate));
    EXPECT_EQ(At(bounds.left, bounds.bottom), Rgb(Slate));
}

// The mark is inverted as soon as its caption is drawn: a later caption over it stays as drawn.
TEST_F(CanvasTest, LaterCaptionLiesOverTheSelectionMark) {
    model::SetMatte(composition(), Slate);
    drawing_fixtures::PutCaption(composition(), 1, "Under", 100, 100, Black);
    drawing_fixtures::PutCaption(composition(), 2, "Over", 110, 100, Red);
    Repaint();
    const model::CaptionBounds under = composition().captions[1].captionBounds;
    const model::CaptionBounds over = composition().captions[2].captionBounds;
    const platform::Rect overlap{over.left, over.top, under.right - over.left, under.bottom - over.top};
    const std::vector<std::uint32_t> plain = Area(overlap);

    composition().selectedCaption = 1;
    Repaint();
    const std::vector<std::uint32_t> marked = Area(overlap);
    ASSERT_EQ(marked.size(), plain.size());
    int redKept = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == Rgb(Red)) {
            EXPECT_EQ(marked[i], Rgb(Red)) << "pixel " << i << " of the later caption was inverted";
            ++redKept;
        }
    }
    EXPECT_GT(redKept, 0) << "the later caption must draw solid red pixels in the overlap";
    EXPECT_EQ(At(under.left, under.top), ~Rgb(Slate) & 0xFFFFFF) << "outside the later caption's text the mark shows";
}

TEST_F(CanvasTest, PaintDuringADragDrawsOnlyTheFeedback) {
    model::SetMatte(composition(), Slate);
    model::SetPhoto(composition(), drawing_fixtures::SolidImage(400, 200, Green), "/photos/green.png");
    composition().photoScale = 0.2;  // 100 x 50
    Repaint();

    // A change that a full paint would show, then a paint that arrives mid-drag.
    model::SetMatte(composition(), Red);
    interaction().dragActive = true;
    interaction().dragPosition = interaction().feedbackShown = {200, 150};
    Repaint(platform::Erase::No);
    EXPECT_EQ(At(10, 10), Rgb(Green)) << "the photo stays where the last full paint put it";
    EXPECT_EQ(At(300, 300), Rgb(Slate));
    EXPECT_EQ(At(200, 150), ~Rgb(Slate) & 0xFFFFFF);
    EXPECT_EQ(At(299, 199), ~Rgb(Slate) & 0xFFFFFF);
    EXPECT_EQ(At(300, 199), Rgb(Slate));
    EXPECT_EQ(At(299, 200), Rgb(Slate));
    EXPECT_EQ(interaction().feedbackShown, (platform::Point{200, 150}));
}

// Each move inverts only where the old and the new rectangle differ; the picture must come
// out exactly as if the whole old rectangle and then the whole new one had been inverted.
TEST_F(CanvasTest, DragFeedbackEndsAsTheRectangleAtItsNewPlaceInverted) {
    model::SetMatte(composition(), Slate);
    const auto pattern = [](int x, int y) { return platform::MakeColour(x, y, (x * y) & 0xFF); };
    model::SetPhoto(composition(), drawing_fixtures::MakeImage(300, 200, pattern), "/photos/pattern.png");
    composition().photoScale = 0.4;  // 200 x 133
    model::MovePhoto(composition(), 50, 40);
    Repaint();
    const std::vector<std::uint32_t> base = Area({0, 0, 500, 332});

    headless::Press(canvas, 100, 100);
    const platform::Point moves[] = {{103, 102}, {96, 107}, {96, 107}, {300, 260}, {299, 259}, {-20, 80}, {100, 100}};
    for (const platform::Point& move : moves) {
        if (move.x >= 0) {
            headless::Move(canvas, move.x, move.y);
        } else {
            // Beyond the canvas's left edge the cursor is not over it; the state is set as a
            // move there would leave it.
            headless::RunUntilIdle();
            interaction().dragPosition = {move.x - 100 + 50, move.y - 100 + 40};
            platform::DeviceContext context = platform::GetWindowContext(canvas);
            PaintCanvas(context);
        }
        headless::RunUntilIdle();
        const platform::Rect wanted{move.x - 100 + 50, move.y - 100 + 40, 200, 133};
        const std::vector<std::uint32_t> now = Area({0, 0, 500, 332});
        for (int y = 0; y < 332; ++y) {
            for (int x = 0; x < 500; ++x) {
                const bool inside =
                    wanted.x <= x && x < wanted.x + wanted.width && wanted.y <= y && y < wanted.y + wanted.height;
                const std::uint32_t pixel = base[static_cast<std::size_t>(y * 500 + x)];
                ASSERT_EQ(now[static_cast<std::size_t>(y * 500 + x)], inside ? (~pixel & 0xFFFFFF) : pixel)
                    << "after the move to " << move.x << ", " << move.y << " at " << x << ", " << y;
            }
        }
    }
    headless::Release(canvas, 100, 100);
    headless::RunUntilIdle();
    EXPECT_EQ(Area({0, 0, 500, 332}), base) << "back at the start, the release repaints the same picture";
}

// A camera-sized photo is reduced once to an intermediate copy, from which every display
// size is then made: the canvas still shows what the whole photo gives at canvas scale, up
// to the rounding of a reduction in two steps, and a new photo brings its own copy.
TEST_F(CanvasTest, ACameraPhotoIsShownThroughOneIntermediateCopy) {
    const auto photo = [](int blue) {
        return drawing_fixtures::MakeImage(4800, 3200, [blue](int x, int y) {
            return platform::MakeColour(x * 200 / 4800, y * 200 / 3200, blue + ((x / 400 + y / 400) % 2) * 60);
        });
    };
    model::SetMatte(composition(), Slate);
    model::SetPhoto(composition(), photo(20), "/photos/camera.jpg");
    for (const double step : {0.0, 0.03, 0.4, -0.9}) {
        model::StepScale(composition(), step);
        Repaint();
        const platform::Rect display = model::PhotoDisplayRect(composition()).rect;
        EXPECT_EQ(CanvasPhoto(composition()).Width(), display.width) << step;
        imaging::Image reference = imaging::Image::Blank(500, 332);
        {
            imaging::Graphics graphics(reference);
            model::DrawComposition(graphics, composition(), composition().photoImage, nullptr,
                                   CanvasDrawingScale(composition(), false));
        }
        int most = 0;
        for (int y = 0; y < 332; y += 3) {
            for (int x = 0; x < 500; x += 3)
                most = std::max(most, ChannelDifference(At(x, y), reference.PixelAt(x, y)));
        }
        EXPECT_LE(most, 24) << "scale " << composition().photoScale;
    }
    model::SetPhoto(composition(), photo(150), "/photos/other.jpg");
    Repaint();
    EXPECT_GT(At(250, 166) & 0xFF, 120u) << "the new photo's blue, not the old one's";
}

// The canvas draws a large photo from its screen-size copy; what it shows must stay what the
// shared drawing code gives from the whole photo at canvas scale.
TEST_F(CanvasTest, ScreenCopyShowsWhatTheWholePhotoGivesAtCanvasScale) {
    const auto photo = [](platform::Colour tint) {
        return drawing_fixtures::MakeImage(3000, 2000, [tint](int x, int y) {
            const int check = ((x / 150 + y / 150) % 2) * 90;
            return platform::MakeColour(x * 200 / 3000 + check, y * 200 / 2000, platform::BlueOf(tint) / 2 + check);
        });
    };
    model::SetPhoto(composition(), photo(Black), "/photos/large.png");
    model::MovePhoto(composition(), 12, 9);
    model::SetMatte(composition(), Slate);
    Repaint();
    EXPECT_EQ(CanvasPhoto(composition()).Width(), 500) << "a 3000-pixel photo is drawn from a 500-pixel copy";

    // Until the display size changes the copy gives the very pixels of the whole photo's
    // reduction; a photo shrunk within its copy is reduced twice, which changes the shading
    // of pixels that a sharp edge crosses a little (here at most 56 levels, 1.3 on average).
    struct Step {
        const char* name;
        void (*change)(model::Composition&);
        bool exact;
    };
    const Step steps[] = {
        // clang-format off
        {"as loaded", [](model::Composition&) {}, true},
        {"grown past the copy", [](model::Composition& c) { model::StepScale(c, 0.05); }, true},
        {"shrunk within the copy", [](model::Composition& c) { model::StepScale(c, -0.15); }, false},
        {"mirrored", [](model::Composition& c) { model::FlipPhoto(c, model::FlipDirection::Horizontal); }, true},
        {"turned", [](model::Composition& c) { model::StepAngle(c, 30); }, true},
        {"mirrored top to bottom", [](model::Composition& c) { model::FlipPhoto(c, model::FlipDirection::Vertical); }, true},
        // clang-format on
    };
    for (const Step& step : steps) {
        step.change(composition());
        Repaint();
        imaging::Image reference = imaging::Image::Blank(500, 332);
        {
            imaging::Graphics graphics(reference);
            model::DrawComposition(graphics, composition(), composition().photoImage, &composition().canvasFrame,
                                   CanvasDrawingScale(composition(), false));
        }
        int most = 0;
        double total = 0;
        for (int y = 0; y < 332; ++y) {
            for (int x = 0; x < 500; ++x) {
                const int difference = ChannelDifference(At(x, y), reference.PixelAt(x, y));
                most = std::max(most, difference);
                total += difference;
            }
        }
        const double mean = total / (500 * 332);
        if (step.exact) {
            EXPECT_EQ(most, 0) << step.name;
        } else {
            EXPECT_LT(mean, 2.0) << step.name;
            EXPECT_LE(most, 64) << step.name;
        }
    }

    // A new photo of the same size replaces the copy.
    model::SetPhoto(composition(), photo(Blue), "/photos/other.png");
    Repaint();
    imaging::Image reference = imaging::Image::Blank(500, 332);
    {
        imaging::Graphics graphics(reference);
        model::DrawComposition(graphics, composition(), composition().photoImage, nullptr,
                               CanvasDrawingScale(composition(), false));
    }
    EXPECT_EQ(At(250, 100), reference.PixelAt(250, 100) & 0xFFFFFF);
    EXPECT_EQ(At(400, 300), reference.PixelAt(400, 300) & 0xFFFFFF);
}

}  // namespace
}  // namespace screens

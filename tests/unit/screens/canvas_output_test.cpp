// The output drawn at canvas scale against the canvas's own paint: what is seen is what is
// saved.
#include <gtest/gtest.h>

#include <utility>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "output/renderer.h"
#include "platform/headless/headless_gtest.h"
#include "screens/canvas.h"
#include "screens/canvas_interaction.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/model/drawing_fixtures.h"

namespace screens {
namespace {

using drawing_fixtures::Rgb;
using drawing_fixtures::RgbAt;
using fixtures::ChannelDistance;
using model::PrintFormat;
using output::ForgetRenderCaches;
using output::ProfileValues;
using output::RenderToImage;

constexpr platform::Colour Matte = platform::MakeColour(40, 90, 160);

// The canvas paints the program's one composition; the output drawn at canvas scale (factor
// 1, captions in their own fonts) must show the same picture, up to the scaling noise of
// their different photo copies.
class CanvasAgreementTest : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ForgetRenderCaches();
        model::TheComposition() = model::Composition{};
        screens::TheCanvasInteraction() = screens::CanvasInteraction{};
    }
    void TearDown() override {
        model::TheComposition() = model::Composition{};
        ForgetRenderCaches();
        HeadlessTest::TearDown();
    }
};

TEST_F(CanvasAgreementTest, OutputAtCanvasScaleMatchesTheCanvasPaint) {
    model::Composition& composition = model::TheComposition();
    model::ApplyFormat(composition, PrintFormat::Format6x4);  // 500 x 332
    composition.matteColor = Matte;
    // A smooth photo three times its display size, so both sides draw from reduced copies.
    model::SetPhoto(
        composition,
        drawing_fixtures::MakeImage(
            1500, 1000, [](int x, int y) { return platform::MakeColour(x * 255 / 1500, y * 255 / 1000, 128); }),
        "/photo.png");
    model::MovePhoto(composition, 40, 30);
    composition.photoScale = 0.8;  // 400 x 266
    composition.photoAngle = 7;
    model::SetFrameImage(composition, PrintFormat::Format6x4,
                         drawing_fixtures::FrameImage(1000, 664, 40, platform::MakeColour(120, 80, 30)));
    drawing_fixtures::PutCaption(composition, 0, "Hello there", 260, 250, platform::MakeColour(10, 10, 10), 30);

    imaging::Image canvas = imaging::Image::Blank(500, 332);
    {
        imaging::Graphics graphics(canvas);
        screens::PaintCanvas(graphics);  // also lays the caption out
    }
    ProfileValues atCanvasScale;
    atCanvasScale.width = 500;
    atCanvasScale.height = 332;
    atCanvasScale.scale = 1.0;
    atCanvasScale.captionFactor = 1.0;
    imaging::Image output = RenderToImage(composition, atCanvasScale);

    // Matte and frame are drawn alike; the photo within noise, the middle and near its corners.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{495, 200}, std::pair{100, 330}}) {
        EXPECT_EQ(RgbAt(output, x, y), RgbAt(canvas, x, y)) << "frame at " << x << ", " << y;
    }
    EXPECT_EQ(RgbAt(output, 45, 300), Rgb(Matte));
    EXPECT_EQ(RgbAt(canvas, 45, 300), Rgb(Matte));
    for (auto [x, y] : {std::pair{240, 163}, std::pair{100, 90}, std::pair{380, 240}, std::pair{300, 100}}) {
        EXPECT_LE(ChannelDistance(RgbAt(output, x, y), RgbAt(canvas, x, y)), 6) << "photo at " << x << ", " << y;
        EXPECT_NE(RgbAt(output, x, y), Rgb(Matte)) << x << ", " << y;
    }
    // The caption's ink: the same pixels, counted over its measured rectangle.
    const model::CaptionBounds& bounds = composition.captions[0].captionBounds;
    ASSERT_GT(bounds.right, bounds.left + 20);
    int canvasInk = 0;
    int outputInk = 0;
    int differing = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            const bool inkOnCanvas = ChannelDistance(RgbAt(canvas, x, y), 0x0A0A0A) < 40;
            const bool inkInOutput = ChannelDistance(RgbAt(output, x, y), 0x0A0A0A) < 40;
            canvasInk += inkOnCanvas;
            outputInk += inkInOutput;
            differing += inkOnCanvas != inkInOutput;
        }
    }
    EXPECT_GT(canvasInk, 100);
    EXPECT_LE(differing, canvasInk / 20) << canvasInk << " ink pixels on the canvas, " << outputInk << " in the output";
}

}  // namespace
}  // namespace screens

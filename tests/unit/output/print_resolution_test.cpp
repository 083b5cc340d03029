// The photo's pixels per printed inch as the output places it: both sides of the 150 ppi
// threshold, the lower of the two directions, a format change across it, scale and no photo.
#include "output/print_resolution.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/composition.h"
#include "unit/imaging/imaging_fixtures.h"

namespace output {
namespace {

std::optional<double> ResolutionOf(int width, int height, model::PrintFormat format, double scale = 1.0) {
    model::Composition composition;
    model::ApplyFormat(composition, format);
    if (width > 0) model::SetPhoto(composition, fixtures::SolidImage(width, height, 0xFF808080u), "/photo.png");
    composition.photoScale = scale;
    return PhotoPixelsPerInch(composition);
}

TEST(PrintResolution, ThePhotosPixelsAcrossItsPrintedInches) {
    struct Case {
        int width, height;
        model::PrintFormat format;
        double scale;
        double expected;
    };
    using model::PrintFormat;
    const Case cases[] = {
        // 6x4 at scale 1: 500 canvas pixels become 1800 output pixels, 6 printed inches.
        {900, 600, PrintFormat::Format6x4, 1.0, 150.0},
        {894, 596, PrintFormat::Format6x4, 1.0, 149.0},
        // The same photo on 8x10 is 320 canvas pixels wide: 8 inches for its 900 pixels.
        {900, 600, PrintFormat::Format8x10, 1.0, 112.5},
        // Twice as large prints half as sharp.
        {900, 600, PrintFormat::Format6x4, 2.0, 75.0},
        // A tall photo on 4x6 fills the 400-pixel height: 5.96 inches for its 900 pixels.
        {600, 900, PrintFormat::Format4x6, 1.0, 900 / 5.96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " scale " + std::to_string(c.scale));
        const std::optional<double> resolution = ResolutionOf(c.width, c.height, c.format, c.scale);
        ASSERT_TRUE(resolution.has_value());
        EXPECT_NEAR(*resolution, c.expected, 1e-9);
    }
    EXPECT_LT(*ResolutionOf(894, 596, PrintFormat::Format6x4), SharpPrintPixelsPerInch);
    EXPECT_GE(*ResolutionOf(900, 600, PrintFormat::Format6x4), SharpPrintPixelsPerInch);
}

TEST(PrintResolution, NoneWithoutAPhotoOrWhenTheScaleHidesIt) {
    EXPECT_FALSE(ResolutionOf(0, 0, model::PrintFormat::Format6x4).has_value());
    EXPECT_FALSE(ResolutionOf(900, 600, model::PrintFormat::Format6x4, 0.0).has_value());
    EXPECT_FALSE(ResolutionOf(900, 600, model::PrintFormat::Format6x4, -1.0).has_value());
}

}  // namespace
}  // namespace output

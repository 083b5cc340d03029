// Fit to the opening with the sample frames the build generates (a rectangular, an oval and
// an arched opening), loaded from the output folder as the program loads a frame: in every
// format the fitted photo covers the opening on the canvas and in both outputs, and is no
// more than a pixel larger than that needs.
// A build without the art (-DQUILLORY_ART=OFF) skips these tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "model/composition.h"
#include "model/photo_fit.h"
#include "platform/headless/headless_gtest.h"
#include "program/settings.h"
#include "unit/model/drawing_fixtures.h"
#include "unit/model/photo_fit_fixture.h"

namespace catalogue {
namespace {

using model::PrintFormat;
using photo_fit_fixture::MatteShowing;
using photo_fit_fixture::Picture;
using photo_fit_fixture::White;

const std::filesystem::path Art = QUILLORY_OUTPUT_DIR;

struct SampleFrame {
    const char* group;
    const char* frame;
};
constexpr SampleFrame Rectangle{"Modern Gallery", "Gallery Black.png"};
constexpr SampleFrame Oval{"Gilded and Ornate", "Antique Gold Oval.png"};
constexpr SampleFrame Arch{"Natural Wood", "Teak Arch.png"};

class DefaultFrameFitTest : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (!std::filesystem::is_directory(Art / "6X4" / Rectangle.group))
            GTEST_SKIP() << "no default art in " << Art << ": this build does not generate it (QUILLORY_ART=OFF)";
        program::Settings().installFolder = Art.string() + "/";
    }
    void TearDown() override {
        archive::CloseAllPackArchives();
        HeadlessTest::TearDown();
    }

    // The frame's art for `format` from its art folder, made current with a white photo.
    void Compose(const SampleFrame& sample, PrintFormat format, int photoWidth, int photoHeight, float angle) {
        composition = model::Composition();
        imaging::Image art =
            LoadFrameImage(std::string(model::FormatRow(format).artFolder), sample.group, sample.frame);
        ASSERT_FALSE(art.Empty()) << sample.frame << ": " << archive::LastArchiveError();
        model::SetFrameImage(composition, format, std::move(art));
        model::ApplyFormat(composition, format);
        composition.photoImage = drawing_fixtures::SolidImage(photoWidth, photoHeight, White);
        composition.photoAngle = angle;
    }

    model::Composition composition;
};

// Each format with each frame, the photo's shape and angle taken in turn from a short list.
TEST_F(DefaultFrameFitTest, FittedPhotoCoversTheOpeningOfRectangularOvalAndArchedFramesInEveryFormat) {
    const SampleFrame samples[] = {Rectangle, Oval, Arch};
    struct PhotoCase {
        int width, height;
        float angle;
    } const photos[] = {{300, 200, 0.0f}, {200, 300, 8.0f}, {300, 200, -20.0f}, {200, 300, 0.0f}, {120, 120, 15.0f}};
    std::size_t turn = 0;
    for (PrintFormat format : model::ButtonOrder) {
        for (const SampleFrame& sample : samples) {
            const PhotoCase& photo = photos[turn++ % std::size(photos)];
            const std::string where = std::to_string(model::CodeOf(format)) + " " + sample.frame + " " +
                                      std::to_string(photo.width) + "x" + std::to_string(photo.height) + " at " +
                                      std::to_string(photo.angle);
            Compose(sample, format, photo.width, photo.height, photo.angle);
            ASSERT_TRUE(model::FitPhotoToOpening(composition)) << where;
            const photo_fit_fixture::DrawnFrames frames = photo_fit_fixture::DrawFrames(composition);
            for (Picture picture : photo_fit_fixture::AllPictures) {
                EXPECT_EQ(MatteShowing(composition, picture, frames), 0) << where << " in picture " << int(picture);
            }
            photo_fit_fixture::ShrinkAboutCentre(composition, 2);
            EXPECT_TRUE(photo_fit_fixture::MatteShowsSomewhere(composition, frames))
                << where << ": the fitted photo is larger than needed";
        }
    }
}

}  // namespace
}  // namespace catalogue

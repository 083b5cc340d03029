// The full-resolution renderer: output sizes and caption factors of every format and
// profile, what an empty creation and a placed or turned photo give, quality by profile,
// renders that repeat exactly, bands that draw what one pass draws and the same on one thread
// as on all cores, a creation given up to its render, and writes that fail.
#include "output/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "imaging/parallel_bands.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "program/settings.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/model/drawing_fixtures.h"

namespace output {
namespace {

using drawing_fixtures::Rgb;
using drawing_fixtures::RgbAt;
using fixtures::ChannelDistance;
using fixtures::SamePixels;
using model::PrintFormat;

constexpr platform::Colour Matte = platform::MakeColour(40, 90, 160);
constexpr platform::Colour Green = platform::MakeColour(0, 200, 0);
constexpr platform::Colour Red = platform::MakeColour(230, 0, 0);

constexpr PrintFormat AllFormats[] = {
    PrintFormat::Format8x10, PrintFormat::Format10x8, PrintFormat::Format4x6,    PrintFormat::Format6x4,
    PrintFormat::Format5x7,  PrintFormat::Format7x5,  PrintFormat::Format8_5x11, PrintFormat::Format11x8_5,
};
constexpr OutputProfile AllProfiles[] = {OutputProfile::QuickJpeg, OutputProfile::SavedJpeg, OutputProfile::HighResJpeg,
                                         OutputProfile::WallpaperBmp};

// A patterned photo: every pixel differs from its neighbours, so any misplacement shows.
imaging::Image PatternPhoto(int width, int height) {
    return drawing_fixtures::MakeImage(width, height, [](int x, int y) {
        return platform::MakeColour((x * 37 + y * 11) & 0xFF, (x * 5 + y * 29 + 60) & 0xFF, (x * y * 3 + 7) & 0xFF);
    });
}

class RendererTest : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ForgetRenderCaches();
        program::Settings().jpegQuality = 30;
        model::ApplyFormat(composition, PrintFormat::Format6x4);  // 500 x 332, output 600 x 400 at 1.2
        composition.matteColor = Matte;
    }
    void TearDown() override {
        program::Settings() = program::ProgramSettings{};
        ForgetRenderCaches();
        HeadlessTest::TearDown();
    }

    std::string Path(const std::string& name) const { return TestFolder() + "/" + name; }

    imaging::Image Written(OutputProfile profile, const std::string& name) {
        platform::Result<void> written = RenderToFile(composition, profile, Path(name));
        EXPECT_TRUE(written.Ok()) << written.ErrorMessage();
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(Path(name));
        EXPECT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
        return decoded.Ok() ? decoded.TakeValue() : imaging::Image();
    }

    platform::Bytes FileBytes(const std::string& name) {
        platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(Path(name));
        return bytes.Ok() ? bytes.TakeValue() : platform::Bytes();
    }

    model::Composition composition;
};

TEST_F(RendererTest, EveryFormatAndProfileHasItsOutputSizeAndFileType) {
    for (PrintFormat format : AllFormats) {
        model::ApplyFormat(composition, format);
        const model::PrintFormatInfo& info = model::FormatRow(format);
        for (OutputProfile profile : AllProfiles) {
            const bool highRes = profile == OutputProfile::HighResJpeg;
            const bool bmp = profile == OutputProfile::WallpaperBmp;
            SCOPED_TRACE("format " + std::to_string(model::CodeOf(format)) + ", profile " +
                         std::to_string(static_cast<int>(profile)));
            imaging::Image image = Written(profile, "out");
            EXPECT_EQ(image.Width(), highRes ? info.highResWidth : info.outputWidth);
            EXPECT_EQ(image.Height(), highRes ? info.highResHeight : info.outputHeight);
            platform::Bytes bytes = FileBytes("out");
            ASSERT_GE(bytes.size(), 2u);
            if (bmp) {
                EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
            } else {
                EXPECT_EQ(bytes[0], 0xFF);
                EXPECT_EQ(bytes[1], 0xD8);
            }
        }
    }
    // The high-resolution sizes are three times the standard ones; 11 x 8.5 is 3300 x 2550 at 6.48.
    EXPECT_EQ(ProfileFor(PrintFormat::Format11x8_5, OutputProfile::HighResJpeg).scale, 6.48);
    EXPECT_EQ(ProfileFor(PrintFormat::Format4x6, OutputProfile::SavedJpeg).scale, 1.49);
}

TEST_F(RendererTest, CaptionFactorIsTheScaleLessATenthPlusTheFormatsCorrection) {
    struct Case {
        PrintFormat format;
        double standard;
        double highRes;
    };
    // The factors as the corrections make them, format by format.
    const Case cases[] = {
        // clang-format off
        {PrintFormat::Format8x10, 2.49, 7.29},   {PrintFormat::Format10x8, 1.98, 5.86},
        {PrintFormat::Format4x6, 1.51, 4.36},    {PrintFormat::Format6x4, 1.15, 3.61},
        {PrintFormat::Format5x7, 1.75, 5.11},    {PrintFormat::Format7x5, 1.44, 4.18},
        {PrintFormat::Format8_5x11, 2.72, 7.92}, {PrintFormat::Format11x8_5, 2.08, 6.28},
        // clang-format on
    };
    for (const Case& c : cases) {
        for (OutputProfile profile : AllProfiles) {
            const double expected = profile == OutputProfile::HighResJpeg ? c.highRes : c.standard;
            EXPECT_NEAR(ProfileFor(c.format, profile).captionFactor, expected, 1e-9)
                << "format " << model::CodeOf(c.format) << ", profile " << static_cast<int>(profile);
        }
    }
    // An lfHeight of 20 in 4x6 is 30.2 at the standard factor, cut to 30.
    const model::DrawingScale scale = OutputDrawingScale(ProfileFor(PrintFormat::Format4x6, OutputProfile::QuickJpeg));
    ASSERT_TRUE(scale.captionFontFactor.has_value());
    EXPECT_EQ(static_cast<int>(std::trunc(20 * *scale.captionFontFactor)), 30);
    EXPECT_FALSE(scale.layoutCaptions);
}

TEST_F(RendererTest, EmptyCreationIsThePlainMatteColour) {
    imaging::Image bmp = Written(OutputProfile::WallpaperBmp, "empty.bmp");
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) ASSERT_EQ(RgbAt(bmp, x, y), Rgb(Matte)) << x << ", " << y;
    }
    imaging::Image jpeg = Written(OutputProfile::SavedJpeg, "empty.jpg");
    for (auto [x, y] : {std::pair{0, 0}, std::pair{599, 399}, std::pair{300, 200}}) {
        EXPECT_LE(ChannelDistance(RgbAt(jpeg, x, y), Rgb(Matte)), 2) << x << ", " << y;
    }
}

TEST_F(RendererTest, PhotoOffsetAndSizeAreMultipliedByTheScale) {
    model::SetPhoto(composition, drawing_fixtures::SolidImage(300, 200, Green), "/photo.png");
    composition.photoScale = 0.5;           // 250 x 166 canvas pixels: 300 x 199 in the output
    model::MovePhoto(composition, 10, 20);  // lands at (12, 24)
    imaging::Image image = RenderToImage(composition, OutputProfile::SavedJpeg);
    EXPECT_EQ(RgbAt(image, 12, 24), Rgb(Green));
    EXPECT_EQ(RgbAt(image, 11, 24), Rgb(Matte));
    EXPECT_EQ(RgbAt(image, 12, 23), Rgb(Matte));
    EXPECT_EQ(RgbAt(image, 12 + 299, 24 + 198), Rgb(Green));
    EXPECT_EQ(RgbAt(image, 12 + 300, 24 + 198), Rgb(Matte));
    EXPECT_EQ(RgbAt(image, 12 + 299, 24 + 199), Rgb(Matte));
}

TEST_F(RendererTest, TurnedPhotoKeepsItsCentre) {
    // Green with a red square at its centre.
    model::SetPhoto(
        composition,
        drawing_fixtures::MakeImage(
            300, 100, [](int x, int y) { return std::abs(x - 150) < 10 && std::abs(y - 50) < 10 ? Red : Green; }),
        "/photo.png");
    model::MovePhoto(composition, 100, 120);  // 500 x 166 canvas pixels, centre (350, 203)
    composition.photoScale = 1.0;
    imaging::Image straight = RenderToImage(composition, OutputProfile::SavedJpeg);
    composition.photoAngle = 90;
    imaging::Image turned = RenderToImage(composition, OutputProfile::SavedJpeg);
    // Output rectangle (120, 144, 600, 199): centre (420, 243).
    EXPECT_EQ(RgbAt(straight, 420, 243), Rgb(Red));
    EXPECT_EQ(RgbAt(turned, 420, 243), Rgb(Red));
    // A point near the left end is photo when straight and matte once turned upright.
    EXPECT_EQ(RgbAt(straight, 140, 243), Rgb(Green));
    EXPECT_EQ(RgbAt(turned, 140, 243), Rgb(Matte));
    // Upright the photo reaches 300 pixels above and below the centre (clipped at the top).
    EXPECT_EQ(RgbAt(turned, 420, 10), Rgb(Green));
    EXPECT_EQ(RgbAt(straight, 420, 10), Rgb(Matte));
}

// A creation with every layer: a photo turned a little, a frame, two captions. Photo and
// frame are larger than both the standard and the high-resolution output show them.
void FillCreation(model::Composition& composition) {
    model::SetPhoto(composition, PatternPhoto(2400, 1600), "/photo.png");
    composition.photoScale = 0.9;
    model::MovePhoto(composition, 30, 25);
    composition.photoAngle = 7;
    model::SetFrameImage(composition, PrintFormat::Format6x4,
                         drawing_fixtures::FrameImage(2000, 1330, 80, platform::MakeColour(120, 80, 30)));
    drawing_fixtures::PutCaption(composition, 0, "Summer by the lake", 60, 20, platform::MakeColour(250, 250, 250));
    drawing_fixtures::PutCaption(composition, 3, "2026", 380, 280, platform::MakeColour(10, 10, 10), 30);
    for (model::TextObject& caption : composition.captions) {
        if (caption.captionKind == model::CaptionText) {
            caption.captionBounds.right = caption.captionBounds.left + 220;
            caption.captionBounds.bottom = caption.captionBounds.top + 40;
        }
    }
}

TEST_F(RendererTest, TwoRendersInARowGiveIdenticalFilesAndLeaveTheCreationAsItWas) {
    FillCreation(composition);
    const std::vector<model::TextObject> captionsBefore(composition.captions.begin(), composition.captions.end());
    for (OutputProfile profile : {OutputProfile::SavedJpeg, OutputProfile::HighResJpeg}) {
        ASSERT_TRUE(RenderToFile(composition, profile, Path("first.jpg")).Ok());
        ASSERT_TRUE(RenderToFile(composition, profile, Path("second.jpg")).Ok());
        ForgetRenderCaches();  // what is kept between renders must not change a picture
        ASSERT_TRUE(RenderToFile(composition, profile, Path("fresh.jpg")).Ok());
        EXPECT_EQ(FileBytes("first.jpg"), FileBytes("second.jpg"));
        EXPECT_EQ(FileBytes("first.jpg"), FileBytes("fresh.jpg"));
    }
    ASSERT_EQ(composition.captions.size(), captionsBefore.size());
    for (std::size_t i = 0; i < captionsBefore.size(); ++i) {
        EXPECT_EQ(std::memcmp(&composition.captions[i], &captionsBefore[i], sizeof(model::TextObject)), 0)
            << "slot " << i;
    }
    EXPECT_EQ(composition.photoOffsetX, 30);
    EXPECT_EQ(composition.photoImage.Width(), 2400);
}

TEST_F(RendererTest, ChangedPhotoOfTheSameSizeIsNotDrawnFromTheOldReducedCopy) {
    model::SetPhoto(composition, drawing_fixtures::SolidImage(1200, 800, Green), "/photo.png");
    imaging::Image green = RenderToImage(composition, OutputProfile::SavedJpeg);
    model::SetPhoto(composition, drawing_fixtures::SolidImage(1200, 800, Red), "/photo.png");
    imaging::Image red = RenderToImage(composition, OutputProfile::SavedJpeg);
    EXPECT_EQ(RgbAt(green, 100, 100), Rgb(Green));
    EXPECT_EQ(RgbAt(red, 100, 100), Rgb(Red));
    composition.photoImage.Pixels().data[0] ^= 0xFF;  // one byte changed in place
    imaging::Image touched = RenderToImage(composition, OutputProfile::SavedJpeg);
    EXPECT_NE(touched.PixelAt(0, 0), red.PixelAt(0, 0));
}

TEST_F(RendererTest, BandsAndReducedCopiesDrawWhatOnePassFromTheWholePhotoDraws) {
    FillCreation(composition);
    const ProfileValues values = ProfileFor(composition.printFormat, OutputProfile::HighResJpeg);  // 1800 x 1200
    auto onePass = [&] {
        imaging::Image image = imaging::Image::Blank(values.width, values.height);
        imaging::Graphics graphics(image);
        model::DrawComposition(graphics, composition, composition.photoImage,
                               &model::FrameImage(composition, composition.printFormat), OutputDrawingScale(values));
        return image;
    };
    // Straight, every step is whole pixels: the same pixels exactly.
    composition.photoAngle = 0;
    EXPECT_TRUE(SamePixels(RenderToImage(composition, values), onePass()));
    // Turned, the sampling positions of each band are rounded on their own (a small fraction
    // of a pixel): a few steps of a channel apart in a pattern whose neighbours differ by tens.
    composition.photoAngle = 7;
    imaging::Image banded = RenderToImage(composition, values);
    imaging::Image whole = onePass();
    int most = 0;
    for (int y = 0; y < values.height; y += 3) {
        for (int x = 0; x < values.width; x += 3)
            most = std::max(most, ChannelDistance(RgbAt(banded, x, y), RgbAt(whole, x, y)));
    }
    EXPECT_LE(most, 4);
}

TEST_F(RendererTest, PictureLayersInOtherUnitsDrawWhatOnePassThroughTheSameUnitsDraws) {
    FillCreation(composition);  // turned by 7 degrees, with captions
    // The high-resolution scale (1800 x 1200 units) on a picture of a third of its pixels,
    // from unit (300, 150) on, as printing draws its page's picture.
    model::DrawingScale scale = OutputDrawingScale(ProfileFor(composition.printFormat, OutputProfile::HighResJpeg));
    const imaging::UnitMapping mapping{
        .pixelsPerUnitX = 1.0 / 3, .pixelsPerUnitY = 1.0 / 3, .originX = 300, .originY = 150};
    imaging::Image banded = imaging::Image::Blank(500, 350);
    DrawPictureLayers(banded, composition, scale, mapping);

    imaging::Image whole = imaging::Image::Blank(500, 350);
    {
        imaging::Graphics graphics(whole, mapping);
        scale.layers = model::DrawingLayers::Picture;
        model::DrawComposition(graphics, composition, composition.photoImage,
                               &model::FrameImage(composition, composition.printFormat), scale);
    }
    // No captions; the bands' own rounding of turned sampling positions is a few steps of a channel.
    int most = 0;
    for (int y = 0; y < whole.Height(); y += 2) {
        for (int x = 0; x < whole.Width(); x += 2)
            most = std::max(most, ChannelDistance(banded.PixelAt(x, y), whole.PixelAt(x, y)));
    }
    EXPECT_LE(most, 4);
    // The frame's band is the last 72 units of 1800, from pixel (1728 - 300) / 3 = 476 on.
    EXPECT_EQ(RgbAt(banded, 478, 200), Rgb(platform::MakeColour(120, 80, 30)));
    EXPECT_NE(RgbAt(banded, 474, 200), Rgb(platform::MakeColour(120, 80, 30)));
}

TEST_F(RendererTest, ARenderOnOneThreadGivesThePixelsOfARenderOnAllCores) {
    FillCreation(composition);
    composition.photoAngle = 7;  // turned, so pixels would show band limits that moved
    const ProfileValues values = ProfileFor(composition.printFormat, OutputProfile::HighResJpeg);
    const imaging::Image spread = RenderToImage(composition, values);
    // Started from inside a band of another job, a render keeps all its work on that band's thread.
    ForgetRenderCaches();
    imaging::Image alone;
    imaging::ForEachRowBand(2, {.rowsPerBand = 1, .threads = 2}, [&](int first, int) {
        if (first == 0) alone = RenderToImage(composition, values);
    });
    ASSERT_FALSE(alone.Empty());
    EXPECT_TRUE(SamePixels(alone, spread));
}

// Heights a damaged project can carry: each is drawn bounded, or not at all, within its
// caption's rectangle, and the font stack says nothing on standard error.
TEST_F(RendererTest, AbsurdCaptionHeightsAreBoundedAndDrawnQuietlyOnCanvasAndOutput) {
    for (std::int32_t height : {30000, -30000, 100000, -100000, std::numeric_limits<std::int32_t>::max(),
                                std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(height);
        drawing_fixtures::PutCaption(composition, 0, "Damaged", 50, 40, Red, height);
        composition.captions[0].captionBounds.right = 150;
        composition.captions[0].captionBounds.bottom = 90;
        testing::internal::CaptureStderr();
        const imaging::Image output = Written(OutputProfile::HighResJpeg, "absurd.jpg");
        // The canvas draws and measures with the caption's own font.
        model::Composition& canvasCopy = composition;
        imaging::Image canvas = imaging::Image::Blank(500, 332);
        imaging::Graphics graphics(canvas);
        model::DrawingScale scale;
        scale.matte = {0, 0, 1000, 1000};
        scale.frame = {0, 0, 500, 332};
        scale.layoutCaptions = true;
        model::DrawComposition(graphics, canvasCopy, canvasCopy.photoImage, nullptr, scale);
        model::LayoutCaption(graphics, canvasCopy, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(output.Width(), 1800);
        EXPECT_LE(ChannelDistance(RgbAt(output, 1700, 1100), Rgb(Matte)), 6) << "drawn outside its rectangle";
        EXPECT_EQ(RgbAt(canvas, 5, 5), Rgb(Matte));
        EXPECT_GE(canvasCopy.captions[0].captionBounds.bottom, canvasCopy.captions[0].captionBounds.top);
    }
}

TEST_F(RendererTest, QuickJpegIsQualityThirtyWhateverTheSetting) {
    FillCreation(composition);
    program::Settings().jpegQuality = 30;
    ASSERT_TRUE(RenderToFile(composition, OutputProfile::SavedJpeg, Path("saved30.jpg")).Ok());
    program::Settings().jpegQuality = 100;
    ASSERT_TRUE(RenderToFile(composition, OutputProfile::QuickJpeg, Path("quick.jpg")).Ok());
    ASSERT_TRUE(RenderToFile(composition, OutputProfile::SavedJpeg, Path("saved100.jpg")).Ok());
    EXPECT_EQ(FileBytes("quick.jpg"), FileBytes("saved30.jpg"));
    EXPECT_GT(FileBytes("saved100.jpg").size(), FileBytes("saved30.jpg").size());
}

// What a one-shot render (quillory-render) gives up is let go, yet the file is the same.
TEST_F(RendererTest, AGivenUpCreationIsWrittenAsTheSameFileAndItsImagesAreReleased) {
    for (OutputProfile profile : AllProfiles) {
        SCOPED_TRACE("profile " + std::to_string(static_cast<int>(profile)));
        FillCreation(composition);
        ASSERT_TRUE(RenderToFile(composition, profile, Path("kept")).Ok());
        ASSERT_FALSE(composition.photoImage.Empty());
        ForgetRenderCaches();  // the given-up render starts as a tool's does, with nothing kept
        platform::Result<void> written = RenderToFile(std::move(composition), profile, Path("given-up"));
        ASSERT_TRUE(written.Ok()) << written.ErrorMessage();
        EXPECT_EQ(FileBytes("given-up"), FileBytes("kept"));
        EXPECT_TRUE(composition.photoImage.Empty());
        EXPECT_TRUE(model::FrameImage(composition, PrintFormat::Format6x4).Empty());
        EXPECT_EQ(composition.photoOffsetX, 30);  // only the images go
    }
}

TEST_F(RendererTest, RenderIntoAFolderThatDoesNotExistSaysSoAndWritesNothing) {
    const std::string path = Path("missing/creation.jpg");
    for (bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up" : "kept");
        FillCreation(composition);
        platform::Result<void> written = givenUp ? RenderToFile(std::move(composition), OutputProfile::SavedJpeg, path)
                                                 : RenderToFile(composition, OutputProfile::SavedJpeg, path);
        ASSERT_FALSE(written.Ok());
        EXPECT_NE(written.ErrorMessage().find(path), std::string::npos) << written.ErrorMessage();
        EXPECT_NE(written.ErrorMessage().find("No such file or directory"), std::string::npos)
            << written.ErrorMessage();
        EXPECT_FALSE(platform::FileExists(Path("missing")));
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(TestFolder())) left.push_back(entry.path().filename());
    for (const std::string& name : left) EXPECT_TRUE(name == "config" || name == "data") << name;
}

}  // namespace
}  // namespace output

// Printing on the headless printer (a PDF at a set resolution, paper and margins), checked by
// drawing the PDF with pdftoppm and measuring the picture: its real size and place on the
// page, a format that does not fit, stretching and offsets, the orientation the format
// forces, the settings kept from one dialog to the next, the document name, the resolution
// the photo reaches the page at, and what the user is told when a print fails or is cancelled.
#include "output/printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "model/composition.h"
#include "output/renderer.h"
#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "program/windows.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/model/drawing_fixtures.h"

namespace output {
namespace {

namespace headless = platform::headless;
using model::PrintFormat;

constexpr platform::Colour Matte = platform::MakeColour(40, 90, 160);
constexpr platform::Colour FrameColour = platform::MakeColour(150, 90, 30);
constexpr platform::Colour PhotoColour = platform::MakeColour(30, 190, 60);
constexpr platform::Colour CaptionColour = platform::MakeColour(230, 20, 20);
constexpr platform::WindowId WorkspaceWindow = 4343;  // only handed to the dialog as its owner
constexpr int RenderDpi = 100;                        // pdftoppm's resolution: one pixel is 6 device pixels at 600 dpi

// Pixels of a drawn page, inclusive bounds; empty when nothing matched.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box BoxOf(const imaging::Image& page, const std::function<bool(std::uint32_t argb)>& wanted) {
    Box box{page.Width(), page.Height(), -1, -1};
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            if (!wanted(page.PixelAt(x, y))) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box.right < 0 ? Box{} : box;
}

// The printed picture is everything that is not the white paper.
Box PictureBox(const imaging::Image& page) {
    return BoxOf(page, [](std::uint32_t argb) { return fixtures::ChannelDistance(argb, 0xFFFFFFFF) > 40; });
}
// Within the small differences of the picture's JPEG coding.
bool NearColour(std::uint32_t argb, platform::Colour colour) {
    return fixtures::ChannelDistance(argb, 0xFF000000u | drawing_fixtures::Rgb(colour)) <= 24;
}
bool Near(const imaging::Image& page, double x, double y, platform::Colour colour) {
    return NearColour(page.PixelAt(static_cast<int>(x), static_cast<int>(y)), colour);
}
Box ColourBox(const imaging::Image& page, platform::Colour colour) {
    return BoxOf(page, [colour](std::uint32_t argb) { return NearColour(argb, colour); });
}

// A device-pixel position at 600 dpi as a pixel of the drawn page, with the printable area's
// corner (0.25 inch on the test printer) added.
double PagePixel(double devicePixels, double marginInches = 0.25) {
    return (marginInches * 600 + devicePixels) * RenderDpi / 600.0;
}

// The output of a command line, or "" when it cannot run.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        pclose(pipe);
    }
    return output;
}

class PrintingTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ForgetPrinterSettings();
        ForgetRenderCaches();
        program::Windows().workspace = WorkspaceWindow;
        Composition() = model::Composition{};
        model::ApplyFormat(Composition(), PrintFormat::Format8x10);  // canvas 320 x 400
        Composition().matteColor = Matte;
    }
    void TearDown() override {
        Composition() = model::Composition{};
        program::Windows() = program::ProgramWindows{};
        ForgetPrinterSettings();
        ForgetRenderCaches();
        HeadlessTest::TearDown();
    }

    static model::Composition& Composition() { return model::TheComposition(); }
    std::string PdfPath() const { return TestFolder() + "/printed.pdf"; }

    static void Calibrate(int horizontalOffset, int verticalOffset, int horizontalPercent, int verticalPercent) {
        ASSERT_TRUE(platform::WriteSettingNumber("HORZ_OFF", horizontalOffset).Ok());
        ASSERT_TRUE(platform::WriteSettingNumber("VERT_OFF", verticalOffset).Ok());
        ASSERT_TRUE(platform::WriteSettingNumber("HORZ_PCT", horizontalPercent).Ok());
        ASSERT_TRUE(platform::WriteSettingNumber("VERT_PCT", verticalPercent).Ok());
    }

    // A 300 x 200 photo shown at half the canvas width (160 x 106 canvas pixels) at (80, 100),
    // a frame whose band is a sixteenth of its width, and the caption "H" at (40, 320).
    static void FillCreation() {
        model::Composition& composition = Composition();
        model::SetPhoto(composition, drawing_fixtures::SolidImage(300, 200, PhotoColour), "/photos/green.png");
        composition.photoScale = 0.5;
        model::MovePhoto(composition, 80, 100);
        for (PrintFormat format : model::ButtonOrder)
            model::SetFrameImage(composition, format, drawing_fixtures::FrameImage(160, 200, 10, FrameColour));
        drawing_fixtures::PutCaption(composition, 0, "H", 40, 320, CaptionColour);
        // Right and bottom as the canvas measured them.
        composition.captions[0].captionBounds.right = 40 + 40;
        composition.captions[0].captionBounds.bottom = 320 + 28;
    }

    // Confirms the dialog, prints, and draws the PDF at RenderDpi.
    imaging::Image PrintAndDraw() {
        headless::ExpectPrintDialog(true);
        PrintComposition();
        return DrawnPdf();
    }

    imaging::Image DrawnPdf() {
        const std::string prefix = TestFolder() + "/page";
        const std::string command =
            "pdftoppm -r " + std::to_string(RenderDpi) + " -png -singlefile '" + PdfPath() + "' '" + prefix + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " failed (pdftoppm is in poppler-utils)";
        platform::Result<imaging::Image> page = imaging::Image::DecodeFile(prefix + ".png");
        EXPECT_TRUE(page.Ok()) << page.ErrorMessage();
        return page.Ok() ? page.TakeValue() : imaging::Image();
    }
};

TEST_F(PrintingTest, EightByTenAt600DpiIsEightByTenInchesAtThePrintableCornerWithEveryLayerInPlace) {
    Calibrate(0, 0, 100, 100);
    FillCreation();
    Composition().frameName = "Oak Gallery.png";
    const imaging::Image page = PrintAndDraw();

    ASSERT_EQ(headless::PrintJobs().size(), 1u);
    const headless::PrintJob& job = headless::PrintJobs()[0];
    EXPECT_TRUE(job.written);
    EXPECT_EQ(job.documentName, "Morvanta - Oak Gallery");
    EXPECT_EQ(job.orientation, platform::PageOrientation::Portrait);
    ASSERT_EQ(page.Width(), 850);  // letter paper
    ASSERT_EQ(page.Height(), 1100);

    // 4800 x 6000 device pixels from the printable corner.
    const Box picture = PictureBox(page);
    EXPECT_NEAR(picture.left, PagePixel(0), 1);
    EXPECT_NEAR(picture.top, PagePixel(0), 1);
    EXPECT_NEAR(picture.Width(), 8 * RenderDpi, 1);
    EXPECT_NEAR(picture.Height(), 10 * RenderDpi, 1);

    // The frame is stretched over the picture: its band is half an inch.
    const Box frame = ColourBox(page, FrameColour);
    EXPECT_NEAR(frame.left, picture.left, 1);
    EXPECT_NEAR(frame.bottom, picture.bottom, 1);
    EXPECT_TRUE(Near(page, PagePixel(0) + 45, 500, FrameColour));
    EXPECT_TRUE(Near(page, PagePixel(0) + 56, 900, Matte));

    // The photo at trunc(80 x (15 - 0.04)), trunc(100 x 14.96), 160 x 15 by 106 x 15 device pixels.
    const Box photo = ColourBox(page, PhotoColour);
    EXPECT_NEAR(photo.left, PagePixel(1196), 1);
    EXPECT_NEAR(photo.top, PagePixel(1496), 1);
    EXPECT_NEAR(photo.right + 1, PagePixel(1196 + 2400), 1);
    EXPECT_NEAR(photo.bottom + 1, PagePixel(1496 + 1590), 1);

    // The caption's layout starts at (40 x 15, 320 x 14.96); the glyph lies a bearing and an
    // ascent inside it, its cell 24 x 14.998 = 359 device pixels high.
    const Box caption = ColourBox(page, CaptionColour);
    ASSERT_FALSE(caption.Empty());
    EXPECT_GE(caption.left, PagePixel(600) - 1);
    EXPECT_LE(caption.left, PagePixel(600 + 359 / 10));
    EXPECT_GE(caption.top, PagePixel(4787) - 1);
    EXPECT_LE(caption.bottom, PagePixel(4787 + 359));
    EXPECT_GT(caption.Height(), 359 / 2 / 6);
}

TEST_F(PrintingTest, ThePlacementFollowsThePrintArithmeticToTheDevicePixel) {
    FillCreation();
    model::MovePhoto(Composition(), 80, 250);  // far enough down for the 0.04 to move it 10 device pixels
    struct Case {
        const char* what;
        PrintFormat format;
        PrintCalibration calibration;
        platform::PrinterPage page;  // as measured in the orientation printed
        double screenDpiX, screenDpiY;
        platform::Rect picture;
        platform::Rect photo;
        double captionFontFactor;
    };
    const platform::PrinterPage letter{nullptr, 600, 600, 150, 150, 5100, 6600};
    // Turned for landscape, with a printable area 1 inch from the long edge and a quarter inch
    // from the short one.
    const platform::PrinterPage turned{nullptr, 600, 600, 600, 150, 6600, 5100};
    const Case cases[] = {
        {"nominal", PrintFormat::Format8x10, {}, letter, 96, 96, {0, 0, 4800, 6000}, {1196, 3740, 2400, 1590}, 14.998},
        // Offsets of 48 and 30 screen pixels are 6.25 x 48 and 5 x 30 device pixels; half the
        // width halves sx, and the photo's left is trunc(80 x (7.5 - 0.04)) from the corner.
        {"moved and narrowed",
         PrintFormat::Format8x10,
         {48, 30, 50, 100},
         letter,
         96,
         120,
         {300, 150, 2400, 6000},
         {300 + 596, 150 + 3740, 1200, 1590},
         14.998},
        // 8.5 x 11 inches do not fit the 8 x 10.5 of the page less twice its margins: the
        // page's 4800 x 6300, then half the height. On the 317 x 410 canvas the photo shows
        // 158 x 105: trunc(80 x (4800 / 317 - 0.04)), trunc(250 x (3150 / 410 - 0.04)),
        // trunc(158 x 4800 / 317), trunc(105 x 3150 / 410); the caption factor is
        // (3150 / 410 - 0.002 x 0.5) - 0.44.
        {"fitted and halved down",
         PrintFormat::Format8_5x11,
         {0, 0, 100, 50},
         letter,
         96,
         96,
         {0, 0, 4800, 3150},
         {1208, 1910, 2392, 806},
         (3150.0 / 410 - 0.002 * 0.5) - 0.44},
        // A landscape page's offsets are taken crosswise: 6600 - 2 x 150 across, 5100 - 2 x 600
        // down. The photo shows 255 x 170 of the 510 x 394 canvas.
        {"landscape, crosswise offsets",
         PrintFormat::Format11x8_5,
         {},
         turned,
         96,
         96,
         {0, 0, 6300, 3900},
         {985, 2464, 3150, 1682},
         (3900.0 / 394 - 0.002) - 0.40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::ApplyFormat(Composition(), c.format);
        const PrintPlacement placement = PlaceOnPage(Composition(), c.calibration, c.page, c.screenDpiX, c.screenDpiY);
        EXPECT_EQ(placement.picture, c.picture);
        EXPECT_EQ(placement.scale.matte, c.picture);
        EXPECT_EQ(placement.scale.frame, c.picture);
        EXPECT_EQ(model::ScaledPhotoPlacement(Composition(), placement.scale).rect, c.photo);
        ASSERT_TRUE(placement.scale.captionFontFactor.has_value());
        EXPECT_DOUBLE_EQ(*placement.scale.captionFontFactor, c.captionFontFactor);
        // Caption layout: left and width by sx, top by sy - 0.04, height by sy.
        EXPECT_EQ(placement.scale.origin, (platform::Point{c.picture.x, c.picture.y}));
        EXPECT_DOUBLE_EQ(placement.scale.captionLeftScale, placement.scaleX);
        EXPECT_DOUBLE_EQ(placement.scale.captionWidthScale, placement.scaleX);
        EXPECT_DOUBLE_EQ(placement.scale.captionTopScale, placement.scaleY - 0.04);
        EXPECT_DOUBLE_EQ(placement.scale.captionHeightScale, placement.scaleY);
        EXPECT_FALSE(placement.scale.layoutCaptions);
    }
}

TEST_F(PrintingTest, AFormatThatDoesNotFitTakesTheAvailablePageInBothDirections) {
    struct Case {
        double paperWidth, paperHeight;  // inches, margins 0.25
        double pictureWidth, pictureHeight;
    };
    const Case cases[] = {
        {5, 7, 4.5, 6.5},      // neither direction fits
        {8.5, 9, 8.0, 8.5},    // the width fits, the height does not: both take the page
        {9, 10.5, 8.0, 10.0},  // both fit exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.paperWidth) + " x " + std::to_string(c.paperHeight));
        headless::PrinterSetup printer;
        printer.outputPath = PdfPath();
        printer.paperWidthInches = c.paperWidth;
        printer.paperHeightInches = c.paperHeight;
        headless::SetPrinter(printer);
        const Box picture = PictureBox(PrintAndDraw());
        EXPECT_NEAR(picture.left, PagePixel(0), 1);
        EXPECT_NEAR(picture.top, PagePixel(0), 1);
        EXPECT_NEAR(picture.Width(), c.pictureWidth * RenderDpi, 1);
        EXPECT_NEAR(picture.Height(), c.pictureHeight * RenderDpi, 1);
    }
}

TEST_F(PrintingTest, StretchingScalesThePlacementWhileTheCaptionHeightFollowsOnlyTheVerticalPercent) {
    FillCreation();
    Calibrate(0, 0, 100, 100);
    const imaging::Image plain = PrintAndDraw();
    const Box plainPicture = PictureBox(plain);
    const Box plainPhoto = ColourBox(plain, PhotoColour);
    const Box plainCaption = ColourBox(plain, CaptionColour);
    ASSERT_FALSE(plainCaption.Empty());

    struct Case {
        int horizontalPercent, verticalPercent;
    };
    for (const Case& c : {Case{50, 100}, Case{100, 50}}) {
        SCOPED_TRACE(std::to_string(c.horizontalPercent) + "%, " + std::to_string(c.verticalPercent) + "%");
        Calibrate(0, 0, c.horizontalPercent, c.verticalPercent);
        const imaging::Image page = PrintAndDraw();
        const double across = c.horizontalPercent / 100.0;
        const double down = c.verticalPercent / 100.0;
        const Box picture = PictureBox(page);
        EXPECT_NEAR(picture.Width(), plainPicture.Width() * across, 1);
        EXPECT_NEAR(picture.Height(), plainPicture.Height() * down, 1);

        // The photo's place and size follow its own direction's scale (less the 0.04 of the
        // offsets, a fraction of a pixel here).
        const Box photo = ColourBox(page, PhotoColour);
        EXPECT_NEAR(photo.left - picture.left, (plainPhoto.left - plainPicture.left) * across, 1.5);
        EXPECT_NEAR(photo.Width(), plainPhoto.Width() * across, 1.5);
        EXPECT_NEAR(photo.top - picture.top, (plainPhoto.top - plainPicture.top) * down, 1.5);
        EXPECT_NEAR(photo.Height(), plainPhoto.Height() * down, 1.5);

        // The caption's left follows the width; its letters' height only the vertical percent.
        const Box caption = ColourBox(page, CaptionColour);
        ASSERT_FALSE(caption.Empty());
        const double bearing = 5;  // the glyph's side bearing, which scales with its height
        EXPECT_NEAR(caption.left - picture.left, (plainCaption.left - plainPicture.left) * across, bearing);
        EXPECT_NEAR(caption.Height(), plainCaption.Height() * down, 1.5);
    }
}

TEST_F(PrintingTest, OffsetsMoveEveryLayerByThePrinterToScreenResolutionRatio) {
    FillCreation();
    headless::PrinterSetup printer;  // room on the paper for the moved picture
    printer.outputPath = PdfPath();
    printer.paperWidthInches = 11;
    printer.paperHeightInches = 14;
    headless::SetPrinter(printer);
    headless::SetScreenDpi(96, 120);
    const imaging::Image plain = PrintAndDraw();

    // 48 screen pixels at 96 dpi are 300 device pixels at 600 dpi, 50 drawn pixels; 30 at 120 dpi are 150.
    Calibrate(48, 30, 100, 100);
    const imaging::Image moved = PrintAndDraw();
    const int dx = 50, dy = 25;
    const Box before = PictureBox(plain);
    const Box after = PictureBox(moved);
    EXPECT_EQ(after.left - before.left, dx);
    EXPECT_EQ(after.top - before.top, dy);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    for (platform::Colour layer : {FrameColour, PhotoColour, CaptionColour}) {
        SCOPED_TRACE(drawing_fixtures::Rgb(layer));
        const Box before = ColourBox(plain, layer);
        const Box after = ColourBox(moved, layer);
        ASSERT_FALSE(before.Empty());
        EXPECT_NEAR(after.left - before.left, dx, 1);
        EXPECT_NEAR(after.top - before.top, dy, 1);
        EXPECT_NEAR(after.Width(), before.Width(), 1);
        EXPECT_NEAR(after.Height(), before.Height(), 1);
    }
}

TEST_F(PrintingTest, TheFormatForcesTheOrientationWhateverTheDialogChose) {
    struct Case {
        PrintFormat format;
        platform::PageOrientation orientation;
        const char* mediaBox;  // points
        double width, height;  // inches
    };
    const Case cases[] = {
        {PrintFormat::Format6x4, platform::PageOrientation::Landscape, "792 612", 6, 4},
        {PrintFormat::Format11x8_5, platform::PageOrientation::Landscape, "792 612", 10.5, 8.0},  // fitted
        {PrintFormat::Format4x6, platform::PageOrientation::Portrait, "612 792", 4, 6},
        {PrintFormat::Format8x10, platform::PageOrientation::Portrait, "612 792", 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(model::CodeOf(c.format));
        model::ApplyFormat(Composition(), c.format);
        headless::ExpectPrintDialog(
            true, c.orientation == platform::PageOrientation::Landscape ? "portrait chosen" : "landscape chosen");
        PrintComposition();
        const headless::PrintJob& job = headless::PrintJobs().back();
        EXPECT_EQ(job.orientation, c.orientation);
        // The next dialog opens showing the orientation printed in.
        EXPECT_EQ(job.settings.orientation, c.orientation);

        std::smatch match;
        const std::string info = CommandOutput("pdfinfo '" + PdfPath() + "'");
        ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(Page size: +([0-9.]+) x ([0-9.]+) pts)")));
        EXPECT_EQ(match[1].str() + " " + match[2].str(), c.mediaBox);
        const Box picture = PictureBox(DrawnPdf());
        EXPECT_NEAR(picture.left, PagePixel(0), 1);
        EXPECT_NEAR(picture.top, PagePixel(0), 1);
        EXPECT_NEAR(picture.Width(), c.width * RenderDpi, 1);
        EXPECT_NEAR(picture.Height(), c.height * RenderDpi, 1);
    }
}

TEST_F(PrintingTest, TheNextDialogOpensWithTheLastConfirmedPrintersSettings) {
    headless::ExpectPrintDialog(true, "office printer, glossy");
    PrintComposition();
    headless::ExpectPrintDialog(false);  // a cancelled dialog keeps what was kept
    PrintComposition();
    headless::ExpectPrintDialog(true, "photo printer");
    PrintComposition();
    headless::ExpectPrintDialog(false);
    PrintComposition();

    const std::vector<headless::DialogRecord>& dialogs = headless::Dialogs();
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].owner, WorkspaceWindow);
    EXPECT_FALSE(dialogs[0].keptSettings.present);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_TRUE(dialogs[i].keptSettings.present);
        EXPECT_EQ(dialogs[i].keptSettings.serialized, "office printer, glossy");
        EXPECT_EQ(dialogs[i].keptSettings.orientation, platform::PageOrientation::Portrait);
    }
    EXPECT_EQ(dialogs[3].keptSettings.serialized, "photo printer");

    ASSERT_EQ(headless::PrintJobs().size(), 2u);
    EXPECT_EQ(headless::PrintJobs()[0].settings.serialized, "office printer, glossy");
    EXPECT_EQ(headless::PrintJobs()[1].settings.serialized, "photo printer");
}

TEST_F(PrintingTest, ACancelledDialogPrintsNothingAndSaysNothing) {
    headless::ExpectPrintDialog(false);
    PrintComposition();
    EXPECT_TRUE(headless::PrintJobs().empty());
    EXPECT_FALSE(platform::FileExists(PdfPath()));
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(PrintingTest, AConfirmedPrintThatCannotBeMadeIsExplained) {
    struct Case {
        std::string outputPath;
        std::string named;  // what the message names
    };
    const Case cases[] = {
        {"", "no output file"},
        {TestFolder() + "/missing/printed.pdf", TestFolder() + "/missing/printed.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputPath);
        headless::PrinterSetup printer;
        printer.outputPath = c.outputPath;
        headless::SetPrinter(printer);
        headless::ExpectPrintDialog(true);
        headless::ExpectMessageBox(platform::MessageAnswer::Ok);
        PrintComposition();
        const std::vector<headless::DialogRecord> messages = headless::MessageBoxes();
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().text.find("was not printed"), std::string::npos) << messages.back().text;
        EXPECT_NE(messages.back().text.find(c.named), std::string::npos) << messages.back().text;
        EXPECT_EQ(messages.back().icon, platform::MessageIcon::Error);
    }
    EXPECT_FALSE(platform::FileExists(TestFolder() + "/missing/printed.pdf"));
}

TEST_F(PrintingTest, TheDocumentNameDropsTheLastFourCharactersOfTheJoinedText) {
    struct Case {
        const char* frameName;
        const char* documentName;
    };
    const Case cases[] = {
        {"Oak Gallery.png", "Morvanta - Oak Gallery"},
        {"Brass.jpeg", "Morvanta - Brass."},
        {"Caf\u00e9.png", "Morvanta - Caf\u00e9"},
        {"Cr\u00e8me br\u00fbl\u00e9e", "Morvanta - Cr\u00e8me br"},  // characters, not bytes
        {"", "Morvant"},                                              // no frame
    };
    for (const Case& c : cases) EXPECT_EQ(PrintDocumentName(c.frameName), c.documentName) << c.frameName;
}

TEST_F(PrintingTest, ThePhotoAndFrameReachThePageAtNoMoreThan300PixelsPerInchAsAJpeg) {
    model::ApplyFormat(Composition(), PrintFormat::Format4x6);
    model::SetPhoto(Composition(), fixtures::MakeImage(3000, 2000), "/photos/large.jpg");
    model::SetFrameImage(Composition(), PrintFormat::Format4x6,
                         drawing_fixtures::FrameImage(1200, 1800, 90, FrameColour));
    struct Case {
        double dpi;
        const char* image;  // width height, as pdfimages lists it
    };
    const Case cases[] = {
        {600, "1200 1800"},   // 4 x 6 inches at 300 pixels per inch
        {1200, "1200 1800"},  // the same, however fine the printer
        {150, "600 900"},     // a coarser printer gets no more than its own pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        headless::PrinterSetup printer;
        printer.outputPath = PdfPath();
        printer.dpiX = printer.dpiY = c.dpi;
        headless::SetPrinter(printer);
        headless::ExpectPrintDialog(true);
        PrintComposition();
        // "page num type width height color comp bpc enc ..." per image, after two heading lines.
        const std::string list = CommandOutput("pdfimages -list '" + PdfPath() + "'");
        std::regex row(R"(\n +1 +\d+ +image +(\d+) +(\d+) +rgb +3 +8 +(\w+))");
        std::vector<std::string> images;
        for (std::sregex_iterator it(list.begin(), list.end(), row), end; it != end; ++it)
            images.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
        EXPECT_EQ(images, std::vector<std::string>{std::string(c.image) + " jpeg"}) << list;
    }
}

TEST_F(PrintingTest, AnExtremeStretchPrintsThePaperFullOfMatteWithoutGrowingThePicture) {
    Calibrate(0, 0, 2'000'000'000, 2'000'000'000);
    FillCreation();
    model::ClearCaptions(Composition());  // a caption this large is beyond any font
    const imaging::Image page = PrintAndDraw();
    const headless::PrintJob& job = headless::PrintJobs().back();
    EXPECT_TRUE(job.written);
    // Clipped to the printable area of the letter page: 8 x 10.5 inches.
    const Box picture = PictureBox(page);
    EXPECT_NEAR(picture.left, PagePixel(0), 1);
    EXPECT_NEAR(picture.Width(), 8 * RenderDpi, 1);
    EXPECT_NEAR(picture.Height(), 10.5 * RenderDpi, 1);
    const std::string list = CommandOutput("pdfimages -list '" + PdfPath() + "'");
    // The part on the paper, from the printable corner on, at 300 pixels per inch.
    EXPECT_NE(list.find(" 2475  3225 "), std::string::npos) << list;
}

}  // namespace
}  // namespace output

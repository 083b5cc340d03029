// The headless printer: a one-page PDF of the configured paper, turned for landscape, whose
// drawing context counts in device pixels from the printable area's corner.
#include <cairo.h>

#include <cmath>
#include <regex>
#include <string>

#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "platform/print.h"

namespace platform {
namespace {

using headless::HeadlessTest;

// Prints to a PDF file through PrintOnePage and compares three views of the same page: the numbers
// given to the drawing callback, the cairo transformation behind its context, and the media box in
// the written file. SetPrinter must come before printing, since it supplies the paper, margins,
// resolution and output path. PrintJobs keeps a record of a job whether or not a file came out of
// it.
std::string FileText(const std::string& path) {
    Result<Bytes> bytes = ReadWholeFile(path);
    return bytes ? std::string(bytes.Value().begin(), bytes.Value().end()) : std::string();
}

TEST_F(HeadlessTest, ThePrinterWritesOnePdfPageOfItsPaperInTheOrientationAskedFor) {
    headless::PrinterSetup setup;
    setup.outputPath = TestFolder() + "/page.pdf";
    // The two resolutions differ so that a mix-up of the horizontal and vertical one changes the
    // results.
    setup.dpiX = 300;
    setup.dpiY = 150;
    setup.paperWidthInches = 8.5;
    setup.paperHeightInches = 11;
    setup.marginLeftInches = 0.5;
    setup.marginTopInches = 0.25;
    setup.marginRightInches = 0.5;
    setup.marginBottomInches = 0.25;
    headless::SetPrinter(setup);

    struct Case {
        PageOrientation orientation;
        // A point is 1/72 inch, so 8.5 by 11 inches gives 612 by 792, and landscape swaps the two.
        const char* mediaBox;  // points
        PrinterPage page;      // what drawPage is told, device pixels
    };
    // Portrait: the offsets are 0.5 * 300 = 150 and 0.25 * 150 = 37.5, rounded to 38; the size is
    // 8.5 * 300 = 2550 by 11 * 150 = 1650. Landscape turns the paper but not the resolutions: 0.25
    // * 300 = 75, 0.5 * 150 = 75, 11 * 300 = 3300 and 8.5 * 150 = 1275.
    const Case cases[] = {
        {PageOrientation::Portrait, "612 792", PrinterPage{nullptr, 300, 150, 150, 38, 2550, 1650}},
        {PageOrientation::Landscape, "792 612", PrinterPage{nullptr, 300, 150, 75, 75, 3300, 1275}},
    };
    PrintSettings chosen;
    chosen.present = true;
    chosen.serialized = "chosen";
    for (const Case& c : cases) {
        int calls = 0;
        PrinterPage seen;
        Point origin, inchFurther;  // in points on the paper
        Result<void> printed = PrintOnePage(chosen, c.orientation, "Morvanta - Oak Gallery", [&](PrinterPage& page) {
            ++calls;
            seen = page;
            auto* context = reinterpret_cast<cairo_t*>(page.context);
            double x = 0, y = 0;
            // Maps the context's own (0, 0) to points on the paper. Portrait gives 150 * 72 / 300
            // = 36 and 38 * 72 / 150 = 18.24, rounded to 18.
            cairo_user_to_device(context, &x, &y);
            origin = Point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
            x = page.dpiX;
            y = page.dpiY;
            cairo_user_to_device(context, &x, &y);
            inchFurther = Point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
            cairo_rectangle(context, 0, 0, page.dpiX, page.dpiY);
            cairo_fill(context);
        });
        // Stops here on failure, as seen and the output file would hold nothing worth comparing.
        ASSERT_TRUE(printed) << printed.ErrorMessage();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.dpiX, c.page.dpiX);
        EXPECT_EQ(seen.dpiY, c.page.dpiY);
        EXPECT_EQ(seen.offsetX, c.page.offsetX);
        EXPECT_EQ(seen.offsetY, c.page.offsetY);
        EXPECT_EQ(seen.physicalWidth, c.page.physicalWidth);
        EXPECT_EQ(seen.physicalHeight, c.page.physicalHeight);
        // (0, 0) is the printable corner; one inch of device pixels is 72 points.
        EXPECT_EQ(origin, (Point{static_cast<int>(std::lround(c.page.offsetX * 72 / 300.0)),
                                 static_cast<int>(std::lround(c.page.offsetY * 72 / 150.0))}));
        // The distance is 72 on both axes although an inch is 300 pixels across and 150 down, so
        // the context scales each axis by its own resolution.
        EXPECT_EQ(inchFurther.x - origin.x, 72);
        EXPECT_EQ(inchFurther.y - origin.y, 72);

        std::string pdf = FileText(setup.outputPath);
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(pdf, match, std::regex(R"(/MediaBox \[ *0 0 ([0-9.]+ [0-9.]+) *\])")));
        EXPECT_EQ(match[1].str(), c.mediaBox);

        // Both orientations print within one test and the job list grows, so the current job is
        // the last one.
        const headless::PrintJob& job = headless::PrintJobs().back();
        EXPECT_EQ(job.documentName, "Morvanta - Oak Gallery");
        EXPECT_EQ(job.orientation, c.orientation);
        EXPECT_EQ(job.settings.serialized, "chosen");
        EXPECT_TRUE(job.written);
    }
}

TEST_F(HeadlessTest, PrintingWithoutAnOutputFileFailsWithoutDrawing) {
    // A default setup has no output path, which makes the print fail before the callback is
    // called.
    headless::SetPrinter(headless::PrinterSetup{});
    bool drawn = false;
    Result<void> printed =
        PrintOnePage(PrintSettings{}, PageOrientation::Portrait, "doc", [&](PrinterPage&) { drawn = true; });
    EXPECT_FALSE(printed);
    EXPECT_FALSE(drawn);
    // The failed job is still recorded, marked as not written.
    ASSERT_EQ(headless::PrintJobs().size(), 1u);
    EXPECT_FALSE(headless::PrintJobs()[0].written);
}

}  // namespace
}  // namespace platform

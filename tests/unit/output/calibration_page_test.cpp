// Guided print calibration on the headless printer made to misprint on purpose (shifted and
// stretched about the paper's corner): the test page is printed, its cross and ruler ends
// are measured in the PDF as a person with a ruler would, those numbers go into the
// measurement dialog, and the next print of a creation lands at its true place and size.
// Also the calibration worked out from a table of measurements, the page on small paper and
// after a broken calibration, measurements refused, and cancelling at either dialog.
#include "output/calibration_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "model/composition.h"
#include "output/printing.h"
#include "output/renderer.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "program/windows.h"

namespace output {

inline bool operator==(const PrintCalibration& a, const PrintCalibration& b) {
    return a.horizontalOffset == b.horizontalOffset && a.verticalOffset == b.verticalOffset &&
           a.horizontalPercent == b.horizontalPercent && a.verticalPercent == b.verticalPercent;
}
inline std::ostream& operator<<(std::ostream& out, const PrintCalibration& c) {
    return out << "(" << c.horizontalOffset << ", " << c.verticalOffset << ", " << c.horizontalPercent << ", "
               << c.verticalPercent << ")";
}

namespace {

namespace headless = platform::headless;
using platform::LengthUnit;

constexpr platform::WindowId OptionsWindow = 5151;  // only handed to the dialogs as their owner
constexpr double Dpi = 600;
constexpr double ScreenDpi = 96;
constexpr double Margin = 0.25;                       // the test printer's, inches
constexpr int PaperWidth = 5100, PaperHeight = 6600;  // letter, device pixels

// A printer that misprints: paper position = shift + stretch x intended position.
struct Misprint {
    double shiftRight = 0, shiftDown = 0, stretchAcross = 1, stretchDown = 1;
};

// The printer that the calibration `undoing` makes true: its stretch is 100 / percent and its
// shift moves the corner the offsets put it at back onto the printable area's corner.
Misprint PrinterUndoneBy(const PrintCalibration& undoing) {
    auto axis = [](int offset, int percent, double& shift, double& stretch) {
        stretch = 100.0 / percent;
        const double corner = std::trunc(Dpi / ScreenDpi * offset) / Dpi;
        shift = Margin - stretch * (Margin + corner);
    };
    Misprint printer;
    axis(undoing.horizontalOffset, undoing.horizontalPercent, printer.shiftRight, printer.stretchAcross);
    axis(undoing.verticalOffset, undoing.verticalPercent, printer.shiftDown, printer.stretchDown);
    return printer;
}

std::string Text(double value, int decimals = 4) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

platform::PageMeasurements Typed(LengthUnit unit, double left, double top, double across, double down) {
    const double perInch = unit == LengthUnit::Millimetres ? 25.4 : 1;
    return {unit, Text(left * perInch), Text(top * perInch), Text(across * perInch), Text(down * perInch)};
}

class CalibrationPageTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ForgetPrinterSettings();
        ForgetRenderCaches();
        headless::SetScreenDpi(ScreenDpi, ScreenDpi);
        program::Windows().options = OptionsWindow;
        program::Windows().workspace = OptionsWindow;
        Composition() = model::Composition{};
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

    void UsePrinter(const Misprint& misprint) {
        headless::PrinterSetup printer;
        printer.outputPath = PdfPath();
        printer.shiftRightInches = misprint.shiftRight;
        printer.shiftDownInches = misprint.shiftDown;
        printer.stretchAcross = misprint.stretchAcross;
        printer.stretchDown = misprint.stretchDown;
        headless::SetPrinter(printer);
    }

    static void Store(const PrintCalibration& c) {
        ASSERT_TRUE(platform::WriteSettingNumber("HORZ_OFF", c.horizontalOffset).Ok());
        ASSERT_TRUE(platform::WriteSettingNumber("VERT_OFF", c.verticalOffset).Ok());
        ASSERT_TRUE(platform::WriteSettingNumber("HORZ_PCT", c.horizontalPercent).Ok());
        ASSERT_TRUE(platform::WriteSettingNumber("VERT_PCT", c.verticalPercent).Ok());
    }

    // Darkness (0 white, 1 black) of a strip of the PDF drawn at the device's 600 dpi: one
    // row `length` pixels long from (x, y), or one column.
    std::vector<double> Strip(int x, int y, int length, bool row) const {
        const std::string prefix = TestFolder() + "/strip";
        const std::string command = "pdftoppm -r 600 -gray -png -singlefile -x " + std::to_string(x) + " -y " +
                                    std::to_string(y) + " -W " + std::to_string(row ? length : 1) + " -H " +
                                    std::to_string(row ? 1 : length) + " '" + PdfPath() + "' '" + prefix + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " failed (pdftoppm is in poppler-utils)";
        platform::Result<imaging::Image> strip = imaging::Image::DecodeFile(prefix + ".png");
        std::vector<double> darkness;
        if (!strip) {
            ADD_FAILURE() << strip.ErrorMessage();
            return darkness;
        }
        for (int i = 0; i < length; ++i) {
            const std::uint32_t pixel = row ? strip.Value().PixelAt(i, 0) : strip.Value().PixelAt(0, i);
            darkness.push_back(1 - (pixel & 0xFF) / 255.0);
        }
        return darkness;
    }

    // The centre, in device pixels from the paper's edge, of the first or the last dark line
    // the strip crosses.
    enum class Which { First, Last };
    double LineCentre(int x, int y, int length, bool row, Which which) const {
        const std::vector<double> darkness = Strip(x, y, length, row);
        const int size = static_cast<int>(darkness.size());
        int at = which == Which::First ? 0 : size - 1;
        const int step = which == Which::First ? 1 : -1;
        while (at >= 0 && at < size && darkness[at] < 0.1) at += step;
        if (at < 0 || at >= size) {
            ADD_FAILURE() << "no line across the strip at " << x << ", " << y;
            return 0;
        }
        int start = at, end = at;
        while (start > 0 && darkness[start - 1] >= 0.02) --start;
        while (end + 1 < size && darkness[end + 1] >= 0.02) ++end;
        double weight = 0, moment = 0;
        for (int i = start; i <= end; ++i) {
            weight += darkness[i];
            moment += darkness[i] * (i + 0.5);
        }
        return (row ? x : y) + moment / weight;
    }

    // What a person measures on the printed test page, in inches: from the paper's left and
    // top edges to the centre of the cross, and from the cross to the rulers' end lines.
    // The search starts where a true printer would have put the marks for `current`.
    CalibrationMeasurements MeasurePrintedPage(const PrintCalibration& current, int rulerInches) const {
        const double meantX =
            (Margin + std::trunc(Dpi / ScreenDpi * current.horizontalOffset) / Dpi + current.horizontalPercent * 0.01) *
            Dpi;
        const double meantY =
            (Margin + std::trunc(Dpi / ScreenDpi * current.verticalOffset) / Dpi + current.verticalPercent * 0.01) *
            Dpi;
        const int window = static_cast<int>(0.25 * Dpi);
        // The cross's arms, a quarter inch before the centre, where only they are drawn.
        const int left = static_cast<int>(meantX) - window, top = static_cast<int>(meantY) - window;
        const double crossX = LineCentre(left, top, 2 * window, true, Which::First);
        const double crossY = LineCentre(left, top, 2 * window, false, Which::First);
        // The end lines, the last lines a strip crosses 0.24 inch beside each ruler.
        const int beside = static_cast<int>(0.24 * Dpi);
        const int from = static_cast<int>(0.5 * rulerInches * Dpi);
        const int startX = static_cast<int>(crossX) + from, startY = static_cast<int>(crossY) + from;
        const double endX =
            LineCentre(startX, static_cast<int>(crossY) + beside,
                       std::min(static_cast<int>(rulerInches * Dpi), PaperWidth - startX), true, Which::Last);
        const double endY =
            LineCentre(static_cast<int>(crossX) + beside, startY,
                       std::min(static_cast<int>(rulerInches * Dpi), PaperHeight - startY), false, Which::Last);
        return {crossX / Dpi, crossY / Dpi, (endX - crossX) / Dpi, (endY - crossY) / Dpi};
    }

    // The printed picture's edges in device pixels from the paper's edges, measured by how
    // much of a strip across each edge the black picture covers.
    struct Edges {
        double left, top, right, bottom;
    };
    Edges MeasurePicture(double widthInches, double heightInches) const {
        auto covered = [&](int x, int y, int length, bool row) {
            double sum = 0;
            for (double d : Strip(x, y, length, row)) sum += d;
            return sum;
        };
        const int inch = static_cast<int>(Dpi);
        const int middleX = static_cast<int>((Margin + widthInches / 2) * Dpi);
        const int middleY = static_cast<int>((Margin + heightInches / 2) * Dpi);
        const int farX = static_cast<int>((Margin + widthInches - 0.5) * Dpi);
        const int farY = static_cast<int>((Margin + heightInches - 0.5) * Dpi);
        return {inch - covered(0, middleY, inch, true), inch - covered(middleX, 0, inch, false),
                farX + covered(farX, middleY, inch, true), farY + covered(middleX, farY, inch, false)};
    }

    // A 5x7 creation that is only its black matte, printed through the print dialog.
    void PrintBlackCreation() {
        model::ApplyFormat(Composition(), model::PrintFormat::Format5x7);
        Composition().matteColor = platform::ColourBlack;
        headless::ExpectPrintDialog(true);
        PrintComposition();
    }

    static std::int32_t Stored(const char* name) {
        std::int32_t value = -12345;
        platform::ReadSettingNumber(name, value);
        return value;
    }
    static PrintCalibration StoredCalibration() {
        return {Stored("HORZ_OFF"), Stored("VERT_OFF"), Stored("HORZ_PCT"), Stored("VERT_PCT")};
    }
};

TEST_F(CalibrationPageTest, MeasuringAMisprintedPageGivesSettingsThatPrintTheNextCreationTrue) {
    struct Case {
        const char* what;
        PrintCalibration current;  // what the test page is printed with
        Misprint printer;
        std::optional<PrintCalibration> expected;  // when the printer's error is one the settings can hold
        double placeTolerance, sizeTolerance;      // device pixels
    };
    // Offsets hold whole screen pixels (6.25 device pixels here) and sizes whole percent, so
    // only an error of whole steps prints true to the device pixel; any other to half a step.
    const Case cases[] = {
        {"shifted left and up", {}, PrinterUndoneBy({5, 3, 100, 100}), PrintCalibration{5, 3, 100, 100}, 1, 1},
        {"shrunk", {}, PrinterUndoneBy({0, 0, 104, 103}), PrintCalibration{0, 0, 104, 103}, 1, 1},
        {"both, measured through an earlier calibration",
         {2, -1, 101, 99},
         PrinterUndoneBy({4, 6, 97, 102}),
         PrintCalibration{4, 6, 97, 102},
         1,
         1},
        {"an error between the settings' steps",
         {},
         {-0.021, -0.013, 0.9731, 1.0117},
         std::nullopt,
         Dpi / ScreenDpi / 2 + 1,
         0.005 * 5 * Dpi + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.current);
        UsePrinter(c.printer);
        headless::ExpectPrintDialog(true);
        headless::ExpectMeasurements([&] {
            const CalibrationMeasurements m = MeasurePrintedPage(c.current, LongestCalibrationRuler);
            return std::optional(
                Typed(LengthUnit::Millimetres, m.markFromLeft, m.markFromTop, m.horizontalRuler, m.verticalRuler));
        });
        headless::ExpectMessageBox(platform::MessageAnswer::Ok);
        const std::optional<PrintCalibration> result = CalibratePrinter(OptionsWindow, c.current);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(StoredCalibration(), *result);
        if (c.expected) {
            EXPECT_EQ(*result, *c.expected);
        }
        EXPECT_EQ(headless::PrintJobs().back().documentName, "Morvanta - Print calibration page");

        PrintBlackCreation();
        const Edges edges = MeasurePicture(5, 7);
        EXPECT_NEAR(edges.left, Margin * Dpi, c.placeTolerance);
        EXPECT_NEAR(edges.top, Margin * Dpi, c.placeTolerance);
        EXPECT_NEAR(edges.right - edges.left, 5 * Dpi, c.sizeTolerance);
        EXPECT_NEAR(edges.bottom - edges.top, 7 * Dpi, c.sizeTolerance * 7 / 5);
    }
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
}

TEST_F(CalibrationPageTest, TheSettingsUndoThePrinterForMeasurementsInEitherUnit) {
    // Letter paper at 600 dpi with a quarter-inch margin, as the printer measured it.
    const platform::PrinterPage letter{nullptr, Dpi, Dpi, 150, 150, 5100, 6600};
    struct Case {
        const char* what;
        LengthUnit unit;
        PrintCalibration current;
        PrintCalibration undoing;  // the printer is the one these settings make true
    };
    const Case cases[] = {
        {"true printer", LengthUnit::Millimetres, {}, {0, 0, 100, 100}},
        {"shift only, right and up: a negative offset", LengthUnit::Millimetres, {}, {-6, 3, 100, 100}},
        {"scale only", LengthUnit::Inches, {}, {0, 0, 102, 98}},
        {"both, through an earlier calibration", LengthUnit::Millimetres, {10, -5, 105, 95}, {7, 12, 97, 103}},
        {"beyond what the boxes can type", LengthUnit::Inches, {}, {-40, 55, 120, 81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalibrationPage layout = LayOutCalibrationPage(c.current, letter, ScreenDpi, ScreenDpi);
        ASSERT_EQ(layout.calibration, c.current);
        ASSERT_EQ(layout.horizontalRuler, 5);
        // Where that printer puts the marks the page meant.
        const Misprint printer = PrinterUndoneBy(c.undoing);
        const double cornerX = std::trunc(Dpi / ScreenDpi * c.current.horizontalOffset) / Dpi;
        const double cornerY = std::trunc(Dpi / ScreenDpi * c.current.verticalOffset) / Dpi;
        const double sx = c.current.horizontalPercent * 0.01, sy = c.current.verticalPercent * 0.01;
        const platform::PageMeasurements typed =
            Typed(c.unit, printer.shiftRight + printer.stretchAcross * (Margin + cornerX + sx),
                  printer.shiftDown + printer.stretchDown * (Margin + cornerY + sy), printer.stretchAcross * 5 * sx,
                  printer.stretchDown * 5 * sy);
        platform::Result<CalibrationMeasurements> measured = ReadMeasurements(typed);
        ASSERT_TRUE(measured.Ok()) << measured.ErrorMessage();
        platform::Result<PrintCalibration> calibration = CalibrationFromMeasurements(layout, measured.Value());
        ASSERT_TRUE(calibration.Ok()) << calibration.ErrorMessage();
        EXPECT_EQ(calibration.Value(), c.undoing);
    }
    // A decimal comma reads as a point.
    platform::Result<CalibrationMeasurements> comma =
        ReadMeasurements({LengthUnit::Millimetres, "31,75", " 31.75 ", "127", "127,0"});
    ASSERT_TRUE(comma.Ok()) << comma.ErrorMessage();
    EXPECT_DOUBLE_EQ(comma.Value().markFromLeft, 1.25);
    EXPECT_DOUBLE_EQ(comma.Value().markFromTop, 1.25);
    EXPECT_DOUBLE_EQ(comma.Value().verticalRuler, 5);
}

TEST_F(CalibrationPageTest, ThePageFitsItsPaperAndABrokenCalibrationGivesWayToNone) {
    struct Case {
        const char* what;
        PrintCalibration current;
        platform::PrinterPage page;
        PrintCalibration used;
        int horizontalRuler, verticalRuler;
    };
    const Case cases[] = {
        {"letter", {3, 4, 101, 99}, {nullptr, Dpi, Dpi, 150, 150, 5100, 6600}, {3, 4, 101, 99}, 5, 5},
        // 4 x 6 inches without margins: 4 - 1 - 0.65 inches leave room for 2.
        {"photo paper", {}, {nullptr, Dpi, Dpi, 0, 0, 2400, 3600}, {}, 2, 4},
        {"sizes of 0 from empty boxes", {0, 0, 0, 0}, {nullptr, Dpi, Dpi, 150, 150, 5100, 6600}, {}, 5, 5},
        {"offsets that push the cross off the page",
         {-200, 0, 100, 100},
         {nullptr, Dpi, Dpi, 150, 150, 5100, 6600},
         {},
         5,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalibrationPage layout = LayOutCalibrationPage(c.current, c.page, ScreenDpi, ScreenDpi);
        EXPECT_EQ(layout.calibration, c.used);
        EXPECT_EQ(layout.horizontalRuler, c.horizontalRuler);
        EXPECT_EQ(layout.verticalRuler, c.verticalRuler);
    }
}

TEST_F(CalibrationPageTest, ImplausibleMeasurementsAreRefusedAndAskedForAgainWithWhatWasTyped) {
    Store({1, 2, 100, 100});
    UsePrinter({});
    struct Case {
        platform::PageMeasurements typed;
        const char* message;  // a part of what the user is told
    };
    const Case cases[] = {
        {{LengthUnit::Millimetres, "", "31.75", "127", "127"}, "The cross's distance from the left edge is missing"},
        {{LengthUnit::Millimetres, "31.75", "about 32", "127", "127"}, "\"about 32\" is not a number"},
        {{LengthUnit::Millimetres, "31.75", "31.75", "1.2.7", "127"}, "\"1.2.7\" is not a number"},
        {{LengthUnit::Millimetres, "31.75", "31.75", "127", "0"}, "The vertical ruler's length must be more than 0"},
        {{LengthUnit::Millimetres, "-31.75", "31.75", "127", "127"}, "from the left edge must be more than 0"},
        {{LengthUnit::Millimetres, "31.75", "31.75", "63.5", "127"}, "The horizontal ruler measured 63.5 mm"},
        // Millimetres typed with inches chosen.
        {{LengthUnit::Inches, "31.75", "31.75", "5", "5"},
         "The cross measured 806.4 mm (31.75 in) from the paper's left edge"},
    };
    headless::ExpectPrintDialog(true);
    for (const Case& c : cases) {
        headless::ExpectMeasurements(c.typed);
        headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    }
    headless::ExpectMeasurements(headless::Cancel);
    EXPECT_FALSE(CalibratePrinter(OptionsWindow, {1, 2, 100, 100}).has_value());

    const std::vector<headless::DialogRecord>& dialogs = headless::Dialogs();
    ASSERT_EQ(dialogs.size(), 2 + 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].message);
        const headless::DialogRecord& box = dialogs[2 + 2 * i];
        EXPECT_EQ(box.kind, headless::DialogKind::MessageBox);
        EXPECT_NE(box.text.find(cases[i].message), std::string::npos) << box.text;
        // The dialog comes back holding what was typed.
        const headless::DialogRecord& again = dialogs[3 + 2 * i];
        EXPECT_EQ(again.kind, headless::DialogKind::Measurements);
        EXPECT_EQ(again.initialMeasurements.markFromTop, cases[i].typed.markFromTop);
        EXPECT_EQ(again.initialMeasurements.horizontalRuler, cases[i].typed.horizontalRuler);
        EXPECT_EQ(again.initialMeasurements.unit, cases[i].typed.unit);
    }
    EXPECT_EQ(StoredCalibration(), (PrintCalibration{1, 2, 100, 100}));
}

TEST_F(CalibrationPageTest, CancellingEitherDialogOrAFailedPrintChangesNothing) {
    Store({1, 2, 99, 98});
    const PrintCalibration before = StoredCalibration();

    UsePrinter({});
    headless::ExpectPrintDialog(false);
    EXPECT_FALSE(CalibratePrinter(OptionsWindow, before).has_value());
    EXPECT_TRUE(headless::PrintJobs().empty());

    headless::ExpectPrintDialog(true);
    headless::ExpectMeasurements(headless::Cancel);
    EXPECT_FALSE(CalibratePrinter(OptionsWindow, before).has_value());
    ASSERT_EQ(headless::PrintJobs().size(), 1u);
    EXPECT_TRUE(headless::PrintJobs()[0].written);
    // The measurement dialog tells the true distances of this page.
    EXPECT_NE(headless::Dialogs().back().instructions.find("31.8 mm (1.25 in) from the left"), std::string::npos)
        << headless::Dialogs().back().instructions;

    // A printer that cannot print is explained, and nothing is asked.
    headless::SetPrinter({});
    headless::ExpectPrintDialog(true);
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    EXPECT_FALSE(CalibratePrinter(OptionsWindow, before).has_value());
    EXPECT_NE(headless::MessageBoxes().back().text.find("The calibration page was not printed."), std::string::npos);

    EXPECT_EQ(StoredCalibration(), before);
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
}

}  // namespace
}  // namespace output

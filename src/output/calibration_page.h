// Guided print calibration: a test page printed through the same print dialog and printing
// code as a creation, with the current calibration, and the four calibration settings worked
// out from what the user measures on it. The page has a cross one inch across and down from
// the calibrated corner, a horizontal and a vertical ruler of whole inches starting at the
// cross (inch and millimetre ticks) and printed instructions. Measured: the cross's distances
// from the paper's left and top edges and the rulers' lengths. Measurements that cannot be
// true (not numbers, not positive, rulers off by more than a fifth, a cross more than an
// inch from where it was printed) are refused with a message and asked for again.
//
// The settings have the resolution they have: the offsets are whole screen pixels (1/96 inch
// on most screens) and the sizes whole percent, so a print comes out true to within half of
// each; an error that is a whole number of both is corrected to the device pixel.
#pragma once

#include <optional>

#include "output/printing.h"
#include "platform/dialogs.h"
#include "platform/print.h"
#include "platform/result.h"

namespace output {

// The cross's centre from the calibrated corner, across and down, in the page's inches.
constexpr double CalibrationMarkInches = 1;
// The longest ruler; a smaller paper gets shorter ones, in whole inches.
constexpr int LongestCalibrationRuler = 5;

// A test page as laid out on a measured page.
struct CalibrationPage {
    PrintCalibration calibration;                   // what the page is printed with
    double dpiX = 600, dpiY = 600;                  // the printer's resolution
    double screenDpiX = 96, screenDpiY = 96;        // what the offsets are measured in
    double paperWidth = 0, paperHeight = 0;         // inches
    double printableLeft = 0;                       // the printable area's corner from the paper's left edge, inches
    double printableTop = 0;                        // ... and from its top edge
    platform::Point corner;                         // the calibrated corner, device pixels from the printable corner
    int horizontalRuler = LongestCalibrationRuler;  // true lengths, whole inches
    int verticalRuler = LongestCalibrationRuler;
};

// The page for the current calibration. A calibration that would put the marks off the
// printable area, or stretch them below a tenth or beyond ten times, gives way to none
// (0, 0, 100, 100): the page is for putting such a calibration right.
CalibrationPage LayOutCalibrationPage(const PrintCalibration& current, const platform::PrinterPage& page,
                                      double screenDpiX, double screenDpiY);

void DrawCalibrationPage(platform::PrinterPage& page, const CalibrationPage& layout);

// What the user measured, in inches.
struct CalibrationMeasurements {
    double markFromLeft = 0;
    double markFromTop = 0;
    double horizontalRuler = 0;
    double verticalRuler = 0;
};

// The four texts as numbers in inches: each a positive decimal number ("31.8", "31,8").
platform::Result<CalibrationMeasurements> ReadMeasurements(const platform::PageMeasurements& typed);

// The calibration that puts the picture's corner on the printable area's corner and makes
// an inch of the creation an inch on paper, for the printer that printed `layout` as measured.
platform::Result<PrintCalibration> CalibrationFromMeasurements(const CalibrationPage& layout,
                                                               const CalibrationMeasurements& measured);

// The whole guided calibration from the options screen (`owner`): prints the page with
// `current` through the print dialog, asks for the measurements until they are plausible
// or the user cancels, then stores the four settings and says what they are. Nothing when
// the print dialog or the measurement dialog is cancelled, or the page could not be printed.
std::optional<PrintCalibration> CalibratePrinter(platform::WindowId owner, const PrintCalibration& current);

}  // namespace output

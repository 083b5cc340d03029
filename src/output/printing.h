// Printing the current creation on one page at its real size in inches: an 8x10 creation
// prints 8 by 10 inches. The print dialog chooses the printer; the creation is then drawn on
// the printer's page in its device pixels, with the renderer's layers and placement rules,
// moved and stretched by the four print calibration settings. The printer settings of the
// last confirmed dialog are kept for the next one while the program runs. A cancelled dialog
// prints nothing and says nothing; a confirmed print that cannot be made is explained.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/composition.h"
#include "model/composition_drawing.h"
#include "platform/geometry.h"
#include "platform/print.h"
#include "platform/result.h"

namespace output {

// The four calibration settings. A setting never stored leaves the picture where and as
// large as the format says: 0 for the offsets, 100 for the percentages.
struct PrintCalibration {
    std::int32_t horizontalOffset = 0;     // "HORZ_OFF": screen pixels to the right (negative: left)
    std::int32_t verticalOffset = 0;       // "VERT_OFF": screen pixels down (negative: up)
    std::int32_t horizontalPercent = 100;  // "HORZ_PCT": printed width, percent of the nominal or fitted width
    std::int32_t verticalPercent = 100;    // "VERT_PCT": printed height, percent likewise
};
// Read from the settings store at the time of the call.
PrintCalibration ReadPrintCalibration();

// "Morvanta - " followed by the frame name, less the last four characters of the whole: for a
// frame file name with a three-letter extension, its dot and extension.
std::string PrintDocumentName(const std::string& frameName);

// The calibrated corner of the picture on a measured page, in device pixels from the
// printable area's corner: the offsets, which are screen pixels, converted by the ratio of
// the printer's resolution to the screen's.
platform::Point CalibratedCorner(const PrintCalibration& calibration, const platform::PrinterPage& page,
                                 double screenDpiX, double screenDpiY);

// Where a creation goes on a measured page, in device pixels from the printable area's
// top-left corner.
struct PrintPlacement {
    platform::Rect picture;     // the calibrated corner and the fitted, stretched size; drawing is clipped to it
    double scaleX = 0;          // device pixels per canvas pixel across ...
    double scaleY = 0;          // ... and down
    model::DrawingScale scale;  // the four layers within the picture
};
// `page` as the printer measured it, in the orientation printed; the screen's resolution in
// dots per inch converts the offsets, which are screen pixels.
PrintPlacement PlaceOnPage(const model::Composition& composition, const PrintCalibration& calibration,
                           const platform::PrinterPage& page, double screenDpiX, double screenDpiY);

// Draws the creation on the page as PrintComposition does once the printer is chosen. The
// photo and frame reach the page at no more than PrintedPictureDpi of the printed size.
void DrawPrintedPage(platform::PrinterPage& page, const model::Composition& composition,
                     const PrintCalibration& calibration, double screenDpiX, double screenDpiY);

// Pixels per inch of the printed size at which the matte, photo and frame are sent to the
// printer: finer than a photo printer resolves, and far less than a photo may hold.
constexpr double PrintedPictureDpi = 300;

enum class PrintOutcome { Printed, Cancelled, Failed };
// The print dialog over `owner`, preloaded with the printer settings kept from the last
// confirmed one, then one page in `orientation` drawn by `drawPage`; the dialog's choice is
// kept for the next print, with the orientation printed. A cancelled dialog says nothing; a
// print that fails is explained, in a message that begins with `failure`.
PrintOutcome PrintThroughDialog(platform::WindowId owner, platform::PageOrientation orientation,
                                const std::string& documentName, const std::string& failure,
                                const std::function<void(platform::PrinterPage& page)>& drawPage);

// Prints TheComposition(): the calibration, the print dialog owned by the workspace, the page
// in the format's orientation whatever the dialog chose.
void PrintComposition();

// Forgets the printer settings kept from the last confirmed dialog, as at start-up.
void ForgetPrinterSettings();

}  // namespace output

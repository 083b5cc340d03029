// Printing draws the creation through model::DrawComposition, as the canvas and the renderer
// do, with a DrawingScale made from the printer's measures and the calibration.
//
// Size and speed: the page is a page description (PDF or PostScript for the print service,
// PDF, PostScript or SVG for a file), which holds pictures as they are drawn. Drawn straight
// on it, a camera photo would go whole into the spool file and the frame art without
// compression. So the matte, photo and frame are drawn, by the renderer's band drawing and
// its reduced copies, onto one opaque picture of the page's picture rectangle at no more
// than PrintedPictureDpi, in the page's own device pixels (the placement arithmetic is the
// same as on the page), and that picture goes onto the page with its JPEG coding. The
// captions are drawn on the page itself, as text, so they print at the printer's resolution.
#include "output/printing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "imaging/encoder.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/print_format.h"
#include "output/renderer.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/text.h"
#include "program/windows.h"

namespace output {

namespace {

constexpr const char* DocumentNamePrefix = "Morvanta - ";
constexpr const char* FailureCaption = "Quillory";

// The JPEG quality of the picture sent to the printer: no loss a print can show.
constexpr int PrintedPictureQuality = 95;
// The picture sent to the printer is bounded as any picture the program makes, so that large
// paper and large stretching percentages cost resolution rather than memory.
constexpr std::int64_t MaximumPrintedPicturePixels = 36'000'000;
constexpr int MaximumPrintedPictureSide = 32767;

// The printer settings of the last confirmed dialog: empty at start-up, never stored.
platform::PrintSettings& KeptSettings() {
    static platform::PrintSettings kept;
    return kept;
}

// DrawComposition writes into the composition only when it lays captions out, which a print
// never asks for.
model::Composition& Unchanged(const model::Composition& composition) {
    return const_cast<model::Composition&>(composition);
}

std::int32_t Saturated(std::int64_t value) { return model::SaturateToInt32(value); }

// The part of the picture rectangle that lies on the paper; the rest cannot print.
platform::Rect OnPaper(platform::Rect picture, const platform::PrinterPage& page) {
    const std::int64_t left = std::max<std::int64_t>(picture.x, -std::int64_t{page.offsetX});
    const std::int64_t top = std::max<std::int64_t>(picture.y, -std::int64_t{page.offsetY});
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{picture.x} + picture.width,
                                                      std::int64_t{page.physicalWidth} - page.offsetX);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{picture.y} + picture.height,
                                                       std::int64_t{page.physicalHeight} - page.offsetY);
    if (right <= left || bottom <= top) return {};
    return {Saturated(left), Saturated(top), Saturated(right - left), Saturated(bottom - top)};
}

// The pixel size of the picture sent to the printer for `area` device pixels: at most
// PrintedPictureDpi, never more pixels than the device's, within the bounds above.
platform::Size PrintedPictureSize(platform::Rect area, const platform::PrinterPage& page) {
    const double fractionX = std::min(1.0, PrintedPictureDpi / page.dpiX);
    const double fractionY = std::min(1.0, PrintedPictureDpi / page.dpiY);
    double width = std::ceil(area.width * fractionX);
    double height = std::ceil(area.height * fractionY);
    const double pixels = width * height;
    if (pixels > static_cast<double>(MaximumPrintedPicturePixels)) {
        const double shrink = std::sqrt(static_cast<double>(MaximumPrintedPicturePixels) / pixels);
        width = std::floor(width * shrink);
        height = std::floor(height * shrink);
    }
    return {static_cast<int>(std::clamp(width, 1.0, double{MaximumPrintedPictureSide})),
            static_cast<int>(std::clamp(height, 1.0, double{MaximumPrintedPictureSide}))};
}

// The matte, photo and frame of the visible part of the picture as one picture with its JPEG
// coding; empty when that picture cannot be made.
imaging::Image PrintedPicture(const model::Composition& composition, const model::DrawingScale& scale,
                              platform::Rect visible, const platform::PrinterPage& page) {
    const platform::Size size = PrintedPictureSize(visible, page);
    imaging::Image picture = imaging::Image::Blank(size.width, size.height);
    if (picture.Empty()) return picture;
    // The picture spans exactly the visible rectangle: its pixels are the page's device pixels
    // scaled, with the page's arithmetic unchanged.
    const imaging::UnitMapping mapping{
        .pixelsPerUnitX = static_cast<double>(size.width) / visible.width,
        .pixelsPerUnitY = static_cast<double>(size.height) / visible.height,
        .originX = static_cast<double>(visible.x),
        .originY = static_cast<double>(visible.y),
    };
    DrawPictureLayers(picture, composition, scale, mapping);
    platform::Result<void> coded = imaging::KeepJpegCoding(picture, PrintedPictureQuality);
    // Without its coding the picture prints the same, from a larger spool file.
    if (!coded) std::fprintf(stderr, "quillory: the print goes uncompressed: %s\n", coded.ErrorMessage().c_str());
    return picture;
}

}  // namespace

PrintCalibration ReadPrintCalibration() {
    PrintCalibration calibration;
    platform::ReadSettingNumber("HORZ_OFF", calibration.horizontalOffset);
    platform::ReadSettingNumber("VERT_OFF", calibration.verticalOffset);
    platform::ReadSettingNumber("HORZ_PCT", calibration.horizontalPercent);
    platform::ReadSettingNumber("VERT_PCT", calibration.verticalPercent);
    return calibration;
}

std::string PrintDocumentName(const std::string& frameName) {
    const std::string joined = DocumentNamePrefix + frameName;
    return joined.substr(0, platform::StartOfLastCharacters(joined, 4));
}

platform::Point CalibratedCorner(const PrintCalibration& calibration, const platform::PrinterPage& page,
                                 double screenDpiX, double screenDpiY) {
    return {model::TruncToPixels((page.dpiX / screenDpiX) * calibration.horizontalOffset),
            model::TruncToPixels((page.dpiY / screenDpiY) * calibration.verticalOffset)};
}

PrintPlacement PlaceOnPage(const model::Composition& composition, const PrintCalibration& calibration,
                           const platform::PrinterPage& page, double screenDpiX, double screenDpiY) {
    const model::PrintFormatInfo& format = model::FormatRow(composition.printFormat);
    // A landscape page is measured as the printer turned it, but its printable-area offsets
    // are taken crosswise, as the calibration was made for.
    const std::int64_t offsetX = composition.isLandscape ? page.offsetY : page.offsetX;
    const std::int64_t offsetY = composition.isLandscape ? page.offsetX : page.offsetY;

    const platform::Point corner = CalibratedCorner(calibration, page, screenDpiX, screenDpiY);
    const int leftX = corner.x;
    const int topY = corner.y;
    const std::int64_t pageWidth = page.physicalWidth - 2 * offsetX + leftX;
    const std::int64_t pageHeight = page.physicalHeight - 2 * offsetY + topY;

    // The nominal size; a format that does not fit takes the available page in both
    // directions, its proportions then following the page's.
    std::int64_t width = model::TruncToPixels(format.printedWidth * page.dpiX);
    std::int64_t height = model::TruncToPixels(format.printedHeight * page.dpiY);
    if (width > pageWidth || height > pageHeight) {
        width = pageWidth;
        height = pageHeight;
    }
    width = model::TruncToPixels(static_cast<double>(width) * (calibration.horizontalPercent * 0.01));
    height = model::TruncToPixels(static_cast<double>(height) * (calibration.verticalPercent * 0.01));

    PrintPlacement placement;
    placement.picture = {leftX, topY, Saturated(width), Saturated(height)};
    placement.scaleX = static_cast<double>(placement.picture.width) / composition.canvasWidth;
    placement.scaleY = static_cast<double>(placement.picture.height) / composition.canvasHeight;
    const double sx = placement.scaleX;
    const double sy = placement.scaleY;

    model::DrawingScale& scale = placement.scale;
    scale.matte = placement.picture;
    scale.frame = placement.picture;
    scale.origin = {leftX, topY};
    // The photo's position and the captions' tops are scaled a little less than the rest.
    scale.photoOffsetScaleX = sx - 0.04;
    scale.photoOffsetScaleY = sy - 0.04;
    scale.photoSizeScaleX = sx;
    scale.photoSizeScaleY = sy;
    // In this order, in double precision: the caption height follows the height scale alone.
    scale.captionFontFactor = (sy - 0.002 * (calibration.verticalPercent * 0.01)) + format.printCaptionCorrection;
    scale.captionLeftScale = sx;
    scale.captionTopScale = sy - 0.04;
    scale.captionWidthScale = sx;
    scale.captionHeightScale = sy;
    scale.layoutCaptions = false;
    return placement;
}

void DrawPrintedPage(platform::PrinterPage& page, const model::Composition& composition,
                     const PrintCalibration& calibration, double screenDpiX, double screenDpiY) {
    imaging::Graphics graphics(page);
    if (!graphics.Valid()) return;
    graphics.SetPageUnitPixels();
    const PrintPlacement placement = PlaceOnPage(composition, calibration, page, screenDpiX, screenDpiY);
    graphics.SetClip(placement.picture);

    model::DrawingScale picture = placement.scale;
    picture.layers = model::DrawingLayers::Picture;
    const platform::Rect visible = OnPaper(placement.picture, page);
    if (visible.width > 0 && visible.height > 0) {
        const imaging::Image printed = PrintedPicture(composition, picture, visible, page);
        if (!printed.Empty()) {
            graphics.DrawImage(printed, visible);
        } else {
            // Straight on the page the print looks the same; only its spool file is larger.
            model::DrawComposition(graphics, Unchanged(composition), composition.photoImage,
                                   &model::FrameImage(composition, composition.printFormat), picture);
        }
    }
    model::DrawingScale captions = placement.scale;
    captions.layers = model::DrawingLayers::Captions;
    model::DrawComposition(graphics, Unchanged(composition), composition.photoImage, nullptr, captions);
}

PrintOutcome PrintThroughDialog(platform::WindowId owner, platform::PageOrientation orientation,
                                const std::string& documentName, const std::string& failure,
                                const std::function<void(platform::PrinterPage& page)>& drawPage) {
    platform::PrintSettings& kept = KeptSettings();
    if (!platform::ShowPrintDialog(owner, kept)) return PrintOutcome::Cancelled;  // nothing, quietly
    // The caller's orientation whatever the dialog chose, and the next dialog shows it.
    kept.orientation = orientation;
    platform::Result<void> printed = platform::PrintOnePage(kept, orientation, documentName, drawPage);
    if (printed) return PrintOutcome::Printed;
    platform::ReportFailure(FailureCaption, failure + " " + printed.ErrorMessage());
    return PrintOutcome::Failed;
}

void PrintComposition() {
    const PrintCalibration calibration = ReadPrintCalibration();
    const model::Composition& composition = model::TheComposition();
    const platform::PageOrientation orientation =
        composition.isLandscape ? platform::PageOrientation::Landscape : platform::PageOrientation::Portrait;
    const double screenDpiX = platform::ScreenDpiX();
    const double screenDpiY = platform::ScreenDpiY();
    PrintThroughDialog(program::Windows().workspace, orientation, PrintDocumentName(composition.frameName),
                       "Your photo creation was not printed.", [&](platform::PrinterPage& page) {
                           DrawPrintedPage(page, composition, calibration, screenDpiX, screenDpiY);
                       });
}

void ForgetPrinterSettings() { KeptSettings() = platform::PrintSettings{}; }

}  // namespace output

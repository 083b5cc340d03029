// The headless printer: one page written as a PDF through Cairo at a resolution, paper
// and margins the test sets. The page's context is scaled so that one unit is one device
// pixel and translated so that (0, 0) is the printable area's top-left corner, which is
// also where drawing is clipped, as on a real printer.
#include <cairo.h>

#include <cairo-pdf.h>
#include <cmath>
#include <cstdio>

#include "platform/headless/headless_state.h"

namespace platform {

using headless::detail::GetState;

namespace {

int DevicePixels(double inches, double dpi) { return static_cast<int>(std::lround(inches * dpi)); }

}  // namespace

Result<void> PrintOnePage(const PrintSettings& settings, PageOrientation orientation, const std::string& documentName,
                          const std::function<void(PrinterPage& page)>& drawPage) {
    auto& state = GetState();
    const headless::PrinterSetup setup = state.printer;
    headless::PrintJob job;
    job.documentName = documentName;
    job.orientation = orientation;
    job.settings = settings;
    job.outputPath = setup.outputPath;

    // Landscape turns the paper a quarter turn: width and height swap, and so do the margins.
    double paperWidth = setup.paperWidthInches, paperHeight = setup.paperHeightInches;
    double left = setup.marginLeftInches, top = setup.marginTopInches;
    double right = setup.marginRightInches, bottom = setup.marginBottomInches;
    if (orientation == PageOrientation::Landscape) {
        std::swap(paperWidth, paperHeight);
        std::swap(left, top);
        std::swap(right, bottom);
    }

    PrinterPage page;
    page.dpiX = setup.dpiX;
    page.dpiY = setup.dpiY;
    page.offsetX = DevicePixels(left, setup.dpiX);
    page.offsetY = DevicePixels(top, setup.dpiY);
    page.physicalWidth = DevicePixels(paperWidth, setup.dpiX);
    page.physicalHeight = DevicePixels(paperHeight, setup.dpiY);
    job.page = page;

    if (setup.outputPath.empty()) {
        state.printJobs.push_back(job);
        return Fail("The printer has no output file.");
    }

    cairo_surface_t* surface = cairo_pdf_surface_create(setup.outputPath.c_str(), paperWidth * 72, paperHeight * 72);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        std::remove(setup.outputPath.c_str());
        state.printJobs.push_back(job);
        return Fail("Could not print to \"" + setup.outputPath + "\": " + reason + ".");
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, documentName.c_str());

    cairo_t* context = cairo_create(surface);
    cairo_translate(context, setup.shiftRightInches * 72, setup.shiftDownInches * 72);
    cairo_scale(context, setup.stretchAcross, setup.stretchDown);
    cairo_scale(context, 72.0 / setup.dpiX, 72.0 / setup.dpiY);
    cairo_translate(context, page.offsetX, page.offsetY);
    int printableWidth = page.physicalWidth - page.offsetX - DevicePixels(right, setup.dpiX);
    int printableHeight = page.physicalHeight - page.offsetY - DevicePixels(bottom, setup.dpiY);
    cairo_rectangle(context, 0, 0, std::max(printableWidth, 0), std::max(printableHeight, 0));
    cairo_clip(context);

    page.context = reinterpret_cast<NativeDrawingContext*>(context);
    drawPage(page);

    cairo_show_page(context);
    cairo_destroy(context);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);

    // drawPage may have printed again; this job goes after those.
    job.written = status == CAIRO_STATUS_SUCCESS;
    GetState().printJobs.push_back(job);
    if (!job.written) {
        std::remove(setup.outputPath.c_str());
        return Fail("Could not print to \"" + setup.outputPath + "\": " + cairo_status_to_string(status) + ".");
    }
    return Result<void>::Success();
}

double ScreenDpiX() { return GetState().dpiX; }
double ScreenDpiY() { return GetState().dpiY; }

namespace headless {

void SetPrinter(const PrinterSetup& setup) { GetState().printer = setup; }

const std::vector<PrintJob>& PrintJobs() { return GetState().printJobs; }

}  // namespace headless

}  // namespace platform

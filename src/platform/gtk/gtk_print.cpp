// Printing through the system's print service: the GTK print dialog chooses the printer and
// its settings (kept by the caller as a key file text holding the print settings and the
// page setup), and a GtkPrintOperation prints one page with them, without a dialog, in the
// orientation the caller forces. The page is drawn on a cairo context scaled so that one
// unit is one device pixel of the settings' resolution, with (0, 0) at the printable area.
// "Print to File" is a virtual printer that a dialog-less operation cannot address, so a
// choice with an output file is written here, through cairo's PDF, PostScript or SVG surface.
#include <gtk/gtkunixprint.h>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <memory>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/print.h"

namespace platform {
namespace {

using namespace platform::gtk;

constexpr double kDefaultDpi = 600;  // when the settings name no resolution
constexpr double kPointsPerInch = 72;

template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct KeptPrintChoice {
    GObjectPtr<GtkPrintSettings> settings;
    GObjectPtr<GtkPageSetup> pageSetup;
};

KeptPrintChoice LoadKept(const PrintSettings& kept) {
    KeptPrintChoice choice;
    if (!kept.present || kept.serialized.empty()) return choice;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_data(file, kept.serialized.data(), kept.serialized.size(), G_KEY_FILE_NONE, nullptr)) {
        choice.settings.reset(gtk_print_settings_new_from_key_file(file, nullptr, nullptr));
        choice.pageSetup.reset(gtk_page_setup_new_from_key_file(file, nullptr, nullptr));
    }
    g_key_file_free(file);
    return choice;
}

std::string Serialize(GtkPrintSettings* settings, GtkPageSetup* pageSetup) {
    GKeyFile* file = g_key_file_new();
    if (settings != nullptr) gtk_print_settings_to_key_file(settings, file, nullptr);
    if (pageSetup != nullptr) gtk_page_setup_to_key_file(pageSetup, file, nullptr);
    gsize length = 0;
    gchar* data = g_key_file_to_data(file, &length, nullptr);
    std::string text(data, length);
    g_free(data);
    g_key_file_free(file);
    return text;
}

double ResolutionOf(GtkPrintSettings* settings, const char* axisKey) {
    if (settings == nullptr) return kDefaultDpi;
    if (gtk_print_settings_has_key(settings, axisKey)) {
        int dpi = gtk_print_settings_get_int(settings, axisKey);
        if (dpi > 0) return dpi;
    }
    if (gtk_print_settings_has_key(settings, GTK_PRINT_SETTINGS_RESOLUTION)) {
        int dpi = gtk_print_settings_get_int(settings, GTK_PRINT_SETTINGS_RESOLUTION);
        if (dpi > 0) return dpi;
    }
    return kDefaultDpi;
}

GtkPageOrientation GtkOrientationOf(PageOrientation orientation) {
    return orientation == PageOrientation::Landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
}

struct PrintJob {
    GtkPageOrientation orientation = GTK_PAGE_ORIENTATION_PORTRAIT;
    const std::function<void(PrinterPage& page)>* drawPage = nullptr;
    bool drawn = false;
};

// Asked before each page: whatever the dialog chose, the page takes the caller's orientation.
void OnRequestPageSetup(GtkPrintOperation*, GtkPrintContext*, gint, GtkPageSetup* setup, gpointer data) {
    gtk_page_setup_set_orientation(setup, static_cast<PrintJob*>(data)->orientation);
}

void OnDrawPage(GtkPrintOperation* operation, GtkPrintContext* context, gint, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    GtkPrintSettings* settings = gtk_print_operation_get_print_settings(operation);
    PrinterPage page;
    page.dpiX = ResolutionOf(settings, GTK_PRINT_SETTINGS_RESOLUTION_X);
    page.dpiY = ResolutionOf(settings, GTK_PRINT_SETTINGS_RESOLUTION_Y);

    // The operation works in points over the whole paper; the printable area starts at the
    // printer's hard margins (none for a file).
    double top = 0, bottom = 0, left = 0, right = 0;
    if (!gtk_print_context_get_hard_margins(context, &top, &bottom, &left, &right)) top = bottom = left = right = 0;
    double pixelsPerPointX = page.dpiX / kPointsPerInch;
    double pixelsPerPointY = page.dpiY / kPointsPerInch;
    page.offsetX = int(left * pixelsPerPointX + 0.5);
    page.offsetY = int(top * pixelsPerPointY + 0.5);
    page.physicalWidth = int(gtk_print_context_get_width(context) * pixelsPerPointX + 0.5);
    page.physicalHeight = int(gtk_print_context_get_height(context) * pixelsPerPointY + 0.5);

    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, 1 / pixelsPerPointX, 1 / pixelsPerPointY);
    page.context = reinterpret_cast<NativeDrawingContext*>(cr);
    (*job->drawPage)(page);
    cairo_restore(cr);
    job->drawn = true;
}

PrinterPage FilePage(GtkPageSetup* setup, GtkPrintSettings* settings, double& widthPoints, double& heightPoints) {
    PrinterPage page;
    page.dpiX = ResolutionOf(settings, GTK_PRINT_SETTINGS_RESOLUTION_X);
    page.dpiY = ResolutionOf(settings, GTK_PRINT_SETTINGS_RESOLUTION_Y);
    widthPoints = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS);  // after orientation
    heightPoints = gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS);
    page.physicalWidth = int(widthPoints / kPointsPerInch * page.dpiX + 0.5);
    page.physicalHeight = int(heightPoints / kPointsPerInch * page.dpiY + 0.5);
    return page;  // a file has no hard margins: the printable area is the whole paper
}

Result<void> PrintToFile(GtkPrintSettings* settings, GtkPageSetup* setup, const std::string& documentName,
                         const std::function<void(PrinterPage& page)>& drawPage) {
    const gchar* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
    if (path == nullptr) return Fail(std::string("The print file address \"") + uri + "\" is not a local file.");
    std::string file = path;
    g_free(path);
    const gchar* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
    std::string kind = format != nullptr ? format : "pdf";

    double width = 0, height = 0;
    PrinterPage page = FilePage(setup, settings, width, height);
    cairo_surface_t* surface = nullptr;
    if (kind == "ps") {
        surface = cairo_ps_surface_create(file.c_str(), width, height);
    } else if (kind == "svg") {
        surface = cairo_svg_surface_create(file.c_str(), width, height);
    } else {
        surface = cairo_pdf_surface_create(file.c_str(), width, height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ValidUtf8(documentName).c_str());
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPointsPerInch / page.dpiX, kPointsPerInch / page.dpiY);
    page.context = reinterpret_cast<NativeDrawingContext*>(cr);
    drawPage(page);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return Fail("The print file \"" + file + "\" could not be written: " + cairo_status_to_string(status) + ".");
    return Result<void>::Success();
}

// The print operation waits without end for a printer the print service does not list (as
// when the service is not running), so the printer is looked for first, for a bounded time.
struct PrinterSearch {
    std::string name;  // empty: the default printer
    std::string found;
    bool finished = false;
    bool abandoned = false;
};

gboolean OnPrinterListed(GtkPrinter* printer, gpointer data) {
    auto* search = static_cast<PrinterSearch*>(data);
    bool wanted = search->name.empty() ? gtk_printer_is_default(printer) && !gtk_printer_is_virtual(printer)
                                       : search->name == gtk_printer_get_name(printer);
    if (wanted) search->found = gtk_printer_get_name(printer);
    return wanted ? TRUE : FALSE;
}

void OnPrinterListEnded(gpointer data) {
    auto* search = static_cast<PrinterSearch*>(data);
    search->finished = true;
    if (search->abandoned) delete search;
}

// The printer's name, or empty when it is not listed within the time.
std::string FindPrinter(const std::string& name) {
    constexpr gint64 kPatienceMicroseconds = 10 * G_USEC_PER_SEC;
    auto* search = new PrinterSearch;
    search->name = name;
    gtk_enumerate_printers(OnPrinterListed, search, OnPrinterListEnded, FALSE);
    // A tick keeps the loop below looking at the clock while nothing else happens. The
    // iterations only run GTK's own work and the backend's handlers, which post messages.
    guint tick = g_timeout_add(
        100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    gint64 deadline = g_get_monotonic_time() + kPatienceMicroseconds;
    while (search->found.empty() && !search->finished && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    std::string found = search->found;
    if (search->finished)
        delete search;
    else
        search->abandoned = true;
    return found;
}

}  // namespace

bool ShowPrintDialog(WindowId owner, PrintSettings& kept) {
    EnsureGtk();
    GtkWidget* dialog = gtk_print_unix_dialog_new("Print", DialogParent(owner));
    GtkPrintUnixDialog* printDialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_print_unix_dialog_set_embed_page_setup(printDialog, TRUE);
    // What the printing below can make of a file; no preview, no page ranges to choose.
    gtk_print_unix_dialog_set_manual_capabilities(
        printDialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_GENERATE_PS));
    KeptPrintChoice previous = LoadKept(kept);
    if (kept.orientation) {
        // The dialog shows the orientation the last print was made in.
        GtkPageOrientation orientation = GtkOrientationOf(*kept.orientation);
        if (previous.settings) gtk_print_settings_set_orientation(previous.settings.get(), orientation);
        if (previous.pageSetup) gtk_page_setup_set_orientation(previous.pageSetup.get(), orientation);
    }
    if (previous.settings) gtk_print_unix_dialog_set_settings(printDialog, previous.settings.get());
    if (previous.pageSetup) gtk_print_unix_dialog_set_page_setup(printDialog, previous.pageSetup.get());

    bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    if (confirmed) {
        GObjectPtr<GtkPrintSettings> settings(gtk_print_unix_dialog_get_settings(printDialog));
        if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(printDialog))
            gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
        kept.serialized = Serialize(settings.get(), gtk_print_unix_dialog_get_page_setup(printDialog));
        kept.present = true;
        kept.orientation.reset();
    }
    gtk_widget_destroy(dialog);
    SettleAfterDialog();
    return confirmed;
}

Result<void> PrintOnePage(const PrintSettings& settings, PageOrientation orientation, const std::string& documentName,
                          const std::function<void(PrinterPage& page)>& drawPage) {
    EnsureGtk();
    KeptPrintChoice choice = LoadKept(settings);
    if (!choice.settings) choice.settings.reset(gtk_print_settings_new());
    if (!choice.pageSetup) choice.pageSetup.reset(gtk_page_setup_new());
    GtkPageOrientation gtkOrientation = GtkOrientationOf(orientation);
    GtkPrintSettings* printSettings = choice.settings.get();
    // One page, whole: page ranges or several pages a sheet left from an earlier dialog
    // would print nothing or shrink it.
    gtk_print_settings_set_print_pages(printSettings, GTK_PRINT_PAGES_ALL);
    gtk_print_settings_set_page_set(printSettings, GTK_PAGE_SET_ALL);
    gtk_print_settings_set_number_up(printSettings, 1);
    gtk_print_settings_set_scale(printSettings, 100);
    gtk_print_settings_set_orientation(printSettings, gtkOrientation);
    gtk_page_setup_set_orientation(choice.pageSetup.get(), gtkOrientation);

    if (gtk_print_settings_get(printSettings, GTK_PRINT_SETTINGS_OUTPUT_URI) != nullptr)
        return PrintToFile(printSettings, choice.pageSetup.get(), documentName, drawPage);

    const gchar* chosen = gtk_print_settings_get_printer(printSettings);
    std::string printer = FindPrinter(chosen != nullptr ? chosen : "");
    if (printer.empty()) {
        return Fail(chosen != nullptr ? "The printer " + std::string(chosen) + " cannot be reached."
                                      : std::string("There is no printer to print on."));
    }
    gtk_print_settings_set_printer(printSettings, printer.c_str());

    GObjectPtr<GtkPrintOperation> operation(gtk_print_operation_new());
    GtkPrintOperation* op = operation.get();
    gtk_print_operation_set_print_settings(op, printSettings);
    gtk_print_operation_set_default_page_setup(op, choice.pageSetup.get());
    gtk_print_operation_set_job_name(op, ValidUtf8(documentName).c_str());
    gtk_print_operation_set_n_pages(op, 1);
    gtk_print_operation_set_use_full_page(op, TRUE);
    gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
    gtk_print_operation_set_show_progress(op, FALSE);
    gtk_print_operation_set_allow_async(op, FALSE);

    PrintJob job;
    job.orientation = gtkOrientation;
    job.drawPage = &drawPage;
    g_signal_connect(op, "request-page-setup", G_CALLBACK(OnRequestPageSetup), &job);
    g_signal_connect(op, "draw-page", G_CALLBACK(OnDrawPage), &job);

    GError* error = nullptr;
    GtkPrintOperationResult result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT, nullptr, &error);
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
        std::string reason = error != nullptr ? error->message : "the print service gave no reason";
        g_clear_error(&error);
        return Fail("Printing on " + printer + " failed: " + reason + ".");
    }
    g_clear_error(&error);
    if (result == GTK_PRINT_OPERATION_RESULT_CANCEL) return Fail("Printing on " + printer + " was cancelled.");
    if (!job.drawn || gtk_print_operation_get_status(op) == GTK_PRINT_STATUS_FINISHED_ABORTED)
        return Fail("Printing on " + printer + " failed: the printer could not be reached.");
    return Result<void>::Success();
}

double ScreenDpiX() {
    EnsureGtk();
    double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    return dpi > 0 ? dpi : 96;
}

double ScreenDpiY() { return ScreenDpiX(); }

}  // namespace platform

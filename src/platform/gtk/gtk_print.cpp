// Printing through the system's print service: the GTK print dialog chooses the printer and
// its settings (kept by the caller as a key file text holding the print settings and the
// page setup), and a GtkPrintOperation prints one page with them, without a dialog, in the
// orientation the caller forces. The page is drawn on a cairo context scaled so that one
// unit is one device pixel of the settings' resolution, with (0, 0) at the printable area.
#include <cstdio>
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

struct DialogChoice {
    bool confirmed = false;
    std::string serialized;
};

void OnChoiceMade(GtkPrintOperation* operation, GtkPrintContext* context, gpointer data) {
    auto* choice = static_cast<DialogChoice*>(data);
    choice->confirmed = true;
    choice->serialized =
        Serialize(gtk_print_operation_get_print_settings(operation), gtk_print_context_get_page_setup(context));
    gtk_print_operation_cancel(operation);
}

}  // namespace

bool ShowPrintDialog(WindowId owner, PrintSettings& kept) {
    EnsureGtk();
    // The operation's own dialog, run for its choice only: once the user confirms, the
    // settings and the page setup are taken and the operation is stopped before it prints.
    GObjectPtr<GtkPrintOperation> operation(gtk_print_operation_new());
    GtkPrintOperation* op = operation.get();
    KeptPrintChoice previous = LoadKept(kept);
    if (previous.settings) gtk_print_operation_set_print_settings(op, previous.settings.get());
    if (previous.pageSetup) gtk_print_operation_set_default_page_setup(op, previous.pageSetup.get());
    gtk_print_operation_set_embed_page_setup(op, TRUE);
    gtk_print_operation_set_n_pages(op, 1);
    gtk_print_operation_set_show_progress(op, FALSE);
    gtk_print_operation_set_allow_async(op, FALSE);

    DialogChoice choice;
    g_signal_connect(op, "begin-print", G_CALLBACK(OnChoiceMade), &choice);
    GError* error = nullptr;
    gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, DialogParent(owner), &error);
    if (error != nullptr) {
        std::fprintf(stderr, "quillory: the print dialog failed: %s\n", error->message);
        g_clear_error(&error);
    }
    SettleAfterDialog();
    if (!choice.confirmed) return false;
    kept.serialized = choice.serialized;
    kept.present = true;
    return true;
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
    std::string printer = gtk_print_settings_get_printer(printSettings) != nullptr
                              ? gtk_print_settings_get_printer(printSettings)
                              : "the default printer";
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

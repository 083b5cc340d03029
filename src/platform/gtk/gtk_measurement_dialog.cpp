// The measurement dialog as a GTK dialog: the instructions, a choice of millimetres or
// inches, and four entries for the mark's distances and the rulers' lengths, each followed by
// the unit chosen. Return in an entry confirms, as the Calibrate button does; Escape cancels.
#include <array>
#include <string>

#include "platform/dialogs.h"
#include "platform/gtk/gtk_backend.h"

namespace platform {
namespace {

using namespace platform::gtk;

// Lets one pointer carry to the signal handler the button that decides the unit and the labels
// that repeat it. The widgets are borrowed: they belong to the dialog, and the struct itself lives
// on the stack of ShowMeasurementDialog, which destroys the dialog before it returns.
struct UnitLabels {
    GtkToggleButton* millimetres = nullptr;
    std::array<GtkLabel*, 4> labels{};
};

// The two radio buttons exclude each other, so reading one is enough: millimetres not active means
// inches. The button and all four labels must be set before the call.
void ShowUnit(UnitLabels& units) {
    const char* unit = gtk_toggle_button_get_active(units.millimetres) ? "mm" : "in";
    for (GtkLabel* label : units.labels) gtk_label_set_text(label, unit);
}

// Connected to the millimetres button alone. A switch in either direction toggles that button, so
// the labels are rewritten once per change.
void OnUnitToggled(GtkToggleButton*, gpointer data) { ShowUnit(*static_cast<UnitLabels*>(data)); }

}  // namespace

// Blocks in a nested main loop until the dialog is answered. The four texts come back as typed,
// neither parsed nor checked; any answer but OK, closing the window included, gives an empty
// optional.
std::optional<PageMeasurements> ShowMeasurementDialog(const MeasurementRequest& request) {
    EnsureGtk();
    GtkWidget* dialog =
        gtk_dialog_new_with_buttons(ValidUtf8(request.title).c_str(), DialogParent(request.owner), GTK_DIALOG_MODAL,
                                    "_Cancel", GTK_RESPONSE_CANCEL, "C_alibrate", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 10);

    GtkWidget* instructions = gtk_label_new(ValidUtf8(request.instructions).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(instructions), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(instructions), 56);
    gtk_label_set_xalign(GTK_LABEL(instructions), 0);
    gtk_box_pack_start(GTK_BOX(content), instructions, FALSE, FALSE, 0);

    GtkWidget* unitRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_box_pack_start(GTK_BOX(unitRow), gtk_label_new("Measured in"), FALSE, FALSE, 0);
    GtkWidget* millimetres = gtk_radio_button_new_with_mnemonic(nullptr, "_Millimetres");
    GtkWidget* inches = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(millimetres), "_Inches");
    gtk_box_pack_start(GTK_BOX(unitRow), millimetres, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(unitRow), inches, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), unitRow, FALSE, FALSE, 0);

    const std::array<const char*, 4> names = {"Cross from the _left edge", "Cross from the _top edge",
                                              "_Horizontal ruler", "_Vertical ruler"};
    // Same order as the names above and the reads after the dialog: 0 left, 1 top, 2 horizontal
    // ruler, 3 vertical ruler. A change to one must be made in all three.
    const std::array<const std::string*, 4> initial = {&request.initial.markFromLeft, &request.initial.markFromTop,
                                                       &request.initial.horizontalRuler,
                                                       &request.initial.verticalRuler};
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    std::array<GtkEntry*, 4> entries{};
    UnitLabels units;
    units.millimetres = GTK_TOGGLE_BUTTON(millimetres);
    for (int row = 0; row < 4; ++row) {
        GtkWidget* name = gtk_label_new_with_mnemonic(names[row]);
        gtk_label_set_xalign(GTK_LABEL(name), 0);
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 9);
        gtk_entry_set_text(GTK_ENTRY(entry), ValidUtf8(*initial[row]).c_str());
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        // Only a hint to input methods such as on-screen keyboards; other text can still be
        // entered.
        gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_NUMBER);
        gtk_label_set_mnemonic_widget(GTK_LABEL(name), entry);
        GtkWidget* unit = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(unit), 0);
        gtk_grid_attach(GTK_GRID(grid), name, 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), entry, 1, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), unit, 2, row, 1, 1);
        entries[row] = GTK_ENTRY(entry);
        units.labels[row] = GTK_LABEL(unit);
    }
    gtk_box_pack_start(GTK_BOX(content), grid, FALSE, FALSE, 0);

    // Millimetres, as the first button of its group, starts active, so setting it again emits no
    // "toggled".
    gtk_toggle_button_set_active(
        request.initial.unit == LengthUnit::Inches ? GTK_TOGGLE_BUTTON(inches) : GTK_TOGGLE_BUTTON(millimetres), TRUE);
    // The labels were created empty and the handler is not yet connected, so without this call
    // they would stay blank until the user switched units.
    ShowUnit(units);
    g_signal_connect(millimetres, "toggled", G_CALLBACK(OnUnitToggled), &units);
    gtk_widget_show_all(dialog);
    // The unit buttons come before the entries in the dialog, so the focus is moved to the first
    // distance explicitly.
    gtk_widget_grab_focus(GTK_WIDGET(entries[0]));

    std::optional<PageMeasurements> typed;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        PageMeasurements measurements;
        measurements.unit =
            gtk_toggle_button_get_active(units.millimetres) ? LengthUnit::Millimetres : LengthUnit::Inches;
        // The returned text belongs to the entry; assigning it to the string copies it, which has
        // to happen before the dialog is destroyed.
        measurements.markFromLeft = gtk_entry_get_text(entries[0]);
        measurements.markFromTop = gtk_entry_get_text(entries[1]);
        measurements.horizontalRuler = gtk_entry_get_text(entries[2]);
        measurements.verticalRuler = gtk_entry_get_text(entries[3]);
        typed = measurements;
    }
    gtk_widget_destroy(dialog);
    SettleAfterDialog();
    return typed;
}

}  // namespace platform

// The standard controls as GTK widgets laid over their top-level's picture: a number box is
// a GtkEntry that takes only digits from the user, the sorted list a GtkTreeView over a
// list store kept in the order of names (ASCII case ignored), the text box a GtkTextView
// whose whole text wears one tag. A user's change of the list's selection posts a Command to
// the list's parent; changes the program makes (filling, selecting) post nothing.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/host.h"
#include "platform/text.h"

namespace platform::gtk {
namespace {

// One record per created control. Signal handlers are given the window id, not a pointer to the
// record, and look it up through Find, so a signal that comes after the record has left the map
// finds nothing and is ignored.
struct NativeControl {
    WindowId id = NoWindow;
    ControlKind kind = ControlKind::NumberBox;
    GtkWidget* outer = nullptr;  // what lies in the overlay
    GtkWidget* inner = nullptr;  // the entry, tree view or text view
    GtkListStore* store = nullptr;
    // Runs parallel to the store: row i shows items[i]. The store holds the ValidUtf8 form, while
    // the bytes handed in stay here and are what ListItem returns.
    std::vector<std::string> items;  // the list's rows, in the list's order, as given
    GtkTextTag* formatTag = nullptr;
    TextFormat format;
    // A count and not a flag, so the end of an inner change does not lift the silence an outer one
    // still needs.
    int programChange = 0;  // nesting depth of changes made by the program

    // The reference taken in EnsureNativeControl keeps outer valid even if the overlay has already
    // dropped it. The inner widget, the store and the tag need no release of their own, as they
    // live through outer.
    ~NativeControl() {
        if (outer != nullptr) {
            gtk_widget_destroy(outer);
            g_object_unref(outer);
        }
    }
};

std::map<WindowId, std::unique_ptr<NativeControl>> controls;

// Object-data key set on the outer widget only. Its value is the id stored as a pointer, so a
// widget without the key reads as 0.
constexpr const char* kControlKey = "quillory-control";

// GTK's theme makes entries taller than the program's 24-pixel boxes; the controls are
// sized by their rectangles, so their minimum sizes are taken down.
constexpr const char* kControlStyle =
    "entry { min-height: 0; padding: 0 2px; }"
    "textview, textview text { background-color: #ffffff; color: #000000; }";

NativeControl* Find(WindowId id) {
    auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second.get();
}

// The list and format functions come through here, because store is set only for a SortedList and
// formatTag only for a TextBox.
NativeControl* FindKind(WindowId id, ControlKind kind) {
    NativeControl* control = Find(id);
    return control != nullptr && control->kind == kind ? control : nullptr;
}

// Keeps the count raised for its scope, early returns included. GTK runs the handlers inside the
// call that makes the change, so they see the raised count; the control must outlive this object.
struct ProgramChange {
    explicit ProgramChange(NativeControl& control) : control_(control) { ++control_.programChange; }
    ~ProgramChange() { --control_.programChange; }
    NativeControl& control_;
};

void ApplyStyle(GtkWidget* widget) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kControlStyle, -1, nullptr);
        return css;
    }();
    // Added to this one widget's context, so entries and text views elsewhere, such as those in
    // dialogs, keep the theme's look.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Only the digits of what the user types or pastes go in; the program's own texts (which
// may carry a sign) are set with the filter off.
void OnNumberInsert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data) {
    NativeControl* control = Find(GPOINTER_TO_INT(data));
    if (control == nullptr || control->programChange > 0) return;
    // A negative length means the text ends at its null byte; otherwise the text need not be
    // terminated and length is its size in bytes.
    std::string given = length < 0 ? std::string(text) : std::string(text, std::size_t(length));
    std::string digits;
    for (char c : given) {
        if (c >= '0' && c <= '9') digits += c;
    }
    // Nothing was filtered out, so GTK's own handler inserts the text as it came.
    if (digits.size() == given.size()) return;
    // The insertion below emits insert-text again, and blocking keeps this handler out of that
    // inner emission. Pasting "1a2" at position 0 inserts "12" and moves position to 2.
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnNumberInsert), data);
    if (!digits.empty()) gtk_editable_insert_text(editable, digits.c_str(), gint(digits.size()), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnNumberInsert), data);
    // Stops the outer emission before GTK's default handler runs, which would otherwise add the
    // unfiltered text after the digits.
    g_signal_stop_emission_by_name(editable, "insert-text");
    // The bell rings only when nothing was left to insert: typing "a" rings, pasting "1a" does
    // not.
    if (digits.empty()) gtk_widget_error_bell(GTK_WIDGET(editable));
}

void OnListSelectionChanged(GtkTreeSelection* /*selection*/, gpointer data) {
    NativeControl* control = Find(GPOINTER_TO_INT(data));
    if (control == nullptr || control->programChange > 0 || !core::Exists(control->id)) return;
    core::WindowInfo info = core::Info(control->id);
    // The command names the parent and the control but not the row; a receiver has to ask
    // SelectedListItem, which gives the selection at that later moment.
    core::PostCommand(info.parent, info.control.controlId);
}

int ListIndexOf(GtkTreeModel* model, GtkTreeIter* iter);

// A typed character moves the selection to the next item that begins with it (ASCII case
// ignored), going round from the end; that is the user's change and reported as such.
gboolean OnListKey(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    NativeControl* control = Find(GPOINTER_TO_INT(data));
    guint32 character = gdk_keyval_to_unicode(event->keyval);
    // Only the printable ASCII characters 0x21 to 0x7E are taken. Arrows, Space, and Ctrl or Alt
    // combinations return FALSE and go on to the tree view's own key handling.
    if (control == nullptr || character <= 0x20 || character >= 0x7F ||
        (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0 || control->items.empty())
        return FALSE;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(widget));
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // With nothing selected, -1 makes the first step of the search land on row 0.
    int current = gtk_tree_selection_get_selected(selection, &model, &iter) ? ListIndexOf(model, &iter) : -1;
    int count = int(control->items.size());
    // Visits each row once and the current one last: with 5 rows and row 3 selected the order is
    // 4, 0, 1, 2, 3. Repeating a letter therefore walks through the items that begin with it.
    for (int step = 1; step <= count; ++step) {
        int index = (current + step) % count;
        const std::string& item = control->items[std::size_t(index)];
        if (!item.empty() && AsciiLower(item[0]) == AsciiLower(char(character))) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
            // Moving the cursor also selects the row. No ProgramChange is held here, so
            // OnListSelectionChanged posts the command.
            gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget), path, nullptr, FALSE);
            gtk_tree_path_free(path);
            break;
        }
    }
    // The key counts as handled even when no item matched, so the tree view does not act on it.
    return TRUE;
}

// A tag covers only the characters present when it is applied, so this has to run again after text
// is added. Applying a tag does not emit "changed", so the call from OnTextChanged does not loop.
void ApplyFormatToAllText(NativeControl& control) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(control.inner));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_apply_tag(buffer, control.formatTag, &start, &end);
}

// Typed text takes the one format too, as the box has a single format for all its text.
void OnTextChanged(GtkTextBuffer* /*buffer*/, gpointer data) {
    // Does not look at programChange: text set by SetControlText needs the tag as much as typed
    // text does.
    if (NativeControl* control = Find(GPOINTER_TO_INT(data))) ApplyFormatToAllText(*control);
}

void SetTagFormat(NativeControl& control) {
    const TextFormat& format = control.format;
    GdkRGBA black{0, 0, 0, 1};
    // Twips are twentieths of a point, so 240 gives 12 points. Anything under 20, zero and
    // negative values included, is raised to 1 point.
    g_object_set(control.formatTag, "weight", format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, "style",
                 format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL, "size-points",
                 std::max(format.sizeTwips, 20) / 20.0, "foreground-rgba", &black, nullptr);
    // An empty face leaves the tag's family as it was.
    if (!format.face.empty()) g_object_set(control.formatTag, "family", format.face.c_str(), nullptr);
    ApplyFormatToAllText(control);
}

void BuildNumberBox(NativeControl& control, gpointer data) {
    // The entry is both widgets at once, so destroying outer is enough.
    control.inner = control.outer = gtk_entry_new();
    GtkEntry* entry = GTK_ENTRY(control.inner);
    // An entry's usual minimum width is far larger, and NativeControlAllocation never goes below
    // the minimum, so narrow boxes would come out too wide.
    gtk_entry_set_width_chars(entry, 2);
    gtk_entry_set_alignment(entry, 0.5f);
    gtk_entry_set_has_frame(entry, TRUE);
    // Only a hint for input methods such as on-screen keyboards; OnNumberInsert does the actual
    // filtering.
    gtk_entry_set_input_purpose(entry, GTK_INPUT_PURPOSE_DIGITS);
    ApplyStyle(control.inner);
    g_signal_connect(control.inner, "insert-text", G_CALLBACK(OnNumberInsert), data);
}

void BuildSortedList(NativeControl& control, gpointer data) {
    control.store = gtk_list_store_new(1, G_TYPE_STRING);
    control.inner = gtk_tree_view_new_with_model(GTK_TREE_MODEL(control.store));
    g_object_unref(control.store);  // the view holds it
    GtkTreeView* view = GTK_TREE_VIEW(control.inner);
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", renderer, "text", 0, nullptr);
    // Fixed height mode accepts only columns of fixed sizing, so this must come before that mode
    // is switched on.
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_append_column(view, column);
    gtk_tree_view_set_headers_visible(view, FALSE);
    gtk_tree_view_set_fixed_height_mode(view, TRUE);  // hundreds of face names fill fast
    // No search pop-up: a typed character selects the next face that begins with it.
    gtk_tree_view_set_enable_search(view, FALSE);
    // Runs before the tree view's own key handler, so returning TRUE keeps the key from it.
    g_signal_connect(control.inner, "key-press-event", G_CALLBACK(OnListKey), data);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    g_signal_connect(selection, "changed", G_CALLBACK(OnListSelectionChanged), data);

    control.outer = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(control.outer), GTK_SHADOW_IN);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(control.outer), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(control.outer), control.inner);
    // Only the inner widget is shown here; the outer one stays hidden until SyncNativeControl
    // finds the window shown.
    gtk_widget_show(control.inner);
}

void BuildTextBox(NativeControl& control, gpointer data) {
    control.inner = gtk_text_view_new();
    GtkTextView* view = GTK_TEXT_VIEW(control.inner);
    gtk_text_view_set_wrap_mode(view, GTK_WRAP_NONE);
    gtk_text_view_set_left_margin(view, 2);
    gtk_text_view_set_right_margin(view, 2);
    ApplyStyle(control.inner);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    // The buffer's tag table owns the tag, so the pointer lasts as long as the text view keeps
    // this buffer.
    control.formatTag = gtk_text_buffer_create_tag(buffer, nullptr, nullptr);
    g_signal_connect_after(buffer, "changed", G_CALLBACK(OnTextChanged), data);
    // The tag has to exist by now. This gives it the default format, so the first typed text
    // already has one.
    SetTagFormat(control);

    // The box scrolls with the cursor, as the program's multi-line box does, and shows no
    // scroll bars.
    control.outer = gtk_scrolled_window_new(nullptr, nullptr);
    // The external policy still lets the view scroll but draws no bars. With the never policy the
    // text's own size would become the minimum and the box would grow with it.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(control.outer), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_container_add(GTK_CONTAINER(control.outer), control.inner);
    gtk_widget_show(control.inner);
}

// The list is flat, so a row's path holds a single number, its index.
int ListIndexOf(GtkTreeModel* model, GtkTreeIter* iter) {
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

}  // namespace

// Does nothing if the control exists already. When the top-level has no overlay it gives up
// quietly, and a later SyncNativeControl tries again.
void EnsureNativeControl(WindowId id) {
    if (Find(id) != nullptr || !core::Exists(id)) return;
    core::WindowInfo info = core::Info(id);
    if (!info.isControl) return;
    GtkOverlay* overlay = TopLevelOverlay(info.topLevel);
    if (overlay == nullptr) return;
    auto control = std::make_unique<NativeControl>();
    control->id = id;
    control->kind = info.control.kind;
    gpointer data = GINT_TO_POINTER(id);
    switch (control->kind) {
    case ControlKind::NumberBox: BuildNumberBox(*control, data); break;
    case ControlKind::SortedList: BuildSortedList(*control, data); break;
    case ControlKind::TextBox: BuildTextBox(*control, data); break;
    }
    // A new widget's reference is floating. Sinking it before the overlay takes the widget gives
    // the record a reference of its own, which the destructor releases.
    g_object_ref_sink(control->outer);
    g_object_set_data(G_OBJECT(control->outer), kControlKey, data);
    gtk_overlay_add_overlay(overlay, control->outer);
    // Entered last, so signals raised while the widgets are being built find no control and do
    // nothing.
    controls[id] = std::move(control);
}

void SyncNativeControl(WindowId id) {
    EnsureNativeControl(id);
    NativeControl* control = Find(id);
    if (control == nullptr || !core::Exists(id)) return;
    bool shown = core::Info(id).shown;
    if (shown && !gtk_widget_get_visible(control->outer)) {
        gtk_widget_show(control->outer);
    } else if (!shown && gtk_widget_get_visible(control->outer)) {
        gtk_widget_hide(control->outer);
    }
    // No position is set here. The resize makes GTK lay the control out again, and
    // NativeControlAllocation works from the window's current rectangle.
    gtk_widget_queue_resize(control->outer);
}

void SyncNativeControlsOf(WindowId topLevel) {
    // SyncNativeControl may create controls, but each id here is already in the map, so nothing is
    // inserted or erased during the loop.
    for (const auto& [id, control] : controls) {
        if (core::Exists(id) && core::Info(id).topLevel == topLevel) SyncNativeControl(id);
    }
}

void DestroyNativeControl(WindowId id) {
    auto found = controls.find(id);
    if (found == controls.end()) return;
    // The record leaves the map before its widgets are destroyed at the end of the scope, so
    // signals raised by their destruction no longer find it.
    std::unique_ptr<NativeControl> control = std::move(found->second);
    controls.erase(found);
}

bool IsNativeControl(WindowId window) { return Find(window) != nullptr; }

void FocusNativeControl(WindowId id) {
    NativeControl* control = Find(id);
    if (control == nullptr) return;
    // A tree view taking the focus may put its cursor on the first row; that is not the
    // user's choice, so it posts nothing.
    ProgramChange change(*control);
    // For a list or text box outer is only the scrolled window; keys have to go to the widget
    // inside it.
    gtk_widget_grab_focus(control->inner);
}

bool IsInsideNativeControl(GtkWidget* widget) {
    // Starts with the widget itself and climbs, as the key sits on outer while events usually name
    // inner or something within it.
    for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        if (g_object_get_data(G_OBJECT(widget), kControlKey) != nullptr) return true;
    }
    return false;
}

bool NativeControlAllocation(GtkWidget* widget, GdkRectangle& allocation) {
    // Expects the outer widget; the inner one of a list or text box has no key.
    WindowId id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlKey));
    if (id == NoWindow || !core::Exists(id)) return false;
    core::WindowInfo info = core::Info(id);
    ViewTransform view = TopLevelView(info.topLevel);
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(widget, &minimum, nullptr);
    // Fractions are cut off: with offset 100, scale 1.5 and x 21, the sum 131.5 becomes 131.
    allocation.x = int(view.offsetX + info.rectInTopLevel.x * view.scale);
    allocation.y = int(view.offsetY + info.rectInTopLevel.y * view.scale);
    // GTK widgets must not get less than their minimum, so a small rectangle is exceeded: a scaled
    // width of 20 with a minimum of 26 gives 26.
    allocation.width = std::max(int(info.rectInTopLevel.width * view.scale), minimum.width);
    allocation.height = std::max(int(info.rectInTopLevel.height * view.scale), minimum.height);
    return true;
}

}  // namespace platform::gtk

namespace platform {

using namespace platform::gtk;

void SetControlText(WindowId id, const std::string& text) {
    NativeControl* control = Find(id);
    if (control == nullptr) return;
    // Turns the digit filter off, so a text such as "-5" reaches a number box whole.
    ProgramChange change(*control);
    std::string shown = ValidUtf8(text);
    if (control->kind == ControlKind::NumberBox) {
        gtk_entry_set_text(GTK_ENTRY(control->inner), shown.c_str());
    } else if (control->kind == ControlKind::TextBox) {
        // Emits "changed", through which OnTextChanged puts the format on the new text. A
        // SortedList matches neither branch and is left alone.
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(control->inner)), shown.c_str(), -1);
    }
}

// Returns what the widget holds, so bytes that ValidUtf8 replaced in SetControlText do not come
// back. A list or an unknown id gives an empty string.
std::string ControlText(WindowId id) {
    NativeControl* control = Find(id);
    if (control == nullptr) return {};
    if (control->kind == ControlKind::NumberBox) return gtk_entry_get_text(GTK_ENTRY(control->inner));
    if (control->kind == ControlKind::TextBox) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(control->inner));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string result = text;
        g_free(text);
        return result;
    }
    return {};
}

void ClearList(WindowId list) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    if (control == nullptr) return;
    // Clearing away a selected row changes the selection, which must not be posted as the user's
    // choice.
    ProgramChange change(*control);
    gtk_list_store_clear(control->store);
    control->items.clear();
}

void AddListItem(WindowId list, const std::string& item) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    if (control == nullptr) return;
    ProgramChange change(*control);
    // Finds the place after all equal names, so those keep their order of arrival: adding "arial"
    // to "Arial", "Courier" gives index 1.
    auto place =
        std::upper_bound(control->items.begin(), control->items.end(), item,
                         [](const std::string& a, const std::string& b) { return LessIgnoringAsciiCase(a, b); });
    int index = int(place - control->items.begin());
    control->items.insert(place, item);
    // Uses the same index as the insertion into items, which keeps the two in step. The final -1
    // ends the list of column and value pairs.
    gtk_list_store_insert_with_values(control->store, nullptr, index, 0, ValidUtf8(item).c_str(), -1);
}

int ListItemCount(WindowId list) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    return control == nullptr ? 0 : int(control->items.size());
}

// An index out of range gives an empty string, which looks the same as an empty item;
// ListItemCount tells them apart.
std::string ListItem(WindowId list, int index) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    if (control == nullptr || index < 0 || index >= int(control->items.size())) return {};
    return control->items[std::size_t(index)];
}

// Takes the first match in list order. The -1 for no match can go straight to SelectListItem,
// which then clears the selection.
int FindListItem(WindowId list, const std::string& prefix) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    if (control == nullptr) return -1;
    for (std::size_t i = 0; i < control->items.size(); ++i) {
        if (StartsWithIgnoringAsciiCase(control->items[i], prefix)) return int(i);
    }
    return -1;
}

void SelectListItem(WindowId list, int index) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    if (control == nullptr) return;
    ProgramChange change(*control);
    GtkTreeView* view = GTK_TREE_VIEW(control->inner);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    // Any index outside the list, -1 included, means no selection.
    if (index < 0 || index >= int(control->items.size())) {
        gtk_tree_selection_unselect_all(selection);
        return;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    // Also moves the keyboard cursor, so arrow keys go on from this row.
    gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
    gtk_tree_selection_select_path(selection, path);
    // Without alignment the list scrolls only as far as needed to bring the row into view.
    gtk_tree_view_scroll_to_cell(view, path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

int SelectedListItem(WindowId list) {
    NativeControl* control = FindKind(list, ControlKind::SortedList);
    if (control == nullptr) return -1;
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(control->inner)), &model, &iter))
        return -1;
    return ListIndexOf(model, &iter);
}

void SetTextBoxFormat(WindowId textBox, const TextFormat& format) {
    NativeControl* control = FindKind(textBox, ControlKind::TextBox);
    if (control == nullptr) return;
    // Copied before the stored format is overwritten, as the old face would be lost with it. A
    // bold format without a face, given to a box set in "Serif", leaves it in bold "Serif".
    std::string face = format.face.empty() ? control->format.face : format.face;
    control->format = format;
    control->format.face = face;
    SetTagFormat(*control);
}

// Gives back the stored format with the face kept from earlier calls, or a default one when the id
// is not a text box.
TextFormat TextBoxFormat(WindowId textBox) {
    NativeControl* control = FindKind(textBox, ControlKind::TextBox);
    return control == nullptr ? TextFormat{} : control->format;
}

}  // namespace platform

// The standard dialogs as GTK dialogs, each modal over its owner's top-level window: file
// choosers for open, save and folder, the colour chooser with the caller's sixteen custom
// colours, and message boxes. File type patterns match without regard to case, and "*.*"
// matches every file, as the program's users expect of it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/dialogs.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/text.h"

namespace platform {
namespace {

using namespace platform::gtk;

// "*.jpg" becomes "*.[jJ][pP][gG]": GTK's patterns are case-sensitive.
std::string CaseFreePattern(const std::string& pattern) {
    if (pattern == "*.*") return "*";
    std::string result;
    for (char c : pattern) {
        // The ASCII letters are exactly the bytes whose two cases differ.
        if (AsciiLower(c) != AsciiUpper(c)) {
            result += '[';
            result += AsciiLower(c);
            result += AsciiUpper(c);
            result += ']';
        } else {
            result += c;
        }
    }
    return result;
}

void AddFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& filter : filters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, ValidUtf8(filter.name).c_str());
        // A filter may list several patterns, separated by semicolons.
        gchar** patterns = g_strsplit(filter.pattern.c_str(), ";", -1);
        for (gchar** pattern = patterns; *pattern != nullptr; ++pattern) {
            std::string trimmed = g_strstrip(*pattern);
            if (!trimmed.empty()) gtk_file_filter_add_pattern(gtkFilter, CaseFreePattern(trimmed).c_str());
        }
        g_strfreev(patterns);
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // the first added is selected
    }
}

GtkWidget* NewFileChooser(const std::string& title, WindowId owner, GtkFileChooserAction action,
                          const char* acceptLabel) {
    EnsureGtk();
    GtkWidget* dialog = gtk_file_chooser_dialog_new(ValidUtf8(title).c_str(), DialogParent(owner), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, acceptLabel, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    return dialog;
}

// The chosen local file name, or nothing when the user cancelled.
std::optional<std::string> RunFileChooser(GtkWidget* dialog) {
    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = name;
            g_free(name);
        }
    }
    return chosen;
}

void CloseDialog(GtkWidget* dialog) {
    gtk_widget_destroy(dialog);
    SettleAfterDialog();
}

bool HasExtension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.find('.') != std::string::npos;
}

GdkRGBA RgbaOf(Colour colour) {
    return GdkRGBA{RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0, 1.0};
}

Colour ColourOf(const GdkRGBA& rgba) {
    auto channel = [](double value) { return int(std::clamp(value, 0.0, 1.0) * 255.0 + 0.5); };
    return MakeColour(channel(rgba.red), channel(rgba.green), channel(rgba.blue));
}

constexpr int kBasicColourCount = 48;

// Eight hues from red round to magenta in five shades each, then eight greys to white.
std::array<GdkRGBA, kBasicColourCount> BasicPalette() {
    constexpr double kHues[8] = {0, 30, 55, 120, 180, 210, 260, 300};
    constexpr double kShades[5][2] = {
        {0.35, 1.0}, {0.6, 1.0}, {0.85, 1.0}, {1.0, 0.6}, {1.0, 0.3}};  // value, saturation
    std::array<GdkRGBA, kBasicColourCount> colours{};
    std::size_t at = 0;
    for (const auto& shade : kShades) {
        for (double hue : kHues) {
            double red, green, blue;
            gtk_hsv_to_rgb(hue / 360.0, shade[1], shade[0], &red, &green, &blue);
            colours[at++] = GdkRGBA{red, green, blue, 1.0};
        }
    }
    for (int grey = 0; grey < 8; ++grey) {
        double level = grey / 7.0;
        colours[at++] = GdkRGBA{level, level, level, 1.0};
    }
    return colours;
}

GtkMessageType MessageTypeOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return GTK_MESSAGE_INFO;
    case MessageIcon::Warning: return GTK_MESSAGE_WARNING;
    case MessageIcon::Error: return GTK_MESSAGE_ERROR;
    case MessageIcon::Question: return GTK_MESSAGE_QUESTION;
    case MessageIcon::None: break;
    }
    return GTK_MESSAGE_OTHER;
}

}  // namespace

std::optional<std::string> ShowOpenFileDialog(const OpenFileRequest& request) {
    GtkWidget* dialog = NewFileChooser(request.title, request.owner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
    AddFilters(GTK_FILE_CHOOSER(dialog), request.filters);
    if (!request.initialFolder.empty() && g_file_test(request.initialFolder.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), request.initialFolder.c_str());
    for (const std::string& folder : request.shortcutFolders) {
        if (g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_add_shortcut_folder(GTK_FILE_CHOOSER(dialog), folder.c_str(), nullptr);
    }
    std::optional<std::string> chosen;
    // The file must exist: a name typed for a file that is not there asks again.
    while ((chosen = RunFileChooser(dialog)) && !g_file_test(chosen->c_str(), G_FILE_TEST_IS_REGULAR)) {
        GtkWidget* notice = gtk_message_dialog_new(GTK_WINDOW(dialog), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                                   GTK_BUTTONS_OK, "%s", ValidUtf8(*chosen).c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(notice),
                                                 "File not found. Check the file name and try again.");
        gtk_window_set_title(GTK_WINDOW(notice), "File not found");
        gtk_dialog_run(GTK_DIALOG(notice));
        gtk_widget_destroy(notice);
    }
    CloseDialog(dialog);
    return chosen;
}

std::optional<std::string> ShowSaveFileDialog(const SaveFileRequest& request) {
    GtkWidget* dialog = NewFileChooser(request.title, request.owner, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    AddFilters(chooser, request.filters);
    // An existing file is replaced without asking, as the program's save boxes do.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    std::optional<std::string> chosen = RunFileChooser(dialog);
    CloseDialog(dialog);
    if (chosen && !request.defaultExtension.empty() && !HasExtension(*chosen))
        *chosen += "." + request.defaultExtension;
    return chosen;
}

std::optional<std::string> ShowFolderDialog(const FolderRequest& request) {
    GtkWidget* dialog = NewFileChooser(request.title, request.owner, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
    // Left to itself the chooser opens on its recent files, where no folder can be chosen.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
    std::optional<std::string> chosen = RunFileChooser(dialog);
    CloseDialog(dialog);
    if (chosen) {
        while (chosen->size() > 1 && chosen->back() == '/') chosen->pop_back();
    }
    return chosen;
}

std::optional<Colour> ShowColourDialog(WindowId owner, Colour initial, std::array<Colour, 16>& customColours) {
    EnsureGtk();
    GtkWidget* dialog = gtk_color_chooser_dialog_new("Colour", DialogParent(owner));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    // Adding a palette takes GTK's own away, so a basic one goes first, then the custom colours.
    std::array<GdkRGBA, kBasicColourCount> basic = BasicPalette();
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, int(basic.size()), basic.data());
    GdkRGBA palette[16];
    for (std::size_t i = 0; i < customColours.size(); ++i) palette[i] = RgbaOf(customColours[i]);
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, 16, palette);
    GdkRGBA start = RgbaOf(initial);
    gtk_color_chooser_set_rgba(chooser, &start);

    std::optional<Colour> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        GdkRGBA rgba;
        gtk_color_chooser_get_rgba(chooser, &rgba);
        chosen = ColourOf(rgba);
    }
    CloseDialog(dialog);
    // The chosen colour joins the custom colours (newest first) unless it is one already.
    if (chosen && std::find(customColours.begin(), customColours.end(), *chosen) == customColours.end()) {
        std::rotate(customColours.rbegin(), customColours.rbegin() + 1, customColours.rend());
        customColours[0] = *chosen;
    }
    return chosen;
}

MessageAnswer ShowMessageBox(WindowId owner, const std::string& text, const std::string& caption,
                             MessageButtons buttons, MessageIcon icon) {
    EnsureGtk();
    bool yesNo = buttons == MessageButtons::YesNo;
    GtkWidget* dialog =
        gtk_message_dialog_new(DialogParent(owner), GTK_DIALOG_MODAL, MessageTypeOf(icon),
                               yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", ValidUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), ValidUtf8(caption).c_str());
    // Without a default response Return would answer No.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    CloseDialog(dialog);
    if (!yesNo) return MessageAnswer::Ok;
    return response == GTK_RESPONSE_YES ? MessageAnswer::Yes : MessageAnswer::No;
}

void ReportFailure(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "quillory: %s: %s\n", caption.c_str(), text.c_str());
    ShowMessageBox(NoWindow, text, caption, MessageButtons::Ok, MessageIcon::Error);
}

}  // namespace platform

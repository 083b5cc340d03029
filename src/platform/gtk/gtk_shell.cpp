// Desktop services: web pages and local pages open with the desktop's default handler, the
// wallpaper is the GNOME desktop's background setting, and the user's data folder follows
// the XDG base directories. Each failure says what failed and why.
#include <cstdlib>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/services.h"

namespace platform {
namespace {

constexpr const char* kBackgroundSchema = "org.gnome.desktop.background";

bool HasScheme(const std::string& address) {
    gchar* scheme = g_uri_parse_scheme(address.c_str());
    bool has = scheme != nullptr;
    g_free(scheme);
    return has;
}

std::string TakeString(gchar* text) {
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

// An absolute file: URI for a local path (relative paths count from the current folder).
Result<std::string> FileUri(const std::string& path) {
    gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
    g_free(absolute);
    if (uri == nullptr) {
        std::string reason = error->message;
        g_error_free(error);
        return Fail("\"" + path + "\" cannot be made into an address: " + reason + ".");
    }
    return TakeString(uri);
}

}  // namespace

Result<void> OpenWebPage(const std::string& address) {
    std::string uri;
    if (HasScheme(address)) {
        uri = address;
    } else {
        Result<std::string> fileUri = FileUri(address);
        if (!fileUri) return Fail(fileUri.ErrorMessage());
        uri = fileUri.Value();
    }
    gtk::EnsureGtk();
    // gtk_show_uri_on_window reports success even when nothing can open the address; this
    // call reports the handler's failure.
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), G_APP_LAUNCH_CONTEXT(context), &error);
    g_object_unref(context);
    if (!launched) {
        std::string reason = error != nullptr ? error->message : "no program opens such addresses";
        g_clear_error(&error);
        return Fail("\"" + address + "\" could not be opened: " + reason + ".");
    }
    return Result<void>::Success();
}

Result<void> SetDesktopWallpaper(const std::string& path) {
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        return Fail("The wallpaper picture \"" + path + "\" does not exist.");
    Result<std::string> uri = FileUri(path);
    if (!uri) return Fail(uri.ErrorMessage());

    // g_settings_new on a schema that is not installed aborts the program: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, kBackgroundSchema, TRUE) : nullptr;
    if (schema == nullptr)
        return Fail("This desktop has no wallpaper setting (the settings schema " + std::string(kBackgroundSchema) +
                    " is not installed).");
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    bool written = g_settings_set_string(settings, "picture-uri", uri.Value().c_str());
    if (g_settings_schema_has_key(schema, "picture-uri-dark"))
        written = g_settings_set_string(settings, "picture-uri-dark", uri.Value().c_str()) && written;
    g_settings_sync();
    g_object_unref(settings);

    // Without a session bus a write "succeeds" and is gone again: only a fresh read tells.
    GSettings* check = g_settings_new_full(schema, nullptr, nullptr);
    std::string stored = TakeString(g_settings_get_string(check, "picture-uri"));
    g_object_unref(check);
    g_settings_schema_unref(schema);
    if (!written || stored != uri.Value())
        return Fail("The desktop did not keep the new wallpaper setting (its settings service may not be running).");
    return Result<void>::Success();
}

}  // namespace platform

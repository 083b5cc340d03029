// The settings store: one key file, group "Quillory", read afresh at every access and saved
// whole and atomically (temporary file, flush, rename) at every write. Numbers are decimal
// integers of the 32-bit signed range and texts UTF-8 of at most 259 bytes; anything else
// under a name reads as absent. A file that cannot be read or parsed reads as empty, with
// one line on standard error for each state of it, and is left alone until a value is
// written: the write then replaces it with a file that holds just that value, since
// nothing of it could be understood.
#include <glib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/services.h"

namespace platform {

namespace {

constexpr const char* Group = "Quillory";
constexpr std::size_t TextLimit = 259;

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

struct GFreeDeleter {
    void operator()(void* memory) const { g_free(memory); }
};
using GString = std::unique_ptr<char, GFreeDeleter>;

std::string ConfigHome() {
    // Read at every call rather than through GLib's cache, so a changed environment counts.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') return configHome;
    return std::string(g_get_home_dir()) + "/.config";
}

// Says once per state of a file (its path, size and time) that it could not be used.
void ReportUnusableOnce(const std::string& path, const std::string& reason) {
    static std::string lastReported;
    struct stat status {};
    std::string key = path;
    if (stat(path.c_str(), &status) == 0) {
        key.append("|").append(std::to_string(status.st_size)).append("|");
        key.append(std::to_string(status.st_mtim.tv_sec)).append(".").append(std::to_string(status.st_mtim.tv_nsec));
    }
    if (key == lastReported) return;
    lastReported = key;
    std::fprintf(stderr, "quillory: the settings file \"%s\" cannot be used (%s); settings read as not set\n",
                 path.c_str(), reason.c_str());
}

// The settings as they are now; an empty key file when there is no usable file.
KeyFile Load() {
    KeyFile file(g_key_file_new());
    std::string path = SettingsFilePath();
    GError* raw = nullptr;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, &raw)) {
        ErrorPtr error(raw);
        bool missing = g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT);
        if (!missing) ReportUnusableOnce(path, error->message);
        file.reset(g_key_file_new());
    }
    return file;
}

std::optional<std::string> RawValue(const std::string& name) {
    KeyFile file = Load();
    GError* raw = nullptr;
    GString value(g_key_file_get_string(file.get(), Group, name.c_str(), &raw));
    ErrorPtr error(raw);
    if (!value) return std::nullopt;
    return std::string(value.get());
}

Result<void> Write(const std::string& name, const std::function<void(GKeyFile*)>& set) {
    std::string path = SettingsFilePath();
    auto fail = [&](const std::string& reason) -> Result<void> {
        std::string message = "Could not save the setting \"" + name + "\" in \"" + path + "\": " + reason + ".";
        std::fprintf(stderr, "quillory: %s\n", message.c_str());
        return Fail(message);
    };
    std::string folder = path.substr(0, path.rfind('/'));
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return fail(g_strerror(errno));

    KeyFile file = Load();
    set(file.get());
    gsize length = 0;
    GString data(g_key_file_to_data(file.get(), &length, nullptr));
    GError* raw = nullptr;
    if (!g_file_set_contents_full(
            path.c_str(), data.get(), static_cast<gssize>(length),
            static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0666,
            &raw)) {
        ErrorPtr error(raw);
        return fail(error->message);
    }
    return Result<void>::Success();
}

}  // namespace

std::string SettingsFilePath() { return ConfigHome() + "/quillory/settings.ini"; }

bool ReadSettingNumber(const std::string& name, std::int32_t& value) {
    std::optional<std::string> text = RawValue(name);
    if (!text || text->empty()) return false;
    std::int64_t number = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end) return false;
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool ReadSettingText(const std::string& name, std::string& value) {
    std::optional<std::string> text = RawValue(name);
    if (!text || text->size() > TextLimit) return false;
    value = *text;
    return true;
}

Result<void> WriteSettingNumber(const std::string& name, std::int32_t value) {
    return Write(name, [&](GKeyFile* file) { g_key_file_set_int64(file, Group, name.c_str(), value); });
}

Result<void> WriteSettingText(const std::string& name, const std::string& value) {
    // Refused rather than written: a longer text would read back as not set.
    if (value.size() > TextLimit || value.find('\0') != std::string::npos ||
        !g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) {
        std::string message = "Could not save the setting \"" + name + "\": the text is longer than " +
                              std::to_string(TextLimit) + " bytes, holds a zero byte or is not UTF-8.";
        std::fprintf(stderr, "quillory: %s\n", message.c_str());
        return Fail(message);
    }
    return Write(name, [&](GKeyFile* file) { g_key_file_set_string(file, Group, name.c_str(), value.c_str()); });
}

}  // namespace platform

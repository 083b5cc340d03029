// The settings store: one key file, group "Quillory", read afresh at every access and saved
// whole and atomically (temporary file, flush, rename; through a symbolic link to its
// target) at every write. Numbers are decimal integers of the 32-bit signed range and texts
// UTF-8 of at most 259 bytes; anything else under a name reads as absent. A damaged file
// loses only what cannot be read: its lines that do not parse are left out, every other
// value is used and kept, and before the first write rewrites it a copy of it as it was is
// kept beside it ("settings.ini.damaged"). A file that cannot be read at all, or something
// other than a file in its place (a pipe, a device, a folder), reads as empty and is never
// replaced: writes fail until it can be read. Each state of an unusable or damaged file is reported once on standard
// error.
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

#include "platform/files.h"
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

// Says once per state of a file (its path, size and time) that it could not be used, or
// not all of it.
void ReportOnce(const std::string& path, const std::string& problem) {
    static std::string lastReported;
    struct stat status {};
    std::string key = path;
    if (stat(path.c_str(), &status) == 0) {
        key.append("|").append(std::to_string(status.st_size)).append("|");
        key.append(std::to_string(status.st_mtim.tv_sec)).append(".").append(std::to_string(status.st_mtim.tv_nsec));
    }
    if (key == lastReported) return;
    lastReported = key;
    std::fprintf(stderr, "quillory: the settings file \"%s\" %s\n", path.c_str(), problem.c_str());
}

bool Parses(const std::string& text) {
    KeyFile file(g_key_file_new());
    return g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
}

// The lines of a damaged key file that parse where they stand: group lines, and key lines
// under a group; comments and blank lines as they are.
std::string ReadableLines(const std::string& text) {
    std::string kept;
    bool inGroup = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        bool keep = false;
        if (line.find('\0') != std::string::npos) {
            keep = false;  // no setting holds a NUL byte: its value would be cut there and change when written
        } else if (first == std::string::npos || line[first] == '#') {
            keep = true;
        } else if (line[first] == '[') {
            keep = Parses(line + "\n");
            if (keep) inGroup = true;
        } else {
            keep = inGroup && Parses(std::string("[") + Group + "]\n" + line + "\n");
        }
        if (keep) kept += line + "\n";
    }
    return kept;
}

// What is at the settings path, links followed: nothing, a file, or something else.
enum class SettingsPlace { Missing, File, NoFile };

SettingsPlace PlaceOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return errno == ENOENT ? SettingsPlace::Missing : SettingsPlace::File;
    return S_ISREG(status.st_mode) ? SettingsPlace::File : SettingsPlace::NoFile;
}

struct LoadedSettings {
    KeyFile file{g_key_file_new()};  // empty when there is no usable file
    std::optional<Bytes> damaged;    // the file as it stands, when some of it could not be read
    std::string unreadable;          // why a file that is there could not be read at all
};

// Whether Load says on standard error what it could not read; a caller that reports the
// failure itself says it once, in its own words.
enum class LoadReporting { Once, ToCaller };

// The settings as they are now.
LoadedSettings Load(LoadReporting reporting = LoadReporting::Once) {
    LoadedSettings loaded;
    const std::string path = SettingsFilePath();
    auto ReportOnce = [&](const std::string& file, const std::string& problem) {
        if (reporting == LoadReporting::Once) platform::ReportOnce(file, problem);
    };
    switch (PlaceOf(path)) {
    case SettingsPlace::Missing: return loaded;
    case SettingsPlace::NoFile:
        // Never opened: a pipe would hold the program until something wrote to it.
        loaded.unreadable = "The settings file \"" + path + "\" is not a file.";
        ReportOnce(path, "is not a file; settings read as not set");
        return loaded;
    case SettingsPlace::File: break;
    }
    Result<Bytes> bytes = ReadWholeFile(path);
    if (!bytes) {
        if (PlaceOf(path) != SettingsPlace::Missing) {
            loaded.unreadable = bytes.ErrorMessage();
            ReportOnce(path, "cannot be used (" + bytes.ErrorMessage() + "); settings read as not set");
        }
        return loaded;
    }
    const std::string text(bytes.Value().begin(), bytes.Value().end());
    // A NUL byte damages the file even where the key file parser takes it: the line is left out.
    const bool holdsNul = text.find('\0') != std::string::npos;
    GError* raw = nullptr;
    if (!holdsNul &&
        g_key_file_load_from_data(loaded.file.get(), text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, &raw))
        return loaded;
    ErrorPtr error(raw);
    const std::string problem = error ? std::string(error->message) : std::string("a line holds a NUL byte");
    ReportOnce(path, "is damaged (" + problem + "); the settings that can be read are used");
    loaded.damaged = bytes.TakeValue();
    loaded.file.reset(g_key_file_new());
    const std::string readable = ReadableLines(text);
    if (!g_key_file_load_from_data(loaded.file.get(), readable.data(), readable.size(), G_KEY_FILE_KEEP_COMMENTS,
                                   nullptr)) {
        loaded.file.reset(g_key_file_new());
    }
    return loaded;
}

std::optional<std::string> ValueIn(const LoadedSettings& loaded, const std::string& name) {
    GError* raw = nullptr;
    GString value(g_key_file_get_string(loaded.file.get(), Group, name.c_str(), &raw));
    ErrorPtr error(raw);
    if (!value) return std::nullopt;
    return std::string(value.get());
}

std::optional<std::string> RawValue(const std::string& name) { return ValueIn(Load(), name); }

Result<void> Write(const std::string& name, const std::function<void(GKeyFile*)>& set) {
    std::string path = SettingsFilePath();
    auto report = [](const std::string& message) -> Result<void> {
        std::fprintf(stderr, "quillory: %s\n", message.c_str());
        return Fail(message);
    };
    auto fail = [&](const std::string& reason) {
        return report("Could not save the setting \"" + name + "\" in \"" + path + "\": " + reason + ".");
    };
    std::string folder = path.substr(0, path.rfind('/'));
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return fail(g_strerror(errno));
    if (PlaceOf(path) == SettingsPlace::NoFile) return fail("it is not a file, and is left as it is");

    LoadedSettings loaded = Load();
    // Written over, a file that could not be read this time would lose every other value.
    if (!loaded.unreadable.empty())
        return report("Could not save the setting \"" + name +
                      "\": the settings file could not be read, and is left as it is. " + loaded.unreadable);
    // What could not be read is kept as it was, for the user to look at, before it is gone.
    if (loaded.damaged) {
        Result<void> kept = WriteFileReplacing(path + ".damaged", *loaded.damaged);
        if (!kept)
            return report("Could not save the setting \"" + name +
                          "\": the damaged settings file could not be kept aside. " + kept.ErrorMessage());
    }
    set(loaded.file.get());
    gsize length = 0;
    GString data(g_key_file_to_data(loaded.file.get(), &length, nullptr));
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data.get());
    Result<void> written = WriteFileReplacing(path, Bytes(begin, begin + length));
    if (!written) return report("Could not save the setting \"" + name + "\". " + written.ErrorMessage());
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

Result<bool> ReadSettingTextStrictly(const std::string& name, std::string& value) {
    const LoadedSettings loaded = Load(LoadReporting::ToCaller);
    if (!loaded.unreadable.empty()) return Fail(loaded.unreadable);
    std::optional<std::string> text = ValueIn(loaded, name);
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

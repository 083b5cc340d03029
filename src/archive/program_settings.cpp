/*
 * Keeps one settings record and two text styles for the whole process and hands them out by
 * reference, so a change made through one caller is seen by the next. Paths are joined onto the
 * record's install folder, which therefore has to be filled in before files are looked up. The art
 * search tries the exact path first and lists folders only when that misses.
 */
#include "archive/program_settings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace archive {

ProgramSettings& Settings() {
    static ProgramSettings settings;
    return settings;
}

std::string InstallPath(const std::string& relative) {
    const std::string& folder = Settings().installFolder;
    // A slash is added only when neither side brings one: "/opt/q" and "a" give "/opt/q/a". An
    // empty folder gets none, as "/a" would point at the root.
    if (!folder.empty() && folder.back() != '/' && !relative.empty() && relative.front() != '/') {
        return folder + "/" + relative;
    }
    return folder + relative;
}

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Bytes above 127 may be negative as char, which tolower does not accept, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "folder/<name>", the name found in any mix of case; "" when the folder has no such entry.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    std::optional<std::vector<std::string>> entries = platform::ListFolder(folder);
    if (!entries) return {};
    for (const std::string& entry : *entries) {
        if (SameNameIgnoringCase(entry, name)) return folder + "/" + entry;
    }
    return {};
}

}  // namespace

std::string FindArtFile(const std::string& name) {
    const std::string plain = InstallPath("GameArt/" + name);
    if (platform::FileExists(plain)) return plain;
    // Trailing slashes go, but a lone "/" stays.
    std::string installFolder = Settings().installFolder;
    while (installFolder.size() > 1 && installFolder.back() == '/') installFolder.pop_back();
    const std::string artFolder = FindIgnoringCase(installFolder, "gameart");
    return artFolder.empty() ? std::string() : FindIgnoringCase(artFolder, name);
}

namespace {

LogFontA MakeTextStyle(std::int32_t height) {
    LogFontA font;
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = 0;          // ANSI character set
    font.lfOutPrecision = 3;     // stroke precision
    font.lfClipPrecision = 2;    // stroke clipping
    font.lfQuality = 1;          // draft quality
    font.lfPitchAndFamily = 2;   // variable pitch
    SetFaceName(font, "Arial");
    return font;
}

LogFontA defaultTextFont = MakeTextStyle(16);
LogFontA noticeTextFont = MakeTextStyle(20);

}  // namespace

LogFontA& DefaultTextFont() { return defaultTextFont; }
LogFontA& NoticeTextFont() { return noticeTextFont; }

void ResetTextStyles() {
    defaultTextFont = MakeTextStyle(16);
    noticeTextFont = MakeTextStyle(20);
}

}  // namespace archive

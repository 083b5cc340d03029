/*
 * Turns option text into checked values and vets an output's name against the picture type its
 * profile writes. Each function is a pure lookup or parse without shared state. An empty result
 * means a bad value from the two parsers, but approval from the name check.
 */
#include "render_options.h"

#include <algorithm>
#include <filesystem>

#include "platform/files.h"

namespace render_options {

std::optional<output::OutputProfile> ProfileNamed(std::string_view name) {
    struct Row {
        std::string_view name;
        output::OutputProfile profile;
    };
    static constexpr Row Profiles[] = {
        {"quick", output::OutputProfile::QuickJpeg},
        {"saved", output::OutputProfile::SavedJpeg},
        {"highres", output::OutputProfile::HighResJpeg},
        {"wallpaper", output::OutputProfile::WallpaperBmp},
    };
    for (const Row& row : Profiles) {
        // Case counts: "Quick" matches no row and is refused.
        if (row.name == name) return row.profile;
    }
    return std::nullopt;
}

std::optional<int> QualityNamed(const std::string& text) {
    // Three characters at most keep the sum below 1000, so it cannot overflow; "007" gives 7, but
    // "0100" is refused.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 100) return std::nullopt;
    return value;
}

std::optional<std::string> OutputNameRefusal(const std::string& output, output::OutputProfile profile) {
    struct Row {
        std::string_view extension;  // lower case, with its dot
        std::string_view type;
    };
    static constexpr Row Types[] = {
        {".jpg", "JPEG"}, {".jpeg", "JPEG"}, {".jpe", "JPEG"}, {".jfif", "JPEG"}, {".bmp", "BMP"},   {".dib", "BMP"},
        {".png", "PNG"},  {".gif", "GIF"},   {".tif", "TIFF"}, {".tiff", "TIFF"}, {".webp", "WebP"},
    };
    std::string extension = std::filesystem::path(output).extension().string();
    // Folds ASCII letters only, whatever the locale, so "out.PNG" meets the ".png" row.
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool bmp = profile == output::OutputProfile::WallpaperBmp;
    const std::string_view written = bmp ? "BMP" : "JPEG";
    for (const Row& row : Types) {
        // Types are compared, not extensions: "out.jfif" passes for a JPEG, while "out.bmp" passes
        // only with the wallpaper profile.
        if (row.extension != extension || row.type == written) continue;
        return "the output \"" + platform::ShownPath(output) + "\" names a " + std::string(row.type) +
               " picture, but " +
               (bmp ? "the wallpaper profile writes a BMP: name it .bmp"
                    : "this profile writes a JPEG: name it .jpg (or give --profile wallpaper for a BMP)");
    }
    // Reached also by a name with no extension or an unlisted one.
    return std::nullopt;
}

}  // namespace render_options

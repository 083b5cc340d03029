#include "render_options.h"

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
        if (row.name == name) return row.profile;
    }
    return std::nullopt;
}

std::optional<int> QualityNamed(const std::string& text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 100) return std::nullopt;
    return value;
}

}  // namespace render_options

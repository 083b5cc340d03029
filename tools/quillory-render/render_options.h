// The option values quillory-render takes, for a single render and for a batch alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "output/renderer.h"

namespace render_options {

// "quick", "saved", "highres" or "wallpaper".
std::optional<output::OutputProfile> ProfileNamed(std::string_view name);
// A whole number from 0 to 100.
std::optional<int> QualityNamed(const std::string& text);

// Why `output` may not take what `profile` writes: its extension names another picture type
// (out.png for a JPEG, say), which would leave a file that lies about what it holds. None for
// a fitting extension, or one that names no picture type.
std::optional<std::string> OutputNameRefusal(const std::string& output, output::OutputProfile profile);

}  // namespace render_options

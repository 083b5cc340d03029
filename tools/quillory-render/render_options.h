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

}  // namespace render_options

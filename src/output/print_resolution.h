// How sharply the photo prints: its pixels per printed inch at the current format and scale,
// with the photo placed as the high-resolution output places it. The workspace warns below
// SharpPrintPixelsPerInch, where prints begin to look soft.
#pragma once

#include <optional>

#include "model/composition.h"

namespace output {

constexpr double SharpPrintPixelsPerInch = 150.0;

// The photo's pixels across its printed inches, the lower of the two directions; none
// without a photo or when the photo is drawn at no size.
std::optional<double> PhotoPixelsPerInch(const model::Composition& composition);

}  // namespace output

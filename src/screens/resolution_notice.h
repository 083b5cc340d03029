// The workspace's resolution notice: while the photo would print at fewer than 150 pixels per
// inch at the current format and scale, a line such as "Photo: 96 ppi at this size, prints
// may look soft" stands in the free band under the output buttons, clear of every button and
// of every format's canvas. It is drawn with the workspace's paint and again, straight onto
// the window, after every change of the creation; at or above the threshold the band shows
// the background alone.
#pragma once

#include <string>

#include "imaging/graphics.h"
#include "model/composition.h"
#include "platform/geometry.h"

namespace screens {

// Under the output buttons (which end at y = 542), right of the background's hints on
// working the canvas (which end at x = 456) and left of Back (from x = 702).
constexpr platform::Rect ResolutionNoticeBand{462, 546, 234, 48};

// The notice for the creation, or "" when it has no photo or prints sharp enough.
std::string ResolutionNoticeText(const model::Composition& composition);

// The band: the workspace background under it, then the notice in charcoal when there is one,
// in two centred lines (broken after the comma) at the largest size up to 14 pixels that fits.
void DrawResolutionNotice(imaging::Graphics& graphics, const model::Composition& composition);

// After a change: the band drawn again straight onto the workspace window, when the window
// is shown and the notice is not the one last drawn.
void RefreshResolutionNotice();

}  // namespace screens

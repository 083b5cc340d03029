#include "screens/canvas.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "imaging/graphics.h"

namespace screens {

namespace {

// The screen-size copy of the photo. It is not part of the creation (nothing saves it) and
// is made again from photoImage whenever it could not serve the paint as well as the
// photo itself would.
struct ScreenPhotoCopy {
    imaging::Image copy;                           // empty: none made
    imaging::Image intermediate;                   // a large photo reduced once; empty: none made
    imaging::Image exact;                          // `copy` at the last display size it served smaller
    const imaging::Image::Impl* source = nullptr;  // which photoImage it was made from
    std::uint32_t generation = 0;                  // photoGeneration when it was made
    platform::Size sourceSize;                     // that photoImage's size
};

// The longer side of the intermediate copy of a photo more than twice as long.
constexpr int IntermediateLongSide = 1600;

ScreenPhotoCopy& TheScreenPhotoCopy() {
    static ScreenPhotoCopy copy;
    return copy;
}

bool MadeFrom(const ScreenPhotoCopy& copy, const model::Composition& composition) {
    const imaging::Image& photo = composition.photoImage;
    return !copy.copy.Empty() && copy.source == photo.Internal() && copy.generation == composition.photoGeneration &&
           copy.sourceSize == platform::Size{photo.Width(), photo.Height()};
}

// A copy of `size` draws a display of `display` sharply when it has at least as many pixels
// in each direction, and is not wasteful while it has at most twice as many.
bool Serves(platform::Size size, platform::Size display) {
    return display.width <= size.width && display.height <= size.height &&
           static_cast<std::int64_t>(display.width) * 2 >= size.width &&
           static_cast<std::int64_t>(display.height) * 2 >= size.height;
}

// The feedback rectangle's size: the selected caption's, or the photo's display size.
platform::Size FeedbackSize(const model::Composition& composition) {
    const std::int32_t slot = composition.selectedCaption;
    if (slot >= 0 && slot < model::CaptionSlots) {
        const platform::Rect caption =
            model::CaptionRectangle(composition.captions[static_cast<std::size_t>(slot)].captionBounds);
        return {caption.width, caption.height};
    }
    const platform::Rect photo = model::PhotoDisplayRect(composition).rect;
    return {photo.width, photo.height};
}

// Invert(r) for every part of `rect` outside `other`: the bands above and below `other`,
// then the parts left and right of it within its rows.
template <typename Invert>
void ForEachPartOutside(platform::Rect rect, platform::Rect other, Invert invert) {
    const std::int64_t left = rect.x, top = rect.y;
    const std::int64_t right = left + rect.width, bottom = top + rect.height;
    const std::int64_t otherLeft = other.x, otherTop = other.y;
    const std::int64_t otherRight = otherLeft + other.width, otherBottom = otherTop + other.height;
    const auto part = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        if (x1 > x0 && y1 > y0) {
            invert(platform::Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                  static_cast<int>(y1 - y0)});
        }
    };
    const std::int64_t bandTop = std::max(top, otherTop);
    const std::int64_t bandBottom = std::min(bottom, otherBottom);
    if (otherRight <= left || right <= otherLeft || bandBottom <= bandTop) {
        part(left, top, right, bottom);  // apart: the whole rectangle
        return;
    }
    part(left, top, right, bandTop);
    part(left, bandBottom, right, bottom);
    part(left, bandTop, std::max(left, otherLeft), bandBottom);
    part(std::min(right, otherRight), bandTop, right, bandBottom);
}

// Drag mode: only the feedback rectangle moves. Inverting twice restores the pixels, so
// inverting at the old place removes it and inverting at the new place shows it. Where
// the two places overlap the two inversions cancel, so only the parts of each outside the
// other are inverted: the same pixels, for a few strips instead of two whole rectangles.
void PaintDragFeedback(imaging::Graphics& graphics, const model::Composition& composition, CanvasInteraction& state) {
    const platform::Size size = FeedbackSize(composition);
    const platform::Rect shown{state.feedbackShown.x, state.feedbackShown.y, size.width, size.height};
    const platform::Rect wanted{state.dragPosition.x, state.dragPosition.y, size.width, size.height};
    const auto invert = [&graphics](platform::Rect part) { graphics.InvertRectangle(part); };
    if (state.feedbackShown != state.dragPosition && size.width > 0 && size.height > 0) {
        ForEachPartOutside(shown, wanted, invert);
        ForEachPartOutside(wanted, shown, invert);
    } else {
        graphics.InvertRectangle(wanted);
    }
    state.feedbackShown = state.dragPosition;
}

}  // namespace

void InvertSelectionMark(imaging::Graphics& graphics, const model::Composition& composition) {
    const std::int32_t slot = composition.selectedCaption;
    if (slot < 0 || slot >= model::CaptionSlots) return;
    const model::TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    if (caption.captionKind != model::CaptionText) return;
    graphics.InvertRectangle(model::CaptionRectangle(caption.captionBounds));
}

model::DrawingScale CanvasDrawingScale(const model::Composition& composition, bool seeThrough) {
    model::DrawingScale scale;
    scale.matte = {0, 0, 1000, 1000};
    scale.frame = {0, 0, composition.canvasWidth, composition.canvasHeight};
    scale.frameAlpha = seeThrough ? 0.5f : 1.0f;
    scale.layoutCaptions = true;
    return scale;
}

const imaging::Image& CanvasPhoto(const model::Composition& composition) {
    ScreenPhotoCopy& cache = TheScreenPhotoCopy();
    const imaging::Image& photo = composition.photoImage;
    const platform::Rect display = model::PhotoDisplayRect(composition).rect;
    if (photo.Empty()) {
        cache = ScreenPhotoCopy{};
        return photo;
    }
    // A photo not much larger than its display (or smaller) is drawn as it is: reducing it
    // costs little, and enlarging must start from every pixel there is.
    const platform::Size displaySize{display.width, display.height};
    if (display.width <= 0 || display.height <= 0 ||
        (photo.Width() <= std::int64_t{display.width} * 2 && photo.Height() <= std::int64_t{display.height} * 2)) {
        return photo;
    }
    const bool current = MadeFrom(cache, composition);
    if (current && Serves({cache.copy.Width(), cache.copy.Height()}, displaySize)) {
        if (cache.copy.Width() == display.width && cache.copy.Height() == display.height) return cache.copy;
        // Drawn into a smaller display, the copy would be reduced again at every paint; it is
        // reduced once instead, the same reduction the drawing would make, and kept while the
        // display keeps its size.
        if (cache.exact.Width() != display.width || cache.exact.Height() != display.height) {
            cache.exact = cache.copy.Thumbnail(display.width, display.height);
        }
        return cache.exact.Empty() ? cache.copy : cache.exact;
    }
    if (!current) {
        cache.intermediate = imaging::Image();
        // A camera photo is reduced once to an intermediate copy, from which the copies of
        // later display sizes are made: growing, shrinking or a new format then reduces a
        // few megapixels instead of every pixel of the photo.
        const int longSide = std::max(photo.Width(), photo.Height());
        if (longSide > 2 * IntermediateLongSide) {
            const double factor = static_cast<double>(IntermediateLongSide) / longSide;
            cache.intermediate = photo.Thumbnail(std::max(1, static_cast<int>(photo.Width() * factor)),
                                                 std::max(1, static_cast<int>(photo.Height() * factor)));
        }
    }
    // Made at exactly the display size, from the intermediate copy while it has at least as
    // many pixels as the display, else from the photo itself.
    const imaging::Image& source = !cache.intermediate.Empty() && display.width <= cache.intermediate.Width() &&
                                           display.height <= cache.intermediate.Height()
                                       ? cache.intermediate
                                       : photo;
    cache.copy = source.Thumbnail(display.width, display.height);
    cache.exact = imaging::Image();
    cache.source = photo.Internal();
    cache.generation = composition.photoGeneration;
    cache.sourceSize = {photo.Width(), photo.Height()};
    return cache.copy.Empty() ? photo : cache.copy;
}

void PaintCanvas(platform::DeviceContext& context) {
    imaging::Graphics graphics(context);
    PaintCanvas(graphics);
}

void PaintCanvas(imaging::Graphics& graphics) {
    model::Composition& composition = model::TheComposition();
    CanvasInteraction& state = TheCanvasInteraction();
    if (!graphics.Valid()) return;
    if (state.dragActive) {
        PaintDragFeedback(graphics, composition, state);
        return;
    }
    model::DrawingScale scale = CanvasDrawingScale(composition, state.seeThrough);
    scale.markedCaption = composition.selectedCaption;
    model::DrawComposition(graphics, composition, CanvasPhoto(composition), &composition.canvasFrame, scale);
}

}  // namespace screens

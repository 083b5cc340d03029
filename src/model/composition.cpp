/*
 * Implements the operations on the creation record: changing format, frame, photo and captions,
 * and working out where the photo is drawn. A format change runs from the format's table row to
 * the canvas size and then to the canvas-size frame picture, in that order, since each step reads
 * what the one before stored. Frame pictures are kept per format slot and must be replaced or
 * dropped together with their full-size art. Caption edits go through the selected slot and do
 * nothing when there is none. Pixel arithmetic on stored values is widened and then clamped, so
 * extreme numbers do not wrap.
 */
#include "model/composition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace model {

namespace {

// The kind alone marks a slot as empty: RecountCaptions looks at nothing else.
void EmptyCaption(TextObject& caption) {
    caption.captionKind = CaptionEmpty;
    caption.captionText[0] = '\0';
    caption.captionBounds = CaptionBounds{};
}

// The slot of the selected caption, or nullptr when none (or an impossible slot) is selected.
TextObject* SelectedCaption(Composition& composition) {
    const std::int32_t slot = composition.selectedCaption;
    if (slot < 0 || slot >= CaptionSlots) return nullptr;
    return &composition.captions[static_cast<std::size_t>(slot)];
}

void RebuildCanvasFrame(Composition& composition) {
    const std::size_t slot = FormatRow(composition.printFormat).slot;
    const imaging::Image& art = composition.frameImages[slot];
    imaging::Image& kept = composition.canvasFrames[slot];
    // Without art, both the kept picture and the shown one go, or the old frame would stay on the
    // canvas.
    if (art.Empty()) {
        kept = imaging::Image();
        composition.canvasFrame = imaging::Image();
        return;
    }
    // Size is the only test of the kept picture. It also catches a dropped one, but not a picture
    // of the right size made from other art, so whoever changes the art must replace the kept
    // picture too.
    if (kept.Width() != composition.canvasWidth || kept.Height() != composition.canvasHeight) {
        kept = art.Thumbnail(composition.canvasWidth, composition.canvasHeight);
    }
    // A clone, so the kept picture survives for the next switch back to this format.
    composition.canvasFrame = kept.Clone();
}

// Leaves canvasFrame alone; callers empty or rebuild it themselves.
void ForgetCanvasFrames(Composition& composition) {
    for (imaging::Image& kept : composition.canvasFrames) kept = imaging::Image();
}

}  // namespace

std::int32_t SaturateToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

int TruncToPixels(double value) {
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first. The clamp must likewise come before the cast. Example: -2.7 gives -2.
    if (std::isnan(value)) return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(std::trunc(std::clamp(value, lowest, highest)));
}

Composition& TheComposition() {
    static Composition composition;
    return composition;
}

// Assigning through this reference does not touch the kept canvas picture; SetFrameImage replaces
// both.
imaging::Image& FrameImage(Composition& composition, PrintFormat format) {
    return composition.frameImages[FormatRow(format).slot];
}

const imaging::Image& FrameImage(const Composition& composition, PrintFormat format) {
    return composition.frameImages[FormatRow(format).slot];
}

platform::Size PhotoDisplaySize(int photoWidth, int photoHeight, int canvasWidth, int canvasHeight, double photoScale) {
    // Written as a negated comparison so that a NaN scale is refused as well.
    if (photoWidth <= 0 || photoHeight <= 0 || !(photoScale > 0.0)) return {};
    // The short side is derived from the long side after truncation. A 3000 x 2000 photo on a 500
    // x 400 canvas at 1.0 gets width 500 and height trunc(333.3) = 333. Only the long side is
    // fitted, so 1000 x 900 gives 500 x 450, taller than that canvas.
    if (photoWidth > photoHeight) {
        const int width = TruncToPixels(canvasWidth * photoScale);
        const double ratio = static_cast<double>(photoHeight) / photoWidth;
        return {width, TruncToPixels(width * ratio)};
    }
    if (photoWidth < photoHeight) {
        const int height = TruncToPixels(canvasHeight * photoScale);
        const double ratio = static_cast<double>(photoWidth) / photoHeight;
        return {TruncToPixels(height * ratio), height};
    }
    const int side = TruncToPixels(std::min(canvasWidth, canvasHeight) * photoScale);
    return {side, side};
}

// The centre is summed in 64 bits because offsets may be near the int limits. With x = 10 and
// width 333 it lies at 10 + 166 = 176.
PhotoPlacement PhotoDisplayRect(const Composition& composition) {
    const imaging::Image& photo = composition.photoImage;
    const platform::Size size = PhotoDisplaySize(photo.Width(), photo.Height(), composition.canvasWidth,
                                                 composition.canvasHeight, composition.photoScale);
    const int x = composition.photoOffsetX;
    const int y = composition.photoOffsetY;
    return {
        {x, y, size.width, size.height},
        {SaturateToInt32(std::int64_t{x} + size.width / 2), SaturateToInt32(std::int64_t{y} + size.height / 2)},
    };
}

void ClearCaptions(Composition& composition) {
    for (TextObject& caption : composition.captions) EmptyCaption(caption);
    composition.selectedCaption = -1;
    composition.captionCount = 0;
}

void PlaceCanvas(Composition& composition) {
    const PrintFormatInfo& info = FormatRow(composition.printFormat);
    composition.canvasWidth = info.canvasRect.width;
    composition.canvasHeight = info.canvasRect.height;
    composition.isLandscape = info.isLandscape;
}

void ApplyFormat(Composition& composition, PrintFormat format) {
    // Storing the row's own code keeps printFormat and the canvas size on the same table row.
    composition.printFormat = FormatRow(format).code;
    PlaceCanvas(composition);
    RebuildCanvasFrame(composition);
}

void SetFrameImage(Composition& composition, PrintFormat format, imaging::Image image, imaging::Image canvasPicture) {
    FrameImage(composition, format) = std::move(image);
    // Kept as the format's canvas frame; RebuildCanvasFrame takes no kept picture of another size.
    composition.canvasFrames[FormatRow(format).slot] = std::move(canvasPicture);
    // Another format's picture waits until ApplyFormat selects that format.
    if (format == composition.printFormat) RebuildCanvasFrame(composition);
}

void ClearFrame(Composition& composition) {
    composition.frameIndex = -1;
    composition.frameName.clear();
    composition.groupName.clear();
    for (imaging::Image& image : composition.frameImages) image = imaging::Image();
    ForgetCanvasFrames(composition);
    // Runs after the images are gone, so the rebuild finds no art and empties canvasFrame.
    ApplyFormat(composition, composition.printFormat);
}

void ReleaseImages(Composition& composition) {
    composition.photoImage = imaging::Image();
    // Tells holders of copies that the pixels are gone, even though no new photo arrives.
    ++composition.photoGeneration;
    composition.canvasFrame = imaging::Image();
    for (imaging::Image& image : composition.frameImages) image = imaging::Image();
    ForgetCanvasFrames(composition);
}

bool PhotoPathFits(const std::string& path) { return path.size() <= PhotoFileMaxBytes; }

// Both checks come before the first assignment, so a refusal leaves the record whole. A path of
// 255 bytes is taken, one of 256 is refused.
SetPhotoResult SetPhoto(Composition& composition, imaging::Image image, const std::string& path) {
    if (image.Empty()) return SetPhotoResult::NoImage;
    if (!PhotoPathFits(path)) return SetPhotoResult::PathTooLong;
    composition.photoImage = std::move(image);
    ++composition.photoGeneration;
    composition.photoFile = path;
    composition.photoOffsetX = 0;
    composition.photoOffsetY = 0;
    composition.photoScale = 1.0;
    composition.flipHorizontal = false;
    composition.flipVertical = false;
    composition.photoAngle = 0.0f;
    return SetPhotoResult::Taken;
}

// Takes an absolute position, unlike the Step functions, which add to the present value.
void MovePhoto(Composition& composition, int x, int y) {
    composition.photoOffsetX = x;
    composition.photoOffsetY = y;
}

void StepScale(Composition& composition, double delta) { composition.photoScale += delta; }

// Turning 350 by 20 stores 370, not 10.
void StepAngle(Composition& composition, int degrees) { composition.photoAngle += static_cast<float>(degrees); }

// Pixels and flag change together, so readers must not mirror again by the flag. Flipping twice
// the same way restores both, yet photoGeneration still rises by two.
void FlipPhoto(Composition& composition, FlipDirection direction) {
    if (composition.photoImage.Empty()) return;
    ++composition.photoGeneration;
    if (direction == FlipDirection::Horizontal) {
        composition.flipHorizontal = !composition.flipHorizontal;
        composition.photoImage.RotateFlip(imaging::Flip::LeftRight);
    } else {
        composition.flipVertical = !composition.flipVertical;
        composition.photoImage.RotateFlip(imaging::Flip::TopBottom);
    }
}

void SetMatte(Composition& composition, platform::Colour colour) { composition.matteColor = colour; }

void StepCaptionSize(Composition& composition, int delta) {
    TextObject* caption = SelectedCaption(composition);
    if (caption == nullptr) return;
    caption->captionFont.lfHeight = SaturateToInt32(std::int64_t{caption->captionFont.lfHeight} + delta);
    caption->captionFont.lfWidth = SaturateToInt32(std::int64_t{caption->captionFont.lfWidth} + delta);
}

void MoveCaption(Composition& composition, int x, int y) {
    TextObject* caption = SelectedCaption(composition);
    if (caption == nullptr) return;
    CaptionBounds& bounds = caption->captionBounds;
    // Measured before left and top are overwritten. Bounds 10, 20, 110, 50 moved to (30, 40)
    // become 30, 40, 130, 70. If right or bottom hits the 32-bit limit, the size shrinks.
    const std::int64_t width = std::int64_t{bounds.right} - bounds.left;
    const std::int64_t height = std::int64_t{bounds.bottom} - bounds.top;
    bounds.right = SaturateToInt32(x + width);
    bounds.bottom = SaturateToInt32(y + height);
    bounds.left = x;
    bounds.top = y;
}

void DeleteCaption(Composition& composition) {
    TextObject* caption = SelectedCaption(composition);
    if (caption != nullptr) EmptyCaption(*caption);
}

// The lower bound matters because the count serves as a slot index; at 25 no slot is left.
bool HasRoomForCaption(const Composition& composition) {
    return composition.captionCount >= 0 && composition.captionCount < CaptionSlots;
}

// Scans from the top and stops at the first filled slot. With slots 0 and 3 filled the count is 4,
// so the gaps at 1 and 2 are not reused.
void RecountCaptions(Composition& composition) {
    composition.captionCount = 0;
    for (int slot = CaptionSlots - 1; slot >= 0; --slot) {
        if (composition.captions[static_cast<std::size_t>(slot)].captionKind != CaptionEmpty) {
            composition.captionCount = slot + 1;
            break;
        }
    }
}

}  // namespace model

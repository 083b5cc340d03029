#include "model/composition_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "imaging/font.h"

namespace model {

namespace {

int SaturatingSum(std::int64_t a, std::int64_t b) { return SaturateToInt32(a + b); }

// The caption's text up to its terminating zero; a record without one ends at its last byte.
std::string CaptionTextOf(const TextObject& caption) {
    return std::string(caption.captionText, strnlen(caption.captionText, sizeof caption.captionText));
}

// Caption heights beyond a few pictures' height come only from damaged projects (up to the
// 32-bit extremes); the font stack cannot draw the largest. They are cut to this many times
// the height of the picture drawn into: the output's, or the canvas's fixed 1000-pixel matte
// for the caption's own font.
constexpr double MostCaptionHeights = 4.0;
constexpr double CanvasPictureHeight = 1000.0;

imaging::LogFontA BoundedFont(imaging::LogFontA font, double pictureHeight) {
    const double limit = std::max(1.0, MostCaptionHeights * pictureHeight);
    font.lfHeight = static_cast<std::int32_t>(std::clamp<double>(font.lfHeight, -limit, limit));
    return font;
}

// The caption's own font, as the canvas draws and measures it.
imaging::LogFontA CanvasFont(const TextObject& caption) {
    return BoundedFont(caption.captionFont, CanvasPictureHeight);
}

void MeasureCaption(imaging::Graphics& graphics, TextObject& caption, const imaging::Font& font) {
    const platform::SizeF measured = graphics.MeasureString(CaptionTextOf(caption), font);
    CaptionBounds& bounds = caption.captionBounds;
    // The 20 pixels beyond the text are part of the caption's rectangle everywhere it is used:
    // the selection mark, the hit test, the drag feedback and the output's layout rectangle.
    bounds.right = SaturatingSum(bounds.left, std::int64_t{TruncToPixels(measured.width)} + 20);
    bounds.bottom = SaturatingSum(bounds.top, TruncToPixels(measured.height));
}

void DrawPhoto(imaging::Graphics& graphics, const Composition& composition, const imaging::Image& photo,
               const DrawingScale& scale) {
    if (composition.photoImage.Empty()) return;
    const PhotoPlacement placement = ScaledPhotoPlacement(composition, scale);
    graphics.RotateAbout(composition.photoAngle, static_cast<float>(placement.centre.x),
                         static_cast<float>(placement.centre.y));
    // Mirroring is not done here: the flip operations have mirrored photoImage itself.
    graphics.DrawImage(photo, placement.rect);
    graphics.ResetTransform();
}

void DrawFrame(imaging::Graphics& graphics, const imaging::Image* frame, const DrawingScale& scale) {
    if (frame == nullptr || frame->Empty()) return;
    if (scale.frameAlpha < 1.0f) {
        graphics.DrawImageWithAlpha(*frame, {0, 0, frame->Width(), frame->Height()}, scale.frame, scale.frameAlpha);
    } else {
        graphics.DrawImage(*frame, scale.frame);
    }
}

void DrawCaption(imaging::Graphics& graphics, TextObject& caption, const DrawingScale& scale) {
    const std::string text = CaptionTextOf(caption);
    const imaging::StringFormat format;  // no flags: laid out from the top-left, wrapped at the width
    imaging::LogFontA logFont = CanvasFont(caption);
    if (scale.captionFontFactor) {
        logFont.lfHeight = TruncToPixels(logFont.lfHeight * *scale.captionFontFactor);
        logFont.lfWidth = 0;
        logFont = BoundedFont(logFont, scale.matte.height);
    }
    const imaging::Font font = imaging::Font::FromLogFont(logFont);
    graphics.SetSmoothing(imaging::Smoothing::AntiAlias);
    if (scale.layoutCaptions) {
        if (scale.captionFontFactor) {
            MeasureCaption(graphics, caption, imaging::Font::FromLogFont(CanvasFont(caption)));
        } else {
            MeasureCaption(graphics, caption, font);
        }
    }
    const CaptionBounds& bounds = caption.captionBounds;
    // Each product in double precision from the integers, then narrowed to float.
    const platform::RectF layout{
        static_cast<float>(scale.origin.x + bounds.left * scale.captionLeftScale),
        static_cast<float>(scale.origin.y + bounds.top * scale.captionTopScale),
        static_cast<float>((std::int64_t{bounds.right} - bounds.left) * scale.captionWidthScale),
        static_cast<float>((std::int64_t{bounds.bottom} - bounds.top) * scale.captionHeightScale),
    };
    graphics.SetTextHint(imaging::TextHint::AntiAlias);
    graphics.DrawString(text, font, layout, format, caption.captionColor);
}

}  // namespace

PhotoPlacement ScaledPhotoPlacement(const Composition& composition, const DrawingScale& scale) {
    const imaging::Image& photo = composition.photoImage;
    const platform::Size size = PhotoDisplaySize(photo.Width(), photo.Height(), composition.canvasWidth,
                                                 composition.canvasHeight, composition.photoScale);
    const int x = SaturatingSum(scale.origin.x, TruncToPixels(composition.photoOffsetX * scale.photoOffsetScaleX));
    const int y = SaturatingSum(scale.origin.y, TruncToPixels(composition.photoOffsetY * scale.photoOffsetScaleY));
    const int width = TruncToPixels(size.width * scale.photoSizeScaleX);
    const int height = TruncToPixels(size.height * scale.photoSizeScaleY);
    // The halves are integer divisions cut toward zero, as the output's centre is reckoned.
    return {{x, y, width, height}, {SaturatingSum(x, width / 2), SaturatingSum(y, height / 2)}};
}

void LayoutCaption(imaging::Graphics& graphics, Composition& composition, int slot) {
    if (slot < 0 || slot >= CaptionSlots) return;
    TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
    MeasureCaption(graphics, caption, imaging::Font::FromLogFont(CanvasFont(caption)));
}

void DrawComposition(imaging::Graphics& graphics, Composition& composition, const imaging::Image& photo,
                     const imaging::Image* frame, const DrawingScale& scale) {
    if (scale.layers != DrawingLayers::Captions) {
        graphics.FillRectangle(composition.matteColor, scale.matte);
        DrawPhoto(graphics, composition, photo, scale);
        DrawFrame(graphics, frame, scale);
    }
    if (scale.layers == DrawingLayers::Picture) return;
    // Slot order: a later caption covers an earlier one, and every caption lies above the frame.
    for (int slot = 0; slot < CaptionSlots; ++slot) {
        TextObject& caption = composition.captions[static_cast<std::size_t>(slot)];
        if (caption.captionKind != CaptionText) continue;
        DrawCaption(graphics, caption, scale);
        if (slot == scale.markedCaption) graphics.InvertRectangle(CaptionRectangle(caption.captionBounds));
    }
}

platform::Rect CaptionRectangle(const CaptionBounds& bounds) {
    const auto span = [](std::int32_t from, std::int32_t to) { return SaturateToInt32(std::int64_t{to} - from); };
    return {bounds.left, bounds.top, span(bounds.left, bounds.right), span(bounds.top, bounds.bottom)};
}

}  // namespace model

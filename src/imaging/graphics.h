// Graphics: drawing onto a window's device context, an image, or a printer page.
// Solid fills, images scaled into rectangles (optionally with an alpha factor), a world
// transform that rotates about a centre, a clip rectangle, pixel inversion, and text drawn
// into a layout rectangle (wrapped at its width, cut at its bottom) or measured. Colours
// are 0x00BBGGRR and drawn opaque. On a window, what was drawn is shown when the
// device context is presented or released.
#pragma once

#include <memory>
#include <string>

#include "imaging/font.h"
#include "imaging/image.h"
#include "platform/geometry.h"
#include "platform/print.h"
#include "platform/window.h"

namespace imaging {

enum class Smoothing { None, AntiAlias };
enum class TextHint { Default, AntiAlias };

// Where a drawing's units land on an image: the point (x, y) in units is the pixel
// ((x - originX) x pixelsPerUnitX, (y - originY) x pixelsPerUnitY). Printing draws the
// picture of a page in the printer's device pixels onto an image of fewer pixels this way.
struct UnitMapping {
    double pixelsPerUnitX = 1;
    double pixelsPerUnitY = 1;
    double originX = 0;  // units
    double originY = 0;
};

class Graphics {
public:
    explicit Graphics(platform::DeviceContext& context);
    explicit Graphics(Image& image);
    // On an image in other units than its pixels; pictures drawn are reduced to the image's
    // pixels they cover, as on any image.
    Graphics(Image& image, const UnitMapping& mapping);
    explicit Graphics(platform::PrinterPage& page);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool Valid() const;

    void SetSmoothing(Smoothing smoothing);
    void SetTextHint(TextHint hint);
    // Units are device pixels (or an image's mapped units), so this changes nothing; printing
    // calls it to say that its page measures are in the device's pixels.
    void SetPageUnitPixels();
    void SetClip(platform::Rect clip);  // replaces any clip
    void ResetClip();

    // World transform: rotation by `degrees` (positive turns clockwise on screen) about (cx, cy).
    void RotateAbout(float degrees, float cx, float cy);
    void ResetTransform();

    void FillRectangle(platform::Colour colour, platform::Rect rect);
    // The whole image scaled into `destination`; nothing for an empty image or an empty rectangle.
    void DrawImage(const Image& image, platform::Rect destination);
    // At its own size with its top-left corner at `at`.
    void DrawImageAt(const Image& image, platform::Point at);
    // The `source` part of the image scaled into `destination` with every alpha multiplied by `alpha`.
    void DrawImageWithAlpha(const Image& image, platform::Rect source, platform::Rect destination, float alpha);
    // Bitwise NOT of the colour of every pixel in the rectangle (alpha kept); twice restores.
    // Not affected by the world transform.
    void InvertRectangle(platform::Rect rect);

    // Draws `text` inside `layout`: lines wrap at its width and text below its bottom is cut.
    void DrawString(const std::string& text, const Font& font, platform::RectF layout, const StringFormat& format,
                    platform::Colour colour);
    // The size of the text laid out without a width limit (lines only at line breaks).
    platform::SizeF MeasureString(const std::string& text, const Font& font);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace imaging

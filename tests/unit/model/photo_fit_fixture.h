// Judging a fit to the opening by what is drawn: the matte and a white photo drawn as the
// canvas and the outputs draw them, without the frame, read at every pixel that the frame,
// stretched over the same picture, lets the matte show through; and the same photo made a
// little smaller about the same centre.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "unit/model/drawing_fixtures.h"

namespace photo_fit_fixture {

constexpr platform::Colour White = platform::MakeColour(255, 255, 255);

enum class Picture { Canvas, StandardOutput, HighResOutput };
constexpr Picture AllPictures[] = {Picture::Canvas, Picture::StandardOutput, Picture::HighResOutput};

struct PictureSize {
    int width = 0, height = 0;
    double scale = 1.0;  // canvas pixels to picture pixels for the photo
};

inline PictureSize SizeOf(const model::Composition& composition, Picture picture) {
    const model::PrintFormatInfo& row = model::FormatRow(composition.printFormat);
    switch (picture) {
    case Picture::Canvas: return {composition.canvasWidth, composition.canvasHeight, 1.0};
    case Picture::StandardOutput: return {row.outputWidth, row.outputHeight, row.outputScale};
    case Picture::HighResOutput: return {row.highResWidth, row.highResHeight, row.highResScale};
    }
    return {};
}

// The current format's frame as each picture draws it: the canvas draws canvasFrame as it is,
// an output stretches the full-size art over itself. Empty images without a frame. They
// depend on the frame and format alone, so a table of photos draws them once.
struct DrawnFrames {
    std::array<imaging::Image, 3> frames;
};

inline DrawnFrames DrawFrames(const model::Composition& composition) {
    DrawnFrames drawn;
    drawn.frames[0] = composition.canvasFrame.Clone();
    const imaging::Image& art = model::FrameImage(composition, composition.printFormat);
    if (art.Empty()) return drawn;
    for (Picture picture : {Picture::StandardOutput, Picture::HighResOutput}) {
        const PictureSize size = SizeOf(composition, picture);
        imaging::Image& frame = drawn.frames[static_cast<std::size_t>(picture)];
        frame = imaging::Image::Blank(size.width, size.height);
        imaging::Graphics(frame).DrawImage(art, {0, 0, size.width, size.height});
    }
    return drawn;
}

// The matte and the photo drawn as the picture draws them, without the frame.
inline imaging::Image DrawUnframed(model::Composition& composition, Picture picture) {
    const PictureSize size = SizeOf(composition, picture);
    imaging::Image drawn = imaging::Image::Blank(size.width, size.height);
    imaging::Graphics graphics(drawn);
    model::DrawingScale scale;
    scale.matte = {0, 0, size.width, size.height};
    scale.photoOffsetScaleX = scale.photoOffsetScaleY = size.scale;
    scale.photoSizeScaleX = scale.photoSizeScaleY = size.scale;
    scale.layers = model::DrawingLayers::Picture;
    model::DrawComposition(graphics, composition, composition.photoImage, nullptr, scale);
    return drawn;
}

// Pixels of the picture that its frame does not cover in full (all of them, without a frame)
// and that do not show the white photo in full. The frames tested have no see-through pixel
// outside their opening, so every one counted lies in it.
inline int MatteShowing(model::Composition& composition, Picture picture, const DrawnFrames& frames) {
    const imaging::Image unframed = DrawUnframed(composition, picture);
    // Read straight from the premultiplied pixels, the alpha in the top byte: the drawn picture
    // is opaque throughout, so its white is 0xFFFFFFFF.
    const imaging::Image::PixelView drawn = unframed.ReadPixels();
    const imaging::Image::PixelView frame = frames.frames[static_cast<std::size_t>(picture)].ReadPixels();
    const auto row = [](const imaging::Image::PixelView& view, int y) {
        return reinterpret_cast<const std::uint32_t*>(view.data + static_cast<std::ptrdiff_t>(y) * view.stride);
    };
    int showing = 0;
    for (int y = 0; y < drawn.height; ++y) {
        const std::uint32_t* drawnRow = row(drawn, y);
        const std::uint32_t* frameRow = frame.data != nullptr ? row(frame, y) : nullptr;
        for (int x = 0; x < drawn.width; ++x) {
            const bool seeThrough = frameRow == nullptr || (frameRow[x] >> 24) < 255;
            showing += seeThrough && drawnRow[x] != 0xFFFFFFFFu;
        }
    }
    return showing;
}

inline int MatteShowing(model::Composition& composition, Picture picture = Picture::Canvas) {
    return MatteShowing(composition, picture, DrawFrames(composition));
}

// Whether the matte shows anywhere the photo is drawn: on the canvas or in either output.
inline bool MatteShowsSomewhere(model::Composition& composition, const DrawnFrames& frames) {
    for (Picture picture : AllPictures) {
        if (MatteShowing(composition, picture, frames) > 0) return true;
    }
    return false;
}

// The photo at the largest display at least `shrink` pixels narrower and lower, turning
// about the same centre.
inline void ShrinkAboutCentre(model::Composition& composition, int shrink) {
    const model::PhotoPlacement before = model::PhotoDisplayRect(composition);
    const imaging::Image& photo = composition.photoImage;
    const int governing = photo.Width() > photo.Height() ? composition.canvasWidth
                          : photo.Width() < photo.Height()
                              ? composition.canvasHeight
                              : std::min(composition.canvasWidth, composition.canvasHeight);
    platform::Size size{before.rect.width, before.rect.height};
    for (int side = std::max(size.width, size.height); side > 0; --side) {
        composition.photoScale = (side + 0.5) / governing;
        size = model::PhotoDisplaySize(photo.Width(), photo.Height(), composition.canvasWidth, composition.canvasHeight,
                                       composition.photoScale);
        if (size.width <= before.rect.width - shrink && size.height <= before.rect.height - shrink) break;
    }
    model::MovePhoto(composition, before.centre.x - size.width / 2, before.centre.y - size.height / 2);
}

}  // namespace photo_fit_fixture

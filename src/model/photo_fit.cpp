#include "model/photo_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "imaging/graphics.h"

namespace model {

namespace {

FrameOpening WholePicture(int width, int height) {
    FrameOpening opening;
    for (int y = 0; y < height; ++y) opening.spans.push_back({y, 0, width - 1});
    opening.bounds = {0, 0, width, height};
    return opening;
}

// `image` as a picture of width x height draws it stretched over itself: the canvas and the
// outputs draw their frame this way.
imaging::Image DrawnAt(const imaging::Image& image, int width, int height) {
    imaging::Image drawn = imaging::Image::Blank(width, height);
    imaging::Graphics graphics(drawn);
    graphics.DrawImage(image, {0, 0, width, height});
    return drawn;
}

// Which pixels of a frame the matte could show through (1): alpha below the limit.
std::vector<std::uint8_t> SeeThroughMask(const imaging::Image& frame) {
    const imaging::Image::PixelView pixels = frame.ReadPixels();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        // Premultiplied 32-bit ARGB: the alpha is the top byte of each pixel.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        std::uint8_t* out = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width);
        for (int x = 0; x < pixels.width; ++x) out[x] = static_cast<int>(row[x] >> 24) < OpeningAlphaLimit;
    }
    return mask;
}

// The see-through pixels joined to `seed` through their four neighbours, as the maximal runs
// of see-through pixels in each row that they make up: each run found is filled at once and
// the rows above and below are searched along it. The mask's pixels are marked (2) as filled.
std::vector<OpeningSpan> Flood(std::vector<std::uint8_t>& mask, int width, int height, platform::Point seed) {
    const auto at = [&](int x, int y) -> std::uint8_t& {
        return mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    std::vector<OpeningSpan> spans;
    std::vector<platform::Point> pending{seed};
    while (!pending.empty()) {
        const platform::Point from = pending.back();
        pending.pop_back();
        if (at(from.x, from.y) != 1) continue;
        int left = from.x;
        int right = from.x;
        while (left > 0 && at(left - 1, from.y) == 1) --left;
        while (right + 1 < width && at(right + 1, from.y) == 1) ++right;
        for (int x = left; x <= right; ++x) at(x, from.y) = 2;
        spans.push_back({from.y, left, right});
        for (const int y : {from.y - 1, from.y + 1}) {
            if (y < 0 || y >= height) continue;
            for (int x = left; x <= right; ++x) {
                if (at(x, y) == 1 && (x == left || at(x - 1, y) != 1)) pending.push_back({x, y});
            }
        }
    }
    return spans;
}

// The photo's own axes: u is along its unrotated width, v along its height, for a photo
// turned clockwise on screen by the angle (y points down), as the drawing turns it.
struct Axes {
    double cosine = 1;
    double sine = 0;
    double U(double x, double y) const { return x * cosine + y * sine; }
    double V(double x, double y) const { return -x * sine + y * cosine; }
};

// The opening's extent along the photo's axes. Its rows are convex pieces, so the four
// corners of each span stand for all of its pixels.
struct Extent {
    double uLow = std::numeric_limits<double>::infinity(), uHigh = -uLow, vLow = uLow, vHigh = -uLow;
};

Extent Measure(const FrameOpening& opening, const Axes& axes) {
    Extent extent;
    for (const OpeningSpan& span : opening.spans) {
        for (const double x : {double(span.left), double(span.right) + 1.0}) {
            for (const double y : {double(span.y), double(span.y) + 1.0}) {
                extent.uLow = std::min(extent.uLow, axes.U(x, y));
                extent.uHigh = std::max(extent.uHigh, axes.U(x, y));
                extent.vLow = std::min(extent.vLow, axes.V(x, y));
                extent.vHigh = std::max(extent.vHigh, axes.V(x, y));
            }
        }
    }
    return extent;
}

PictureOpening OutputOpening(const imaging::Image& art, int width, int height, double outputScale) {
    PictureOpening picture;
    picture.scale.matte = picture.scale.frame = {0, 0, width, height};
    picture.scale.photoOffsetScaleX = picture.scale.photoOffsetScaleY = outputScale;
    picture.scale.photoSizeScaleX = picture.scale.photoSizeScaleY = outputScale;
    picture.opening = FindFrameOpening(art, width, height);
    return picture;
}

// Whether the photo, as the composition places it, covers the opening in the picture: the
// unrotated rectangle, which runs from width / 2 (cut toward zero) left of the turning centre
// to the rest of the width right of it, holds every corner of every opening pixel. A hair of
// tolerance keeps corners that lie on an edge in.
bool Covers(const Composition& composition, const DrawingScale& scale, const Extent& picture, const Axes& axes) {
    constexpr double Tolerance = 1e-6;
    const PhotoPlacement placement = ScaledPhotoPlacement(composition, scale);
    const double u = axes.U(placement.centre.x, placement.centre.y);
    const double v = axes.V(placement.centre.x, placement.centre.y);
    const int left = placement.rect.width / 2;
    const int up = placement.rect.height / 2;
    return left + Tolerance >= u - picture.uLow && placement.rect.width - left + Tolerance >= picture.uHigh - u &&
           up + Tolerance >= v - picture.vLow && placement.rect.height - up + Tolerance >= picture.vHigh - v;
}

}  // namespace

FrameOpening FindFrameOpening(const imaging::Image& frame, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (frame.Empty()) return WholePicture(width, height);
    if (frame.Width() != width || frame.Height() != height) {
        return FindFrameOpening(DrawnAt(frame, width, height), width, height);
    }
    std::vector<std::uint8_t> mask = SeeThroughMask(frame);
    const platform::Point seed{width / 2, height / 2};
    if (mask[static_cast<std::size_t>(seed.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(seed.x)] ==
        0) {
        return WholePicture(width, height);
    }
    FrameOpening opening;
    opening.spans = Flood(mask, width, height, seed);
    std::sort(opening.spans.begin(), opening.spans.end(),
              [](const OpeningSpan& a, const OpeningSpan& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
    int left = width, right = -1;
    for (const OpeningSpan& span : opening.spans) {
        left = std::min(left, span.left);
        right = std::max(right, span.right);
    }
    const int top = opening.spans.front().y;
    opening.bounds = {left, top, right - left + 1, opening.spans.back().y - top + 1};
    return opening;
}

FitOpenings FindFitOpenings(const Composition& composition) {
    const PrintFormatInfo& format = FormatRow(composition.printFormat);
    const imaging::Image& art = FrameImage(composition, composition.printFormat);
    FitOpenings openings;
    PictureOpening canvas;
    canvas.scale.matte = canvas.scale.frame = {0, 0, composition.canvasWidth, composition.canvasHeight};
    canvas.opening = FindFrameOpening(composition.canvasFrame, composition.canvasWidth, composition.canvasHeight);
    openings.push_back(std::move(canvas));
    openings.push_back(OutputOpening(art, format.outputWidth, format.outputHeight, format.outputScale));
    openings.push_back(OutputOpening(art, format.highResWidth, format.highResHeight, format.highResScale));
    return openings;
}

bool FitPhotoToOpening(Composition& composition, const FitOpenings& openings) {
    const imaging::Image& photo = composition.photoImage;
    const int canvasWidth = composition.canvasWidth;
    const int canvasHeight = composition.canvasHeight;
    if (photo.Empty() || openings.empty() || canvasWidth <= 0 || canvasHeight <= 0) return false;
    for (const PictureOpening& picture : openings) {
        if (picture.opening.spans.empty()) return false;
    }
    const double radians = static_cast<double>(composition.photoAngle) * std::numbers::pi / 180.0;
    const Axes axes{std::cos(radians), std::sin(radians)};
    std::vector<Extent> extents;
    for (const PictureOpening& picture : openings) extents.push_back(Measure(picture.opening, axes));

    // The photo turns about the middle of the canvas opening's extent, back on screen; the
    // drawing turns about a whole pixel.
    const double uMiddle = (extents[0].uLow + extents[0].uHigh) / 2;
    const double vMiddle = (extents[0].vLow + extents[0].vHigh) / 2;
    const platform::Point centre{
        TruncToPixels(std::round(uMiddle * axes.cosine - vMiddle * axes.sine)),
        TruncToPixels(std::round(uMiddle * axes.sine + vMiddle * axes.cosine)),
    };

    // The display size follows one canvas side times photoScale (the photo's long side; the
    // shorter canvas side for a square photo). The scale that gives that side n pixels is
    // taken half a pixel above n / side, so that the truncation of the drawing, and a float's
    // rounding in a project file, still give n.
    const int width = photo.Width();
    const int height = photo.Height();
    const int governing = width > height   ? canvasWidth
                          : width < height ? canvasHeight
                                           : std::min(canvasWidth, canvasHeight);
    const auto place = [&](int side) {
        composition.photoScale = (side + 0.5) / governing;
        const platform::Size size = PhotoDisplaySize(width, height, canvasWidth, canvasHeight, composition.photoScale);
        composition.photoOffsetX = SaturateToInt32(std::int64_t{centre.x} - size.width / 2);
        composition.photoOffsetY = SaturateToInt32(std::int64_t{centre.y} - size.height / 2);
    };
    const auto coversAll = [&](int side) {
        place(side);
        for (std::size_t i = 0; i < openings.size(); ++i) {
            if (!Covers(composition, openings[i].scale, extents[i], axes)) return false;
        }
        return true;
    };
    // The smallest side that covers. The photo grows with it about a nearly fixed centre: an
    // output's turning centre moves by a pixel now and then as the truncated sizes grow, so a
    // halving search finds the size to within a few pixels (what it settles on has been seen to
    // cover), and the few sizes below it are tried one by one.
    int low = 1;
    int high = 1 << 22;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (coversAll(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    int smallest = low;
    constexpr int SizesBelowTried = 4;
    for (int side = low - 1; side >= std::max(1, low - SizesBelowTried); --side) {
        if (coversAll(side)) smallest = side;
    }
    place(smallest);
    return true;
}

bool FitPhotoToOpening(Composition& composition) {
    if (composition.photoImage.Empty()) return false;
    return FitPhotoToOpening(composition, FindFitOpenings(composition));
}

}  // namespace model

// The renderer draws through model::DrawComposition with the output's DrawingScale, so
// the saved picture is the canvas drawn again at a larger scale.
//
// Speed: a camera photo may be 24 megapixels while the output shows it at two or three.
// Every draw reduces such a photo to its display size first; the renderer keeps that
// reduced copy (made by the same resampling the drawing would do, so the pixels are the
// same) for as long as the photo is unchanged, known by a digest of all its pixels, and
// likewise a frame art reduced to a standard output. The matte, photo and frame are drawn
// in bands of rows on all cores; the bands depend on the output size alone. The output bitmap of the last render is
// reused when the next has the same size; the opaque matte covers all of it first, so nothing of the last render shows.
#include "output/renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "imaging/encoder.h"
#include "imaging/graphics.h"
#include "imaging/parallel_bands.h"
#include "platform/files.h"
#include "program/settings.h"

namespace output {

namespace {

enum class SizeClass { Standard, HighRes };
enum class QualitySource { Fixed30, Setting, None };

struct ProfileRow {
    OutputProfile profile;
    SizeClass size;
    const char* mimeType;
    QualitySource quality;
};

constexpr ProfileRow Profiles[] = {
    {OutputProfile::QuickJpeg, SizeClass::Standard, "image/jpeg", QualitySource::Fixed30},
    {OutputProfile::SavedJpeg, SizeClass::Standard, "image/jpeg", QualitySource::Setting},
    {OutputProfile::HighResJpeg, SizeClass::HighRes, "image/jpeg", QualitySource::Setting},
    {OutputProfile::WallpaperBmp, SizeClass::Standard, "image/bmp", QualitySource::None},
};

constexpr int QuickJpegQuality = 30;

const ProfileRow& RowOf(OutputProfile profile) {
    for (const ProfileRow& row : Profiles) {
        if (row.profile == profile) return row;
    }
    return Profiles[0];
}

}  // namespace

ProfileValues ProfileFor(model::PrintFormat format, OutputProfile profile) {
    const model::PrintFormatInfo& info = model::FormatRow(format);
    const ProfileRow& row = RowOf(profile);
    ProfileValues values;
    double correction = 0;
    if (row.size == SizeClass::HighRes) {
        values.width = info.highResWidth;
        values.height = info.highResHeight;
        values.scale = info.highResScale;
        correction = info.highResCaptionCorrection;
    } else {
        values.width = info.outputWidth;
        values.height = info.outputHeight;
        values.scale = info.outputScale;
        correction = info.captionCorrection;
    }
    // In this order, in double precision: the scale less 0.1, then the correction added.
    values.captionFactor = (values.scale - 0.1) + correction;
    values.mimeType = row.mimeType;
    switch (row.quality) {
    case QualitySource::Fixed30: values.quality = QuickJpegQuality; break;
    case QualitySource::Setting: values.quality = program::Settings().jpegQuality; break;
    case QualitySource::None: break;
    }
    return values;
}

model::DrawingScale OutputDrawingScale(const ProfileValues& values) {
    model::DrawingScale scale;
    scale.matte = {0, 0, values.width, values.height};
    scale.frame = {0, 0, values.width, values.height};
    scale.photoOffsetScaleX = scale.photoOffsetScaleY = values.scale;
    scale.photoSizeScaleX = scale.photoSizeScaleY = values.scale;
    scale.captionFontFactor = values.captionFactor;
    scale.captionLeftScale = scale.captionTopScale = values.scale;
    scale.captionWidthScale = scale.captionHeightScale = values.scale;
    scale.layoutCaptions = false;
    return scale;
}

namespace {

// ----- Threads -----

// Bands of `rowsPerBand` rows of a picture `width` pixels wide, on up to one thread per core
// and one per megabyte of its pixels: below that a thread costs more than it saves.
imaging::RowBands PixelBands(int rowsPerBand, int width) {
    constexpr std::int64_t BytesPerThread = 1 << 20;
    return {.rowsPerBand = rowsPerBand, .rowCost = std::int64_t{width} * 4, .workPerThread = BytesPerThread};
}

// ----- Reduced copies -----

// A 64-bit digest of every pixel, to know a picture again without keeping or trusting its
// address: a replaced photo may be given the old one's memory.
std::uint64_t PixelFingerprint(const imaging::Image& image) {
    const imaging::Image::PixelView pixels = image.ReadPixels();
    if (pixels.data == nullptr) return 0;
    constexpr int RowsPerPart = 256;
    const int parts = (pixels.height + RowsPerPart - 1) / RowsPerPart;
    std::vector<std::uint64_t> digests(static_cast<std::size_t>(parts));
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    imaging::ForEachRowBand(pixels.height, PixelBands(RowsPerPart, pixels.width), [&](int first, int end) {
        const int part = first / RowsPerPart;
        std::uint64_t digest = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(part + 1);
        for (int y = first; y < end; ++y) {
            const std::uint8_t* row = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride;
            std::size_t i = 0;
            for (; i + 8 <= rowBytes; i += 8) {
                std::uint64_t word;
                std::memcpy(&word, row + i, 8);
                digest = (digest ^ word) * 0x100000001B3ull;
                digest ^= digest >> 29;
            }
            for (; i < rowBytes; ++i) digest = (digest ^ row[i]) * 0x100000001B3ull;
        }
        digests[static_cast<std::size_t>(part)] = digest;
    });
    std::uint64_t whole = (static_cast<std::uint64_t>(pixels.width) << 32) ^ static_cast<std::uint64_t>(pixels.height);
    for (std::uint64_t digest : digests) whole = (whole ^ digest) * 0xFF51AFD7ED558CCDull + 0x632BE59BD9B4E019ull;
    return whole;
}

// The size a picture is reduced to before it is drawn into `drawn`, or none when it is not
// reduced: each side is cut to the drawn side, never grown. The drawing code reduces the
// same way, so a copy of this size draws exactly as the picture itself would.
std::optional<platform::Size> ReducedSize(const imaging::Image& picture, platform::Size drawn) {
    if (picture.Empty() || drawn.width <= 0 || drawn.height <= 0) return std::nullopt;
    if (drawn.width >= picture.Width() && drawn.height >= picture.Height()) return std::nullopt;
    return platform::Size{std::min(drawn.width, picture.Width()), std::min(drawn.height, picture.Height())};
}

// Whether a render's reduced copies are kept for the renders after it, or only made for it
// (a render that is given up its composition never meets the same pictures again).
enum class Keeping { ForLater, ThisRenderOnly };

class ReducedCopies {
public:
    // The picture reduced to `size`, made or found again; empty when it cannot be made.
    const imaging::Image& Get(const imaging::Image& picture, platform::Size size, Keeping keeping) {
        if (keeping == Keeping::ThisRenderOnly) {
            // No digest of the picture, and nothing else kept: the copy alone, under a key
            // that no picture matches.
            copies_.clear();
            return Insert(Key{0, 0, 0, size}, picture.Thumbnail(size.width, size.height));
        }
        const Key key{PixelFingerprint(picture), picture.Width(), picture.Height(), size};
        for (std::size_t i = 0; i < copies_.size(); ++i) {
            if (copies_[i].key == key) {
                std::rotate(copies_.begin(), copies_.begin() + static_cast<std::ptrdiff_t>(i),
                            copies_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return copies_.front().image;
            }
        }
        return Insert(key, picture.Thumbnail(size.width, size.height));
    }

    void Clear() { copies_.clear(); }

private:
    // Three sizes: the standard and the high-resolution output of one creation, and its print.
    static constexpr std::size_t Kept = 3;
    struct Key {
        std::uint64_t fingerprint;
        int width;
        int height;
        platform::Size size;
        bool operator==(const Key&) const = default;
    };
    struct Copy {
        Key key;
        imaging::Image image;
    };
    std::vector<Copy> copies_;

    const imaging::Image& Insert(const Key& key, imaging::Image copy) {
        if (copy.Empty()) {
            static const imaging::Image none;
            return none;
        }
        if (copies_.size() == Kept) copies_.pop_back();
        copies_.insert(copies_.begin(), Copy{key, std::move(copy)});
        return copies_.front().image;
    }
};

struct RenderMemory {
    ReducedCopies photos;
    ReducedCopies frames;
    imaging::Image output;  // the last render's bitmap, reused at the same size
};

RenderMemory& Memory() {
    static RenderMemory memory;
    return memory;
}

// ----- Drawing -----

// Rows per band. The bands depend on the output size alone, never on the number of cores,
// so a render gives the same pixels on every machine, with or without threads.
constexpr int BandRows = 64;

struct Layers {
    const imaging::Image* photo = nullptr;  // photoImage or its reduced copy
    const imaging::Image* frame = nullptr;  // none, the format's art or its reduced copy
    bool inBands = false;                   // false when a reduction that bands rely on could not be made
};

// The target pixels that `units` cover, as the drawing code reckons them when it decides how
// far to reduce a picture (rounded down, so a copy of this size is never reduced again).
int PixelsCovered(int units, double pixelsPerUnit) {
    return units <= 0 ? 0 : model::TruncToPixels(std::floor(units * pixelsPerUnit + 1e-6));
}

platform::Size SizeCovered(platform::Rect rect, const imaging::UnitMapping& mapping) {
    return {PixelsCovered(rect.width, mapping.pixelsPerUnitX), PixelsCovered(rect.height, mapping.pixelsPerUnitY)};
}

Layers ChooseLayers(const model::Composition& composition, const model::DrawingScale& scale,
                    const imaging::UnitMapping& mapping, RenderMemory& memory, Keeping keeping) {
    Layers layers;
    layers.photo = &composition.photoImage;
    layers.inBands = true;
    const platform::Rect photoRect = model::ScaledPhotoPlacement(composition, scale).rect;
    if (auto size = ReducedSize(composition.photoImage, SizeCovered(photoRect, mapping))) {
        const imaging::Image& copy = memory.photos.Get(composition.photoImage, *size, keeping);
        if (copy.Empty()) {
            layers.inBands = false;  // every band would reduce the whole photo again
        } else {
            layers.photo = &copy;
        }
    }
    const imaging::Image& art = model::FrameImage(composition, composition.printFormat);
    if (!art.Empty()) {
        layers.frame = &art;
        if (auto size = ReducedSize(art, SizeCovered(scale.frame, mapping))) {
            const imaging::Image& copy = memory.frames.Get(art, *size, keeping);
            if (copy.Empty()) {
                layers.inBands = false;
            } else {
                layers.frame = &copy;
            }
        }
    }
    return layers;
}

// DrawComposition writes into the composition only when it lays captions out, which an
// output scale never asks for.
model::Composition& Unchanged(const model::Composition& composition) {
    return const_cast<model::Composition&>(composition);
}

// Matte, photo and frame in bands of rows on all cores (the calling thread among them).
Layers DrawPicture(imaging::Image& target, const model::Composition& composition, const model::DrawingScale& scale,
                   const imaging::UnitMapping& mapping, RenderMemory& memory, Keeping keeping) {
    const Layers layers = ChooseLayers(composition, scale, mapping, memory, keeping);
    model::DrawingScale picture = scale;
    picture.layers = model::DrawingLayers::Picture;
    std::atomic<bool> bandFailed{!layers.inBands};
    if (layers.inBands) {
        // Every band's view of the target is made before the bands start, since making one
        // flushes the whole target and marks it dirty.
        std::vector<imaging::Image> views;
        for (int top = 0; top < target.Height(); top += BandRows) {
            views.push_back(target.RowsView(top, std::min(BandRows, target.Height() - top)));
        }
        imaging::ForEachRowBand(target.Height(), PixelBands(BandRows, target.Width()), [&](int top, int) {
            // The band's rows are its own rows 0 ..: its units start `top` pixels further down.
            imaging::UnitMapping band = mapping;
            band.originY += top / mapping.pixelsPerUnitY;
            imaging::Graphics graphics(views[static_cast<std::size_t>(top / BandRows)], band);
            if (!graphics.Valid()) {
                bandFailed = true;
                return;
            }
            model::DrawComposition(graphics, Unchanged(composition), *layers.photo, layers.frame, picture);
        });
    }
    if (bandFailed) {
        imaging::Graphics graphics(target, mapping);
        model::DrawComposition(graphics, Unchanged(composition), *layers.photo, layers.frame, picture);
    }
    return layers;
}

// The picture in bands, then the captions once over the whole of it, so a caption is laid
// out and drawn in one piece.
void Draw(imaging::Image& target, const model::Composition& composition, const model::DrawingScale& scale,
          RenderMemory& memory, Keeping keeping) {
    const Layers layers = DrawPicture(target, composition, scale, imaging::UnitMapping{}, memory, keeping);
    imaging::Graphics graphics(target);
    model::DrawingScale captions = scale;
    captions.layers = model::DrawingLayers::Captions;
    model::DrawComposition(graphics, Unchanged(composition), *layers.photo, layers.frame, captions);
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "\"" + path + "\" could not be written: " + reason;
}

// Renders into the kept output bitmap and writes it at `path`. `givenUp` is null, or the
// composition itself when it is given up: then the picture is taken out of what is kept, and
// the composition's images and everything else kept are let go before the encoder's copy is
// made.
platform::Result<void> WriteRender(const model::Composition& composition, model::Composition* givenUp,
                                   OutputProfile profile, const std::string& path) {
    const ProfileValues values = ProfileFor(composition.printFormat, profile);
    const int encoder = imaging::FindEncoder(values.mimeType);
    if (encoder < 0) return platform::Fail(CannotWrite(path, "there is no " + values.mimeType + " encoder."));
    RenderMemory& memory = Memory();
    imaging::Image& output = memory.output;
    if (output.Width() != values.width || output.Height() != values.height) {
        output = imaging::Image();  // released before the new one is made
        output = imaging::Image::Blank(values.width, values.height);
    }
    if (output.Empty()) {
        return platform::Fail(CannotWrite(path, "there is not enough memory for a " + std::to_string(values.width) +
                                                    " x " + std::to_string(values.height) + " picture."));
    }
    Draw(output, composition, OutputDrawingScale(values), memory,
         givenUp != nullptr ? Keeping::ThisRenderOnly : Keeping::ForLater);
    imaging::Image taken;
    const imaging::Image* picture = &output;
    if (givenUp != nullptr) {
        taken = std::move(output);
        picture = &taken;
        model::ReleaseImages(*givenUp);
        ForgetRenderCaches();
    }
    platform::Result<platform::Bytes> encoded = imaging::EncodeImage(*picture, encoder, values.quality);
    if (!encoded) return platform::Fail(CannotWrite(path, encoded.ErrorMessage()));
    // Written beside the file and renamed over it: a failed write leaves nothing under its name.
    return platform::WriteFileReplacing(path, encoded.Value());
}

}  // namespace

imaging::Image RenderToImage(const model::Composition& composition, OutputProfile profile) {
    return RenderToImage(composition, ProfileFor(composition.printFormat, profile));
}

imaging::Image RenderToImage(const model::Composition& composition, const ProfileValues& values) {
    imaging::Image image = imaging::Image::Blank(values.width, values.height);
    if (!image.Empty()) Draw(image, composition, OutputDrawingScale(values), Memory(), Keeping::ForLater);
    return image;
}

platform::Result<void> RenderToFile(OutputProfile profile, const std::string& path) {
    return RenderToFile(model::TheComposition(), profile, path);
}

platform::Result<void> RenderToFile(const model::Composition& composition, OutputProfile profile,
                                    const std::string& path) {
    return WriteRender(composition, nullptr, profile, path);
}

platform::Result<void> RenderToFile(model::Composition&& composition, OutputProfile profile, const std::string& path) {
    return WriteRender(composition, &composition, profile, path);
}

void DrawPictureLayers(imaging::Image& target, const model::Composition& composition, const model::DrawingScale& scale,
                       const imaging::UnitMapping& mapping) {
    DrawPicture(target, composition, scale, mapping, Memory(), Keeping::ForLater);
}

void PrepareRender(const model::Composition& composition, OutputProfile profile) {
    const ProfileValues values = ProfileFor(composition.printFormat, profile);
    {
        // Drawn onto one pixel: the fonts are loaded and the texts shaped as for the output,
        // and the pixel is thrown away.
        imaging::Image scratch = imaging::Image::Blank(1, 1);
        imaging::Graphics graphics(scratch);
        if (!graphics.Valid()) return;
        model::DrawingScale captions = OutputDrawingScale(values);
        captions.layers = model::DrawingLayers::Captions;
        model::DrawComposition(graphics, Unchanged(composition), composition.photoImage, nullptr, captions);
    }
    // The output bitmap that the render reuses at its size, with its memory taken now.
    imaging::Image& output = Memory().output;
    if (output.Width() != values.width || output.Height() != values.height) {
        output = imaging::Image();
        output = imaging::Image::BlankPrefaulted(values.width, values.height);
    }
}

platform::Result<platform::Bytes> RenderToBytes(const model::Composition& composition, OutputProfile profile) {
    const ProfileValues values = ProfileFor(composition.printFormat, profile);
    const int encoder = imaging::FindEncoder(values.mimeType);
    if (encoder < 0) return platform::Fail("there is no " + values.mimeType + " encoder.");
    imaging::Image picture = imaging::Image::Blank(values.width, values.height);
    if (picture.Empty()) {
        return platform::Fail("there is not enough memory for a " + std::to_string(values.width) + " x " +
                              std::to_string(values.height) + " picture.");
    }
    RenderMemory memory;
    Draw(picture, composition, OutputDrawingScale(values), memory, Keeping::ThisRenderOnly);
    return imaging::EncodeImage(picture, encoder, values.quality);
}

void ForgetRenderCaches() {
    RenderMemory& memory = Memory();
    memory.photos.Clear();
    memory.frames.Clear();
    memory.output = imaging::Image();
}

int PhotoLongSideOnOutput(const model::Composition& composition, OutputProfile profile) {
    const double canvasSide = std::max(composition.canvasWidth, composition.canvasHeight) * composition.photoScale;
    if (!(canvasSide > 0)) return 1;  // not drawn at all
    const double scale = ProfileFor(composition.printFormat, profile).scale;
    const double outputSide = std::trunc(std::min(canvasSide, 1e9)) * scale;
    return static_cast<int>(std::min(std::ceil(outputSide), 1e9));
}

}  // namespace output

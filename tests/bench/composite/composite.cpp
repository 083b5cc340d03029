// The whole-process driver of tests/bench/run-composite: one high-resolution save as the
// program makes it, from files. It decodes a camera photo (JPEG) and a frame (PNG with a
// transparent opening) at the same time, the photo shrunk on load as far as the output
// allows (to half size here), places the photo in an 11 x 8.5 creation
// turned by 7 degrees with a caption, and writes the HighResJpeg output (3300 x 2550,
// quality 90) through the renderer.
//
//   quillory-composite PHOTO.jpg FRAME.png OUT.jpg   the composite
//   quillory-composite make-inputs FOLDER            FOLDER/photo.jpg (6000 x 4000), FOLDER/frame.png
//   quillory-composite geometry                      where the layers land, for the other tools' commands
//   quillory-composite decode PHOTO LONG_SIDE        the photo decoded as quillory-render decodes it,
//                                                    shrunk on load to no less than LONG_SIDE
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imaging/encoder.h"
#include "imaging/font.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "output/renderer.h"
#include "platform/files.h"
#include "program/settings.h"

namespace {

constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;
constexpr int FrameWidth = 3300;
constexpr int FrameHeight = 2550;
constexpr int FrameBorder = 330;
constexpr platform::Colour Matte = platform::MakeColour(0x2E, 0x5F, 0x3A);
constexpr platform::Colour CaptionColour = platform::MakeColour(0x20, 0x20, 0x20);
constexpr const char* CaptionText = "Summer by the lake";
constexpr int CaptionHeight = 24;  // canvas pixels, bold Arial
constexpr platform::Point CaptionAt = {60, 20};
constexpr int Quality = 90;

// The creation without its pictures: format 11 x 8.5, the photo 370 canvas pixels wide
// (about 2400 x 1600 of the output) at (70, 75), turned 7 degrees; one caption.
void PlaceScene(model::Composition& composition) {
    model::ApplyFormat(composition, model::PrintFormat::Format11x8_5);
    composition.photoScale = 0.7262;
    composition.photoOffsetX = 70;
    composition.photoOffsetY = 75;
    composition.photoAngle = 7.0f;
    composition.matteColor = Matte;
    model::TextObject& caption = composition.captions[0];
    caption.captionKind = model::CaptionText;
    std::snprintf(caption.captionText, sizeof caption.captionText, "%s", CaptionText);
    caption.captionFont.lfHeight = CaptionHeight;
    caption.captionFont.lfWeight = 700;
    imaging::SetFaceName(caption.captionFont, "Arial");
    caption.captionColor = CaptionColour;
    // As a canvas paint measures it: wide enough for the text on one line.
    caption.captionBounds = {CaptionAt.x, CaptionAt.y, CaptionAt.x + 330, CaptionAt.y + CaptionHeight + 4};
    composition.captionCount = 1;
}

// ----- Inputs -----

bool Save(const imaging::Image& image, const std::string& path, const char* mime, std::optional<int> quality) {
    platform::Result<void> saved = imaging::SaveImage(image, path, imaging::FindEncoder(mime), quality);
    if (!saved) std::fprintf(stderr, "%s\n", saved.ErrorMessage().c_str());
    return saved.Ok();
}

// Smooth gradients with fine detail, as a camera picture has.
imaging::Image MakePhoto() {
    imaging::Image photo = imaging::Image::Blank(PhotoWidth, PhotoHeight);
    platform::PixelBuffer pixels = photo.Pixels();
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < PhotoWidth; ++x) {
            std::uint32_t detail = ((x * 7919u) ^ (y * 104729u)) % 23;
            std::uint32_t r = x * 200 / PhotoWidth + detail;
            std::uint32_t g = y * 200 / PhotoHeight + detail;
            std::uint32_t b =
                40 + static_cast<std::uint32_t>(60 + 50 * std::sin(x * 0.003) * std::cos(y * 0.004)) + detail;
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return photo;
}

// A wooden moulding with grain around a transparent opening, bevelled towards it.
imaging::Image MakeFrame() {
    imaging::Image frame = imaging::Image::Blank(FrameWidth, FrameHeight);
    platform::PixelBuffer pixels = frame.Pixels();
    for (int y = 0; y < FrameHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        for (int x = 0; x < FrameWidth; ++x) {
            int inset = std::min({x, y, FrameWidth - 1 - x, FrameHeight - 1 - y});
            if (inset >= FrameBorder) {
                row[x] = 0;
                continue;
            }
            bool sides = std::min(x, FrameWidth - 1 - x) < std::min(y, FrameHeight - 1 - y);
            double along = sides ? y : x;
            double across = sides ? x : y;
            double grain =
                std::sin(across * 0.21 + std::sin(along * 0.013) * 2.5) * 18 + ((x * 7919u ^ y * 104729u) % 9);
            double light = inset > FrameBorder - 24 ? 0.75 : 1.0;
            auto channel = [&](double base) {
                return static_cast<std::uint32_t>(std::clamp((base + grain) * light, 0.0, 255.0));
            };
            row[x] = 0xFF000000u | (channel(128) << 16) | (channel(82) << 8) | channel(42);
        }
    }
    return frame;
}

int MakeInputs(const std::string& folder) {
    bool ok = Save(MakePhoto(), folder + "/photo.jpg", "image/jpeg", 90) &&
              Save(MakeFrame(), folder + "/frame.png", "image/png", std::nullopt);
    return ok ? 0 : 1;
}

// Prints the output geometry of the scene for a photo of the input size: the photo's drawn
// size and top-left corner, its turning centre, the caption's top-left corner and cell height.
int PrintGeometry() {
    model::Composition composition;
    PlaceScene(composition);
    composition.photoImage = imaging::Image::Blank(3, 2);  // only its proportions count
    const output::ProfileValues values = ProfileFor(composition.printFormat, output::OutputProfile::HighResJpeg);
    const model::PhotoPlacement placement =
        model::ScaledPhotoPlacement(composition, output::OutputDrawingScale(values));
    std::printf("output %d %d\nphoto %d %d %d %d\ncentre %d %d\ncaption %d %d %d\nmatte %02x%02x%02x\nangle %g\n",
                values.width, values.height, placement.rect.width, placement.rect.height, placement.rect.x,
                placement.rect.y, placement.centre.x, placement.centre.y, static_cast<int>(CaptionAt.x * values.scale),
                static_cast<int>(CaptionAt.y * values.scale), static_cast<int>(CaptionHeight * values.captionFactor),
                platform::RedOf(Matte), platform::GreenOf(Matte), platform::BlueOf(Matte), composition.photoAngle);
    return 0;
}

// Lays the caption out once with its output font on this thread, the one that draws captions.
void WarmUpCaptionFont(const model::Composition& composition, const output::ProfileValues& values) {
    imaging::LogFontA logFont = composition.captions[0].captionFont;
    logFont.lfHeight = static_cast<int>(logFont.lfHeight * values.captionFactor);
    imaging::Image scratch = imaging::Image::Blank(1, 1);
    imaging::Graphics graphics(scratch);
    graphics.MeasureString(composition.captions[0].captionText, imaging::Font::FromLogFont(logFont));
}

int Composite(const std::string& photoPath, const std::string& framePath, const std::string& outputPath) {
    program::Settings().jpegQuality = Quality;
    model::Composition composition;
    PlaceScene(composition);
    const output::ProfileValues values = ProfileFor(composition.printFormat, output::OutputProfile::HighResJpeg);

    // The longest side the output can show of the photo: its display width for a wide photo,
    // its height for a tall one. The decoder shrinks the JPEG on load as far as that allows.
    composition.photoImage = imaging::Image::Blank(2, 1);
    const int wideSide = model::ScaledPhotoPlacement(composition, output::OutputDrawingScale(values)).rect.width;
    composition.photoImage = imaging::Image::Blank(1, 2);
    const int tallSide = model::ScaledPhotoPlacement(composition, output::OutputDrawingScale(values)).rect.height;
    composition.photoImage = imaging::Image();
    const int longSide = std::max(wideSide, tallSide);

    // Photo and frame decode side by side while this thread loads the caption's font (the
    // program has it loaded from the canvas; here it would otherwise come after the decoding).
    platform::Result<imaging::Image> frame = platform::Fail("not decoded");
    platform::Result<imaging::Image> photo = platform::Fail("not decoded");
    std::thread frameDecoder([&] { frame = imaging::Image::DecodeFile(framePath); });
    std::thread photoDecoder([&] { photo = imaging::Image::DecodeFileShrunk(photoPath, longSide); });
    WarmUpCaptionFont(composition, values);
    frameDecoder.join();
    photoDecoder.join();
    if (!photo || !frame) {
        std::fprintf(stderr, "%s\n", (!photo ? photo : frame).ErrorMessage().c_str());
        return 1;
    }
    model::SetPhoto(composition, photo.TakeValue(), photoPath);
    PlaceScene(composition);  // SetPhoto starts the placement afresh
    // Stored as the frame of the format alone: the program makes the canvas-size copy when the
    // frame is chosen, not when the creation is saved.
    model::FrameImage(composition, composition.printFormat) = frame.TakeValue();

    imaging::Image picture = output::RenderToImage(composition, values);
    // The pictures are not needed for the encoding: give their memory back first.
    model::ReleaseImages(composition);
    output::ForgetRenderCaches();
    if (picture.Empty()) {
        std::fprintf(stderr, "There is not enough memory for the output.\n");
        return 1;
    }
    platform::Result<platform::Bytes> encoded =
        imaging::EncodeImage(picture, imaging::FindEncoder(values.mimeType), values.quality);
    if (!encoded) {
        std::fprintf(stderr, "%s\n", encoded.ErrorMessage().c_str());
        return 1;
    }
    picture = imaging::Image();
    platform::Result<void> written = platform::WriteFileReplacing(outputPath, encoded.Value());
    if (!written) {
        std::fprintf(stderr, "%s\n", written.ErrorMessage().c_str());
        return 1;
    }
    return 0;
}

// The photo decode alone, as a whole process, beside which the benchmark puts djpeg's.
int DecodeOnly(const std::string& photoPath, const std::string& longSide) {
    platform::Result<imaging::Image> photo = imaging::Image::DecodeFileShrunk(photoPath, std::stoi(longSide));
    if (!photo) {
        std::fprintf(stderr, "%s\n", photo.ErrorMessage().c_str());
        return 1;
    }
    std::printf("%d x %d\n", photo.Value().Width(), photo.Value().Height());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "make-inputs") return MakeInputs(arguments[1]);
    if (arguments.size() == 1 && arguments[0] == "geometry") return PrintGeometry();
    if (arguments.size() == 3 && arguments[0] == "decode") return DecodeOnly(arguments[1], arguments[2]);
    if (arguments.size() == 3) return Composite(arguments[0], arguments[1], arguments[2]);
    std::fprintf(stderr,
                 "usage: quillory-composite PHOTO.jpg FRAME.png OUT.jpg | make-inputs FOLDER | geometry | "
                 "decode PHOTO LONG_SIDE\n");
    return 2;
}

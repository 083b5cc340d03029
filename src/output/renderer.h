// The full-resolution renderer: draws a composition again at the output size of its print
// format, through the same drawing code as the canvas, and writes it as a JPEG or BMP file.
// Four output profiles differ only in size, scale, caption correction, encoder and quality.
// The renderer reads the composition and never writes into it, but for one given up to a
// render, whose images it releases; what it keeps between calls (a reduced copy of a large
// photo or frame, the output bitmap) never changes a result.
// A render that cannot be written leaves no file, whole or partial, under the path and says
// why; the callers decide what the user is told. Renders run on one thread at a time (the
// interface thread), which waits while a render uses all cores.
#pragma once

#include <optional>
#include <string>

#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "model/composition_drawing.h"
#include "model/print_format.h"
#include "platform/files.h"
#include "platform/result.h"

namespace output {

enum class OutputProfile {
    QuickJpeg,     // standard size, quality 30: the project picture and the save fallback
    SavedJpeg,     // standard size, the "CompValue" quality: save as JPG
    HighResJpeg,   // three times the standard size, the "CompValue" quality
    WallpaperBmp,  // standard size, BMP
};

// What a profile means for one print format.
struct ProfileValues {
    int width = 0;  // output size in pixels
    int height = 0;
    double scale = 1.0;          // canvas pixels to output pixels (a table constant, not a quotient)
    double captionFactor = 1.0;  // caption lfHeight multiplier: (scale - 0.1) + the format's correction
    std::string mimeType;        // "image/jpeg" or "image/bmp"
    std::optional<int> quality;  // JPEG quality; none for BMP
};
// The JPEG qualities come from program::Settings() at the time of the call.
ProfileValues ProfileFor(model::PrintFormat format, OutputProfile profile);

// The drawing parameters of an output: matte and frame over (0, 0, width, height), photo
// offsets and sizes and caption rectangles multiplied by the scale, caption fonts by the
// caption factor, no caption layout.
model::DrawingScale OutputDrawingScale(const ProfileValues& values);

// The composition drawn at the profile's size, without encoding (tests, tools).
imaging::Image RenderToImage(const model::Composition& composition, OutputProfile profile);
// The same at any size and scale (an output at canvas scale, say); the encoder fields are unused.
imaging::Image RenderToImage(const model::Composition& composition, const ProfileValues& values);

// Renders TheComposition() and writes it at `path`, replacing a file of that name. The
// error names the file and the reason.
platform::Result<void> RenderToFile(OutputProfile profile, const std::string& path);
platform::Result<void> RenderToFile(const model::Composition& composition, OutputProfile profile,
                                    const std::string& path);
// The same for a composition given up to the render (a one-shot render, as quillory-render
// makes): once the picture is drawn, the composition's images are released
// (model::ReleaseImages) and what the renderer keeps is forgotten, before the encoder makes
// its own copy of the picture. At high resolution that lowers the peak memory by about a
// sixth. The file is byte for byte the one the overloads above write.
platform::Result<void> RenderToFile(model::Composition&& composition, OutputProfile profile, const std::string& path);

// The matte, photo and frame of `composition` drawn into `target` as an output draws them:
// in bands of rows on all cores, with the photo and frame reduced once to the pixels of
// `target` they cover and kept as for the outputs (so a print after a save reduces nothing
// again). `mapping` places the scale's units on the target's pixels; captions are not drawn.
void DrawPictureLayers(imaging::Image& target, const model::Composition& composition, const model::DrawingScale& scale,
                       const imaging::UnitMapping& mapping);

// Does ahead, on this thread, the part of a render of `composition` with `profile` that needs
// neither photo nor frame: loads the captions' fonts at the output's sizes and shapes their
// texts, and makes the output bitmap with its memory taken from the kernel. A render that
// follows on this thread then finds them ready (the fonts of a thread are its own) and makes
// the same picture. For a caller that waits for decodes anyway, as
// quillory-render does while its photo decodes.
void PrepareRender(const model::Composition& composition, OutputProfile profile);

// For renders on several threads at once (quillory-render's batch framing): `composition`
// rendered with the profile and encoded, the bytes RenderToFile would write, drawn with a
// memory of this call's own instead of what is kept between renders. The composition's images
// are only read, so several renders may draw from images shared between their compositions.
platform::Result<platform::Bytes> RenderToBytes(const model::Composition& composition, OutputProfile profile);

// The longest the photo can be in the output of `profile`, whatever its proportions: its long
// side is at most the longer canvas side times photoScale, times the profile's scale. A photo
// decoded shrunk to no less gives the renderer every pixel it draws. 1 when nothing is drawn.
int PhotoLongSideOnOutput(const model::Composition& composition, OutputProfile profile);

// Drops the reduced copies and the output bitmap kept between renders (memory only; no
// result depends on them).
void ForgetRenderCaches();

}  // namespace output

// Image encoders by MIME type: "image/bmp", "image/jpeg" (quality 0-100) and "image/png".
// Saving encodes into memory first and then replaces the file in one rename, so a failed
// save never leaves a partly written file under the chosen name.
#pragma once

#include <optional>
#include <string>

#include "imaging/image.h"
#include "platform/files.h"
#include "platform/result.h"

namespace imaging {

// Index of the first encoder whose MIME type equals `mimeType` exactly, or -1.
int FindEncoder(const std::string& mimeType);
// The MIME type of an encoder index, "" for an unknown index.
std::string EncoderMimeType(int encoder);

// How hard PNG is compressed: Smallest for files kept and shown (deflate level 6), Quick for
// small pictures made in numbers, such as thumbnails (one fixed row filter and the quickest
// deflate, in a small part of the time). The pixels are the same either way.
enum class PngEffort { Smallest, Quick };

// Quality applies to JPEG only; without one JPEG uses 75. BMP is written as 24 bits
// without alpha, PNG with alpha.
platform::Result<platform::Bytes> EncodeImage(const Image& image, int encoder, std::optional<int> quality,
                                              PngEffort effort = PngEffort::Smallest);
platform::Result<void> SaveImage(const Image& image, const std::string& path, int encoder, std::optional<int> quality);

// Keeps the image's JPEG coding at `quality` with its pixels, so that a page description it
// is drawn on (a PDF, PostScript or SVG printer page) holds those bytes instead of the pixels
// themselves: a printed photo stays a few megabytes. Windows and images it is drawn on are
// unaffected. Meant for opaque images, as the coding has no alpha; drawing on the image
// afterwards lets the coding go.
platform::Result<void> KeepJpegCoding(Image& image, int quality);

}  // namespace imaging

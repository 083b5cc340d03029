// Any bytes as a PNG file, each chunk's checksum made right first so that the changes reach
// the chunks and the compressed picture data. Whatever the one-piece path takes, gdk-pixbuf
// must read too, with the same pixels; whatever it declines must still decode or fail cleanly. A
// thumbnail decoded row by row must be the whole picture's thumbnail, or fail as it does.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/image.h"
#include "imaging/imaging_internal.h"
#include "unit/imaging/pixbuf_reference.h"

namespace {

// Pictures over this many pixels are skipped: they only make each run slower.
constexpr std::uint64_t PixelLimit = 1 << 20;

// Rewrites the checksum of every whole chunk; false when the header declares a larger picture
// than the limit.
bool MendChecksums(std::vector<std::uint8_t>& bytes) {
    auto read32 = [&bytes](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        std::uint32_t length = read32(at);
        if (length > bytes.size() - at - 12) break;
        if (std::memcmp(&bytes[at + 4], "IHDR", 4) == 0 && length >= 8 &&
            std::uint64_t{read32(at + 8)} * read32(at + 12) > PixelLimit) {
            return false;
        }
        std::uint32_t sum = static_cast<std::uint32_t>(crc32(0, &bytes[at + 4], length + 4));
        for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
        at += std::size_t{length} + 12;
    }
    return true;
}

// The surface's pixels against gdk-pixbuf's reading of the same bytes; aborts (a finding) on
// any difference or when gdk-pixbuf refuses the file.
void CompareWithGdkPixbuf(const std::vector<std::uint8_t>& bytes, cairo_surface_t* surface) {
    fixtures::ReferencePicture expected = fixtures::ReadWithGdkPixbuf(bytes);
    if (!expected.read || expected.width != cairo_image_surface_get_width(surface) ||
        expected.height != cairo_image_surface_get_height(surface)) {
        std::abort();
    }
    const std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            std::uint32_t got;
            std::memcpy(&got, pixels + y * stride + x * 4, 4);
            if (got != expected.pixels[static_cast<std::size_t>(y) * expected.width + x]) std::abort();
        }
    }
}

bool SamePixels(const imaging::Image& a, const imaging::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!MendChecksums(bytes)) return 0;
    if (cairo_surface_t* surface = imaging::DecodePngInOnePiece(bytes.data(), bytes.size())) {
        CompareWithGdkPixbuf(bytes, surface);
        cairo_surface_destroy(surface);
    }
    platform::Result<imaging::Image> decoded = imaging::Image::DecodeMemory(bytes.data(), bytes.size());
    if (!decoded.Ok() && decoded.ErrorMessage().empty()) std::abort();  // a failure must say why
    // A thumbnail decoded row by row ends as the whole picture's does, with its pixels.
    static imaging::DecodeScratch scratch;
    const int width = decoded.Ok() ? decoded.Value().Width() : 50;
    const int height = decoded.Ok() ? decoded.Value().Height() : 50;
    platform::Result<imaging::Image> thumbnail = imaging::DecodeThumbnailOfArea(
        bytes.data(), bytes.size(), 1, 0, width - 1, height, 1 + width % 37, 1 + height % 23, scratch);
    if (thumbnail.Ok() != decoded.Ok()) std::abort();
    if (!decoded.Ok()) {
        if (thumbnail.ErrorMessage() != decoded.ErrorMessage()) std::abort();
        return 0;
    }
    const imaging::Image expected =
        decoded.Value().ThumbnailOfArea(1, 0, width - 1, height, 1 + width % 37, 1 + height % 23);
    if (!SamePixels(thumbnail.Value(), expected)) std::abort();
    return 0;
}

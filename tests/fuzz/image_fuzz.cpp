// Any bytes as a picture through the imaging layer's one decoding entry point, from memory (a
// pack's entry) and from a file (a photo): every format the program reads (JPEG, PNG, BMP,
// TIFF) and everything it must refuse. A decode must never crash or leak, a failure must say
// why, and the two sources must agree: the same refusal or the same picture, pixel for pixel.
// A picture that decodes is decoded shrunk too.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/image.h"

namespace {

// Inputs whose decoding would take more than this are skipped: they only make runs slower.
constexpr std::uint64_t MemoryLimit = 64u << 20;

const std::string& TemporaryFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/quillory-image-fuzz-XXXXXX";
        const int file = mkstemp(pattern);
        if (file < 0) std::abort();
        close(file);
        return std::string(pattern);
    }();
    return path;
}

bool SamePixels(const imaging::Image& a, const imaging::Image& b) {
    const imaging::Image::PixelView left = a.ReadPixels();
    const imaging::Image::PixelView right = b.ReadPixels();
    if (left.width != right.width || left.height != right.height) return false;
    for (int y = 0; y < left.height; ++y) {
        if (std::memcmp(left.data + static_cast<std::ptrdiff_t>(y) * left.stride,
                        right.data + static_cast<std::ptrdiff_t>(y) * right.stride,
                        static_cast<std::size_t>(left.width) * 4) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const imaging::PictureHeader header = imaging::ReadPictureHeader(data, size);
    if (imaging::DecodeMemoryEstimate(data, size) > MemoryLimit) return 0;
    (void)header;

    platform::Result<imaging::Image> fromMemory = imaging::Image::DecodeMemory(data, size);
    if (!fromMemory.Ok() && fromMemory.ErrorMessage().empty()) std::abort();  // a failure must say why
    if (fromMemory.Ok() && (fromMemory.Value().Width() <= 0 || fromMemory.Value().Height() <= 0)) std::abort();

    std::FILE* file = std::fopen(TemporaryFile().c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    platform::Result<imaging::Image> fromFile = imaging::Image::DecodeFile(TemporaryFile());
    if (fromFile.Ok() != fromMemory.Ok()) std::abort();
    if (fromFile.Ok() && !SamePixels(fromFile.Value(), fromMemory.Value())) std::abort();

    // Shrunk, as photos are decoded for a render (a JPEG then through its scaled IDCT, and a
    // JPEG with restart markers in pieces on several threads): a picture no larger than the
    // full one, or a failure that says why.
    if (fromMemory.Ok()) {
        const imaging::Image& full = fromMemory.Value();
        const int longSide = std::max(full.Width(), full.Height());
        for (int divisor : {2, 8}) {
            platform::Result<imaging::Image> shrunk =
                imaging::Image::DecodeFileShrunk(TemporaryFile(), std::max(1, longSide / divisor));
            if (!shrunk.Ok() && shrunk.ErrorMessage().empty()) std::abort();
            if (shrunk.Ok() && (shrunk.Value().Width() > full.Width() || shrunk.Value().Height() > full.Height() ||
                                shrunk.Value().Width() <= 0 || shrunk.Value().Height() <= 0)) {
                std::abort();
            }
        }
    }
    return 0;
}

// Encoders: JPEG on libjpeg in bands on all cores (jpeg_writer.cpp), BMP here, PNG over
// gdk-pixbuf's saver (and a quick PNG for thumbnails here). The premultiplied image is turned
// back into straight RGB(A), encoded into memory, and only then written, through the replacing
// write, so a failed encode or write never leaves a partial file under the real name.
#include "imaging/encoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "imaging/imaging_internal.h"

namespace imaging {

namespace {

struct Encoder {
    const char* mimeType;
    const char* saverName;  // gdk-pixbuf's name for the format
    bool keepsAlpha;
};

constexpr Encoder Encoders[] = {
    {"image/bmp", "bmp", false},
    {"image/jpeg", "jpeg", false},
    {"image/png", "png", true},
};

constexpr int DefaultJpegQuality = 75;

// A row of premultiplied pixels as straight R, G, B (and A) bytes. Without alpha the straight
// colour stands as it is, as when alpha is dropped.
void StraightRow(const std::uint32_t* row, std::uint8_t* target, int width, bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    for (int x = 0; x < width; ++x, target += channels) {
        std::uint32_t pixel = Unpremultiply(row[x]);
        target[0] = static_cast<std::uint8_t>(pixel >> 16);
        target[1] = static_cast<std::uint8_t>(pixel >> 8);
        target[2] = static_cast<std::uint8_t>(pixel);
        if (withAlpha) target[3] = static_cast<std::uint8_t>(pixel >> 24);
    }
}

GdkPixbuf* StraightPixbuf(const Image& image, bool withAlpha) {
    cairo_surface_t* surface = SurfaceOf(image);
    int width = image.Width();
    int height = image.Height();
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, width, height);
    if (pixbuf == nullptr) return nullptr;
    cairo_surface_flush(surface);
    const std::uint8_t* in = cairo_image_surface_get_data(surface);
    int inStride = cairo_image_surface_get_stride(surface);
    guint8* out = gdk_pixbuf_get_pixels(pixbuf);
    int outStride = gdk_pixbuf_get_rowstride(pixbuf);
    ForEachRowBand(height, PixelLoopBands(width), [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            StraightRow(reinterpret_cast<const std::uint32_t*>(in + static_cast<std::ptrdiff_t>(y) * inStride),
                        out + static_cast<std::ptrdiff_t>(y) * outStride, width, withAlpha);
        }
    });
    return pixbuf;
}

// A 24-bit BMP (BITMAPINFOHEADER, rows bottom-up, blue-green-red), alpha dropped from the
// straight colour. Written here rather than by gdk-pixbuf's saver, whose rows take their
// padding from whatever memory follows the pixels: the same picture must be the same file.
platform::Result<platform::Bytes> EncodeBmp(const Image& image) {
    const int width = image.Width();
    const int height = image.Height();
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(height);
    constexpr std::size_t HeaderBytes = 54;
    if (pixelBytes > 0xFFFFFFFFu - HeaderBytes) return platform::Fail("The picture is too large for a BMP file.");
    platform::Bytes bytes;
    try {
        bytes.assign(HeaderBytes + pixelBytes, 0);
    } catch (const std::bad_alloc&) {
        return platform::Fail("There is not enough memory to encode the picture.");
    }
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(HeaderBytes + pixelBytes));
    put32(10, HeaderBytes);
    put32(14, 40);  // the info header's size
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));  // positive: bottom-up
    bytes[26] = 1;                                  // planes
    bytes[28] = 24;                                 // bits per pixel
    put32(34, static_cast<std::uint32_t>(pixelBytes));

    const Image::PixelView pixels = image.ReadPixels();
    std::uint8_t* out = bytes.data() + HeaderBytes;
    ForEachRowBand(height, PixelLoopBands(width), [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
            std::uint8_t* target = out + static_cast<std::size_t>(height - 1 - y) * rowBytes;
            for (int x = 0; x < width; ++x, target += 3) {
                const std::uint32_t pixel = Unpremultiply(row[x]);
                target[0] = static_cast<std::uint8_t>(pixel);
                target[1] = static_cast<std::uint8_t>(pixel >> 8);
                target[2] = static_cast<std::uint8_t>(pixel >> 16);
            }
        }
    });
    return bytes;
}

// A PNG of straight RGBA written here, for small pictures made in numbers: every row with the
// Sub filter, deflated at libdeflate's quickest level. The same straight pixels as through
// gdk-pixbuf's saver, without its trial of every filter on every row and its slower deflate.
platform::Result<platform::Bytes> EncodeQuickPng(const Image& image) {
    const int width = image.Width();
    const int height = image.Height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 + 1;
    std::vector<std::uint8_t> filtered;
    platform::Bytes bytes;
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(1), libdeflate_free_compressor);
    if (compressor == nullptr) return platform::Fail("There is not enough memory to encode the picture.");
    try {
        filtered.resize(rowBytes * static_cast<std::size_t>(height));
        bytes.resize(8 + 25 + 12 + libdeflate_zlib_compress_bound(compressor.get(), filtered.size()) + 12);
    } catch (const std::bad_alloc&) {
        return platform::Fail("There is not enough memory to encode the picture.");
    }
    const Image::PixelView pixels = image.ReadPixels();
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride);
        std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * rowBytes;
        out[0] = 1;  // Sub: each byte less the one a pixel to its left, from the right end back
        StraightRow(row, out + 1, width, true);
        for (std::size_t i = rowBytes - 1; i > 4; --i) out[i] = static_cast<std::uint8_t>(out[i] - out[i - 4]);
    }
    std::size_t at = 0;
    const auto put = [&](const void* data, std::size_t size) {
        std::memcpy(bytes.data() + at, data, size);
        at += size;
    };
    const auto put32 = [&](std::uint32_t value) {
        const std::uint8_t big[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                     static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
        put(big, 4);
    };
    // A chunk around `length` bytes of data already placed at `at + 8`: its length and type
    // before them, its checksum after.
    const auto chunk = [&](const char* type, std::size_t length) {
        put32(static_cast<std::uint32_t>(length));
        put(type, 4);
        const std::uint8_t* typeAt = bytes.data() + at - 4;
        at += length;
        put32(libdeflate_crc32(0, typeAt, length + 4));
    };
    put("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA; compression, filter method and interlacing all 0
    std::memcpy(bytes.data() + at + 8, header, sizeof header);
    chunk("IHDR", sizeof header);
    const std::size_t compressed = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                                            bytes.data() + at + 8, bytes.size() - at - 8 - 4 - 12);
    if (compressed == 0) return platform::Fail("The picture could not be compressed.");
    chunk("IDAT", compressed);
    chunk("IEND", 0);
    bytes.resize(at);
    return bytes;
}

}  // namespace

int FindEncoder(const std::string& mimeType) {
    for (int i = 0; i < static_cast<int>(std::size(Encoders)); ++i) {
        if (mimeType == Encoders[i].mimeType) return i;
    }
    return -1;
}

std::string EncoderMimeType(int encoder) {
    if (encoder < 0 || encoder >= static_cast<int>(std::size(Encoders))) return "";
    return Encoders[encoder].mimeType;
}

platform::Result<platform::Bytes> EncodeImage(const Image& image, int encoder, std::optional<int> quality,
                                              PngEffort effort) {
    if (encoder < 0 || encoder >= static_cast<int>(std::size(Encoders))) {
        return platform::Fail("There is no image encoder number " + std::to_string(encoder) + ".");
    }
    if (image.Empty()) return platform::Fail("There is no picture to encode.");
    const Encoder& chosen = Encoders[encoder];
    if (std::strcmp(chosen.saverName, "jpeg") == 0) return EncodeJpeg(image, quality.value_or(DefaultJpegQuality));
    if (std::strcmp(chosen.saverName, "bmp") == 0) return EncodeBmp(image);
    if (std::strcmp(chosen.saverName, "png") == 0 && effort == PngEffort::Quick) return EncodeQuickPng(image);
    GdkPixbuf* pixbuf = StraightPixbuf(image, chosen.keepsAlpha);
    if (pixbuf == nullptr) return platform::Fail("There is not enough memory to encode the picture.");

    char* keys[] = {nullptr, nullptr};
    char* values[] = {nullptr, nullptr};
    if (std::strcmp(chosen.saverName, "png") == 0 && effort == PngEffort::Quick) {
        keys[0] = const_cast<char*>("compression");
        values[0] = const_cast<char*>("1");
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &size, chosen.saverName, keys, values, &error);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string reason = error != nullptr ? error->message : "the encoder failed";
        g_clear_error(&error);
        g_free(buffer);
        return platform::Fail(std::string("The picture could not be encoded as ") + chosen.mimeType + ": " + reason +
                              ".");
    }
    platform::Bytes bytes(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

platform::Result<void> SaveImage(const Image& image, const std::string& path, int encoder, std::optional<int> quality) {
    platform::Result<platform::Bytes> encoded = EncodeImage(image, encoder, quality);
    if (!encoded) return platform::Fail(encoded.ErrorMessage());
    return platform::WriteFileReplacing(path, encoded.Value());
}

platform::Result<void> KeepJpegCoding(Image& image, int quality) {
    platform::Result<platform::Bytes> encoded = EncodeImage(image, FindEncoder("image/jpeg"), quality);
    if (!encoded) return platform::Fail(encoded.ErrorMessage());
    const platform::Bytes& bytes = encoded.Value();
    // The coding describes these pixels alone, so a shared image gets its own first.
    cairo_surface_t* surface = SurfaceForChange(image);
    if (surface == nullptr) return platform::Fail("There is not enough memory to keep the picture's JPEG coding.");
    auto* coding = static_cast<unsigned char*>(g_memdup2(bytes.data(), bytes.size()));
    // The surface owns the copy from here on and frees it with itself or with its next coding.
    cairo_status_t status =
        cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, coding, bytes.size(), g_free, coding);
    if (status != CAIRO_STATUS_SUCCESS) {
        g_free(coding);
        return platform::Fail(std::string("The picture's JPEG coding could not be kept: ") +
                              cairo_status_to_string(status) + ".");
    }
    return platform::Result<void>::Success();
}

}  // namespace imaging

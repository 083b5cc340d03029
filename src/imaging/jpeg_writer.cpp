// The JPEG encoder, on libjpeg directly and on all cores. A picture taller than one band is
// cut into bands of BandRows rows (a whole number of MCU rows, the bands depending on the
// picture's height alone); each band is compressed on its own as a JPEG with the settings of
// the one-pass encode (libjpeg's defaults, 4:2:0, the quality's standard tables, standard
// Huffman tables), and the bands' entropy-coded data are joined with restart markers under
// the first band's headers, whose height is made the whole picture's and whose restart
// interval is one band. A decoder resets its DC prediction at every restart marker, as each
// band's encoder started from zero, so the file is exactly the one a single encoder makes
// with that restart interval, and its pixels those of the encode without restarts.

// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/imaging_internal.h"

namespace imaging {

namespace {

// Rows of one band: 8 MCU rows of 16. Enough work to be worth a thread, and small enough to
// spread an output of 2550 rows over 20 bands.
constexpr int BandRows = 128;
constexpr int McuSide = 16;  // 4:2:0 sampling: an MCU is 16 x 16 pixels

struct ErrorExit {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void LeaveCompression(j_common_ptr common) {
    auto* exit = reinterpret_cast<ErrorExit*>(common->err);
    common->err->format_message(common, exit->message);
    std::longjmp(exit->jump, 1);
}

void KeepWarningsQuiet(j_common_ptr, int) {}

// One band as a JPEG of its own.
struct BandCoding {
    unsigned char* bytes = nullptr;  // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
    bool done = false;
    char message[JMSG_LENGTH_MAX] = {};

    BandCoding() = default;
    BandCoding(const BandCoding&) = delete;
    BandCoding& operator=(const BandCoding&) = delete;
    ~BandCoding() { std::free(bytes); }
};

// Compresses `rows` rows of premultiplied ARGB32 pixels from `pixels` into `coding`, using
// `straight` (3 bytes a pixel of one row) for the rows as libjpeg takes them. Only plain data
// lives in this frame, since an error leaves it by longjmp.
void CompressRows(const std::uint8_t* pixels, int stride, int width, int rows, int quality, unsigned restartInterval,
                  std::uint8_t* straight, BandCoding& coding) {
    jpeg_compress_struct compressor;
    ErrorExit errors;
    compressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveCompression;
    errors.manager.emit_message = KeepWarningsQuiet;
    if (setjmp(errors.jump)) {
        std::memcpy(coding.message, errors.message, sizeof coding.message);
        jpeg_destroy_compress(&compressor);
        return;
    }
    jpeg_create_compress(&compressor);
    jpeg_mem_dest(&compressor, &coding.bytes, &coding.size);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(rows);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    compressor.restart_interval = restartInterval;
    jpeg_start_compress(&compressor, TRUE);
    for (int y = 0; y < rows; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = straight;
        for (int x = 0; x < width; ++x, out += 3) {
            // A translucent pixel keeps its straight colour, as when alpha is dropped.
            const std::uint32_t pixel = Unpremultiply(row[x]);
            out[0] = static_cast<std::uint8_t>(pixel >> 16);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel);
        }
        JSAMPROW samples = straight;
        jpeg_write_scanlines(&compressor, &samples, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    coding.done = true;
}

// Where the entropy-coded data of a JPEG that libjpeg wrote begins (just after its SOS
// segment), or 0 when the markers are not as libjpeg writes them. The data run to the EOI
// marker in the last two bytes.
std::size_t ScanStart(const unsigned char* bytes, std::size_t size) {
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
    std::size_t at = 2;
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const unsigned marker = bytes[at + 1];
        const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size) return 0;
        at += 2 + length;
        if (marker == 0xDA) return at;
    }
    return 0;
}

// Sets the height in the SOF0 segment of headers that libjpeg wrote.
bool SetFrameHeight(std::uint8_t* headers, std::size_t size, int height) {
    std::size_t at = 2;
    while (at + 9 <= size && headers[at] == 0xFF) {
        const std::size_t length = (std::size_t{headers[at + 2]} << 8) | headers[at + 3];
        if (headers[at + 1] == 0xC0) {
            headers[at + 5] = static_cast<std::uint8_t>(height >> 8);
            headers[at + 6] = static_cast<std::uint8_t>(height);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

platform::Result<platform::Bytes> Joined(std::vector<BandCoding>& bands, int height) {
    const BandCoding& first = bands.front();
    const std::size_t headerEnd = ScanStart(first.bytes, first.size);
    if (headerEnd == 0) return platform::Fail("The JPEG encoder wrote markers that cannot be joined.");
    std::size_t total = headerEnd;
    for (const BandCoding& band : bands) total += band.size + 2;
    platform::Bytes joined;
    joined.reserve(total);
    joined.insert(joined.end(), first.bytes, first.bytes + headerEnd);
    if (!SetFrameHeight(joined.data(), joined.size(), height)) {
        return platform::Fail("The JPEG encoder wrote no frame header.");
    }
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const BandCoding& band = bands[i];
        const std::size_t start = i == 0 ? headerEnd : ScanStart(band.bytes, band.size);
        if (start == 0 || band.size < start + 2)
            return platform::Fail("The JPEG encoder wrote a band that cannot be joined.");
        if (i > 0) {
            joined.push_back(0xFF);
            joined.push_back(static_cast<std::uint8_t>(0xD0 + (i - 1) % 8));  // RST0 .. RST7 in turn
        }
        joined.insert(joined.end(), band.bytes + start, band.bytes + band.size - 2);
    }
    joined.push_back(0xFF);
    joined.push_back(0xD9);
    return joined;
}

}  // namespace

platform::Result<platform::Bytes> EncodeJpeg(const Image& image, int quality) {
    cairo_surface_t* surface = SurfaceOf(image);
    if (surface == nullptr) return platform::Fail("There is no picture to encode.");
    const int width = image.Width();
    const int height = image.Height();
    cairo_surface_flush(surface);
    const std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);

    const int bandCount = (height + BandRows - 1) / BandRows;
    // One band restarts nothing; more restart at every band, BandRows / 16 rows of MCUs.
    const unsigned mcusAcross = static_cast<unsigned>((width + McuSide - 1) / McuSide);
    const unsigned restartInterval = bandCount > 1 ? mcusAcross * (BandRows / McuSide) : 0;
    std::vector<BandCoding> bands(static_cast<std::size_t>(bandCount));
    const RowBands cut{.rowsPerBand = BandRows, .rowCost = std::int64_t{width}, .workPerThread = 1 << 19};
    ForEachRowBand(height, cut, [&](int first, int end) {
        std::vector<std::uint8_t> straight(static_cast<std::size_t>(width) * 3);
        CompressRows(pixels + static_cast<std::ptrdiff_t>(first) * stride, stride, width, end - first,
                     std::clamp(quality, 0, 100), restartInterval, straight.data(),
                     bands[static_cast<std::size_t>(first / BandRows)]);
    });
    for (const BandCoding& band : bands) {
        if (!band.done) {
            return platform::Fail(std::string("The picture could not be encoded as image/jpeg: ") +
                                  (band.message[0] != 0 ? band.message : "the encoder failed") + ".");
        }
    }
    return Joined(bands, height);
}

}  // namespace imaging

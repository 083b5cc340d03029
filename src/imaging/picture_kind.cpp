// What an encoded picture is, told from its first bytes alone: the four formats the program
// reads (JPEG, PNG, BMP and TIFF), each by its signature, and nothing else. The orientation a
// camera records in a TIFF structure (a JPEG's Exif block is one), read within the bytes
// given, in either byte order, and the placement of decoded pixels in the upright picture.
#include <algorithm>
#include <cstring>

#include "imaging/imaging_internal.h"

namespace imaging {

PictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t Png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return PictureFormat::Jpeg;
    if (size >= sizeof Png && std::memcmp(data, Png, sizeof Png) == 0) return PictureFormat::Png;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return PictureFormat::Bmp;
    if (size >= 4 && ((std::memcmp(data, "II*\0", 4) == 0) || std::memcmp(data, "MM\0*", 4) == 0)) {
        return PictureFormat::Tiff;
    }
    return PictureFormat::Unknown;
}

int ReadTiffOrientation(const std::uint8_t* tiff, std::size_t size) {
    if (tiff == nullptr || size < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!little && !big) return 1;
    // Every field is read only after its bytes are known to lie inside the block.
    auto u16 = [&](std::size_t at) -> unsigned {
        return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? std::uint32_t{tiff[at]} | std::uint32_t{tiff[at + 1]} << 8 | std::uint32_t{tiff[at + 2]} << 16 |
                            std::uint32_t{tiff[at + 3]} << 24
                      : std::uint32_t{tiff[at]} << 24 | std::uint32_t{tiff[at + 1]} << 16 |
                            std::uint32_t{tiff[at + 2]} << 8 | std::uint32_t{tiff[at + 3]};
    };
    if (u16(2) != 42) return 1;
    const std::uint32_t directory = u32(4);
    if (directory > size - 2) return 1;
    const unsigned count = u16(directory);
    constexpr unsigned OrientationTag = 0x0112;
    constexpr unsigned ShortType = 3;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t{directory} + 2 + std::size_t{i} * 12;
        if (entry + 12 > size) return 1;
        if (u16(entry) != OrientationTag) continue;
        if (u16(entry + 2) != ShortType || u32(entry + 4) < 1) return 1;
        const unsigned value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

int ReadExifOrientation(const std::uint8_t* block, std::size_t size) {
    static constexpr std::uint8_t ExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (block == nullptr || size < sizeof ExifHeader || std::memcmp(block, ExifHeader, sizeof ExifHeader) != 0) {
        return 1;
    }
    return ReadTiffOrientation(block + sizeof ExifHeader, size - sizeof ExifHeader);
}

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

void PlaceOrientedRow(std::uint8_t* target, int targetStride, int orientation, int storedWidth, int storedHeight,
                      int storedRow, const std::uint32_t* pixels) {
    const int w = storedWidth;
    const int h = storedHeight;
    const int y = storedRow;
    auto at = [&](int x, int row) {
        return reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(row) * targetStride) + x;
    };
    switch (orientation) {
    case 2: {
        std::uint32_t* out = at(0, y);
        for (int x = 0; x < w; ++x) out[w - 1 - x] = pixels[x];
        return;
    }
    case 3: {
        std::uint32_t* out = at(0, h - 1 - y);
        for (int x = 0; x < w; ++x) out[w - 1 - x] = pixels[x];
        return;
    }
    case 4: std::memcpy(at(0, h - 1 - y), pixels, static_cast<std::size_t>(w) * 4); return;
    // A stored row becomes a column of the upright picture.
    case 5:
        for (int x = 0; x < w; ++x) *at(y, x) = pixels[x];
        return;
    case 6:
        for (int x = 0; x < w; ++x) *at(h - 1 - y, x) = pixels[x];
        return;
    case 7:
        for (int x = 0; x < w; ++x) *at(h - 1 - y, w - 1 - x) = pixels[x];
        return;
    case 8:
        for (int x = 0; x < w; ++x) *at(y, w - 1 - x) = pixels[x];
        return;
    default: std::memcpy(at(0, y), pixels, static_cast<std::size_t>(w) * 4); return;
    }
}

}  // namespace imaging

namespace imaging {

namespace {

unsigned BigEndian16(const std::uint8_t* at) { return (at[0] << 8) | at[1]; }

// The stored size from a JPEG's frame header, found by walking its markers up to the first
// scan; 0 x 0 when the bytes end first.
void ReadJpegSize(const std::uint8_t* data, std::size_t size, PictureHeader& header) {
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return;
        const unsigned marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const unsigned length = BigEndian16(data + at + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > size) return;
            header.height = static_cast<int>(BigEndian16(data + at + 5));
            header.width = static_cast<int>(BigEndian16(data + at + 7));
            return;
        }
        if (marker == 0xDA || length < 2) return;  // a scan before any frame header: damaged
        if (marker == 0xE1 && header.orientation == 1) {
            const std::size_t end = std::min(size, at + 2 + length);
            header.orientation = ReadExifOrientation(data + at + 4, end - (at + 4));
        }
        at += 2 + length;
    }
}

void ReadBmpSize(const std::uint8_t* data, std::size_t size, PictureHeader& header) {
    if (size < 26) return;
    auto u32 = [data](std::size_t at) {
        return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16 |
               std::uint32_t{data[at + 3]} << 24;
    };
    if (u32(14) == 12) {  // the old core header: 16-bit sides
        header.width = data[18] | (data[19] << 8);
        header.height = data[20] | (data[21] << 8);
        return;
    }
    const auto width = static_cast<std::int32_t>(u32(18));
    const auto height = static_cast<std::int32_t>(u32(22));
    // A negative height is a picture stored top row first; either way it is that tall.
    header.width = width > 0 ? width : 0;
    header.height = height == INT32_MIN ? 0 : (height < 0 ? -height : height);
}

void ReadTiffSize(const std::uint8_t* tiff, std::size_t size, PictureHeader& header) {
    if (size < 8) return;
    const bool little = tiff[0] == 'I';
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const std::uint32_t directory = u32(4);
    if (directory > size - 2) return;
    const std::uint32_t count = u16(directory);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t{directory} + 2 + std::size_t{i} * 12;
        if (entry + 12 > size) return;
        const std::uint32_t tag = u16(entry);
        if (tag != 256 && tag != 257) continue;
        const std::uint32_t type = u16(entry + 2);
        const std::uint32_t value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
        const int side = value <= INT32_MAX ? static_cast<int>(value) : 0;
        (tag == 256 ? header.width : header.height) = side;
    }
}

}  // namespace

PictureHeader ReadPictureHeader(const std::uint8_t* data, std::size_t size) {
    PictureHeader header;
    if (data == nullptr) return header;
    header.format = DetectPictureFormat(data, size);
    switch (header.format) {
    case PictureFormat::Jpeg: ReadJpegSize(data, size, header); break;
    case PictureFormat::Png:
        if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
            auto u32 = [data](std::size_t at) {
                return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
                       std::uint32_t{data[at + 2]} << 8 | data[at + 3];
            };
            header.width = u32(16) <= INT32_MAX ? static_cast<int>(u32(16)) : 0;
            header.height = u32(20) <= INT32_MAX ? static_cast<int>(u32(20)) : 0;
        }
        break;
    case PictureFormat::Bmp: ReadBmpSize(data, size, header); break;
    case PictureFormat::Tiff:
        ReadTiffSize(data, size, header);
        header.orientation = ReadTiffOrientation(data, size);
        break;
    case PictureFormat::Unknown: break;
    }
    return header;
}

std::uint64_t DecodeMemoryEstimate(const std::uint8_t* data, std::size_t size) {
    const PictureHeader header = ReadPictureHeader(data, size);
    // Bytes per pixel at the peak, beside the surface's four: a progressive JPEG's
    // coefficients (up to six), a PNG's rows inflated apart (three), gdk-pixbuf's pixbuf
    // (four) and for TIFF libtiff's raster too (four more).
    std::uint64_t perPixel = 0;
    switch (header.format) {
    case PictureFormat::Jpeg: perPixel = 4 + 6; break;
    case PictureFormat::Png: perPixel = 4 + 4; break;
    case PictureFormat::Bmp: perPixel = 4 + 4; break;
    case PictureFormat::Tiff: perPixel = 4 + 8; break;
    case PictureFormat::Unknown: return size;
    }
    if (header.width == 0 || header.height == 0) {
        // The header does not say within these bytes: as large as a picture may be.
        return size + perPixel * static_cast<std::uint64_t>(MaximumImagePixels);
    }
    if (!SizeAcceptable(header.width, header.height)) return size;  // refused before decoding
    return size + perPixel * static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
}

}  // namespace imaging

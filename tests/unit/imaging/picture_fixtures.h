// Crafted pictures and inputs for the decoding tests of every layer: a JPEG written with
// libjpeg carrying an Exif orientation, a photo with a distinct colour in each corner, the
// special files a path may name instead of a picture, and a way to run a decode in a child
// process that reports how much memory it took and is killed if it hangs.
#pragma once

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fixtures {

// Big-endian TIFF structure as a JPEG's APP1 block: "Exif", two zeros, a header and one
// directory holding the orientation tag alone.
inline std::vector<std::uint8_t> ExifOrientationBlock(int orientation) {
    std::vector<std::uint8_t> block = {'E',  'x',
                                       'i',  'f',
                                       0,    0,
                                       'M',  'M',
                                       0,    42,
                                       0,    0,
                                       0,    8,  // header, IFD at 8
                                       0,    1,  // one entry
                                       0x01, 0x12,
                                       0,    3,
                                       0,    0,
                                       0,    1,  // orientation, SHORT, 1
                                       0,    static_cast<std::uint8_t>(orientation),
                                       0,    0,  // its value
                                       0,    0,
                                       0,    0};  // no next IFD
    return block;
}

// An opaque width x height JPEG (quality 95, 4:4:4) of colour(x, y) = 0xRRGGBB, with an Exif
// orientation block when orientation is above 0.
inline std::vector<std::uint8_t> WriteJpeg(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                           int orientation = 0) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    if (orientation > 0) {
        std::vector<std::uint8_t> block = ExifOrientationBlock(orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, block.data(), static_cast<unsigned>(block.size()));
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            row[3 * x] = static_cast<std::uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c);
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// An uncompressed 8-bit RGB TIFF, little-endian, of colour(x, y) = 0xRRGGBB, with its own
// orientation tag (1 to 8).
inline std::vector<std::uint8_t> WriteTiff(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                           int orientation) {
    std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&bytes](unsigned value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto put32 = [&](std::uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    constexpr unsigned Entries = 11;
    const std::uint32_t samplesAt = 8 + 2 + Entries * 12 + 4;
    const std::uint32_t pixelsAt = samplesAt + 6;
    const auto pixelBytes = static_cast<std::uint32_t>(width * height * 3);
    struct Entry {
        unsigned tag, type;
        std::uint32_t count, value;
    };
    const Entry entries[Entries] = {
        {256, 4, 1, static_cast<std::uint32_t>(width)},
        {257, 4, 1, static_cast<std::uint32_t>(height)},
        {258, 3, 3, samplesAt},  // 8 bits a sample, three samples
        {259, 3, 1, 1},          // no compression
        {262, 3, 1, 2},          // RGB
        {273, 4, 1, pixelsAt},
        {274, 3, 1, static_cast<std::uint32_t>(orientation)},
        {277, 3, 1, 3},
        {278, 4, 1, static_cast<std::uint32_t>(height)},
        {279, 4, 1, pixelBytes},
        {284, 3, 1, 1},
    };
    put16(Entries);
    for (const Entry& entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(entry.count);
        if (entry.type == 3 && entry.count == 1) {
            put16(entry.value);
            put16(0);
        } else {
            put32(entry.value);
        }
    }
    put32(0);
    for (int i = 0; i < 3; ++i) put16(8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            for (int shift : {16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(c >> shift));
        }
    }
    return bytes;
}

// The four corner colours of the corner photo, 0xRRGGBB.
constexpr std::uint32_t CornerRed = 0xE01010;
constexpr std::uint32_t CornerGreen = 0x10C010;
constexpr std::uint32_t CornerBlue = 0x1010E0;
constexpr std::uint32_t CornerYellow = 0xE0E010;

// A photo as stored, its quarters red (top left), green (top right), blue (bottom left) and
// yellow (bottom right), with the given orientation tag.
inline std::vector<std::uint8_t> CornerPhotoJpeg(int width, int height, int orientation) {
    return WriteJpeg(
        width, height,
        [width, height](int x, int y) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            return bottom ? (right ? CornerYellow : CornerBlue) : (right ? CornerGreen : CornerRed);
        },
        orientation);
}

// The same as an uncompressed TIFF carrying the orientation in its own tag.
inline std::vector<std::uint8_t> CornerPhotoTiff(int width, int height, int orientation) {
    return WriteTiff(
        width, height,
        [width, height](int x, int y) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            return bottom ? (right ? CornerYellow : CornerBlue) : (right ? CornerGreen : CornerRed);
        },
        orientation);
}

// True when the straight 0xAARRGGBB pixel is the corner colour within JPEG's loss.
inline bool IsCorner(std::uint32_t pixel, std::uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > 12) return false;
    }
    return true;
}

// A file of `size` bytes that holds no data: it costs nothing on disk, and reading it whole
// would cost its whole size in memory.
inline void WriteSparseFile(const std::string& path, std::uint64_t size) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::ftruncate(file, static_cast<off_t>(size)), 0);
    ::close(file);
}

// Under the address sanitizer freed memory is held back (quarantined) for a while, so a
// peak there says nothing of what the work itself held: peaks are only checked without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool PeakMemoryMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool PeakMemoryMeasurable = false;
#else
constexpr bool PeakMemoryMeasurable = true;
#endif
#else
constexpr bool PeakMemoryMeasurable = true;
#endif

// What a decode did in a child process: whether it ended within the time allowed, the
// message it gave (empty on success) and how much its peak memory grew, in KiB.
struct BoundedRun {
    bool ended = false;
    std::string message;
    long peakGrowthKiB = 0;
};

// Runs `work` in a forked child that is killed after `seconds`; the child's memory is its
// own, so its peak shows what the work took, whatever this process did before.
inline BoundedRun RunInChild(const std::function<std::string()>& work, unsigned seconds = 10) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(seconds);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const std::string message = work();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + message;
        ssize_t ignored = ::write(channel[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, buffer + got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    BoundedRun run;
    run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::size_t newline = report.find('\n');
    if (run.ended && newline != std::string::npos) {
        run.peakGrowthKiB = std::stol(report.substr(0, newline));
        run.message = report.substr(newline + 1);
    }
    return run;
}

}  // namespace fixtures

// PNG decoding: every kind gives exactly gdk-pixbuf's pixels, from memory and from a file;
// the common kind takes the one-piece path, and whatever that path is not sure of (a broken
// checksum, a filter PNG does not have, bytes after the compressed data, a small window)
// goes on to libpng and gdk-pixbuf, which decide as before.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/imaging_internal.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/imaging/pixbuf_reference.h"

namespace {

using fixtures::PatternColour;
using imaging::Image;

struct PngKind {
    const char* name;
    int colourType;  // PNG_COLOR_TYPE_*
    int bitDepth;
    bool transparentColour;  // a tRNS chunk: one palette entry / one grey / one RGB value transparent
    bool interlaced;
    bool inOnePiece;                // the common kind, decoded without libpng
    int filters = PNG_ALL_FILTERS;  // the row filters the encoder may choose from
    png_size_t dataChunkSize = 0;   // the most bytes in one IDAT chunk; 0: libpng's own
    bool alphaInRuns = false;       // runs of opaque, clear and partly clear pixels, as frame art has
    int width = 97;
    int height = 61;
};

void PrintTo(const PngKind& kind, std::ostream* out) { *out << kind.name; }

// Large enough (over 16 KiB of picture data in RGB) for libpng to write it with the full
// 32 KiB window, as it writes every picture but the smallest.
constexpr int Width = PngKind{}.width;
constexpr int Height = PngKind{}.height;

// A PNG of the kind, written with libpng: the pattern reduced to the kind's channels and
// depth, alpha varying across the picture, one colour made transparent through tRNS.
std::vector<std::uint8_t> EncodePngKind(const PngKind& kind) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << kind.name;
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kind.filters);
    if (kind.dataChunkSize > 0) png_set_compression_buffer_size(png, kind.dataChunkSize);
    png_set_IHDR(png, info, kind.width, kind.height, kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    int levels = 1 << std::min(kind.bitDepth, 8);
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(levels);
        for (int i = 0; i < levels; ++i) {
            std::uint32_t c = PatternColour(i, i * 3);
            palette[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
        }
        png_set_PLTE(png, info, palette.data(), levels);
        if (kind.transparentColour) {
            std::vector<png_byte> alpha(levels);
            for (int i = 0; i < levels; ++i) alpha[i] = static_cast<png_byte>(i * 255 / (levels - 1));
            png_set_tRNS(png, info, alpha.data(), levels, nullptr);
        }
    } else if (kind.transparentColour) {
        png_color_16 colour{};
        colour.gray = static_cast<png_uint_16>(levels - 1);
        colour.red = colour.green = colour.blue = static_cast<png_uint_16>(kind.bitDepth == 16 ? 0x1234 : 0x12);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    int channels = png_get_channels(png, info);
    int sampleBytes = kind.bitDepth == 16 ? 2 : 1;
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    int passes = kind.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < kind.height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < kind.width; ++x) {
                std::uint32_t c = PatternColour(x, y);
                unsigned samples[4] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF,
                                       static_cast<unsigned>(x * 11 + y * 13) & 0xFF};
                if (kind.alphaInRuns && (x / 9 + y) % 3 != 2) samples[3] = (x / 9 + y) % 3 == 0 ? 255 : 0;
                if (kind.transparentColour && kind.colourType == PNG_COLOR_TYPE_RGB && x == 5)
                    samples[0] = samples[1] = samples[2] = 0x12;
                if (kind.bitDepth < 8) {  // palette index or grey level packed into the byte
                    unsigned value = (c >> 8) % levels;
                    int bitsIn = x * kind.bitDepth;
                    row[bitsIn / 8] |= static_cast<png_byte>(value << (8 - kind.bitDepth - bitsIn % 8));
                    continue;
                }
                if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
                    row[x] = static_cast<png_byte>(samples[1]);
                    continue;
                }
                if (kind.colourType == PNG_COLOR_TYPE_GRAY || kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                    samples[1] = samples[3];  // the grey then its alpha
                    if (kind.transparentColour && x == 5) samples[0] = 255;
                }
                for (int channel = 0; channel < channels; ++channel) {
                    unsigned value = samples[channel];
                    png_byte* at = &row[(x * channels + channel) * sampleBytes];
                    at[0] = static_cast<png_byte>(value);
                    if (sampleBytes == 2) at[1] = static_cast<png_byte>(value * 7);  // low bits the decoder drops
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Every pixel of `decoded` is gdk-pixbuf's own decoding of `bytes`.
void ExpectGdkPixbufsPixels(const std::vector<std::uint8_t>& bytes, const Image& decoded, const std::string& what) {
    fixtures::ReferencePicture expected = fixtures::ReadWithGdkPixbuf(bytes);
    ASSERT_TRUE(expected.read) << what;
    ASSERT_EQ(decoded.Width(), expected.width) << what;
    ASSERT_EQ(decoded.Height(), expected.height) << what;
    const Image::PixelView pixels = decoded.ReadPixels();
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            std::uint32_t got;
            std::memcpy(&got, pixels.data + y * pixels.stride + x * 4, 4);
            std::uint32_t want = expected.pixels[static_cast<std::size_t>(y) * expected.width + x];
            ASSERT_EQ(got, want) << what << " at " << x << "," << y;
        }
    }
}

// Whether the one-piece path takes the bytes (and frees what it made).
bool TakenInOnePiece(const std::vector<std::uint8_t>& bytes) {
    cairo_surface_t* surface = imaging::DecodePngInOnePiece(bytes.data(), bytes.size());
    if (surface == nullptr) return false;
    cairo_surface_destroy(surface);
    return true;
}

class DecodeEachPngKind : public testing::TestWithParam<PngKind> {};

// Whatever the kind and whichever way it is decoded, it gives exactly gdk-pixbuf's pixels;
// the common kind (8-bit RGB and RGBA, any filter, data in one chunk or many) is decoded
// without libpng.
TEST_P(DecodeEachPngKind, GivesGdkPixbufsPixelsExactly) {
    std::vector<std::uint8_t> bytes = EncodePngKind(GetParam());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(TakenInOnePiece(bytes), GetParam().inOnePiece);
    fixtures::TempFolder folder;
    folder.Write("kind.png", bytes);
    platform::Result<Image> fromMemory = Image::DecodeMemory(bytes.data(), bytes.size());
    platform::Result<Image> fromFile = Image::DecodeFile(folder.File("kind.png"));
    for (platform::Result<Image>* decoded : {&fromMemory, &fromFile}) {
        ASSERT_TRUE(decoded->Ok()) << decoded->ErrorMessage();
        ExpectGdkPixbufsPixels(bytes, decoded->Value(), GetParam().name);
    }
}

// A thumbnail decoded row by row, without the whole picture, has exactly the pixels of the
// whole picture's thumbnail: shrunk, enlarged and at its own size, of areas clipped at each
// edge, one scratch reused for pictures of several sizes. An area outside gives nothing.
TEST_P(DecodeEachPngKind, ThumbnailsDecodedRowByRowAreThoseOfTheWholePicture) {
    const std::vector<std::uint8_t> bytes = EncodePngKind(GetParam());
    ASSERT_FALSE(bytes.empty());
    platform::Result<Image> whole = Image::DecodeMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(whole.Ok()) << whole.ErrorMessage();
    struct Request {
        int x, y, areaWidth, areaHeight, width, height;
    };
    const Request requests[] = {
        {0, 0, Width - 1, Height, 19, 12},  // as a group's index asks
        {0, 0, Width, Height, 40, 25},        {-5, 10, 200, 30, 13, 7}, {20, -3, 50, 90, 50, 64}, {3, 4, 10, 8, 37, 29},
        {0, 0, Width, Height, Width, Height}, {90, 50, 30, 30, 61, 5},  {Width, 0, 10, 10, 4, 4},
    };
    imaging::DecodeScratch scratch;
    for (const Request& r : requests) {
        const std::string what = std::string(GetParam().name) + " area " + std::to_string(r.x) + "," +
                                 std::to_string(r.y) + " " + std::to_string(r.areaWidth) + "x" +
                                 std::to_string(r.areaHeight) + " to " + std::to_string(r.width) + "x" +
                                 std::to_string(r.height);
        platform::Result<Image> thumbnail = imaging::DecodeThumbnailOfArea(
            bytes.data(), bytes.size(), r.x, r.y, r.areaWidth, r.areaHeight, r.width, r.height, scratch);
        ASSERT_TRUE(thumbnail.Ok()) << what << ": " << thumbnail.ErrorMessage();
        const Image expected = whole.Value().ThumbnailOfArea(r.x, r.y, r.areaWidth, r.areaHeight, r.width, r.height);
        EXPECT_EQ(thumbnail.Value().Empty(), expected.Empty()) << what;
        EXPECT_TRUE(fixtures::SamePixels(thumbnail.Value(), expected)) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DecodeEachPngKind,
    testing::Values(
        PngKind{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true},
        PngKind{"Rgba8FilterNone", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_FILTER_NONE},
        PngKind{"Rgba8FilterSub", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_FILTER_SUB},
        PngKind{"Rgba8FilterUp", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_FILTER_UP},
        PngKind{"Rgba8FilterAverage", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_FILTER_AVG},
        PngKind{"Rgba8FilterPaeth", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_FILTER_PAETH},
        PngKind{"Rgba8AlphaInRuns", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_ALL_FILTERS, 0, true},
        PngKind{"Rgba8ManyDataChunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_ALL_FILTERS, 100},
        PngKind{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, true},
        PngKind{"Rgb8FilterAverage", PNG_COLOR_TYPE_RGB, 8, false, false, true, PNG_FILTER_AVG},
        PngKind{"Rgb8FilterPaeth", PNG_COLOR_TYPE_RGB, 8, false, false, true, PNG_FILTER_PAETH},
        PngKind{"Rgba8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true, false},
        PngKind{"Rgba16Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true, false},
        PngKind{"Rgb8TransparentColour", PNG_COLOR_TYPE_RGB, 8, true, false, false},
        PngKind{"Rgb16", PNG_COLOR_TYPE_RGB, 16, false, false, false},
        PngKind{"Palette8Interlaced", PNG_COLOR_TYPE_PALETTE, 8, false, true, false},
        PngKind{"Palette4WithAlpha", PNG_COLOR_TYPE_PALETTE, 4, true, false, false},
        PngKind{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, false, false},
        PngKind{"Grey2TransparentInterlaced", PNG_COLOR_TYPE_GRAY, 2, true, true, false},
        PngKind{"Grey8TransparentColour", PNG_COLOR_TYPE_GRAY, 8, true, false, false},
        PngKind{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, false, false},
        PngKind{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false},
        PngKind{"GreyAlpha16Interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, true, false}),
    [](const testing::TestParamInfo<PngKind>& info) { return std::string(info.param.name); });

// Paeth rows are undone several at a time: runs of every length after the first row, and
// pictures one and two pixels wide, still give gdk-pixbuf's pixels, decoded whole or row by
// row (at the picture's own size, so that every row's pixels count).
TEST(PngDecode, PaethRowsInRunsOfAnyLengthGiveGdkPixbufsPixels) {
    const struct {
        int width, height;
    } sizes[] = {{97, 62}, {97, 63}, {97, 64}, {97, 65}, {1, 5003}, {2, 2602}};
    for (const auto& size : sizes) {
        PngKind kind{"Rgba8FilterPaeth", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true, PNG_FILTER_PAETH};
        kind.width = size.width;
        kind.height = size.height;
        const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::vector<std::uint8_t> bytes = EncodePngKind(kind);
        ASSERT_TRUE(TakenInOnePiece(bytes)) << what;
        platform::Result<Image> decoded = Image::DecodeMemory(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded.Ok()) << what << ": " << decoded.ErrorMessage();
        ExpectGdkPixbufsPixels(bytes, decoded.Value(), what);
        imaging::DecodeScratch scratch;
        platform::Result<Image> byRows = imaging::DecodeThumbnailOfArea(
            bytes.data(), bytes.size(), 0, 0, size.width, size.height, size.width, size.height, scratch);
        ASSERT_TRUE(byRows.Ok()) << what << ": " << byRows.ErrorMessage();
        EXPECT_TRUE(fixtures::SamePixels(byRows.Value(), decoded.Value().Thumbnail(size.width, size.height))) << what;
    }
}

// ----- Damaged and unusual files -----

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::vector<Chunk> SplitChunks(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                             (std::size_t{png[at + 2]} << 8) | png[at + 3];
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                          std::vector<std::uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length)});
        at += length + 12;
    }
    return chunks;
}

// The chunks as a PNG file, each with its right checksum.
std::vector<std::uint8_t> JoinChunks(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&png](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    for (const Chunk& chunk : chunks) {
        put32(static_cast<std::uint32_t>(chunk.data.size()));
        std::size_t typeAt = png.size();
        png.insert(png.end(), chunk.type.begin(), chunk.type.end());
        png.insert(png.end(), chunk.data.begin(), chunk.data.end());
        put32(static_cast<std::uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt))));
    }
    return png;
}

std::vector<std::uint8_t>& PictureData(std::vector<Chunk>& chunks) {
    for (Chunk& chunk : chunks) {
        if (chunk.type == "IDAT") return chunk.data;
    }
    throw std::logic_error("no picture data");
}

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> out(deflateBound(&stream, raw.size()));
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> Decompress(const std::vector<std::uint8_t>& compressed, std::size_t size) {
    std::vector<std::uint8_t> raw(size);
    uLongf length = size;
    EXPECT_EQ(uncompress(raw.data(), &length, compressed.data(), compressed.size()), Z_OK);
    return raw;
}

TEST(PngDecode, WhatTheOnePiecePathIsNotSureOfIsLeftToLibpngAndGdkPixbuf) {
    constexpr std::size_t RowBytes = Width * 4 + 1;  // RGBA and the filter byte
    constexpr std::size_t RawSize = RowBytes * Height;
    const std::vector<std::uint8_t> good =
        EncodePngKind(PngKind{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true});
    ASSERT_TRUE(TakenInOnePiece(good));

    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
        bool decodes;  // libpng reads it after all, with the same pixels as gdk-pixbuf
    };
    const Case cases[] = {
        {"a broken checksum",
         [&] {
             std::vector<std::uint8_t> png = good;
             png[png.size() - 13] ^= 0x01;  // the last byte of the picture data's checksum
             return png;
         },
         false},
        {"a filter PNG does not have",
         [&] {
             std::vector<Chunk> chunks = SplitChunks(good);
             std::vector<std::uint8_t> raw = Decompress(PictureData(chunks), RawSize);
             raw[3 * RowBytes] = 7;
             PictureData(chunks) = Compress(raw, 15);
             return JoinChunks(chunks);
         },
         false},
        {"bytes after the compressed data",
         [&] {
             std::vector<Chunk> chunks = SplitChunks(good);
             PictureData(chunks).insert(PictureData(chunks).end(), {1, 2, 3, 4});
             return JoinChunks(chunks);
         },
         true},
        {"a 512-byte window",
         [&] {
             std::vector<Chunk> chunks = SplitChunks(good);
             PictureData(chunks) = Compress(Decompress(PictureData(chunks), RawSize), 9);
             return JoinChunks(chunks);
         },
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = c.make();
        EXPECT_FALSE(TakenInOnePiece(bytes)) << c.name;
        platform::Result<Image> decoded = Image::DecodeMemory(bytes.data(), bytes.size());
        ASSERT_EQ(decoded.Ok(), c.decodes) << c.name << ": " << (decoded.Ok() ? "" : decoded.ErrorMessage());
        if (c.decodes) ExpectGdkPixbufsPixels(bytes, decoded.Value(), c.name);
        // A thumbnail decoded row by row (some rows may be out before the fault shows) ends
        // the same way.
        imaging::DecodeScratch scratch;
        platform::Result<Image> thumbnail =
            imaging::DecodeThumbnailOfArea(bytes.data(), bytes.size(), 0, 0, Width, Height, 30, 20, scratch);
        ASSERT_EQ(thumbnail.Ok(), c.decodes) << c.name;
        if (c.decodes) {
            EXPECT_TRUE(fixtures::SamePixels(thumbnail.Value(), decoded.Value().Thumbnail(30, 20))) << c.name;
        } else {
            EXPECT_EQ(thumbnail.ErrorMessage(), decoded.ErrorMessage()) << c.name;
        }
    }
}

}  // namespace

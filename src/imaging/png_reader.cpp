// PNG straight into a premultiplied ARGB32 surface, in two ways with the same pixels as
// through gdk-pixbuf (no gamma, no colour profile, premultiplied with SurfaceFromPixbuf's
// rounding):
// - The common kind, 8-bit RGB or RGBA without interlacing or a transparent colour, in one
//   piece: every chunk's checksum checked, the joined picture data inflated at once with
//   libdeflate (about twice zlib's speed), then each row unfiltered and premultiplied into
//   its place while it is still in the cache. Frames are all of this kind; the index of a
//   group decodes each of them, so this is where its time goes. For a thumbnail the rows are
//   handed over one by one instead (DecodePngRows), and no surface of the whole is made.
// - Everything else with libpng, row by row into the surface: the transformations are the
//   ones the gdk-pixbuf loader asks libpng for.
// The first declines anything it is not sure libpng would read the same way (and libpng then
// reads it); what libpng fails on is refused with libpng's reason. gdk-pixbuf never sees a
// PNG, so it is only ever the reference these pixels are held to by the tests.
#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/imaging_internal.h"

namespace imaging {

namespace {

constexpr char EndsEarly[] = "the file ends before the picture does";
// The most a chunk beside the picture data (text, a colour profile) may take in memory.
constexpr png_alloc_size_t MaximumSideChunkBytes = 8'000'000;

struct ReadState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    char failure[200] = {};  // libpng's reason (a plain buffer: nothing to destroy on its jump)
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    if (auto* state = static_cast<ReadState*>(png_get_error_ptr(png)); state != nullptr && message != nullptr) {
        std::snprintf(state->failure, sizeof state->failure, "%s", message);
    }
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (length > state->size - state->offset) png_error(png, EndsEarly);
    std::memcpy(data, state->data + state->offset, length);
    state->offset += length;
}

// A row of RGBA bytes as premultiplied native-endian ARGB32; `in` may be `out` itself (each
// pixel's four bytes are read before they are overwritten).
std::uint32_t PremultipliedPixel(const std::uint8_t* in) {
    const unsigned red = in[0];
    const unsigned green = in[1];
    const unsigned blue = in[2];
    const unsigned alpha = in[3];
    if (alpha == 255) return 0xFF000000u | (red << 16) | (green << 8) | blue;  // MultiplyByAlpha(v, 255) == v
    if (alpha == 0) return 0;                                                  // MultiplyByAlpha(v, 0) == 0
    return (alpha << 24) | (unsigned{MultiplyByAlpha(red, alpha)} << 16) |
           (unsigned{MultiplyByAlpha(green, alpha)} << 8) | MultiplyByAlpha(blue, alpha);
}

void PremultiplyRow(const std::uint8_t* in, std::uint8_t* row, int width) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time where all four are opaque (red and blue change places) or all four
    // clear, as most of a frame's pixels are; others one by one.
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i greenAndAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    for (; x + 4 <= width; x += 4, in += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));  // R, G, B, A bytes
        const __m128i alpha = _mm_and_si128(pixels, alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xFFFF) {
            const __m128i redAndBlue = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(pixels, lowByte), 16),
                                                    _mm_and_si128(_mm_srli_epi32(pixels, 16), lowByte));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_or_si128(_mm_and_si128(pixels, greenAndAlpha), redAndBlue));
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_setzero_si128());
        } else {
            for (int i = 0; i < 4; ++i) out[x + i] = PremultipliedPixel(in + 4 * i);
        }
    }
#endif
    for (; x < width; ++x, in += 4) out[x] = PremultipliedPixel(in);
}

// Everything libpng may jump out of lives in this function, which holds no object with a
// destructor; `surface` is volatile so its value survives the jump.
cairo_surface_t* ReadPng(png_structp png, png_infop info, ReadState& state) {
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (surface != nullptr) cairo_surface_destroy(surface);
        return nullptr;
    }
    png_set_read_fn(png, &state, OnPngRead);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    // Too large: refused, with its size, before anything is allocated (the callers look first).
    if (!SizeAcceptable(width, height)) png_error(png, "the picture is larger than Quillory can hold");

    // The gdk-pixbuf loader's transformations, in its conditions.
    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8) png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque pictures get their alpha byte from libpng, so every row reads as RGBA.
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        return nullptr;
    }

    surface = CreateSurface(static_cast<int>(width), static_cast<int>(height));
    if (surface == nullptr) return nullptr;
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            png_read_row(png, row, nullptr);
            PremultiplyRow(row, row, static_cast<int>(width));
        }
    } else {
        // Each pass fills in more of every row, so the rows are premultiplied after the last.
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, data + static_cast<std::ptrdiff_t>(y) * stride, nullptr);
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            PremultiplyRow(row, row, static_cast<int>(width));
        }
    }
    // The chunks after the picture are read (and their checksums checked) as gdk-pixbuf does.
    png_read_end(png, nullptr);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// ----- The common kind in one piece -----

std::uint32_t BigEndian32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

constexpr std::uint32_t ChunkType(const char (&name)[5]) {
    return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) | static_cast<std::uint8_t>(name[3]);
}

bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// What the chunks say, once every checksum has been checked: the picture's size and kind and
// where its compressed data lies (one piece, or several to be joined).
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;  // 3 (RGB) or 4 (RGBA)
    std::vector<std::pair<const std::uint8_t*, std::size_t>> pieces;
    std::size_t compressedSize = 0;
};

// False when the file is not one this path is sure of: any chunk libpng would refuse or use
// to change the pixels, or a checksum libpng would only warn about, sends the file to libpng.
// Other chunks beside the picture data (text, gamma, times) are skipped, as gdk-pixbuf's
// reading ignores them too.
bool ReadLayout(const std::uint8_t* data, std::size_t size, Layout& layout) {
    constexpr std::uint32_t Header = ChunkType("IHDR");
    constexpr std::uint32_t PictureData = ChunkType("IDAT");
    constexpr std::uint32_t End = ChunkType("IEND");
    constexpr std::uint32_t TransparentColour = ChunkType("tRNS");
    constexpr std::uint32_t LargestSideChunk = 8'000'000;  // libpng refuses longer chunks beside the picture data
    std::size_t at = 8;
    bool first = true;
    bool dataEnded = false;
    for (;;) {
        if (size - at < 12) return false;  // cut off
        const std::uint32_t length = BigEndian32(data + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = type + 4;
        for (int i = 0; i < 4; ++i) {
            if (!IsAsciiLetter(type[i])) return false;
        }
        if (libdeflate_crc32(0, type, std::size_t{length} + 4) != BigEndian32(body + length)) return false;
        const std::uint32_t kind = BigEndian32(type);
        if (first != (kind == Header)) return false;
        first = false;
        if (kind == Header) {
            if (length != 13) return false;
            layout.width = BigEndian32(body);
            layout.height = BigEndian32(body + 4);
            const std::uint8_t bitDepth = body[8];
            const std::uint8_t colourType = body[9];
            if (bitDepth != 8 || (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA) ||
                body[10] != 0 || body[11] != 0 || body[12] != 0) {
                return false;
            }
            layout.channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
            if (!SizeAcceptable(layout.width, layout.height)) return false;
        } else if (kind == PictureData) {
            if (dataEnded) return false;
            if (length > 0) layout.pieces.emplace_back(body, length);
            layout.compressedSize += length;
        } else if (kind == End) {
            return length == 0 && !layout.pieces.empty();
        } else if ((type[0] & 0x20) == 0 || kind == TransparentColour || length > LargestSideChunk) {
            return false;  // a palette or an unknown critical chunk; a transparent colour; libpng's limit
        }
        if (kind != PictureData && !layout.pieces.empty()) dataEnded = true;
        at += std::size_t{length} + 12;
    }
}

inline std::uint8_t PaethPredictor(int left, int up, int upLeft) {
    const int pa = std::abs(up - upLeft);
    const int pb = std::abs(left - upLeft);
    const int pc = std::abs(left + up - 2 * upLeft);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(pb <= pc ? up : upLeft);
}

#if defined(__SSE2__)
// The filters that depend on the pixel to the left, on four-byte pixels: one pixel's four
// channels at a time in 16-bit lanes, so each pixel is one short chain of steps instead of
// four byte-long ones.
inline __m128i LoadPixel16(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), _mm_setzero_si128());
}

inline void StorePixel16(std::uint8_t* at, __m128i value) {
    const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(value, value)));
    std::memcpy(at, &word, 4);
}

inline __m128i Absolute16(__m128i value) { return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value)); }

// The high bytes of the 16-bit lanes are zero, so sums of bytes (_mm_add_epi8) wrap as the
// filters' sums do and keep them zero.
void UnsubFourChannels(std::uint8_t* row, std::size_t length) {
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i < length; i += 4) {
        left = _mm_add_epi8(LoadPixel16(row + i), left);
        StorePixel16(row + i, left);
    }
}

void UnaverageFourChannels(std::uint8_t* row, const std::uint8_t* previous, std::size_t length) {
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i < length; i += 4) {
        const __m128i average = _mm_srli_epi16(_mm_add_epi16(left, LoadPixel16(previous + i)), 1);
        left = _mm_add_epi8(LoadPixel16(row + i), average);
        StorePixel16(row + i, left);
    }
}

// One pixel of a Paeth row from its filtered bytes and the straight pixels to its left, above
// and above to the left. What does not depend on the pixel to the left is worked out beside
// the chain that does, and pc = |left + up - 2 upLeft| is |left - (2 upLeft - up)|, so the
// chain from the left pixel is short.
inline __m128i UnpaethPixel(__m128i filtered, __m128i left, __m128i up, __m128i upLeft) {
    const __m128i pa = Absolute16(_mm_sub_epi16(up, upLeft));
    const __m128i towards = _mm_sub_epi16(_mm_add_epi16(upLeft, upLeft), up);
    const __m128i upOrUpLeft = _mm_xor_si128(up, upLeft);
    const __m128i pb = _mm_max_epi16(_mm_sub_epi16(left, upLeft), _mm_sub_epi16(upLeft, left));
    const __m128i pc = _mm_max_epi16(_mm_sub_epi16(left, towards), _mm_sub_epi16(towards, left));
    // The left pixel when pa is the smallest; else the one above when pb <= pc; else the
    // one above and to the left.
    const __m128i notLeft = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i takeUpLeft = _mm_cmpgt_epi16(pb, pc);
    const __m128i other = _mm_xor_si128(up, _mm_and_si128(upOrUpLeft, takeUpLeft));
    const __m128i predicted = _mm_or_si128(_mm_andnot_si128(notLeft, left), _mm_and_si128(notLeft, other));
    return _mm_add_epi8(filtered, predicted);
}

void UnpaethFourChannels(std::uint8_t* row, const std::uint8_t* previous, std::size_t length) {
    __m128i left = _mm_setzero_si128();
    __m128i upLeft = _mm_setzero_si128();
    for (std::size_t i = 0; i < length; i += 4) {
        const __m128i up = LoadPixel16(previous + i);
        left = UnpaethPixel(LoadPixel16(row + i), left, up, upLeft);
        StorePixel16(row + i, left);
        upLeft = up;
    }
}

// Two Paeth rows at once, `next` below `row` below `previous`: the lower row a pixel behind
// the upper, whose pixels it takes from the registers, so that the two chains through the
// pixels to the left run side by side.
void UnpaethTwoRowsFourChannels(std::uint8_t* row, std::uint8_t* next, const std::uint8_t* previous,
                                std::size_t length) {
    __m128i up = LoadPixel16(previous);
    __m128i upper = UnpaethPixel(LoadPixel16(row), _mm_setzero_si128(), up, _mm_setzero_si128());
    StorePixel16(row, upper);
    __m128i upLeft = up;
    __m128i lower = _mm_setzero_si128();
    __m128i aboveLeftOfLower = _mm_setzero_si128();
    for (std::size_t i = 4; i < length; i += 4) {
        up = LoadPixel16(previous + i);
        const __m128i nextUpper = UnpaethPixel(LoadPixel16(row + i), upper, up, upLeft);
        StorePixel16(row + i, nextUpper);
        upLeft = up;
        // The lower row's pixel under `upper`.
        lower = UnpaethPixel(LoadPixel16(next + i - 4), lower, upper, aboveLeftOfLower);
        StorePixel16(next + i - 4, lower);
        aboveLeftOfLower = upper;
        upper = nextUpper;
    }
    lower = UnpaethPixel(LoadPixel16(next + length - 4), lower, upper, aboveLeftOfLower);
    StorePixel16(next + length - 4, lower);
}

// Two pixels in one register, in the low and the high four lanes; a null address stands for
// a pixel of zeros, read or written nowhere.
inline __m128i LoadPixelPair16(const std::uint8_t* low, const std::uint8_t* high) {
    std::uint32_t lowWord = 0;
    std::uint32_t highWord = 0;
    if (low != nullptr) std::memcpy(&lowWord, low, 4);
    if (high != nullptr) std::memcpy(&highWord, high, 4);
    const __m128i words = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(lowWord)),
                                             _mm_cvtsi32_si128(static_cast<int>(highWord)));
    return _mm_unpacklo_epi8(words, _mm_setzero_si128());
}

inline void StorePixelPair16(std::uint8_t* low, std::uint8_t* high, __m128i value) {
    const __m128i bytes = _mm_packus_epi16(value, value);
    const auto lowWord = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    const auto highWord = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
    if (low != nullptr) std::memcpy(low, &lowWord, 4);
    if (high != nullptr) std::memcpy(high, &highWord, 4);
}

// The high pixel of `a` low, the low pixel of `b` high.
inline __m128i HighThenLow(__m128i a, __m128i b) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
}

// Four Paeth rows at once, a to d below `previous`, as two pairs of rows that each fill one
// register: a's pixel t beside b's pixel t - 1, and two steps behind them c's pixel t - 2
// beside d's t - 3. Each row's pixel above is then already in a register, and the two pairs'
// chains through the pixels to the left run side by side, four pixels in two chains of steps.
// Step t takes the pixels above from step t - 1's results and those above to the left from
// step t - 1's pixels above. A pixel before a row's start is read as zeros and, made from
// nothing but zeros, comes out zeros; only pixels of the rows are stored.
void UnpaethFourRowsFourChannels(std::uint8_t* a, std::uint8_t* b, std::uint8_t* c, std::uint8_t* d,
                                 const std::uint8_t* previous, std::size_t length) {
    const std::size_t pixels = length / 4;
    const __m128i zero = _mm_setzero_si128();
    // The address of pixel t of a row, null outside it.
    auto at = [&](std::uint8_t* row, std::ptrdiff_t t) {
        return t >= 0 && static_cast<std::size_t>(t) < pixels ? row + 4 * t : nullptr;
    };
    __m128i upper = zero;      // a's pixel t - 1 beside b's t - 2
    __m128i upperUp = zero;    // above those: previous's t - 1 beside a's t - 2
    __m128i lower = zero;      // c's pixel t - 3 beside d's t - 4
    __m128i lowerUp = zero;    // above those: b's t - 3 beside c's t - 4
    for (std::ptrdiff_t t = 0; t < static_cast<std::ptrdiff_t>(pixels) + 3; ++t) {
        const __m128i lowerUpLeft = lowerUp;
        lowerUp = HighThenLow(upper, lower);
        if (t <= static_cast<std::ptrdiff_t>(pixels)) {
            const __m128i upperUpLeft = upperUp;
            const __m128i above = static_cast<std::size_t>(t) < pixels ? LoadPixel16(previous + 4 * t) : zero;
            upperUp = _mm_unpacklo_epi64(above, upper);
            upper = UnpaethPixel(LoadPixelPair16(at(a, t), at(b, t - 1)), upper, upperUp, upperUpLeft);
            StorePixelPair16(at(a, t), at(b, t - 1), upper);
        }
        if (t >= 2) {
            lower = UnpaethPixel(LoadPixelPair16(at(c, t - 2), at(d, t - 3)), lower, lowerUp, lowerUpLeft);
            StorePixelPair16(at(c, t - 2), at(d, t - 3), lower);
        }
    }
}
#endif

// Undoes one row's filter in place; `previous` is the row above, already unfiltered (zeros
// above the first). False for a filter type PNG does not have.
bool Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t length,
              int pixelBytes) {
    const auto step = static_cast<std::size_t>(pixelBytes);
    switch (filter) {
    case PNG_FILTER_VALUE_NONE: return true;
    case PNG_FILTER_VALUE_SUB:
#if defined(__SSE2__)
        if (pixelBytes == 4) {
            UnsubFourChannels(row, length);
            return true;
        }
#endif
        for (std::size_t i = step; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
        return true;
    case PNG_FILTER_VALUE_UP:
        for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
        return true;
    case PNG_FILTER_VALUE_AVG:
#if defined(__SSE2__)
        if (pixelBytes == 4) {
            UnaverageFourChannels(row, previous, length);
            return true;
        }
#endif
        for (std::size_t i = 0; i < step; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (previous[i] >> 1));
        for (std::size_t i = step; i < length; ++i) {
            row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - step] + previous[i]) >> 1));
        }
        return true;
    case PNG_FILTER_VALUE_PAETH:
#if defined(__SSE2__)
        if (pixelBytes == 4) {
            UnpaethFourChannels(row, previous, length);
            return true;
        }
#endif
        for (std::size_t i = 0; i < step; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
        for (std::size_t i = step; i < length; ++i) {
            const std::uint8_t predicted = PaethPredictor(row[i - step], previous[i], previous[i - step]);
            row[i] = static_cast<std::uint8_t>(row[i] + predicted);
        }
        return true;
    default: return false;
    }
}

// A row of RGB bytes as opaque native-endian ARGB32.
void OpaqueRow(const std::uint8_t* in, std::uint8_t* row, int width) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    for (int x = 0; x < width; ++x, in += 3) {
        out[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    }
}

// The picture data's zlib stream, joined into `joined` when it comes in several chunks; null
// unless its header says deflate with the full 32 KiB window, as encoders write it for all but
// the smallest pictures. A smaller window limits how far back the data may reach, which zlib
// checks and libdeflate does not, so those are left to libpng.
const std::uint8_t* PictureData(const Layout& layout, std::vector<std::uint8_t>& joined) {
    const std::uint8_t* compressed = layout.pieces.front().first;
    if (layout.pieces.size() > 1) {
        joined.reserve(layout.compressedSize);
        for (const auto& [piece, length] : layout.pieces) joined.insert(joined.end(), piece, piece + length);
        compressed = joined.data();
    }
    return layout.compressedSize >= 2 && compressed[0] == 0x78 ? compressed : nullptr;
}

std::size_t RowBytes(const Layout& layout) {
    return static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.channels);
}

// The inflated picture data: each row's filter byte and its bytes.
std::size_t FilteredSize(const Layout& layout) { return (RowBytes(layout) + 1) * layout.height; }

// Exactly the picture's bytes from exactly the data: a stream that ends early, runs on or is
// followed by more bytes is libpng's to judge.
bool InflateExactly(const Layout& layout, const std::uint8_t* compressed, std::uint8_t* filtered) {
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    if (decompressor == nullptr) return false;
    std::size_t consumed = 0;
    return libdeflate_zlib_decompress_ex(decompressor.get(), compressed, layout.compressedSize, filtered,
                                         FilteredSize(layout), &consumed, nullptr) == LIBDEFLATE_SUCCESS &&
           consumed == layout.compressedSize;
}

// Unfilters the inflated rows in place, top to bottom, and hands each row's straight bytes to
// straightRow(y, bytes) once the row below has been unfiltered from it, so that the call may
// overwrite them. False at a filter type PNG does not have.
template <typename StraightRow>
bool UnfilterRows(const Layout& layout, std::uint8_t* filtered, StraightRow straightRow) {
    const std::size_t rowBytes = RowBytes(layout);
    // Row y's bytes without its filter byte; the row above the first is zeros.
    auto rowAt = [&](std::uint32_t y) { return filtered + static_cast<std::size_t>(y) * (rowBytes + 1) + 1; };
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    if (!Unfilter(rowAt(0)[-1], rowAt(0), zeros.data(), rowBytes, layout.channels)) return false;
    std::uint32_t straight = 1;  // rows [0, straight) are unfiltered
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        if (straight == y + 1 && straight < layout.height) {
#if defined(__SSE2__)
            // Runs of Paeth rows, four or two at a time.
            auto paethRows = [&](std::uint32_t count) {
                if (layout.channels != 4 || straight + count > layout.height) return false;
                for (std::uint32_t k = 0; k < count; ++k) {
                    if (rowAt(straight + k)[-1] != PNG_FILTER_VALUE_PAETH) return false;
                }
                return true;
            };
            if (paethRows(4)) {
                UnpaethFourRowsFourChannels(rowAt(straight), rowAt(straight + 1), rowAt(straight + 2),
                                            rowAt(straight + 3), rowAt(y), rowBytes);
                straight += 4;
            } else if (paethRows(2)) {
                UnpaethTwoRowsFourChannels(rowAt(straight), rowAt(straight + 1), rowAt(y), rowBytes);
                straight += 2;
            }
#endif
            if (straight == y + 1) {
                if (!Unfilter(rowAt(straight)[-1], rowAt(straight), rowAt(y), rowBytes, layout.channels)) return false;
                ++straight;
            }
        }
        straightRow(y, rowAt(y));
    }
    return true;
}

cairo_surface_t* DecodeInOnePiece(const std::uint8_t* data, std::size_t size) {
    Layout layout;
    if (!ReadLayout(data, size, layout)) return nullptr;
    std::vector<std::uint8_t> joined;
    const std::uint8_t* compressed = PictureData(layout, joined);
    if (compressed == nullptr) return nullptr;

    const std::size_t filteredSize = FilteredSize(layout);
    const int stride = static_cast<int>(layout.width) * 4;
    const std::size_t surfaceSize = static_cast<std::size_t>(stride) * layout.height;
    // RGBA rows are inflated into the surface's own memory (each one byte longer than the
    // surface's row, so the buffer is `height` bytes larger than the surface) and turned into
    // surface rows in place, one row behind the unfiltering: a pixel row is only written
    // once the row below no longer needs the straight row above it. RGB rows, shorter than
    // the surface's, are inflated apart.
    const bool inPlace = layout.channels == 4;
    PixelMemory pixels(inPlace ? filteredSize : surfaceSize);
    PixelMemory apart = inPlace ? PixelMemory() : PixelMemory(filteredSize);
    if (pixels.Data() == nullptr || (!inPlace && apart.Data() == nullptr)) return nullptr;
    std::uint8_t* filtered = inPlace ? pixels.Data() : apart.Data();
    if (!InflateExactly(layout, compressed, filtered)) return nullptr;
    joined = {};

    const bool unfiltered = UnfilterRows(layout, filtered, [&](std::uint32_t y, const std::uint8_t* straight) {
        // In place the pixel row starts y + 1 bytes before its straight bytes and ends before
        // the next row's, and each pixel is read before it is written.
        std::uint8_t* out = pixels.Data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        if (inPlace) {
            PremultiplyRow(straight, out, static_cast<int>(layout.width));
        } else {
            OpaqueRow(straight, out, static_cast<int>(layout.width));
        }
    });
    if (!unfiltered) return nullptr;
    return SurfaceOwning(std::move(pixels), static_cast<int>(layout.width), static_cast<int>(layout.height), stride);
}

cairo_surface_t* DecodeWithLibpng(const std::uint8_t* data, std::size_t size, std::string& failure) {
    ReadState state;
    state.data = data;
    state.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (png == nullptr) {
        failure = "there is not enough memory for the picture";
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        failure = "there is not enough memory for the picture";
        return nullptr;
    }
    // A chunk beside the picture data is read into memory of its claimed length; claims are
    // held to what such chunks really need, whatever the file says (libpng's own default
    // here is no limit at all).
    png_set_chunk_malloc_max(png, MaximumSideChunkBytes);
    cairo_surface_t* surface = ReadPng(png, info, state);
    png_destroy_read_struct(&png, &info, nullptr);
    if (surface == nullptr) {
        const std::string reason = state.failure;
        failure = reason == EndsEarly || reason.empty() ? (reason.empty() ? "the picture could not be decoded" : reason)
                                                        : "the picture is damaged (" + reason + ")";
    }
    return surface;
}

// Every chunk up to the end chunk lies within the bytes. libpng takes memory for a text
// chunk of its claimed length before it reads it, so a claim of 2 GB in a small file would
// cost 2 GB; such a file ends before its picture does, and is refused before libpng sees it.
bool ChunksFitTheBytes(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 8;
    while (size - at >= 12) {
        const std::uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += std::size_t{length} + 12;
    }
    return false;
}

}  // namespace

bool HasPngSignature(const std::uint8_t* data, std::size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

cairo_surface_t* DecodePng(const std::uint8_t* data, std::size_t size, std::string& failure) {
    if (!HasPngSignature(data, size)) {
        failure = "it is not a PNG picture";
        return nullptr;
    }
    if (cairo_surface_t* surface = DecodeInOnePiece(data, size)) return surface;
    if (!ChunksFitTheBytes(data, size)) {
        failure = EndsEarly;
        return nullptr;
    }
    return DecodeWithLibpng(data, size, failure);
}

cairo_surface_t* DecodePng(const std::uint8_t* data, std::size_t size) {
    std::string ignored;
    return DecodePng(data, size, ignored);
}

DecodeScratch::DecodeScratch() = default;

// Straight from the kernel and back to it: memory freed to the allocator would stay with the
// freeing thread's arena, so that workers taking turns would each keep a picture's worth.
DecodeScratch::~DecodeScratch() {
    if (memory_ != nullptr) munmap(memory_, capacity_);
}

std::uint8_t* DecodeScratch::Reserve(std::size_t size) {
    if (size <= capacity_) return memory_;
    if (memory_ != nullptr) munmap(std::exchange(memory_, nullptr), std::exchange(capacity_, 0));
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    memory_ = static_cast<std::uint8_t*>(memory);
    capacity_ = size;
    return memory_;
}

bool DecodePngRows(const std::uint8_t* data, std::size_t size, DecodeScratch& scratch,
                   const std::function<bool(int width, int height)>& begin,
                   const std::function<void(int y, const std::uint8_t* row)>& row) {
    Layout layout;
    if (!HasPngSignature(data, size) || !ReadLayout(data, size, layout)) return false;
    std::vector<std::uint8_t> joined;
    const std::uint8_t* compressed = PictureData(layout, joined);
    if (compressed == nullptr || !begin(static_cast<int>(layout.width), static_cast<int>(layout.height))) {
        return false;
    }
    std::uint8_t* filtered = scratch.Reserve(FilteredSize(layout));
    if (filtered == nullptr || !InflateExactly(layout, compressed, filtered)) return false;
    joined = {};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(layout.width) * 4);
    return UnfilterRows(layout, filtered, [&](std::uint32_t y, const std::uint8_t* straight) {
        if (layout.channels == 4) {
            PremultiplyRow(straight, pixels.data(), static_cast<int>(layout.width));
        } else {
            OpaqueRow(straight, pixels.data(), static_cast<int>(layout.width));
        }
        row(static_cast<int>(y), pixels.data());
    });
}

cairo_surface_t* DecodePngInOnePiece(const std::uint8_t* data, std::size_t size) {
    return HasPngSignature(data, size) ? DecodeInOnePiece(data, size) : nullptr;
}

}  // namespace imaging

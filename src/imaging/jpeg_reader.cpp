// JPEG straight into a premultiplied ARGB32 surface with libjpeg(-turbo): the header is read
// first, so a picture over the pixel budget is refused before any pixel memory is taken; the
// colours come out of libjpeg as BGRA, which is the surface's own byte order, and each row
// goes straight to its place in the upright picture (the Exif orientation applied here, once).
// libjpeg's defaults are kept (the accurate integer DCT, smooth upsampling of the colour
// planes), as gdk-pixbuf keeps them. A file that ends before its picture does is refused, as
// cut-off PNG and BMP files are, rather than shown with a grey rest.
// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs jpeglib.h.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/imaging_internal.h"

namespace imaging {

namespace {

constexpr std::size_t FileChunk = 64 * 1024;
// A progressive JPEG may hold any number of scans, each costing a pass over the whole
// picture; real ones have about ten. More than this is a file made to keep the decoder busy.
constexpr int MaximumScans = 500;

struct Source {
    jpeg_source_mgr manager{};
    const std::uint8_t* head = nullptr;  // the bytes already read (all of them from memory)
    std::size_t headSize = 0;
    bool headGiven = false;
    platform::ContentFile* file = nullptr;  // the rest, read on demand; null from memory
    std::vector<std::uint8_t> chunk;
    std::string readFailure;
};

struct ErrorState {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    std::string failure;
    bool cutOff = false;
    jpeg_progress_mgr* progress = nullptr;  // set once the decompressor exists (creating it clears it)
};

const JOCTET EndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (!source->headGiven) {
        source->headGiven = true;
        if (source->headSize > 0) {
            source->manager.next_input_byte = source->head;
            source->manager.bytes_in_buffer = source->headSize;
            return TRUE;
        }
    }
    if (source->file != nullptr) {
        source->chunk.resize(FileChunk);
        std::size_t count = 0;
        {
            // Gone before libjpeg may jump past this frame.
            platform::Result<std::size_t> got = source->file->Read(source->chunk.data(), source->chunk.size());
            if (got) {
                count = got.Value();
            } else {
                source->readFailure = got.ErrorMessage();
            }
        }
        if (!source->readFailure.empty()) ERREXIT(info, JERR_FILE_READ);
        if (count > 0) {
            source->manager.next_input_byte = source->chunk.data();
            source->manager.bytes_in_buffer = count;
            return TRUE;
        }
    }
    // The end of the bytes: libjpeg is given an end marker and warned, and the warning decides.
    WARNMS(info, JWRN_JPEG_EOF);
    source->manager.next_input_byte = EndOfImage;
    source->manager.bytes_in_buffer = sizeof EndOfImage;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (count <= 0) return;
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > source->manager.bytes_in_buffer) {
        remaining -= source->manager.bytes_in_buffer;
        source->manager.bytes_in_buffer = 0;
        FillInput(info);
    }
    source->manager.next_input_byte += remaining;
    source->manager.bytes_in_buffer -= remaining;
}

[[noreturn]] void OnError(j_common_ptr info) {
    auto* state = reinterpret_cast<ErrorState*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    state->failure = text;
    std::longjmp(state->jump, 1);
}

// Warnings are libjpeg's way of saying it went on over damage; only running out of bytes
// before the last row is fatal here (a missing end marker after the whole picture is not).
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0 || info->err->msg_code != JWRN_JPEG_EOF) return;
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->global_state != 0 && decompress->output_height > 0 &&
        decompress->output_scanline >= decompress->output_height) {
        return;
    }
    auto* state = reinterpret_cast<ErrorState*>(info->err);
    state->cutOff = true;
    std::longjmp(state->jump, 1);
}

void OnProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > MaximumScans) {
        auto* state = reinterpret_cast<ErrorState*>(info->err);
        state->failure = "it holds more than " + std::to_string(MaximumScans) + " scans";
        std::longjmp(state->jump, 1);
    }
}

// The largest of 8, 4 and 2 that divides both sides and leaves the longer one at least
// minimumLongSide; 1 when none does (or when no shrinking is asked for).
unsigned ShrinkFactor(unsigned width, unsigned height, int minimumLongSide) {
    if (minimumLongSide <= 0) return 1;
    for (unsigned factor : {8u, 4u, 2u}) {
        if (width % factor == 0 && height % factor == 0 &&
            std::max(width, height) / factor >= static_cast<unsigned>(minimumLongSide)) {
            return factor;
        }
    }
    return 1;
}

// CMYK as libjpeg gives it, into opaque ARGB32, as gdk-pixbuf converts it: Adobe's files
// store the inks inverted.
void CmykToArgb(const std::uint8_t* in, std::uint32_t* out, unsigned width, bool adobe) {
    for (unsigned x = 0; x < width; ++x, in += 4) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        unsigned r = adobe ? k * c / 255 : (255 - k) * (255 - c) / 255;
        unsigned g = adobe ? k * m / 255 : (255 - k) * (255 - m) / 255;
        unsigned b = adobe ? k * y / 255 : (255 - k) * (255 - y) / 255;
        out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

struct Output {
    cairo_surface_t* surface = nullptr;
    std::uint8_t* rows = nullptr;  // rows decoded apart, when they do not go straight in
};

// Everything libjpeg may jump out of lives here, with no object that has a destructor;
// what must be released after a jump is kept in `output`.
JpegResult Run(jpeg_decompress_struct& info, ErrorState& errors, Source& source, int minimumLongSide, Output& output) {
    JpegResult result;
    if (setjmp(errors.jump)) {
        if (errors.cutOff) {
            result.failure = "the file ends before the picture does";
        } else if (!source.readFailure.empty()) {
            result.failure = source.readFailure;
        } else {
            result.failure = "the picture is damaged (" + errors.failure + ")";
        }
        return result;
    }
    jpeg_create_decompress(&info);
    info.progress = errors.progress;
    info.src = &source.manager;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    result.storedWidth = static_cast<int>(info.image_width);
    result.storedHeight = static_cast<int>(info.image_height);
    if (!SizeAcceptable(info.image_width, info.image_height)) {
        result.tooLarge = true;
        return result;
    }
    int orientation = 1;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        orientation = ReadExifOrientation(marker->data, marker->data_length);
        if (orientation != 1) break;
    }

    const unsigned factor = ShrinkFactor(info.image_width, info.image_height, minimumLongSide);
    info.scale_num = 1;
    info.scale_denom = factor;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&info);

    const auto width = static_cast<int>(info.output_width);
    const auto height = static_cast<int>(info.output_height);
    const bool swap = OrientationSwapsSides(orientation);
    // Every pixel of the surface is written below (each decoded row in its place), so it is
    // not cleared first.
    output.surface = CreateUnclearedSurface(swap ? height : width, swap ? width : height);
    if (output.surface == nullptr) {
        result.failure = "there is not enough memory for the picture";
        return result;
    }
    std::uint8_t* target = cairo_image_surface_get_data(output.surface);
    const int stride = cairo_image_surface_get_stride(output.surface);
    const bool straight = orientation == 1 && !cmyk;
    const int batch = std::max(1, info.rec_outbuf_height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (!straight) {
        output.rows = static_cast<std::uint8_t*>(std::malloc(rowBytes * static_cast<std::size_t>(batch) * 2));
        if (output.rows == nullptr) {
            result.failure = "there is not enough memory for the picture";
            return result;
        }
    }
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        JSAMPROW lines[16];
        const int wanted = std::min({batch, 16, height - first});
        for (int i = 0; i < wanted; ++i) {
            lines[i] = straight ? target + static_cast<std::ptrdiff_t>(first + i) * stride
                                : output.rows + rowBytes * static_cast<std::size_t>(i);
        }
        const int got = static_cast<int>(jpeg_read_scanlines(&info, lines, static_cast<JDIMENSION>(wanted)));
        if (got <= 0) {
            result.failure = "the file ends before the picture does";
            return result;
        }
        if (straight) continue;
        auto* converted = reinterpret_cast<std::uint32_t*>(output.rows + rowBytes * static_cast<std::size_t>(batch));
        for (int i = 0; i < got; ++i) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(lines[i]);
            if (cmyk) {
                CmykToArgb(lines[i], converted, static_cast<unsigned>(width), info.saw_Adobe_marker != 0);
                row = converted;
            }
            PlaceOrientedRow(target, stride, orientation, width, height, first + i, row);
        }
    }
    cairo_surface_mark_dirty(output.surface);
    result.surface = output.surface;
    output.surface = nullptr;
    return result;
}

}  // namespace

JpegResult DecodeJpeg(const std::uint8_t* head, std::size_t headSize, platform::ContentFile* file,
                      int minimumLongSide) {
    jpeg_decompress_struct info{};
    ErrorState errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    Source source;
    source.head = head;
    source.headSize = headSize;
    source.file = file;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    Output output;
    errors.progress = &progress;
    JpegResult result = Run(info, errors, source, minimumLongSide, output);
    jpeg_destroy_decompress(&info);
    if (output.surface != nullptr) cairo_surface_destroy(output.surface);
    std::free(output.rows);
    return result;
}

}  // namespace imaging

// JPEG straight into a premultiplied ARGB32 surface with libjpeg(-turbo): the header is read
// first, so a picture over the pixel budget is refused before any pixel memory is taken; the
// colours come out of libjpeg as BGRA, which is the surface's own byte order, and each row
// goes straight to its place in the upright picture (the Exif orientation applied here, once).
// libjpeg's defaults are kept (the accurate integer DCT, smooth upsampling of the colour
// planes), as gdk-pixbuf keeps them. A file that ends before its picture does is refused, as
// cut-off PNG and BMP files are, rather than shown with a grey rest.
// A baseline file with restart markers at whole rows of MCUs (as many cameras and our encoder
// write them) decodes in pieces on all cores: each piece of restart intervals is given to
// libjpeg as a file of its own (the headers with the piece's height, its intervals, an end
// marker), which gives exactly the rows one decoder makes, since a restart starts the entropy
// coding afresh and no row depends on the rows of another piece when the colour planes come
// out of the scaled IDCT at full size (no smooth upsampling across rows). Anything else, and
// a piece that libjpeg warns about, goes the row-by-row way over the whole file.
// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs jpeglib.h.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <atomic>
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
    bool keepChunks = false;         // while the headers are read: chunks are kept, in case
    std::vector<std::uint8_t> kept;  // the whole file is wanted for a decode in pieces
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
        if (source->keepChunks)
            source->kept.insert(source->kept.end(), source->chunk.begin(), source->chunk.begin() + count);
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

// Passes over `count` bytes of either source, filling its buffer as often as that takes.
void SkipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr* manager = info->src;
    if (count <= 0) return;
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > manager->bytes_in_buffer) {
        remaining -= manager->bytes_in_buffer;
        manager->bytes_in_buffer = 0;
        manager->fill_input_buffer(info);
    }
    manager->next_input_byte += remaining;
    manager->bytes_in_buffer -= remaining;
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

// How the decoded rows land in the upright picture, the same for the whole file and its pieces.
struct Placement {
    int width = 0;  // the decoded picture, before orientation
    int height = 0;
    int orientation = 1;
    bool cmyk = false;
    std::uint8_t* target = nullptr;
    int stride = 0;
    bool Straight() const { return orientation == 1 && !cmyk; }
};

// The rows libjpeg gives, from stored row `firstRow` of the decoded picture on, each into its
// place; `rows` holds two batches of rows when they do not go straight in. False when the
// data end first. Called where libjpeg may jump out: only plain data here.
bool ReadRows(jpeg_decompress_struct& info, const Placement& place, int firstRow, std::uint8_t* rows) {
    const int batch = std::max(1, info.rec_outbuf_height);
    const std::size_t rowBytes = static_cast<std::size_t>(place.width) * 4;
    const int height = static_cast<int>(info.output_height);
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        JSAMPROW lines[16];
        const int wanted = std::min({batch, 16, height - first});
        for (int i = 0; i < wanted; ++i) {
            lines[i] = place.Straight()
                           ? place.target + static_cast<std::ptrdiff_t>(firstRow + first + i) * place.stride
                           : rows + rowBytes * static_cast<std::size_t>(i);
        }
        const int got = static_cast<int>(jpeg_read_scanlines(&info, lines, static_cast<JDIMENSION>(wanted)));
        if (got <= 0) return false;
        if (place.Straight()) continue;
        auto* converted = reinterpret_cast<std::uint32_t*>(rows + rowBytes * static_cast<std::size_t>(batch));
        for (int i = 0; i < got; ++i) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(lines[i]);
            if (place.cmyk) {
                CmykToArgb(lines[i], converted, static_cast<unsigned>(place.width), info.saw_Adobe_marker != 0);
                row = converted;
            }
            PlaceOrientedRow(place.target, place.stride, place.orientation, place.width, place.height,
                             firstRow + first + i, row);
        }
    }
    return true;
}

std::uint8_t* AllocateRowBatches(const jpeg_decompress_struct& info, const Placement& place) {
    const std::size_t rowBytes = static_cast<std::size_t>(place.width) * 4;
    return static_cast<std::uint8_t*>(
        std::malloc(rowBytes * static_cast<std::size_t>(std::max(1, info.rec_outbuf_height)) * 2));
}

// ----- Pieces of restart intervals -----

struct Span {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Where the file's restart intervals lie and how they stack up, when it can decode in pieces.
struct Intervals {
    std::size_t frameHeightAt = 0;  // offset of the SOF segment's two height bytes
    std::size_t scanStart = 0;      // just after the SOS segment
    int rowsEach = 0;               // stored rows of one whole interval
    int count = 0;
    std::vector<Span> data;  // each interval's entropy-coded bytes, without its marker
};

// The MCU layout that makes pieces possible, read from the headers (after
// jpeg_calc_output_dimensions): one baseline Huffman scan of all components, a restart
// interval of whole MCU rows, more than one interval, and every colour plane at full size out
// of the IDCT, so that the upsampling takes no rows from above or below.
bool PiecesPossible(const jpeg_decompress_struct& info, Intervals& intervals) {
    if (info.progressive_mode || info.arith_code || info.data_precision != 8 || info.restart_interval == 0 ||
        info.comps_in_scan != info.num_components) {
        return false;
    }
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
#if JPEG_LIB_VERSION >= 70
        const bool fullWidth = component.h_samp_factor * component.DCT_h_scaled_size ==
                               info.max_h_samp_factor * info.min_DCT_h_scaled_size;
        const bool fullHeight = component.v_samp_factor * component.DCT_v_scaled_size ==
                                info.max_v_samp_factor * info.min_DCT_v_scaled_size;
#else
        const bool fullWidth =
            component.h_samp_factor * component.DCT_scaled_size == info.max_h_samp_factor * info.min_DCT_scaled_size;
        const bool fullHeight =
            component.v_samp_factor * component.DCT_scaled_size == info.max_v_samp_factor * info.min_DCT_scaled_size;
#endif
        if (!fullWidth || !fullHeight) return false;
    }
    // A scan of one component has MCUs of one block; only the plain kind is taken.
    if (info.num_components == 1 && (info.comp_info[0].h_samp_factor != 1 || info.comp_info[0].v_samp_factor != 1)) {
        return false;
    }
    const unsigned mcuWidth = 8u * static_cast<unsigned>(info.max_h_samp_factor);
    const unsigned mcuHeight = 8u * static_cast<unsigned>(info.max_v_samp_factor);
    const unsigned mcusAcross = (info.image_width + mcuWidth - 1) / mcuWidth;
    const unsigned mcuRows = (info.image_height + mcuHeight - 1) / mcuHeight;
    if (info.restart_interval % mcusAcross != 0) return false;
    const unsigned rowsEach = info.restart_interval / mcusAcross;
    const unsigned count = (mcuRows + rowsEach - 1) / rowsEach;
    if (count < 2) return false;
    intervals.rowsEach = static_cast<int>(rowsEach * mcuHeight);
    intervals.count = static_cast<int>(count);
    return true;
}

// The segments before the scan as libjpeg writes and reads them: the frame header's height
// and the end of the SOS segment. False when they are not where such a file has them.
bool FindHeaders(const std::uint8_t* bytes, std::size_t size, Intervals& intervals) {
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return false;
        if (bytes[at + 1] == 0xFF) {  // a fill byte before a marker
            ++at;
            continue;
        }
        const unsigned marker = bytes[at + 1];
        const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size) return false;
        if ((marker == 0xC0 || marker == 0xC1) && length >= 8) intervals.frameHeightAt = at + 5;
        at += 2 + length;
        if (marker == 0xDA) {
            intervals.scanStart = at;
            return intervals.frameHeightAt != 0;
        }
    }
    return false;
}

// Each restart interval's data, cut at the restart markers (which must come in their order,
// RST0 to RST7 and round again) up to the end marker. False for anything else in the scan.
bool FindIntervals(const std::uint8_t* bytes, std::size_t size, Intervals& intervals) {
    std::size_t at = intervals.scanStart;
    std::size_t start = at;
    intervals.data.reserve(static_cast<std::size_t>(intervals.count));
    while (at < size) {
        const void* found = std::memchr(bytes + at, 0xFF, size - at);
        if (found == nullptr) return false;
        const std::size_t ff = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
        std::size_t marker = ff + 1;
        while (marker < size && bytes[marker] == 0xFF) ++marker;
        if (marker >= size) return false;
        const unsigned code = bytes[marker];
        at = marker + 1;
        if (code == 0x00) continue;  // a stuffed 0xFF in the data
        const bool restart = code >= 0xD0 && code <= 0xD7;
        if (!restart && code != 0xD9) return false;
        if (restart && code - 0xD0 != intervals.data.size() % 8) return false;
        intervals.data.push_back({bytes + start, ff - start});
        if (code == 0xD9) return static_cast<int>(intervals.data.size()) == intervals.count;
        if (static_cast<int>(intervals.data.size()) >= intervals.count) return false;
        start = at;
    }
    return false;
}

constexpr std::uint8_t RestartMarkers[8][2] = {{0xFF, 0xD0}, {0xFF, 0xD1}, {0xFF, 0xD2}, {0xFF, 0xD3},
                                               {0xFF, 0xD4}, {0xFF, 0xD5}, {0xFF, 0xD6}, {0xFF, 0xD7}};

// A piece as the file libjpeg reads: the headers with the piece's height, its intervals with
// their markers numbered from RST0, and an end marker.
struct PieceSource {
    jpeg_source_mgr manager{};
    std::vector<Span> spans;
    std::size_t next = 0;
    std::uint8_t height[2] = {};
};

void InitPiece(j_decompress_ptr) {}

boolean FillPiece(j_decompress_ptr info) {
    auto* piece = reinterpret_cast<PieceSource*>(info->src);
    while (piece->next < piece->spans.size() && piece->spans[piece->next].size == 0) ++piece->next;
    if (piece->next < piece->spans.size()) {
        const Span& span = piece->spans[piece->next++];
        piece->manager.next_input_byte = span.data;
        piece->manager.bytes_in_buffer = span.size;
        return TRUE;
    }
    WARNMS(info, JWRN_JPEG_EOF);
    piece->manager.next_input_byte = EndOfImage;
    piece->manager.bytes_in_buffer = sizeof EndOfImage;
    return TRUE;
}

// In a piece every warning ends it: the whole file then goes the row-by-row way, which
// decides what a damaged file shows.
void OnPieceMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* state = reinterpret_cast<ErrorState*>(info->err);
    std::longjmp(state->jump, 1);
}

struct PieceOutcome {
    bool done = false;
    std::uint8_t* rows = nullptr;  // released after a jump too
};

// One piece decoded into its rows of `place`. Only plain data in this frame.
void RunPiece(jpeg_decompress_struct& info, ErrorState& errors, PieceSource& source, unsigned factor,
              J_COLOR_SPACE colours, int firstRow, int rowCount, const Placement& place, PieceOutcome& outcome) {
    if (setjmp(errors.jump)) return;
    jpeg_create_decompress(&info);
    info.src = &source.manager;
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = factor;
    info.out_color_space = colours;
    jpeg_start_decompress(&info);
    if (static_cast<int>(info.output_width) != place.width || static_cast<int>(info.output_height) != rowCount ||
        info.output_components != 4) {
        return;
    }
    if (!place.Straight()) {
        outcome.rows = AllocateRowBatches(info, place);
        if (outcome.rows == nullptr) return;
    }
    outcome.done = ReadRows(info, place, firstRow, outcome.rows);
}

// Stored rows [first, end) of the picture, which are whole intervals from `first` on.
bool DecodePiece(const std::uint8_t* bytes, const Intervals& intervals, int first, int end, unsigned factor,
                 J_COLOR_SPACE colours, const Placement& place) {
    PieceSource source;
    source.height[0] = static_cast<std::uint8_t>((end - first) >> 8);
    source.height[1] = static_cast<std::uint8_t>(end - first);
    source.spans.push_back({bytes, intervals.frameHeightAt});
    source.spans.push_back({source.height, 2});
    source.spans.push_back({bytes + intervals.frameHeightAt + 2, intervals.scanStart - intervals.frameHeightAt - 2});
    const int firstInterval = first / intervals.rowsEach;
    const int endInterval = std::min(intervals.count, (end + intervals.rowsEach - 1) / intervals.rowsEach);
    for (int i = firstInterval; i < endInterval; ++i) {
        source.spans.push_back(intervals.data[static_cast<std::size_t>(i)]);
        source.spans.push_back({i + 1 < endInterval ? RestartMarkers[(i - firstInterval) % 8] : EndOfImage, 2});
    }
    source.manager.init_source = InitPiece;
    source.manager.fill_input_buffer = FillPiece;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = InitPiece;
    jpeg_decompress_struct info{};
    ErrorState errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnPieceMessage;
    PieceOutcome outcome;
    // `first` is a whole number of MCU rows, which the factor divides; the last piece's
    // height rounds up as the whole picture's does.
    const int firstRow = first / static_cast<int>(factor);
    const int rowCount = static_cast<int>((static_cast<unsigned>(end - first) + factor - 1) / factor);
    RunPiece(info, errors, source, factor, colours, firstRow, rowCount, place, outcome);
    jpeg_destroy_decompress(&info);
    std::free(outcome.rows);
    return outcome.done;
}

// What the headers of the whole file told, for its decode in pieces.
struct PiecesPlan {
    Intervals intervals;
    int storedHeight = 0;
    unsigned factor = 1;
    J_COLOR_SPACE colours = JCS_UNKNOWN;
    Placement place;
};

// The whole picture decoded in pieces on all cores into a new surface; null when a piece
// could not be decoded (the caller then decodes the file row by row).
cairo_surface_t* DecodeInPieces(const std::uint8_t* bytes, std::size_t size, PiecesPlan& plan) {
    if (!FindHeaders(bytes, size, plan.intervals) || !FindIntervals(bytes, size, plan.intervals)) return nullptr;
    Placement place = plan.place;
    const bool swap = OrientationSwapsSides(place.orientation);
    cairo_surface_t* surface =
        CreateUnclearedSurface(swap ? place.height : place.width, swap ? place.width : place.height);
    if (surface == nullptr) return nullptr;
    place.target = cairo_image_surface_get_data(surface);
    place.stride = cairo_image_surface_get_stride(surface);
    // A piece is at least this many stored rows of whole intervals, so that a file with an
    // interval of every MCU row is not set up a hundred times over.
    constexpr int MinimumPieceRows = 128;
    const int intervalsEach = std::max(1, (MinimumPieceRows + plan.intervals.rowsEach - 1) / plan.intervals.rowsEach);
    const int pieceRows = intervalsEach * plan.intervals.rowsEach;
    const int pieces = (plan.storedHeight + pieceRows - 1) / pieceRows;
    std::atomic<bool> failed{false};
    const RowBands cut{
        .rowsPerBand = 1, .rowCost = std::int64_t{pieceRows} * place.width, .workPerThread = std::int64_t{1} << 20};
    ForEachRowBand(pieces, cut, [&](int firstPiece, int endPiece) {
        for (int piece = firstPiece; piece < endPiece && !failed; ++piece) {
            const int first = piece * pieceRows;
            const int end = std::min(plan.storedHeight, first + pieceRows);
            if (!DecodePiece(bytes, plan.intervals, first, end, plan.factor, plan.colours, place)) {
                failed = true;
            }
        }
    });
    if (failed) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// ----- The whole file -----

enum class Pieces { Allowed, Refused };

// Everything libjpeg may jump out of lives here, with no object that has a destructor;
// what must be released after a jump is kept in `output`. When pieces are allowed and the
// headers show they are possible, this stops after the headers and fills `plan`, with no
// surface and no failure.
JpegResult Run(jpeg_decompress_struct& info, ErrorState& errors, Source& source, int minimumLongSide, Output& output,
               Pieces pieces, PiecesPlan& plan, bool& piecesPlanned) {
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
    source.keepChunks = pieces == Pieces::Allowed && source.file != nullptr;
    jpeg_read_header(&info, TRUE);
    source.keepChunks = false;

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
    // A file decoded in pieces is read whole first; one larger than any camera's goes row by
    // row, reading as it goes, so that it never costs its size in memory.
    constexpr std::uint64_t LargestFileInPieces = std::uint64_t{64} << 20;
    if (pieces == Pieces::Allowed && (source.file == nullptr || source.file->Size() <= LargestFileInPieces)) {
        jpeg_calc_output_dimensions(&info);
        if (PiecesPossible(info, plan.intervals)) {
            plan.storedHeight = static_cast<int>(info.image_height);
            plan.factor = factor;
            plan.colours = info.out_color_space;
            plan.place = {.width = static_cast<int>(info.output_width),
                          .height = static_cast<int>(info.output_height),
                          .orientation = orientation,
                          .cmyk = cmyk};
            piecesPlanned = true;
            return result;
        }
    }
    source.kept = {};
    jpeg_start_decompress(&info);

    Placement place{.width = static_cast<int>(info.output_width),
                    .height = static_cast<int>(info.output_height),
                    .orientation = orientation,
                    .cmyk = cmyk};
    const bool swap = OrientationSwapsSides(orientation);
    // Every pixel of the surface is written below (each decoded row in its place), so it is
    // not cleared first.
    output.surface = CreateUnclearedSurface(swap ? place.height : place.width, swap ? place.width : place.height);
    if (output.surface == nullptr) {
        result.failure = "there is not enough memory for the picture";
        return result;
    }
    place.target = cairo_image_surface_get_data(output.surface);
    place.stride = cairo_image_surface_get_stride(output.surface);
    if (!place.Straight()) {
        output.rows = AllocateRowBatches(info, place);
        if (output.rows == nullptr) {
            result.failure = "there is not enough memory for the picture";
            return result;
        }
    }
    if (!ReadRows(info, place, 0, output.rows)) {
        result.failure = "the file ends before the picture does";
        return result;
    }
    cairo_surface_mark_dirty(output.surface);
    result.surface = output.surface;
    output.surface = nullptr;
    return result;
}

// One decode of the bytes that `source` gives, row by row or (when allowed) in pieces.
JpegResult DecodeWith(Source& source, int minimumLongSide, Pieces pieces, PiecesPlan& plan, bool& piecesPlanned) {
    jpeg_decompress_struct info{};
    ErrorState errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    Output output;
    errors.progress = &progress;
    JpegResult result = Run(info, errors, source, minimumLongSide, output, pieces, plan, piecesPlanned);
    jpeg_destroy_decompress(&info);
    if (output.surface != nullptr) cairo_surface_destroy(output.surface);
    std::free(output.rows);
    return result;
}

JpegResult DecodeRowByRow(const std::uint8_t* bytes, std::size_t size, int minimumLongSide) {
    Source source;
    source.head = bytes;
    source.headSize = size;
    PiecesPlan unused;
    bool planned = false;
    return DecodeWith(source, minimumLongSide, Pieces::Refused, unused, planned);
}

}  // namespace

JpegResult DecodeJpeg(const std::uint8_t* head, std::size_t headSize, platform::ContentFile* file,
                      int minimumLongSide) {
    Source source;
    source.head = head;
    source.headSize = headSize;
    source.file = file;
    PiecesPlan plan;
    bool planned = false;
    JpegResult result = DecodeWith(source, minimumLongSide, Pieces::Allowed, plan, planned);
    if (!planned) return result;

    // The whole file in memory: what was read for the headers, then the rest.
    std::vector<std::uint8_t> whole;
    const std::uint8_t* bytes = head;
    std::size_t size = headSize;
    if (file != nullptr) {
        whole.reserve(static_cast<std::size_t>(std::max<std::uint64_t>(file->Size(), headSize + source.kept.size())));
        whole.assign(head, head + headSize);
        whole.insert(whole.end(), source.kept.begin(), source.kept.end());
        source.kept = {};
        for (;;) {
            if (whole.size() == whole.capacity()) whole.reserve(whole.size() + FileChunk);
            const std::size_t filled = whole.size();
            whole.resize(whole.capacity());
            platform::Result<std::size_t> got = file->Read(whole.data() + filled, whole.size() - filled);
            if (!got) {
                result.failure = got.ErrorMessage();
                return result;
            }
            whole.resize(filled + got.Value());
            if (got.Value() == 0) break;
        }
        bytes = whole.data();
        size = whole.size();
    }
    if (cairo_surface_t* surface = DecodeInPieces(bytes, size, plan)) {
        result.surface = surface;
        result.pieces = true;
        return result;
    }
    return DecodeRowByRow(bytes, size, minimumLongSide);
}

JpegResult DecodeJpegRowByRow(const std::uint8_t* bytes, std::size_t size, int minimumLongSide) {
    return DecodeRowByRow(bytes, size, minimumLongSide);
}

}  // namespace imaging

// The floor of building a frame index, for tests/bench/frame_index.sh: what any PNG decode of
// a pack's art must at least do. Every entry of PACK is read (through the program's pack
// reader, each on a worker thread) and the zlib stream of its PNG image data is inflated with
// libdeflate into the picture's filtered rows; nothing is unfiltered, converted, shrunk or
// written. One worker thread per core pulls the entries in turn, each keeping its buffers.
//
//   quillory-index-floor PACK     prints the entries and the bytes inflated; exit 1 on a
//                                 pack or entry that does not read or inflate
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "archive/pack_archive.h"

namespace {

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// The inflated size of a PNG's image data, from its header: a filter byte and the packed
// samples of each row (no interlacing in frame art); 0 when the header is not one.
std::size_t FilteredRowsSize(const std::vector<std::uint8_t>& png) {
    if (png.size() < 33 || BigEndian32(png.data() + 12) != 0x49484452u) return 0;  // "IHDR"
    const std::uint64_t width = BigEndian32(png.data() + 16);
    const std::uint64_t height = BigEndian32(png.data() + 20);
    const unsigned depth = png[24];
    const unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned type = png[25];
    if (type > 6 || channels[type] == 0 || png[28] != 0) return 0;
    return static_cast<std::size_t>(height * (1 + (width * channels[type] * depth + 7) / 8));
}

// The IDAT chunks' data, joined into `stream`.
void JoinImageData(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>& stream) {
    stream.clear();
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = BigEndian32(png.data() + at);
        if (length > png.size() - at - 12) break;
        if (BigEndian32(png.data() + at + 4) == 0x49444154u) {  // "IDAT"
            stream.insert(stream.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillory-index-floor PACK\n");
        return 2;
    }
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);
    if (!archive::OpenPackArchiveFile(argv[1])) {
        std::fprintf(stderr, "quillory-index-floor: %s\n", archive::LastArchiveError().c_str());
        return 1;
    }
    archive::ListArchiveNames();
    const archive::EntryNameTable& names = archive::EntryNameList();
    std::vector<archive::LocatedEntry> entries;
    for (int row = 0; row < names.count; ++row) {
        if (std::optional<archive::LocatedEntry> entry = archive::LocatePackEntry(names.Row(row))) {
            entries.push_back(std::move(*entry));
        }
    }
    archive::CloseAllPackArchives();

    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> inflated{0};
    std::atomic<int> failures{0};
    auto work = [&] {
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        std::vector<std::uint8_t> stream;
        std::vector<std::uint8_t> rows;
        for (std::size_t i = next++; i < entries.size(); i = next++) {
            const std::vector<std::uint8_t> png = entries[i].Read();
            const std::size_t size = FilteredRowsSize(png);
            JoinImageData(png, stream);
            if (rows.size() < size) rows.resize(size);
            if (size == 0 || libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), rows.data(), size,
                                                        nullptr) != LIBDEFLATE_SUCCESS) {
                ++failures;
                continue;
            }
            inflated += size;
        }
        libdeflate_free_decompressor(inflater);
    };
    const unsigned threads =
        std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(entries.size())));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    std::printf("%zu entries, %.1f MB inflated on %u threads\n", entries.size(), inflated / 1e6, threads);
    if (failures > 0) {
        std::fprintf(stderr, "quillory-index-floor: %d entries did not inflate as PNG image data\n", failures.load());
        return 1;
    }
    return 0;
}

// A small ZIP writer for test fixtures and benchmarks: stored and raw-deflated entries,
// archive and entry comments, extra fields, and any field written wrong on purpose (a
// method the reader refuses, a size that lies, an entry count the file cannot hold, a
// damaged deflate stream), so each reader edge case is a few declarative lines.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/byte_reader.h"

// Fixtures are written as designated initialisers naming only the fields that matter;
// GCC's -Wextra would warn about every field left to its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ziptest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Raw deflate (no zlib header), as ZIP method 8 holds it.
inline Bytes RawDeflate(const Bytes& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

// Bytes that look like noise but are the same on every run.
inline Bytes NoiseBytes(std::size_t size, std::uint32_t seed = 1) {
    Bytes out(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return out;
}

struct ZipEntry {
    std::string name;
    Bytes data;            // the uncompressed content
    bool deflate = false;  // method 8 with raw deflate data, else method 0 stored
    // Deliberate faults and oddities; each replaces what would have been written.
    std::optional<std::uint16_t> method;             // the method field of both headers
    std::optional<Bytes> payload;                    // the bytes stored as the entry's data
    std::optional<std::uint32_t> compressedSize;     // central directory field
    std::optional<std::uint32_t> uncompressedSize;   // central directory field
    std::optional<std::uint32_t> localHeaderOffset;  // central directory field
    std::string localExtra;                          // extra field of the local header only
    std::string centralExtra;                        // extra field of the central directory entry only
    std::string comment;                             // entry comment (central directory)
};

struct ZipArchive {
    std::vector<ZipEntry> entries;
    std::string comment;                      // archive comment after the end record
    std::optional<std::uint16_t> entryCount;  // end record's total entries
    Bytes prefix;                             // bytes before the first local header
};

inline Bytes BuildZip(const ZipArchive& zip) {
    archive::ByteWriter out;
    out.Bytes(zip.prefix);
    struct Written {
        std::uint32_t offset, crc, compressed, uncompressed;
        std::uint16_t method;
    };
    std::vector<Written> written;
    for (const ZipEntry& entry : zip.entries) {
        Bytes payload = entry.payload ? *entry.payload : entry.deflate ? RawDeflate(entry.data) : entry.data;
        Written w{};
        w.offset = static_cast<std::uint32_t>(out.Size());
        w.crc = static_cast<std::uint32_t>(crc32(0, entry.data.data(), static_cast<uInt>(entry.data.size())));
        w.compressed = static_cast<std::uint32_t>(payload.size());
        w.uncompressed = static_cast<std::uint32_t>(entry.data.size());
        w.method = entry.method.value_or(entry.deflate ? 8 : 0);
        out.U32(0x04034B50);
        out.U16(20);  // version needed
        out.U16(0);   // flags
        out.U16(w.method);
        out.U16(0);     // time
        out.U16(0x21);  // date
        out.U32(w.crc);
        out.U32(w.compressed);
        out.U32(w.uncompressed);
        out.U16(static_cast<std::uint16_t>(entry.name.size()));
        out.U16(static_cast<std::uint16_t>(entry.localExtra.size()));
        out.Bytes(entry.name);
        out.Bytes(entry.localExtra);
        out.Bytes(payload);
        written.push_back(w);
    }
    auto directoryOffset = static_cast<std::uint32_t>(out.Size());
    for (std::size_t i = 0; i < zip.entries.size(); ++i) {
        const ZipEntry& entry = zip.entries[i];
        const Written& w = written[i];
        out.U32(0x02014B50);
        out.U16(20);  // version made by
        out.U16(20);  // version needed
        out.U16(0);   // flags
        out.U16(w.method);
        out.U16(0);
        out.U16(0x21);
        out.U32(w.crc);
        out.U32(entry.compressedSize.value_or(w.compressed));
        out.U32(entry.uncompressedSize.value_or(w.uncompressed));
        out.U16(static_cast<std::uint16_t>(entry.name.size()));
        out.U16(static_cast<std::uint16_t>(entry.centralExtra.size()));
        out.U16(static_cast<std::uint16_t>(entry.comment.size()));
        out.U16(0);  // disk
        out.U16(0);  // internal attributes
        out.U32(0);  // external attributes
        out.U32(entry.localHeaderOffset.value_or(w.offset));
        out.Bytes(entry.name);
        out.Bytes(entry.centralExtra);
        out.Bytes(entry.comment);
    }
    auto directorySize = static_cast<std::uint32_t>(out.Size() - directoryOffset);
    auto count = zip.entryCount.value_or(static_cast<std::uint16_t>(zip.entries.size()));
    out.U32(0x06054B50);
    out.U16(0);
    out.U16(0);
    out.U16(count);
    out.U16(count);
    out.U32(directorySize);
    out.U32(directoryOffset);
    out.U16(static_cast<std::uint16_t>(zip.comment.size()));
    out.Bytes(zip.comment);
    return out.Take();
}

}  // namespace ziptest

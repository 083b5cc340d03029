// The tools' pack writer: writes a pack archive (the ZIP layout the program's pack reader
// reads) from named entries, for the art generator at build time and for quillory-pack's
// create. Entries are written in the order given, each compressed and dated as its caller
// says, so the same entries always give the same bytes. It only writes; whether a pack reads
// back is for the program's own reader to say. The program itself never writes packs.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace pack_writer {

enum class EntryCompression {
    Deflate,              // deflated at level 9, even where that makes the entry larger
    DeflateWhereSmaller,  // deflated at level 9 where that is smaller than the bytes, else stored
};

struct PackEntry {
    std::string name;                     // stored as given, UTF-8, no folder added
    std::span<const std::uint8_t> bytes;  // read during WritePack only
    EntryCompression compression = EntryCompression::Deflate;
    std::time_t modified = 0;  // stored as a DOS date and time, local time
};

struct PackWriteResult {
    std::string failure;  // empty when the pack was written; else what failed, naming the file or entry
    bool Ok() const { return failure.empty(); }
};

// Writes `entries` as the pack at `path`, replacing any file there; the folder must exist.
// On failure no pack is left at `path`. A pack of no entries is no file at all: the old
// file is removed and nothing is written in its place.
PackWriteResult WritePack(const std::string& path, const std::vector<PackEntry>& entries);

}  // namespace pack_writer

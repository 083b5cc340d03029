// Any bytes as a pack archive: the directory load, the sorted name list, and every entry
// opened and read whole, in uneven pieces, past its end, and on two streams in turns.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/pack_archive.h"

namespace {

// The reader works on files; each fuzzing process has its own, removed when it exits.
struct TemporaryArchive {
    std::string path = "/tmp/quillory-pack-fuzz-" + std::to_string(getpid()) + ".pak";
    ~TemporaryArchive() { std::remove(path.c_str()); }
};
const std::string& ArchivePath() {
    static const TemporaryArchive file;
    return file.path;
}

// Uncompressed bytes read per entry at most; sizes up to 1032 times the input are allowed.
constexpr std::size_t ReadLimit = 1 << 20;
constexpr std::size_t EntryLimit = 64;

void ReadEntry(const std::string& name) {
    archive::PackStream whole = archive::OpenPackEntry(name);
    if (!whole.IsOpen()) return;
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(whole.Size(), ReadLimit) + 16);
    whole.Read(buffer.data(), buffer.size() - 16);
    whole.Read(buffer.data(), 16);  // past the end

    // The same entry twice more, in turns, in pieces of 1 to 700 bytes; the three streams free
    // their slots as they go.
    archive::PackStream first = archive::OpenPackEntry(name);
    archive::PackStream second = archive::OpenPackEntry(name);
    std::size_t done = 0;
    for (std::size_t piece = 1; done < buffer.size() - 16; piece = piece * 7 % 701 + 1) {
        std::size_t count = std::min(piece, buffer.size() - 16 - done);
        std::size_t a = first.Read(buffer.data(), count);
        std::size_t b = second.Read(buffer.data() + 8, count);
        if (a == 0 && b == 0) break;
        done += count;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);
    std::FILE* file = std::fopen(ArchivePath().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    if (archive::OpenPackArchiveFile(ArchivePath())) {
        archive::ListArchiveNames();
        std::vector<std::string> names;
        for (const archive::PackEntry& entry : archive::OpenArchiveChain().newest->directory) {
            if (names.size() == EntryLimit) break;
            names.push_back(entry.name);
        }
        for (const std::string& name : names) ReadEntry(name);
    }
    archive::CloseAllPackArchives();
    return 0;
}

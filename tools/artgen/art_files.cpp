#include "art_files.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "pack_writer/pack_writer.h"

namespace artgen {

namespace {

// The date of every entry of the generated packs (14 November 2023, stored in local time).
constexpr std::time_t EntryDate = 1700000000;

}  // namespace

bool WriteArtPack(const std::string& path, const std::vector<PackEntryData>& entries) {
    std::error_code ignored;  // a folder that cannot be made fails the write, which says so
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::vector<pack_writer::PackEntry> packed;
    packed.reserve(entries.size());
    for (const PackEntryData& entry : entries) {
        packed.push_back({entry.name, entry.bytes, pack_writer::EntryCompression::Deflate, EntryDate});
    }
    const pack_writer::PackWriteResult written = pack_writer::WritePack(path, packed);
    if (!written.Ok()) std::fprintf(stderr, "artgen: %s\n", written.failure.c_str());
    return written.Ok();
}

bool WriteLooseFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace artgen

/*
 * Writes files to disk, either as a zip archive built from entries in memory or as plain bytes.
 * Both ways create the parent folders first and replace an existing file. Failures reported by
 * libzip or the stream are printed and returned as false.
 */
#include "pack_writer.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace artgen {

bool WritePack(const std::string& path, const std::vector<PackEntryData>& entries) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        std::fprintf(stderr, "artgen: cannot create %s (libzip error %d)\n", path.c_str(), error);
        return false;
    }
    for (const PackEntryData& entry : entries) {
        // The final 0 leaves the bytes with the caller; libzip reads them only in zip_close, so
        // `entries` must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source belongs to the archive only once it was added, so it is freed here.
            zip_source_free(source);
            std::fprintf(stderr, "artgen: cannot add %s to %s: %s\n", entry.name.c_str(), path.c_str(),
                         zip_strerror(archive));
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        // A fixed time keeps the entries' dates the same from run to run.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 1700000000, 0);
    }
    // The archive is written here; after a failure it still has to be discarded.
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", path.c_str(), zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

bool WriteLooseFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failed open, write or final flush all show.
    if (!out) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace artgen

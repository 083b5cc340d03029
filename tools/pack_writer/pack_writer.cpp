// libzip writes the archive under a temporary name and renames it over `path` in zip_close,
// so a pack either appears whole or not at all. Each entry's compression and date are set
// explicitly: left to libzip, the date would be the time of writing and the method its own
// choice, and the art generated at build time would differ from build to build.
#include "pack_writer/pack_writer.h"

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace pack_writer {

namespace {

constexpr int DeflateLevel = 9;

// The raw deflate size at the level libzip is asked for, or SIZE_MAX when zlib fails (the
// entry is then stored).
std::size_t DeflatedSize(std::span<const std::uint8_t> data) {
    z_stream z{};
    if (deflateInit2(&z, DeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return SIZE_MAX;
    std::vector<std::uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    const std::size_t size = status == Z_STREAM_END ? z.total_out : SIZE_MAX;
    deflateEnd(&z);
    return size;
}

bool Deflated(const PackEntry& entry) {
    switch (entry.compression) {
    case EntryCompression::Deflate: return true;
    case EntryCompression::DeflateWhereSmaller: return DeflatedSize(entry.bytes) < entry.bytes.size();
    }
    return true;
}

}  // namespace

PackWriteResult WritePack(const std::string& path, const std::vector<PackEntry>& entries) {
    // Removed first so that nothing of an earlier file, a pack or not, can reach the new one.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return {"cannot create " + path + " (libzip error " + std::to_string(error) + ")"};
    for (const PackEntry& entry : entries) {
        // The buffer is only referenced (nothing to free), and read no later than zip_close.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            PackWriteResult failed{"cannot add " + entry.name + " to " + path + ": " + zip_strerror(archive)};
            zip_discard(archive);
            return failed;
        }
        const bool deflated = Deflated(entry);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflated ? DeflateLevel : 0);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), entry.modified, 0);
    }
    if (zip_close(archive) != 0) {
        PackWriteResult failed{"cannot write " + path + ": " + zip_strerror(archive)};
        zip_discard(archive);
        return failed;
    }
    return {};
}

}  // namespace pack_writer

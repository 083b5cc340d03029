// Writes the generated art's files: packs through the tools' one pack writer, with the art's
// fixed choices (every entry deflated, every entry dated alike, entries in the order given),
// so a build writes the same bytes as the last; and loose files. Both create the folders
// they need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct PackEntryData {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Writes the pack at `path`, replacing any file there; false (with a line on standard
// error) when it cannot.
bool WriteArtPack(const std::string& path, const std::vector<PackEntryData>& entries);

// Writes one loose file, creating its folders; false on failure.
bool WriteLooseFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace artgen

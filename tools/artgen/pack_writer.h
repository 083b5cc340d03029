// Writes pack archives (ZIP layout) for the generated art: deflated entries, stored where
// deflate does not make them smaller. Deterministic: fixed entry times, entries in the
// order given.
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
bool WritePack(const std::string& path, const std::vector<PackEntryData>& entries);

// Writes one loose file, creating its folders; false on failure.
bool WriteLooseFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace artgen

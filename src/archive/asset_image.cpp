#include "archive/asset_image.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "archive/pack_archive.h"
#include "program/install_folder.h"
#include "program/settings.h"

namespace archive {

imaging::Image DecodeEntryImage(const std::vector<std::uint8_t>& bytes, std::string_view entryName) {
    auto decoded = imaging::Image::DecodeMemory(bytes.data(), bytes.size());
    if (!decoded) {
        NoteArchiveFailure("entry " + std::string(entryName) + " does not decode: " + decoded.ErrorMessage(),
                           FailureKind::Fault);
        return imaging::Image();
    }
    imaging::Image picture = decoded.TakeValue();
    // The narrower picture is part of how archive art has always looked: frames are drawn
    // stretched from it, so the dropped column is what every earlier release showed. It
    // keeps the decoded pixels where they are rather than copying them.
    const int width = picture.Width() - 1;
    return std::move(picture).KeepLeftColumns(width);
}

ExtractedImage ExtractEntryImage(std::string_view entryName) {
    ExtractedImage result;
    std::optional<std::vector<std::uint8_t>> bytes = ReadWholePackEntry(entryName);
    if (!bytes) return result;
    result.entryFound = true;
    result.image = DecodeEntryImage(*bytes, entryName);
    return result;
}

imaging::Image LoadAssetImage(const std::string& name) {
    ExtractedImage extracted = ExtractEntryImage(name);
    if (extracted.entryFound) return std::move(extracted.image);
    auto loose = imaging::Image::DecodeFile(program::InstallPath("GameArt/" + name));
    if (!loose) {
        NoteArchiveFailure(
            "asset " + name + " is in no open archive and its loose file does not load: " + loose.ErrorMessage(),
            FailureKind::Fault);
        return imaging::Image();
    }
    return loose.TakeValue();
}

}  // namespace archive

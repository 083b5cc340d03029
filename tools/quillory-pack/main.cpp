// quillory-pack: lists, extracts, decodes, writes and checks pack archives with the program's
// own reader, for frame-pack makers and for reproducing a problem from the shell. Every
// subcommand takes --help. Exit status: 0 done, 1 the work failed (reason on standard error),
// 2 the command line was wrong.
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive/asset_image.h"
#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "imaging/encoder.h"
#include "imaging/image.h"
#include "pack_install.h"
#include "pack_writer/pack_writer.h"
#include "platform/files.h"
#include "platform/text.h"
#include "program/settings.h"

namespace {

using Arguments = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

struct Command {
    const char* name;
    const char* usage;
    const char* help;
    int (*run)(const Arguments& arguments);  // arguments after the command's name
    std::size_t fewestArguments;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "quillory-pack: %s\n", message.c_str());
    return 1;
}

// Why the pack at `path` did not open, after its name and in plain words first: what the
// path is when it is no pack at all, the reader's reason (without the path it names again)
// after that.
std::string PackOpenReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a folder, not a frame pack";
    if (!S_ISREG(info.st_mode)) return "is not a file, so not a frame pack";
    std::string reason = archive::LastArchiveError();
    const std::string refused = "pack archive " + path + " is refused: ";
    const std::string unopened = "pack archive " + path + " cannot be opened: ";
    if (reason.compare(0, refused.size(), refused) == 0)
        return "is not a frame pack: " + reason.erase(0, refused.size());
    if (reason.compare(0, unopened.size(), unopened) == 0) return "cannot be read: " + reason.erase(0, unopened.size());
    return "is not a frame pack: " + reason;
}

std::string PackOpenFailure(const std::string& path) { return platform::ShownPath(path) + " " + PackOpenReason(path); }

// Opens the packs in the order given, so the last one is the newest in the chain. A refused
// pack is reported and left out, as the program leaves it out; how many opened.
int OpenPacks(Arguments::const_iterator first, Arguments::const_iterator last) {
    int opened = 0;
    for (auto pack = first; pack != last; ++pack) {
        if (archive::OpenPackArchiveFile(*pack)) {
            ++opened;
        } else {
            Fail(PackOpenFailure(*pack));
        }
    }
    return opened;
}

// The entry `name` from the packs given, open; once the reasons a pack did not open are said,
// nothing more is, unless other packs opened and none of them holds the entry.
std::optional<archive::PackStream> OpenEntryOfPacks(const std::string& name, Arguments::const_iterator first,
                                                    Arguments::const_iterator last) {
    const int opened = OpenPacks(first, last);
    if (opened == 0) return std::nullopt;
    archive::PackStream stream = archive::OpenPackEntry(name);
    if (stream.IsOpen()) return stream;
    Fail(opened < last - first ? "none of the packs that opened holds " + name : archive::LastArchiveError());
    archive::CloseAllPackArchives();
    return std::nullopt;
}

int List(const Arguments& arguments) {
    if (arguments.size() != 1) return 2;
    if (!archive::OpenPackArchiveFile(arguments[0])) return Fail(PackOpenFailure(arguments[0]));
    archive::ListArchiveNames();
    const archive::EntryNameTable& names = archive::EntryNameList();
    for (int row = 0; row < names.count; ++row) std::printf("%s\n", names.Row(row));
    std::uint32_t total = archive::OpenArchiveChain().newest->entryCount;
    if (total > static_cast<std::uint32_t>(names.count)) {
        std::fprintf(stderr, "quillory-pack: %s holds %u entries; the program lists only these first %d\n",
                     platform::ShownPath(arguments[0]).c_str(), total, names.count);
    }
    archive::CloseAllPackArchives();
    return 0;
}

int Extract(const Arguments& arguments) {
    std::optional<archive::PackStream> opened = OpenEntryOfPacks(arguments[0], arguments.begin() + 1, arguments.end());
    if (!opened) return 1;
    archive::PackStream& stream = *opened;
    Bytes bytes(stream.Size());
    std::size_t delivered = stream.Read(bytes.data(), bytes.size());
    stream.Close();
    archive::CloseAllPackArchives();
    if ((delivered > 0 && std::fwrite(bytes.data(), 1, delivered, stdout) != delivered) || std::fflush(stdout) != 0) {
        return Fail("cannot write to standard output");
    }
    if (delivered < bytes.size()) return Fail(archive::LastArchiveError());
    return 0;
}

// image writes PNG: an output whose extension names another picture type would hold what it
// does not say.
std::optional<std::string> OutputNameRefusal(const std::string& out) {
    static constexpr const char* OtherTypes[] = {".jpg", ".jpeg", ".jpe",  ".jfif", ".bmp", ".dib",
                                                 ".gif", ".tif",  ".tiff", ".webp", ".ico"};
    std::string extension = std::filesystem::path(out).extension().string();
    for (char& c : extension) c = platform::AsciiLower(c);
    for (const char* other : OtherTypes) {
        if (extension == other) {
            return "image writes a PNG picture, and " + platform::ShownPath(out) + " names another type; name it .png";
        }
    }
    return std::nullopt;
}

int DecodeImage(const Arguments& arguments) {
    const std::string& out = arguments.back();
    if (std::optional<std::string> refusal = OutputNameRefusal(out)) return Fail(*refusal);
    for (auto pack = arguments.begin() + 1; pack != arguments.end() - 1; ++pack) {
        if (platform::IsSameFile(out, *pack))
            return Fail(platform::ShownPath(out) + " is the pack " + platform::ShownPath(*pack) +
                        "; choose another output file");
    }
    // Read as the program's extraction reads it, but an entry whose data ends early is the
    // archive's fault, said as such, rather than a picture that does not decode.
    std::optional<archive::PackStream> opened =
        OpenEntryOfPacks(arguments[0], arguments.begin() + 1, arguments.end() - 1);
    if (!opened) return 1;
    archive::PackStream& stream = *opened;
    Bytes bytes(stream.Size());
    const std::size_t delivered = stream.Read(bytes.data(), bytes.size());
    stream.Close();
    archive::CloseAllPackArchives();
    if (delivered < bytes.size()) return Fail(archive::LastArchiveError());
    imaging::Image image = archive::DecodeEntryImage(bytes, arguments[0]);
    if (image.Empty())
        return Fail(archive::LastArchiveError().empty()
                        ? arguments[0] + " leaves no picture once its last column is dropped"
                        : archive::LastArchiveError());
    auto saved = imaging::SaveImage(image, out, imaging::FindEncoder("image/png"), std::nullopt);
    // The encoder's reason names the file already.
    if (!saved) return Fail(saved.ErrorMessage());
    std::printf("%s: %d x %d\n", platform::ShownPath(out).c_str(), image.Width(), image.Height());
    return 0;
}

// ---- create ----------------------------------------------------------------------------

// The reader's limits, checked against the inputs before any of them is read: a pack it
// would refuse, or entries it would not return, are not written at all.
constexpr std::size_t MostEntries = 65535;                   // the 16-bit entry count
constexpr std::uint64_t MostPackBytes = 0xFFFFFFFFu;         // 32-bit offsets and sizes
constexpr std::uint64_t EntryRecordBytes = 30 + 46 + 2 * 4;  // local and central headers, and slack

std::optional<std::string> InputRefusal(const std::vector<std::string>& paths) {
    if (paths.size() > MostEntries) {
        return std::to_string(paths.size()) + " files are more than the " + std::to_string(MostEntries) +
               " entries a pack can hold";
    }
    std::uint64_t total = 22;  // the end record
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return "cannot read " + path + ": " + std::strerror(errno);
        if (!S_ISREG(info.st_mode)) {
            return "cannot read " + path + ": " + (S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a file");
        }
        // A file name (at most 255 bytes here) is always within the reader's 511.
        const std::string name = std::filesystem::path(path).filename().string();
        const auto size = static_cast<std::uint64_t>(info.st_size);
        if (size > archive::MaximumEntrySize) {
            return path + " is " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(archive::MaximumEntrySize) + " bytes (" +
                   std::to_string(archive::MaximumEntrySize >> 20) + " MiB) the pack reader takes for one entry";
        }
        total += size + EntryRecordBytes + 2 * name.size();
    }
    if (total > MostPackBytes) {
        return "the files come to " + std::to_string(total) + " bytes, more than the 4 GiB a pack can address";
    }
    return std::nullopt;
}

struct PackFile {
    std::string path;
    std::string entryName;  // the file's base name
    Bytes bytes;
};

// Entry names the reader could not tell apart (it ignores case and compares 128 bytes).
std::string LookupKey(const std::string& name) {
    std::string key = archive::CutEntryName(name);
    for (char& c : key) c = platform::AsciiLower(c);
    return key;
}

// Each file becomes an entry under its base name, deflated where that makes it smaller and
// dated as the file was last changed. `pack` is a temporary name; `shownName` is what the
// user asked for.
int WriteZip(const std::string& pack, const std::string& shownName, const std::vector<PackFile>& files) {
    std::vector<pack_writer::PackEntry> entries;
    entries.reserve(files.size());
    for (const PackFile& file : files) {
        struct stat info {};
        const std::time_t modified = stat(file.path.c_str(), &info) == 0 ? info.st_mtime : std::time(nullptr);
        entries.push_back({file.entryName, file.bytes, pack_writer::EntryCompression::DeflateWhereSmaller, modified});
    }
    const pack_writer::PackWriteResult written = pack_writer::WritePack(pack, entries);
    if (written.Ok()) return 0;
    // The temporary name means nothing to the user: the pack asked for is named instead.
    std::string reason = written.failure;
    const std::string temporary = "cannot write " + pack + ": ";
    if (reason.compare(0, temporary.size(), temporary) == 0) reason.erase(0, temporary.size());
    return Fail("cannot write " + platform::ShownPath(shownName) + ": " + reason);
}

// Reads the new pack back with the program's reader: every entry must come back as its file.
int VerifyPack(const std::string& pack, const std::vector<PackFile>& files) {
    if (!archive::OpenPackArchiveFile(pack))
        return Fail("the written pack does not open: " + archive::LastArchiveError());
    int status = 0;
    for (const PackFile& file : files) {
        archive::PackStream stream = archive::OpenPackEntry(file.entryName);
        Bytes back(stream.Size());
        std::size_t delivered = stream.Read(back.data(), back.size());
        if (!stream.IsOpen() || delivered != back.size() || back != file.bytes) {
            status = Fail("entry " + file.entryName + " does not read back as " + file.path + " wrote it");
        }
    }
    archive::CloseAllPackArchives();
    return status;
}

int Create(const Arguments& arguments) {
    const std::string& pack = arguments[0];
    std::vector<PackFile> files;
    std::map<std::string, std::string> keys;  // lookup key -> file
    if (std::optional<std::string> refusal = InputRefusal(Arguments(arguments.begin() + 1, arguments.end())))
        return Fail(*refusal);
    for (auto path = arguments.begin() + 1; path != arguments.end(); ++path) {
        PackFile file{*path, std::filesystem::path(*path).filename().string(), {}};
        platform::Result<platform::Bytes> read = platform::ReadWholeFile(file.path);
        if (!read) return Fail(read.ErrorMessage());
        file.bytes = read.TakeValue();
        if (file.bytes.size() > archive::MaximumEntrySize) return Fail(file.path + " grew past the entry limit");
        auto [other, fresh] = keys.emplace(LookupKey(file.entryName), file.path);
        if (!fresh) return Fail(file.path + " and " + other->second + " would be one entry to the reader");
        files.push_back(std::move(file));
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(pack).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return Fail("cannot write " + platform::ShownPath(pack) + ": there is no folder " +
                    platform::ShownPath(folder.string()));
    // Written and read back under a temporary name beside the pack, then renamed over it, so a
    // failure leaves any earlier pack as it was.
    const std::string temporary = platform::ReplacementPath(pack);
    int status = WriteZip(temporary, pack, files);
    if (status == 0) status = VerifyPack(temporary, files);
    if (status != 0) {
        platform::DiscardReplacement(temporary);
        return status;
    }
    if (platform::Result<void> committed = platform::CommitReplacement(temporary, pack); !committed) {
        platform::DiscardReplacement(temporary);
        return Fail(committed.ErrorMessage());  // it names the pack
    }
    return 0;
}

// ---- check -----------------------------------------------------------------------------

constexpr const char* ArtFolders[] = {"8X10", "10X8", "4X6", "6X4"};
constexpr const char* CatalogueFolder = "6X4";

struct Checker {
    std::filesystem::path root;
    int problems = 0;
    int framesChecked = 0;

    void Problem(const std::string& text) {
        std::printf("%s\n", text.c_str());
        ++problems;
    }
};

bool HasTransparentPixel(const imaging::Image& image) {
    const imaging::Image::PixelView pixels = image.ReadPixels();
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        for (int x = 0; x < pixels.width; ++x) {
            std::uint32_t argb = 0;
            std::memcpy(&argb, row + x * 4, 4);
            if ((argb >> 24) == 0) return true;
        }
    }
    return false;
}

// Entry names by their lookup key: the names the reader cannot tell apart share a key.
using NamesByKey = std::map<std::string, std::string>;

// Checks one group's pack in one art folder; returns its entry names.
NamesByKey CheckPack(Checker& checker, const std::string& art, const std::string& group) {
    std::string where = art + "/" + group + "/frame.pak";
    NamesByKey keys;
    const std::string path = (checker.root / art / group / "frame.pak").string();
    if (!archive::OpenPackArchiveFile(path)) {
        std::error_code error;
        checker.Problem(std::filesystem::exists(std::filesystem::symlink_status(path, error))
                            ? where + " " + PackOpenReason(path)
                            : where + ": missing");
        return keys;
    }
    archive::ListArchiveNames();
    const archive::EntryNameTable& names = archive::EntryNameList();
    if (names.count == 0) checker.Problem(where + ": holds no frames");
    if (archive::OpenArchiveChain().newest->entryCount > static_cast<std::uint32_t>(names.count)) {
        checker.Problem(where + ": holds more than " + std::to_string(names.count) +
                        " frames; the rest are never shown");
    }
    for (int row = 0; row < names.count; ++row) {
        std::string name = names.Row(row);
        keys.emplace(LookupKey(name), name);
        std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot + 4 != name.size() || dot == 0) {
            checker.Problem(where + ": " + name + ": the name does not end in a dot and a three-letter extension");
        }
        if (name.find_first_of("/\\") != std::string::npos) {
            checker.Problem(where + ": " + name + ": the name has a folder part");
        }
        archive::ExtractedImage extracted = archive::ExtractEntryImage(name);
        ++checker.framesChecked;
        if (extracted.image.Empty()) {
            checker.Problem(where + ": " + name + ": not a decodable image (" + archive::LastArchiveError() + ")");
        } else if (!HasTransparentPixel(extracted.image)) {
            checker.Problem(where + ": " + name + ": no transparent area for the photo to show through");
        }
    }
    archive::CloseAllPackArchives();
    return keys;
}

void CheckGroup(Checker& checker, const std::string& group) {
    std::filesystem::path tag = checker.root / CatalogueFolder / group / "tag.bmp";
    if (!std::filesystem::is_regular_file(tag)) {
        checker.Problem(std::string(CatalogueFolder) + "/" + group + "/tag.bmp: missing");
    } else if (auto picture = imaging::Image::DecodeFile(tag.string()); !picture) {
        checker.Problem(std::string(CatalogueFolder) + "/" + group + "/tag.bmp: " + picture.ErrorMessage());
    }
    std::map<std::string, NamesByKey> names;  // art folder -> its pack's entry names
    for (const char* art : ArtFolders) names[art] = CheckPack(checker, art, group);
    const NamesByKey& reference = names[CatalogueFolder];
    for (const char* art : ArtFolders) {
        if (art == std::string(CatalogueFolder) || names[art].empty()) continue;
        for (const auto& [key, name] : reference) {
            if (!names[art].count(key)) checker.Problem(std::string(art) + "/" + group + "/frame.pak: lacks " + name);
        }
        for (const auto& [key, name] : names[art]) {
            if (!reference.count(key)) {
                checker.Problem(std::string(art) + "/" + group + "/frame.pak: " + name + " is not in the " +
                                CatalogueFolder + " pack, so it is never shown");
            }
        }
    }
}

// The nearest folder above `folder` that holds an art folder, or "".
std::string EnclosingInstallFolder(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path start = std::filesystem::weakly_canonical(folder, error);
    if (error) return {};
    for (std::filesystem::path above = start.parent_path(); !above.empty(); above = above.parent_path()) {
        for (const char* art : ArtFolders) {
            if (std::filesystem::is_directory(above / art, error)) return above.string();
        }
        if (above == above.root_path()) break;
    }
    return {};
}

int Check(const Arguments& arguments) {
    if (arguments.size() != 1) return 2;
    Checker checker{arguments[0]};
    std::error_code error;
    if (!std::filesystem::is_directory(checker.root, error)) {
        return Fail(platform::ShownPath(arguments[0]) +
                    (std::filesystem::exists(checker.root, error) ? " is not a folder" : " does not exist"));
    }
    if (std::none_of(std::begin(ArtFolders), std::end(ArtFolders),
                     [&](const char* art) { return std::filesystem::is_directory(checker.root / art); })) {
        const std::string enclosing = EnclosingInstallFolder(checker.root);
        return Fail(platform::ShownPath(arguments[0]) +
                    " is not an install folder (it holds none of the art folders 8X10, 10X8, " + "4X6 and 6X4)" +
                    (enclosing.empty() ? std::string()
                                       : "; it lies inside the install folder " + enclosing + ": check " + enclosing));
    }
    for (const char* art : ArtFolders) {
        if (!std::filesystem::is_directory(checker.root / art))
            checker.Problem(std::string(art) + ": missing art folder");
    }
    // The groups are the catalogue folder's entries, as the program lists them.
    std::vector<std::string> groups;
    for (const auto& entry : std::filesystem::directory_iterator(checker.root / CatalogueFolder, error)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (!entry.is_directory()) {
            checker.Problem(std::string(CatalogueFolder) + "/" + name + ": not a folder, yet listed as a frame group");
            continue;
        }
        groups.push_back(name);
    }
    std::sort(groups.begin(), groups.end());
    if (groups.size() > 512) checker.Problem("more than 512 frame groups; the rest are never listed");
    if (groups.empty()) checker.Problem(std::string(CatalogueFolder) + ": no frame groups");
    for (const std::string& group : groups) CheckGroup(checker, group);
    for (const char* art : ArtFolders) {
        for (const auto& entry : std::filesystem::directory_iterator(checker.root / art, error)) {
            std::string name = entry.path().filename().string();
            if (name[0] != '.' && entry.is_directory() && !std::binary_search(groups.begin(), groups.end(), name)) {
                checker.Problem(std::string(art) + "/" + name + ": not in " + CatalogueFolder + ", so never listed");
            }
        }
    }
    std::printf("%zu groups, %d frames checked: %d problem%s\n", groups.size(), checker.framesChecked, checker.problems,
                checker.problems == 1 ? "" : "s");
    return checker.problems == 0 ? 0 : 1;
}

// ---- index -----------------------------------------------------------------------------

int Index(const Arguments& arguments) {
    int threads = 0;
    Arguments folders;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--threads") {
            folders.push_back(arguments[i]);
            continue;
        }
        if (++i == arguments.size()) return 2;
        char* end = nullptr;
        long count = std::strtol(arguments[i].c_str(), &end, 10);
        if (end == arguments[i].c_str() || *end != '\0' || count < 1 || count > 1024) return 2;
        threads = static_cast<int>(count);
    }
    if (folders.size() != 2) return 2;
    const std::string& group = folders[1];
    std::string installFolder = platform::ShownPath(folders[0]);
    if (installFolder.empty() || installFolder.back() != '/') installFolder += '/';
    program::Settings().installFolder = installFolder;
    // The group's pack is tried first, so that a wrong folder or group is said in plain words
    // and under a plain path (the index's own reasons name it as the program joins it).
    const bool plainGroup = !group.empty() && group != "." && group != ".." && group.find('/') == std::string::npos;
    if (plainGroup) {
        const std::string catalogue = installFolder + std::string(catalogue::CatalogueFolder);
        const std::string pack = catalogue + "/" + group + "/frame.pak";
        std::error_code error;
        if (!std::filesystem::is_directory(catalogue, error))
            return Fail(platform::ShownPath(folders[0]) + " is not an install folder: it has no art folder 6X4");
        if (!std::filesystem::exists(std::filesystem::symlink_status(pack, error)))
            return Fail("there is no frame group \"" + group + "\" in " + platform::ShownPath(folders[0]) + " (no " +
                        pack + ")");
        if (!archive::OpenPackArchiveFile(pack)) return Fail(PackOpenFailure(pack));
        archive::CloseAllPackArchives();
    }

    // Every frame decodes into fresh buffers of several megabytes. Served from the heap and
    // kept there, they are reused from frame to frame instead of being mapped, faulted in
    // and unmapped again each time (about a tenth of the work); the tool exits soon after.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    catalogue::IndexBuild build;
    build.threads = threads;
    build.progress = [](int done, int total) {
        const int row = done - 1;
        std::fprintf(stderr, "quillory-pack: [%d/%d] %s%s\n", done, total, archive::EntryNameList().Row(row),
                     catalogue::FrameThumbnails().rows[static_cast<std::size_t>(row)].Empty() ? ": not a picture" : "");
    };
    platform::Result<catalogue::IndexSummary> built = catalogue::RebuildFrameIndex(group, build);
    if (!built) return Fail(built.ErrorMessage());
    const catalogue::IndexSummary& summary = built.Value();
    std::printf("%s: %d frames, %d thumbnails written to %s\n", group.c_str(), summary.frames, summary.filesWritten,
                catalogue::IndexFolderPath(group).c_str());
    return 0;
}

// ---- install (pack_install.cpp) --------------------------------------------------------

int Install(const Arguments& arguments) {
    return pack_install::InstallPacks(arguments, [](const std::string& folder) { return Check({folder}); });
}

// ---- command line ----------------------------------------------------------------------

const Command Commands[] = {
    {"install", pack_install::Usage, pack_install::Help, Install, 1},
    {"list", "list PACK",
     "Prints the entry names of PACK, one a line, sorted without regard to case, as the program\n"
     "lists a frame group (at most 1000). Exit 1, with the reason, when the reader refuses PACK.\n",
     List, 1},
    {"extract", "extract NAME PACK...",
     "Opens the PACKs in the order given (the last is the newest, searched first), looks NAME up\n"
     "as the program does (case ignored, first 128 characters) and writes the entry's bytes to\n"
     "standard output. Exit 1 when no pack holds NAME or its data is damaged.\n",
     Extract, 2},
    {"image", "image NAME PACK... OUT.png",
     "Decodes the entry NAME from the PACKs exactly as the program does (one column narrower than\n"
     "the stored picture) and writes it to OUT.png as a PNG (a name ending in another picture\n"
     "type's extension, .jpg say, is refused). Exit 1 when it is not found or not an image.\n",
     DecodeImage, 3},
    {"create", "create PACK FILE...",
     "Writes PACK holding the FILEs under their base names: deflated, or stored where deflate does\n"
     "not make a file smaller. The pack is then read back with the program's reader.\n",
     Create, 2},
    {"check", "check DIR",
     "Checks the frame library of an install folder DIR (the folder that holds the art folders\n"
     "8X10, 10X8, 4X6 and 6X4; for a build, build/quillory): every group of 6X4 has a decodable\n"
     "6X4/GROUP/tag.bmp and a frame.pak in each art folder; the four packs hold the same entry\n"
     "names; every entry is a decodable image with a transparent area and a name ending in a\n"
     "three-letter extension. Prints each problem; exit 1 when there is any.\n",
     Check, 1},
    {"index", "index [--threads N] DIR GROUP",
     "Builds the frame index of GROUP in the install folder DIR from its 6X4 pack exactly as the\n"
     "program does when the group is first opened: one 192 x 128 PNG per frame in\n"
     "DIR/6X4/GROUP/TAGS, which is replaced once the new index is complete. Frame-pack makers\n"
     "ship packs with it made. Progress goes to standard error, a frame a line. Decodes on\n"
     "every core, or on N threads (--threads 1: one frame after the other); the files are the\n"
     "same either way. Exit 1 when the pack does not open or the folder cannot be written.\n",
     Index, 2},
};

int Usage(FILE* to) {
    std::fprintf(to, "usage: quillory-pack COMMAND ARGUMENTS (quillory-pack COMMAND --help for more)\n");
    for (const Command& command : Commands) std::fprintf(to, "  quillory-pack %s\n", command.usage);
    return to == stdout ? 0 : 2;
}

int Run(int argc, char** argv) {
    Arguments arguments(argv + 1, argv + argc);
    if (arguments.empty()) return Usage(stderr);
    if (arguments[0] == "--help" || arguments[0] == "-h") return Usage(stdout);
    if (arguments[0] == "--version") {
        std::printf("quillory-pack %s\n", QUILLORY_VERSION);
        return 0;
    }
    if (arguments[0].size() > 1 && arguments[0][0] == '-') {
        std::fprintf(stderr, "quillory-pack: unknown option %s\n", arguments[0].c_str());
        return Usage(stderr);
    }
    for (const Command& command : Commands) {
        if (arguments[0] != command.name) continue;
        Arguments rest(arguments.begin() + 1, arguments.end());
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
            std::printf("usage: quillory-pack %s\n%s", command.usage, command.help);
            return 0;
        }
        archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);
        int status = rest.size() < command.fewestArguments ? 2 : command.run(rest);
        if (status == 2) std::fprintf(stderr, "usage: quillory-pack %s\n", command.usage);
        return status;
    }
    std::fprintf(stderr, "quillory-pack: unknown command %s\n", arguments[0].c_str());
    return Usage(stderr);
}

}  // namespace

// Whatever escapes a command ends it with a reason, not with an abort.
int main(int argc, char** argv) {
    // Past a file size limit a write fails (and is reported) instead of ending the process
    // with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("there is not enough memory for this work");
    } catch (const std::exception& error) {
        return Fail(std::string("the work stopped: ") + error.what());
    } catch (...) {
        return Fail("the work stopped on an unknown failure");
    }
}

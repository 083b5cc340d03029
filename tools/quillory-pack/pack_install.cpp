#include "pack_install.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>

#include "catalogue/frame_groups.h"
#include "platform/files.h"
#include "program/install_folder.h"
#include "program/settings.h"

namespace pack_install {

const char* const Usage = "install [--replace] PACK...";

const char* const Help =
    "Installs frame packs into the user's art folders: the install folder the program runs in\n"
    "(for an installed Quillory, ~/.local/share/quillory; for a build, build/quillory). A PACK\n"
    "is a folder or a ZIP file laid out as those art folders: GROUP folders in 8X10, 10X8, 4X6\n"
    "and 6X4, each holding the group's frame.pak, and 6X4/GROUP/tag.bmp. Each pack is first\n"
    "checked exactly as check does; a pack that fails, or holds a name that leaves its group\n"
    "folder (an absolute name, \"..\", a link out of the pack), changes nothing. A group that is\n"
    "already installed is replaced only with --replace. The frame index of every installed\n"
    "group is built at once. Exit 1 when a pack is refused or cannot be installed.\n";

namespace {

namespace fs = std::filesystem;

constexpr const char* ArtFolders[] = {"8X10", "10X8", "4X6", "6X4"};

bool IsArtFolder(const std::string& name) {
    return std::find_if(std::begin(ArtFolders), std::end(ArtFolders),
                        [&](const char* folder) { return name == folder; }) != std::end(ArtFolders);
}

// Why a name in a pack may not be installed, or nothing. Every file lies below
// ART/GROUP/ with ART one of the four art folders; no part of a name may climb out of its
// folder or start anew at the root.
std::optional<std::string> NameProblem(const std::string& name, bool isFolder) {
    if (name.empty() || name.front() == '/') return name + " is an absolute name";
    if (name.find('\\') != std::string::npos) return name + " holds a backslash";
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= name.size()) {
        const std::string::size_type slash = std::min(name.find('/', start), name.size());
        parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    if (isFolder && parts.size() > 1 && parts.back().empty()) parts.pop_back();
    for (const std::string& part : parts) {
        if (part == "..") return name + " leaves its folder";
        if (part.empty() || part == ".") return name + " has an empty part";
    }
    if (!IsArtFolder(parts[0]) || (!isFolder && parts.size() < 3)) {
        return name + " is not inside a group folder of 8X10, 10X8, 4X6 or 6X4";
    }
    if (parts.size() > 1 && parts[1].front() == '.') return name + " is in a hidden group folder";
    return std::nullopt;
}

// The staging folder, removed with everything in it when it goes out of scope.
struct StagingFolder {
    fs::path path;
    ~StagingFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::optional<std::string> StageFolderPack(const fs::path& pack, const fs::path& stage) {
    std::error_code error;
    const fs::path root = fs::canonical(pack, error);
    if (error) return "cannot read it: " + error.message();
    for (fs::recursive_directory_iterator walk(root, error), end; walk != end; walk.increment(error)) {
        if (error) return "cannot read it: " + error.message();
        const std::string name = walk->path().lexically_relative(root).generic_string();
        fs::path source = walk->path();
        if (walk->is_symlink()) {
            source = fs::weakly_canonical(walk->path(), error);
            const std::string inside = root.string() + "/";
            if (error || source.string().compare(0, inside.size(), inside) != 0) {
                return name + " is a link out of the pack";
            }
            if (fs::is_directory(source)) return name + " is a link to a folder";
        }
        const bool isFolder = fs::is_directory(source);
        if (!isFolder && !fs::is_regular_file(source)) return name + " is not a plain file";
        if (std::optional<std::string> problem = NameProblem(name, isFolder)) return problem;
        const fs::path target = stage / name;
        if (isFolder) {
            fs::create_directories(target, error);
        } else {
            fs::create_directories(target.parent_path(), error);
            if (!error) fs::copy_file(source, target, error);
        }
        if (error) return "cannot copy " + name + ": " + error.message();
    }
    return std::nullopt;
}

std::optional<std::string> StageZipPack(const fs::path& pack, const fs::path& stage) {
    int code = 0;
    zip_t* zip = zip_open(pack.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string reason = "it is not a frame pack: neither a folder nor a ZIP file (";
        reason += zip_error_strerror(&error);
        reason += ")";
        zip_error_fini(&error);
        return reason;
    }
    std::optional<std::string> problem;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count && !problem; ++index) {
        const auto entry = static_cast<zip_uint64_t>(index);
        const char* raw = zip_get_name(zip, entry, ZIP_FL_ENC_GUESS);
        const std::string name = raw != nullptr ? raw : "";
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, entry, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX &&
            ((attributes >> 16) & S_IFMT) == S_IFLNK) {
            problem = name + " is a link";
            break;
        }
        const bool isFolder = !name.empty() && name.back() == '/';
        if ((problem = NameProblem(name, isFolder))) break;
        std::error_code error;
        const fs::path target = stage / name;
        fs::create_directories(isFolder ? target : target.parent_path(), error);
        if (error) {
            problem = "cannot unpack " + name + ": " + error.message();
            break;
        }
        if (isFolder) continue;
        zip_file_t* file = zip_fopen_index(zip, entry, 0);
        std::ofstream out(target, std::ios::binary);
        if (file == nullptr || !out) {
            problem = "cannot unpack " + name + ": " + zip_strerror(zip);
        } else {
            char buffer[1 << 16];
            zip_int64_t got = 0;
            while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) out.write(buffer, got);
            if (got < 0) problem = "cannot unpack " + name + ": " + zip_file_strerror(file);
            if (!out.flush()) problem = "cannot unpack " + name + ": the disk refused the write";
        }
        if (file != nullptr) zip_fclose(file);
    }
    zip_discard(zip);
    return problem;
}

std::set<std::string> GroupsIn(const fs::path& folder) {
    std::set<std::string> groups;
    std::error_code error;
    for (const char* art : ArtFolders) {
        for (const auto& entry : fs::directory_iterator(folder / art, error)) {
            if (entry.is_directory()) groups.insert(entry.path().filename().string());
        }
    }
    return groups;
}

// Moves every staged group folder into the install folder, an installed one aside first
// (into the staging folder, which goes afterwards). On a failure every move made is undone.
std::optional<std::string> MoveIntoPlace(const fs::path& stage, const fs::path& install) {
    struct Move {
        fs::path from, to;
    };
    std::vector<Move> done;
    auto move = [&](const fs::path& from, const fs::path& to) {
        std::error_code error;
        fs::create_directories(to.parent_path(), error);
        if (!error) fs::rename(from, to, error);
        if (!error) done.push_back({from, to});
        return error;
    };
    for (const char* art : ArtFolders) {
        // Listed first: the folder's entries move away as they are handled.
        std::error_code error;
        std::vector<fs::path> groups;
        for (const auto& entry : fs::directory_iterator(stage / art, error)) groups.push_back(entry.path());
        for (const fs::path& group : groups) {
            const fs::path target = install / art / group.filename();
            std::error_code present;
            std::error_code failed;
            if (fs::exists(fs::symlink_status(target, present))) {
                failed = move(target, stage / ".replaced" / art / group.filename());
            }
            if (!failed) failed = move(group, target);
            if (failed) {
                for (auto undo = done.rbegin(); undo != done.rend(); ++undo) fs::rename(undo->to, undo->from, error);
                return "cannot move " + group.filename().string() + " into " + (install / art).string() + ": " +
                       failed.message();
            }
        }
    }
    return std::nullopt;
}

int Refuse(const std::string& pack, const std::string& reason) {
    std::fprintf(stderr, "quillory-pack: %s is not installed: %s\n", pack.c_str(), reason.c_str());
    return 1;
}

std::string GroupList(const std::set<std::string>& groups) {
    std::string list;
    for (const std::string& group : groups) list += (list.empty() ? "\"" : ", \"") + group + "\"";
    return list;
}

int InstallPack(const std::string& pack, const fs::path& install, bool replace, const CheckInstallFolder& check) {
    std::error_code error;
    const fs::file_status kind = fs::status(pack, error);
    if (!fs::exists(kind)) return Refuse(pack, "there is no such file or folder");
    StagingFolder stage{install / (".quillory-pack-install-" + std::to_string(::getpid()))};
    fs::remove_all(stage.path, error);
    fs::create_directories(stage.path, error);
    if (error) return Refuse(pack, "cannot make " + stage.path.string() + ": " + error.message());
    std::optional<std::string> problem = fs::is_directory(kind) ? StageFolderPack(pack, stage.path)
                                         : fs::is_regular_file(kind)
                                             ? StageZipPack(pack, stage.path)
                                             : std::optional<std::string>("it is neither a folder nor a ZIP file");
    if (problem) return Refuse(pack, *problem);
    if (check(stage.path.string()) != 0) return Refuse(pack, "it fails the check (the problems are listed above)");
    const std::set<std::string> groups = GroupsIn(stage.path);
    if (!replace) {
        std::set<std::string> present;
        for (const std::string& group : groups) {
            for (const char* art : ArtFolders) {
                if (fs::exists(fs::symlink_status(install / art / group, error))) present.insert(group);
            }
        }
        if (!present.empty()) {
            return Refuse(pack, "the frame group " + GroupList(present) + " is already installed in " +
                                    install.string() + " (give --replace to replace it)");
        }
    }
    if (std::optional<std::string> failed = MoveIntoPlace(stage.path, install)) return Refuse(pack, *failed);
    std::printf("%s: installed the frame group %s into %s\n", pack.c_str(), GroupList(groups).c_str(), install.c_str());

    // The index of each group, as the program would build it on the group's first opening.
    int status = 0;
    for (const std::string& group : groups) {
        platform::Result<catalogue::IndexSummary> built = catalogue::RebuildFrameIndex(group, {});
        if (!built) {
            std::fprintf(stderr, "quillory-pack: %s\n", built.ErrorMessage().c_str());
            status = 1;
            continue;
        }
        std::printf("%s: %d frames, %d thumbnails written to %s\n", group.c_str(), built.Value().frames,
                    built.Value().filesWritten, catalogue::IndexFolderPath(group).c_str());
    }
    return status;
}

}  // namespace

int InstallPacks(const std::vector<std::string>& arguments, const CheckInstallFolder& check) {
    bool replace = false;
    std::vector<std::string> packs;
    for (const std::string& argument : arguments) {
        if (argument == "--replace") {
            replace = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "quillory-pack: unknown option %s\n", argument.c_str());
            return 2;
        } else {
            packs.push_back(argument);
        }
    }
    if (packs.empty()) return 2;
    std::string folder = program::FindInstallFolder(platform::ExecutablePath());
    program::Settings().installFolder = folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    int status = 0;
    for (const std::string& pack : packs) {
        if (InstallPack(pack, folder, replace, check) != 0) status = 1;
    }
    return status;
}

}  // namespace pack_install

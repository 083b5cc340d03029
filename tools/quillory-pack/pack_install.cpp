/*
 * Carries each pack named on the command line through staging, checking, indexing and swapping,
 * and gives up on a pack at the first step that fails. InstallPacks settles the install folder and
 * clears up after dead runs before it hands the packs one by one to InstallPack. The check, the
 * index build and the swap work on the staged copy, not on the pack itself. The journal links two
 * runs: SwapIntoPlace writes it and RecoverStagingFolders reads it in a later run. The index build
 * borrows the program-wide install folder setting and puts it back.
 */
#include "pack_install.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <utility>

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

// The names accepted at the top of a pack, compared exactly, so 8x10 with a small x is refused.
// SwapIntoPlace spells out a list of its own, where the order counts; a folder added here has to
// be added there too.
constexpr const char* ArtFolders[] = {"8X10", "10X8", "4X6", "6X4"};

bool IsArtFolder(const std::string& name) {
    return std::find_if(std::begin(ArtFolders), std::end(ArtFolders),
                        [&](const char* folder) { return name == folder; }) != std::end(ArtFolders);
}

// Why a name in a pack may not be installed, or nothing. Every file lies below
// ART/GROUP/ with ART one of the four art folders; no part of a name may climb out of its
// folder or start anew at the root.
std::optional<std::string> NameProblem(const std::string& name, bool isFolder) {
    // An empty name ends here as well, before front() is evaluated, so a ZIP entry whose name
    // cannot be got is refused by the same test.
    if (name.empty() || name.front() == '/') return name + " is an absolute name";
    // The split below knows only the forward slash. Without this test 8X10/A/..\x would count as
    // three parts, the last being ..\x, and would slip past the comparison with "..".
    if (name.find('\\') != std::string::npos) return name + " holds a backslash";
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // The bound is inclusive so that a closing slash yields a last, empty part: "8X10/" has size
    // 5, gives "8X10" with start moved to 5, then "" with start moved to 6, which ends the loop.
    while (start <= name.size()) {
        const std::string::size_type slash = std::min(name.find('/', start), name.size());
        parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    // A folder may be written with one closing slash, as ZIP entries are; its empty last part is
    // dropped here, or the loop below would refuse it. A second slash still leaves an empty part
    // and is refused.
    if (isFolder && parts.size() > 1 && parts.back().empty()) parts.pop_back();
    for (const std::string& part : parts) {
        if (part == "..") return name + " leaves its folder";
        if (part.empty() || part == ".") return name + " has an empty part";
    }
    // A folder may be the art folder itself or lie at any depth below it, but a file needs at
    // least ART, GROUP and a name: 8X10/A/frame.pak passes with three parts, 8X10/notes.txt fails
    // with two.
    if (!IsArtFolder(parts[0]) || (!isFolder && parts.size() < 3)) {
        return name + " is not inside a group folder of 8X10, 10X8, 4X6 or 6X4";
    }
    // The loop above has refused empty parts, so front() has a character to look at.
    if (parts.size() > 1 && parts[1].front() == '.') return name + " is in a hidden group folder";
    return std::nullopt;
}

// Quotes and joins the names for messages, in the set's sorted order: A and B give "A", "B". An
// empty set gives an empty string.
std::string GroupList(const std::set<std::string>& groups) {
    std::string list;
    for (const std::string& group : groups) list += (list.empty() ? "\"" : ", \"") + group + "\"";
    return list;
}

// Removes a folder of ours; one failed attempt (a passing fault) is tried again.
std::error_code RemoveFolder(const fs::path& folder) {
    // A folder that does not exist counts as removed, since remove_all reports no error for it;
    // callers need not look first. The error returned is that of the last attempt.
    std::error_code error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        error.clear();
        fs::remove_all(folder, error);
        if (!error) break;
    }
    return error;
}

// The staging folder, removed with everything in it when it goes out of scope (unless its
// path is cleared first).
struct StagingFolder {
    // Not empty means this object still has to remove the folder. InstallPack clears it once it
    // has dealt with the folder itself, and when the folder must outlive the run for recovery.
    fs::path path;
    ~StagingFolder() {
        if (path.empty()) return;
        if (std::error_code failed = RemoveFolder(path)) {
            std::fprintf(stderr, "quillory-pack: cannot remove %s (%s); the next install removes it\n", path.c_str(),
                         failed.message().c_str());
        }
    }
};

// Copies the pack entry by entry and returns the first reason against it, or nothing. Part of the
// pack may be staged by then; the caller's StagingFolder removes it. Stray files count too: a
// README at the top of the pack is refused by NameProblem.
std::optional<std::string> StageFolderPack(const fs::path& pack, const fs::path& stage) {
    std::error_code error;
    // The root is resolved first because the targets of links are compared with it below; a pack
    // reached through a link would otherwise seem to have all its inner links pointing outside.
    const fs::path root = fs::canonical(pack, error);
    if (error) return "cannot read it: " + error.message();
    for (fs::recursive_directory_iterator walk(root, error), end; walk != end; walk.increment(error)) {
        if (error) return "cannot read it: " + error.message();
        const std::string name = walk->path().lexically_relative(root).generic_string();
        fs::path source = walk->path();
        if (walk->is_symlink()) {
            source = fs::weakly_canonical(walk->path(), error);
            // The closing slash keeps a neighbour with a longer name out: with the root /a/pack, a
            // link to /a/pack2/x would match the bare root but does not match /a/pack/.
            const std::string inside = root.string() + "/";
            if (error || source.string().compare(0, inside.size(), inside) != 0) {
                return name + " is a link out of the pack";
            }
            // The recursive walk does not descend through links to folders by default, so such a
            // link would be staged as an empty folder and its contents silently lost.
            if (fs::is_directory(source)) return name + " is a link to a folder";
        }
        const bool isFolder = fs::is_directory(source);
        // Besides devices, pipes and sockets this catches a link whose target, though inside the
        // pack, does not exist.
        if (!isFolder && !fs::is_regular_file(source)) return name + " is not a plain file";
        if (std::optional<std::string> problem = NameProblem(name, isFolder)) return problem;
        const fs::path target = stage / name;
        if (isFolder) {
            fs::create_directories(target, error);
        } else {
            // The data is copied from the resolved source under the entry's own name, so a link to
            // a file inside the pack arrives in staging as a plain file.
            fs::create_directories(target.parent_path(), error);
            if (!error) fs::copy_file(source, target, error);
        }
        if (error) return "cannot copy " + name + ": " + error.message();
    }
    return std::nullopt;
}

// Goes over the entries twice: once to tell a frame pack from some other ZIP file, so that the
// user gets a fitting message, then to test and unpack each entry. The first problem ends the
// second pass, and what was unpacked by then is left to the caller's StagingFolder.
std::optional<std::string> StageZipPack(const fs::path& pack, const fs::path& stage) {
    int code = 0;
    zip_t* zip = zip_open(pack.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr) {
        // A failed zip_open leaves only a number, so an error object is made from it to get the
        // text. The text belongs to that object and is copied into the reason before
        // zip_error_fini.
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
    // A group's own frame.pak (frame pictures at its top) is the likeliest wrong ZIP file.
    bool art = false;
    // One entry whose first part is an art folder is enough to go on; the other names are judged
    // in the second pass.
    for (zip_int64_t index = 0; index < count && !art; ++index) {
        const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        const std::string name = raw != nullptr ? raw : "";
        art = IsArtFolder(name.substr(0, name.find('/')));
    }
    if (!art) {
        zip_discard(zip);
        return std::string(
            "it is a ZIP file, but not a frame pack: it holds none of the art folders 8X10, 10X8, 4X6 "
            "and 6X4 (a group's frame.pak goes in one of them, as ART/GROUP/frame.pak)");
    }
    for (zip_int64_t index = 0; index < count && !problem; ++index) {
        const auto entry = static_cast<zip_uint64_t>(index);
        const char* raw = zip_get_name(zip, entry, ZIP_FL_ENC_GUESS);
        const std::string name = raw != nullptr ? raw : "";
        // An archive made on Unix keeps the file mode in the upper 16 bits of the external
        // attributes, hence the shift before the file type is compared. Links are refused wherever
        // they point, unlike in a folder pack, where a link to a file inside the pack is followed.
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
        // An archive need not list a folder before the files in it, or at all, so the parent is
        // made for every file.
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
            // Closing flushes what the stream still buffers, so a full disk may show only now; the
            // state is tested after the close for that reason, and covers the earlier writes too.
            out.close();
            if (!out) problem = "cannot unpack " + name + ": the disk refused the write";
        }
        if (file != nullptr) zip_fclose(file);
    }
    zip_discard(zip);
    return problem;
}

// A group found in several art folders appears once in the set. A missing art folder gives an
// empty iterator and is passed over, so a pack need not have all four.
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

// ----- Putting groups in place -----
//
// A group is installed as one folder per art folder, each built complete in the staging
// folder (the 6X4 one with its index) and then exchanged with the installed one in a single
// rename, the 6X4 folder last, since it is the one that makes the group listed. A fault
// between two exchanges undoes those made. Against a kill between two, the staging folder
// holds a journal, written before the first exchange: each new folder's art folder, group and
// identity (device and inode, which a rename keeps). The next install finds the staging
// folder of the killed run, puts in place every new folder not yet installed, and removes it.

constexpr std::string_view StagingPrefix = ".quillory-pack-install-";
// Lies at the top of the staging folder, beside the art folders. No pack can put a file of its own
// there, since NameProblem wants an art folder as the first part.
constexpr const char* JournalName = ".journal";

struct FolderMove {
    std::string art, group;
    dev_t device = 0;
    ino_t inode = 0;
};

// lstat does not follow links, so a link standing at the path is not taken for the folder, even
// when it points to the right one.
bool IsFolder(const fs::path& path, dev_t device, ino_t inode) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_dev == device &&
           status.st_ino == inode;
}

// Puts `from` in the place of `to`: exchanged with what stands there (which lands at `from`),
// or renamed when nothing does.
std::error_code Exchange(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return {};
    // The exchange needs both names to exist. When it fails with ENOENT and `from` is there, it is
    // `to` that is missing: a group new to this art folder, or the way back in an undo after a
    // plain rename. The parent is made first, as the art folder itself may not exist yet.
    if (errno == ENOENT && ::access(from.c_str(), F_OK) == 0) {
        std::error_code error;
        fs::create_directories(to.parent_path(), error);
        if (error) return error;
        if (::rename(from.c_str(), to.c_str()) == 0) return {};
    }
    return {errno, std::generic_category()};
}

// One line for each move, its fields parted by tabs: art folder, group, device, inode, for example
// 8X10, Modern, 2049, 77. ReadJournal takes them in the same order, so the two must change
// together.
std::string JournalText(const std::vector<FolderMove>& moves) {
    std::string text;
    for (const FolderMove& move : moves) {
        text += move.art + "\t" + move.group + "\t" + std::to_string(move.device) + "\t" + std::to_string(move.inode) +
                "\n";
    }
    return text;
}

// The journal's moves; none when there is no journal (the run was killed before its first
// exchange), and nothing at all when it is there but cannot be read.
std::optional<std::vector<FolderMove>> ReadJournal(const fs::path& file) {
    std::vector<FolderMove> moves;
    if (::access(file.c_str(), F_OK) != 0 && errno == ENOENT) return moves;
    platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(file.string());
    if (!bytes) return std::nullopt;
    std::istringstream lines(std::string(bytes.Value().begin(), bytes.Value().end()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        FolderMove move;
        std::uint64_t device = 0, inode = 0;
        // The art folder and group become paths below the install folder during recovery, so they
        // must pass the same name rules as a pack's entries before a move is accepted.
        if (std::getline(fields, move.art, '\t') && std::getline(fields, move.group, '\t') &&
            fields >> device >> inode && IsArtFolder(move.art) &&
            !NameProblem(move.art + "/" + move.group + "/", true)) {
            move.device = static_cast<dev_t>(device);
            move.inode = static_cast<ino_t>(inode);
            moves.push_back(move);
        }
    }
    return moves;
}

// The exchanges of the staged group folders, the 6X4 ones last; each is undone on a failure.
std::optional<std::string> SwapIntoPlace(const fs::path& stage, const fs::path& install,
                                         const std::set<std::string>& groups) {
    std::vector<FolderMove> moves;
    for (const char* art : {"8X10", "10X8", "4X6", "6X4"}) {
        for (const std::string& group : groups) {
            struct stat status {};
            // Not every group has a folder in each art folder; where it has none there is nothing
            // to move.
            if (::lstat((stage / art / group).c_str(), &status) != 0) continue;
            moves.push_back({art, group, status.st_dev, status.st_ino});
        }
    }
    const std::string journal = JournalText(moves);
    // With the journal not written nothing has been exchanged yet, so returning here leaves the
    // installed groups as they were.
    platform::Result<void> noted =
        platform::WriteFileReplacing((stage / JournalName).string(), platform::Bytes(journal.begin(), journal.end()));
    if (!noted) return noted.ErrorMessage();
    for (std::size_t done = 0; done < moves.size(); ++done) {
        const FolderMove& move = moves[done];
        const std::error_code failed = Exchange(stage / move.art / move.group, install / move.art / move.group);
        if (!failed) continue;
        std::string reason =
            "cannot put " + move.art + "/" + move.group + " in place in " + install.string() + ": " + failed.message();
        // Walks back from the last exchange made; the failed one at `done` is not touched. With
        // done = 2 it undoes 1, then 0, and the test before the decrement stops it without
        // wrapping below zero.
        for (std::size_t undo = done; undo-- > 0;) {
            const FolderMove& back = moves[undo];
            if (Exchange(install / back.art / back.group, stage / back.art / back.group)) {
                // Left for the next install, which finishes what the journal names.
                return reason + "; the group is left partly installed, and the next install finishes it";
            }
        }
        std::error_code ignored;
        // All is back as it was, so the journal must go: InstallPack takes its presence as the
        // sign that the staging folder has to be kept, and the next install would carry out the
        // moves it names.
        fs::remove(stage / JournalName, ignored);
        return reason;
    }
    return std::nullopt;
}

// Finishes or removes what installs that were killed (or failed past undoing) left in the
// install folder: staging folders of processes that are gone.
void RecoverStagingFolders(const fs::path& install) {
    std::error_code error;
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(install, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, StagingPrefix.size(), StagingPrefix) != 0) continue;
        const std::string process = name.substr(StagingPrefix.size());
        // Only names this tool makes are considered: the prefix followed by digits alone.
        if (process.empty() || process.find_first_not_of("0123456789") != std::string::npos) continue;
        const long id = std::strtol(process.c_str(), nullptr, 10);
        // Signal 0 sends nothing and only tells whether the process exists; EPERM means it does
        // but belongs to another user. A folder with our own id must stem from an earlier process
        // that had the same number, as this run has not made one yet.
        if (id != ::getpid() && (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM)) continue;
        // Gathered first and handled afterwards, since the handling removes folders from the very
        // directory being read.
        left.push_back(entry.path());
    }
    for (const fs::path& stage : left) {
        std::set<std::string> finished;
        const std::optional<std::vector<FolderMove>> journal = ReadJournal(stage / JournalName);
        bool complete = journal.has_value();
        for (const FolderMove& move : journal.value_or(std::vector<FolderMove>())) {
            const fs::path target = install / move.art / move.group;
            // Already exchanged before the kill. If a run died between 8X10 and 6X4, the 8X10
            // folder is recognised here by its identity and skipped, and only the 6X4 one is
            // exchanged below. Exchanging the first again would bring the old folder back.
            if (IsFolder(target, move.device, move.inode)) continue;
            const fs::path staged = stage / move.art / move.group;
            if (IsFolder(staged, move.device, move.inode) && !Exchange(staged, target)) {
                finished.insert(move.group);
            } else {
                complete = false;
            }
        }
        // The folder may hold the sole copy of a replaced group or of a new one, so it is kept
        // whenever the journal is unreadable or a move could not be accounted for.
        if (!complete) {
            std::fprintf(stderr,
                         "quillory-pack: an earlier install left %s, which cannot be finished; it is left as it is\n",
                         stage.c_str());
            continue;
        }
        if (!finished.empty()) {
            std::printf("finished an earlier install of the frame group %s into %s\n", GroupList(finished).c_str(),
                        install.c_str());
        }
        fs::remove(stage / JournalName, error);
        if (std::error_code failed = RemoveFolder(stage)) {
            std::fprintf(stderr, "quillory-pack: cannot remove %s, left by an earlier install: %s\n", stage.c_str(),
                         failed.message().c_str());
        }
    }
}

int Refuse(const std::string& pack, const std::string& reason) {
    std::fprintf(stderr, "quillory-pack: %s is not installed: %s\n", platform::ShownPath(pack).c_str(), reason.c_str());
    return 1;
}

// Builds the index of every staged group in its staging folder, as the program would build it
// on the group's first opening, so that the group goes into place with it.
std::optional<std::string> IndexStagedGroups(const fs::path& stage, const std::set<std::string>& groups) {
    // RebuildFrameIndex is given a group name but no folder, so the setting is pointed at the
    // staging folder for the time of the loop. A failure leaves the loop by break, not by return,
    // so that the setting is restored below in either case.
    std::string& installFolder = program::Settings().installFolder;
    const std::string kept = std::exchange(installFolder, stage.string() + "/");
    std::optional<std::string> problem;
    for (const std::string& group : groups) {
        platform::Result<catalogue::IndexSummary> built = catalogue::RebuildFrameIndex(group, {});
        if (!built) {
            problem = "the frame index of \"" + group + "\" cannot be built: " + built.ErrorMessage();
            break;
        }
        std::printf("%s: %d frames, %d thumbnails in its index\n", group.c_str(), built.Value().frames,
                    built.Value().filesWritten);
    }
    installFolder = kept;
    return problem;
}

int InstallPack(const std::string& pack, const fs::path& install, bool replace, const CheckInstallFolder& check) {
    std::error_code error;
    const fs::file_status kind = fs::status(pack, error);
    if (!fs::exists(kind)) return Refuse(pack, "there is no such file or folder");
    // The staging folder lies inside the install folder because a rename cannot cross file
    // systems. Packs are installed one after another, so one name for the process is enough.
    const fs::path stagePath = install / (std::string(StagingPrefix) + std::to_string(::getpid()));
    if (std::error_code failed = RemoveFolder(stagePath)) {
        return Refuse(pack, "cannot remove the old " + stagePath.string() + ": " + failed.message());
    }
    fs::create_directories(stagePath, error);
    if (error) return Refuse(pack, "cannot make " + stagePath.string() + ": " + error.message());
    // From here on each early return removes the staging folder through this object's destructor.
    StagingFolder stage{stagePath};
    std::optional<std::string> problem = fs::is_directory(kind) ? StageFolderPack(pack, stage.path)
                                         : fs::is_regular_file(kind)
                                             ? StageZipPack(pack, stage.path)
                                             : std::optional<std::string>("it is neither a folder nor a ZIP file");
    if (problem) return Refuse(pack, *problem);
    // Catches what the name rules let through, such as an empty folder given as a pack, which
    // stages without a single problem.
    if (std::none_of(std::begin(ArtFolders), std::end(ArtFolders),
                     [&](const char* art) { return fs::is_directory(stage.path / art, error); })) {
        return Refuse(pack, std::string(fs::is_directory(kind) ? "it is a folder, but" : "it is a ZIP file, but") +
                                " not a frame pack: it holds none of the art folders 8X10, 10X8, 4X6 and 6X4");
    }
    if (check(stage.path.string()) != 0) return Refuse(pack, "it fails the check (the problems are listed above)");
    const std::set<std::string> groups = GroupsIn(stage.path);
    if (!replace) {
        std::set<std::string> present;
        for (const std::string& group : groups) {
            // symlink_status looks at the name itself, so even a link to nothing counts as an
            // installed group and is not replaced unasked. One art folder holding the group is
            // enough.
            for (const char* art : ArtFolders) {
                if (fs::exists(fs::symlink_status(install / art / group, error))) present.insert(group);
            }
        }
        if (!present.empty()) {
            return Refuse(pack, "the frame group " + GroupList(present) + " is already installed in " +
                                    install.string() + " (give --replace to replace it)");
        }
    }
    if (std::optional<std::string> failed = IndexStagedGroups(stage.path, groups)) return Refuse(pack, *failed);
    if (std::optional<std::string> failed = SwapIntoPlace(stage.path, install, groups)) {
        // A journal left behind names a group partly in place: the staging folder stays for
        // the next install to finish.
        if (fs::exists(stage.path / JournalName, error)) stage.path.clear();
        return Refuse(pack, *failed);
    }
    // The journal goes before the rest. If the removal below fails or is cut short, the next
    // install finds a folder without a journal and simply removes it, with no moves to compare
    // against groups that may have changed since.
    fs::remove(stage.path / JournalName, error);
    // The replaced groups are in the staging folder now; it goes with them.
    if (std::error_code failed = RemoveFolder(stage.path)) {
        std::fprintf(stderr, "quillory-pack: cannot remove %s (%s); the next install removes it\n", stage.path.c_str(),
                     failed.message().c_str());
    }
    // The folder was dealt with just above, and a failure reported; clearing the path keeps the
    // destructor from trying and reporting again.
    stage.path.clear();
    std::printf("%s: installed the frame group %s into %s\n", platform::ShownPath(pack).c_str(),
                GroupList(groups).c_str(), install.c_str());
    return 0;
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
    platform::Result<std::string> found = program::FindInstallFolderStrictly(platform::ExecutablePath());
    if (!found) {
        std::fprintf(stderr, "quillory-pack: nothing is installed: the install folder is not known. %s\n",
                     found.ErrorMessage().c_str());
        return 1;
    }
    std::string folder = found.Value();
    // The setting gets the folder as found, while the local copy loses its closing slashes for
    // building paths and messages; the size test keeps the root "/" from becoming empty.
    program::Settings().installFolder = folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Runs before the first pack, so that a half-installed group is whole before InstallPack looks
    // for groups already present.
    RecoverStagingFolders(folder);
    int status = 0;
    // A refused pack does not stop the ones after it. Each sees what the earlier ones installed,
    // so a group held by two packs is refused the second time unless --replace is given.
    for (const std::string& pack : packs) {
        if (InstallPack(pack, folder, replace, check) != 0) status = 1;
    }
    return status;
}

}  // namespace pack_install

#include "program/install_folder.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/text.h"
#include "program/settings.h"

namespace program {

namespace fs = std::filesystem;

namespace {

constexpr const char* MirrorStateName = ".installed-art";

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string WithoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// "folder/<name>", the name found in any mix of ASCII case; "" when the folder has no such entry.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    std::optional<std::vector<std::string>> entries = platform::ListFolder(folder);
    if (!entries) return {};
    for (const std::string& entry : *entries) {
        if (platform::EqualIgnoringAsciiCase(entry, name)) return folder + "/" + entry;
    }
    return {};
}

// ----- The per-user mirror -----

// Size and time of change of every installed file, by its path relative to the installed
// folder: a file whose pair differs from the last refresh has changed.
using FileStates = std::map<std::string, std::string>;

FileStates ReadMirrorState(const fs::path& file) {
    FileStates states;
    platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(file.string());
    if (!bytes) return states;
    std::istringstream lines(std::string(bytes.Value().begin(), bytes.Value().end()));
    std::string line;
    while (std::getline(lines, line)) {
        const std::string::size_type tab = line.rfind('\t');
        if (tab != std::string::npos && tab > 0) states[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return states;
}

void WriteMirrorState(const fs::path& file, const FileStates& states) {
    std::string text;
    for (const auto& [path, state] : states) text += path + "\t" + state + "\n";
    platform::Result<void> written =
        platform::WriteFileReplacing(file.string(), platform::Bytes(text.begin(), text.end()));
    if (!written) std::fprintf(stderr, "quillory: %s\n", written.ErrorMessage().c_str());
}

std::string StateOf(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    const auto changed = fs::last_write_time(file, error).time_since_epoch().count();
    return std::to_string(size) + " " + std::to_string(changed);
}

// Whether `path` is a symbolic link to `target`.
bool LinksTo(const fs::path& path, const fs::path& target) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error)) && fs::read_symlink(path, error) == target;
}

// The group of a catalogue pack path "6X4/GROUP/frame.pak", or "" for any other path.
std::string CataloguePackGroup(const std::string& relative) {
    const std::string prefix = "6X4/";
    const std::string suffix = "/frame.pak";
    if (relative.size() <= prefix.size() + suffix.size() || relative.compare(0, prefix.size(), prefix) != 0 ||
        relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return {};
    }
    std::string group = relative.substr(prefix.size(), relative.size() - prefix.size() - suffix.size());
    return group.find('/') == std::string::npos ? group : std::string();
}

struct Mirror {
    fs::path installed;
    fs::path user;
    MirrorRefresh result;

    void Problem(const std::string& what, const std::error_code& error) {
        std::fprintf(stderr, "quillory: cannot %s: %s\n", what.c_str(), error.message().c_str());
        result.ok = false;
    }
};

// An index made from our link to an installed pack that has changed or gone since the last
// refresh describes frames that are no longer there: it goes, so that the program builds it
// again. A pack of the user's own keeps its index.
void DropStaleIndexes(Mirror& mirror, const FileStates& before, const FileStates& now) {
    for (const auto& [relative, state] : before) {
        const std::string group = CataloguePackGroup(relative);
        if (group.empty()) continue;
        auto current = now.find(relative);
        if (current != now.end() && current->second == state) continue;
        std::error_code error;
        const fs::path pack = mirror.user / relative;
        if (fs::exists(fs::symlink_status(pack, error)) && !LinksTo(pack, mirror.installed / relative)) continue;
        const fs::path index = mirror.user / "6X4" / group / "TAGS";
        if (!fs::is_directory(fs::symlink_status(index, error))) continue;
        fs::remove_all(index, error);
        if (error) {
            mirror.Problem("remove " + index.string(), error);
        } else {
            ++mirror.result.indexesDropped;
        }
    }
}

// A real folder for every installed folder and a link for every installed file, where the
// name is free.
void MakeMissingLinks(Mirror& mirror) {
    std::error_code error;
    std::error_code walking;
    fs::recursive_directory_iterator walk(mirror.installed, fs::directory_options::skip_permission_denied, walking);
    if (walking) {
        mirror.Problem("read " + mirror.installed.string(), walking);
        return;
    }
    for (; !walking && walk != fs::recursive_directory_iterator(); walk.increment(walking)) {
        const fs::path source = walk->path();
        const fs::path relative = source.lexically_relative(mirror.installed);
        const fs::path target = mirror.user / relative;
        const fs::file_status present = fs::symlink_status(target, error);
        if (walk->is_directory(error)) {
            if (!fs::exists(present)) fs::create_directory(target, error);
            if (error) mirror.Problem("make the folder " + target.string(), error);
            // A name the user holds, or a folder that could not be made: nothing goes inside.
            if (!fs::is_directory(fs::symlink_status(target, error))) walk.disable_recursion_pending();
            continue;
        }
        if (!walk->is_regular_file(error)) continue;
        if (fs::exists(present)) continue;  // our link already, or the user's own file
        fs::create_symlink(source, target, error);
        if (error) {
            mirror.Problem("link " + target.string(), error);
        } else {
            ++mirror.result.linksMade;
        }
    }
}

// Removes the links to installed files that are gone, then the folders this leaves empty
// that the installed tree no longer has.
void RemoveDeadLinks(Mirror& mirror) {
    const std::string installedPrefix = mirror.installed.string() + "/";
    std::vector<fs::path> dead;
    std::error_code walking;
    std::error_code error;
    fs::recursive_directory_iterator walk(mirror.user, fs::directory_options::skip_permission_denied, walking);
    for (; !walking && walk != fs::recursive_directory_iterator(); walk.increment(walking)) {
        if (!walk->is_symlink(error)) continue;
        const std::string target = fs::read_symlink(walk->path(), error).string();
        if (target.compare(0, installedPrefix.size(), installedPrefix) == 0 && !fs::exists(target, error)) {
            dead.push_back(walk->path());
        }
    }
    // The folders that held a dead link, each with its parents up to the mirror's own folder;
    // deepest first, so that a folder emptied by its emptied subfolders goes too. Any other
    // folder, empty or not, is the user's.
    std::set<fs::path, std::greater<>> emptied;
    for (const fs::path& link : dead) {
        if (fs::remove(link, error)) ++mirror.result.linksRemoved;
        for (fs::path folder = link.parent_path(); folder != mirror.user && folder.has_relative_path();
             folder = folder.parent_path()) {
            emptied.insert(folder);
        }
    }
    for (const fs::path& folder : emptied) {
        if (fs::exists(mirror.installed / folder.lexically_relative(mirror.user), error)) continue;
        if (fs::is_empty(folder, error) && !error) fs::remove(folder, error);
    }
}

}  // namespace

MirrorRefresh RefreshArtMirror(const std::string& installedFolder, const std::string& userFolder) {
    Mirror mirror;
    std::error_code error;
    mirror.installed = fs::weakly_canonical(WithoutSlash(installedFolder), error);
    mirror.user = WithoutSlash(userFolder);
    fs::create_directories(mirror.user, error);
    if (error) {
        mirror.Problem("make the folder " + mirror.user.string(), error);
        return mirror.result;
    }
    const fs::path stateFile = mirror.user / MirrorStateName;
    const FileStates before = ReadMirrorState(stateFile);
    // The installed files' states first, so that stale indexes go before any link is made.
    FileStates now;
    std::error_code walking;
    for (fs::recursive_directory_iterator walk(mirror.installed, fs::directory_options::skip_permission_denied,
                                               walking);
         !walking && walk != fs::recursive_directory_iterator(); walk.increment(walking)) {
        if (walk->is_regular_file(error))
            now[walk->path().lexically_relative(mirror.installed).string()] = StateOf(walk->path());
    }
    DropStaleIndexes(mirror, before, now);
    MakeMissingLinks(mirror);
    RemoveDeadLinks(mirror);
    if (now != before) WriteMirrorState(stateFile, now);
    return mirror.result;
}

bool HoldsArt(const std::string& folder) {
    const std::string art = FindIgnoringCase(WithoutSlash(folder), "gameart");
    std::error_code error;
    return !art.empty() && fs::is_directory(art, error);
}

namespace {

// FindInstallFolder once "InstallPath" is known to be absent.
std::string FindWithoutSetting(const std::string& executablePath, ArtMirror mirror) {
    const std::string::size_type slash = executablePath.rfind('/');
    const std::string executableFolder =
        slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
    if (HoldsArt(executableFolder)) return executableFolder;
    // Installed as <prefix>/bin/quillory beside <prefix>/share/quillory.
    std::error_code error;
    const fs::path installed = fs::weakly_canonical(fs::path(executableFolder) / ".." / "share" / "quillory", error);
    if (error || !HoldsArt(installed.string())) return executableFolder;
    const std::string user = WithSlash(platform::UserDataFolder());
    // Installed into the user's own data folder (a prefix of ~/.local): it is the user's to write.
    if (fs::equivalent(installed, user, error)) return user;
    if (mirror == ArtMirror::LeaveAsIs) return HoldsArt(user) ? user : WithSlash(installed.string());
    const MirrorRefresh refreshed = RefreshArtMirror(installed.string(), user);
    if (!refreshed.ok && !HoldsArt(user)) {
        std::fprintf(stderr, "quillory: the art is read from %s, and nothing can be saved\n", installed.c_str());
        return WithSlash(installed.string());
    }
    return user;
}

}  // namespace

std::string FindInstallFolder(const std::string& executablePath, ArtMirror mirror) {
    std::string folder;
    if (platform::ReadSettingText("InstallPath", folder) && !folder.empty()) return WithSlash(folder);
    return FindWithoutSetting(executablePath, mirror);
}

platform::Result<std::string> FindInstallFolderStrictly(const std::string& executablePath) {
    std::string folder;
    platform::Result<bool> set = platform::ReadSettingTextStrictly("InstallPath", folder);
    if (!set) return platform::Fail(set.ErrorMessage());
    if (set.Value() && !folder.empty()) return WithSlash(folder);
    return FindWithoutSetting(executablePath, ArtMirror::Refresh);
}

std::string InstallPath(const std::string& relative) {
    const std::string& folder = Settings().installFolder;
    if (!folder.empty() && folder.back() != '/' && !relative.empty() && relative.front() != '/') {
        return folder + "/" + relative;
    }
    return folder + relative;
}

std::string FindArtFile(const std::string& name) {
    const std::string plain = InstallPath("GameArt/" + name);
    if (platform::FileExists(plain)) return plain;
    const std::string artFolder = FindIgnoringCase(WithoutSlash(Settings().installFolder), "gameart");
    return artFolder.empty() ? std::string() : FindIgnoringCase(artFolder, name);
}

}  // namespace program

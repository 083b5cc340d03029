// The install folder, where every program file is found: "GameArt", the art folders and
// "MyFrames". Start-up finds it once and keeps it in Settings().installFolder.
//
// A build tree and a folder of its own (a copy, or "InstallPath") are written in place. An
// installed program (<prefix>/bin/quillory with its art in <prefix>/share/quillory) never
// writes into that tree: it runs in a per-user folder, $XDG_DATA_HOME/quillory, that mirrors
// the installed art (real folders, every file a symbolic link to the installed one), so that
// projects, frame indexes and frame packs the user adds land there.
#pragma once

#include <string>

#include "platform/result.h"

namespace program {

// Whether the per-user mirror is brought up to date with the installed art on the way.
enum class ArtMirror { Refresh, LeaveAsIs };

// "InstallPath" when set; else the folder of `executablePath` when it holds the art
// ("GameArt"); else, when <that folder>/../share/quillory holds it, the per-user folder
// mirroring it (refreshed first, unless LeaveAsIs: then the per-user folder when it has been
// made, else the installed folder itself, which is only read); the installed folder itself
// when it is the per-user folder (installed with the prefix ~/.local); else the executable's
// folder.
// Always ends with "/".
std::string FindInstallFolder(const std::string& executablePath, ArtMirror mirror = ArtMirror::Refresh);
// As FindInstallFolder, for a tool that writes into the folder: a settings file that is there
// but cannot be read is a failure, since the "InstallPath" it may hold is unknown and any
// other folder could be the wrong one.
platform::Result<std::string> FindInstallFolderStrictly(const std::string& executablePath);

// Whether `folder` holds the program's art folder "GameArt" (in any ASCII case).
bool HoldsArt(const std::string& folder);

// What one refresh of the per-user mirror did.
struct MirrorRefresh {
    int linksMade = 0;       // links to installed files that were new or missing
    int linksRemoved = 0;    // links whose installed file is gone
    int indexesDropped = 0;  // frame indexes ("6X4/GROUP/TAGS") made from a pack since changed or removed
    bool ok = true;          // false when a folder or link could not be made (reason on standard error)
};

// Brings the mirror `userFolder` of the installed art folder `installedFolder` up to date:
// every installed folder is a real folder there and every installed file a symbolic link to
// it; links to installed files that are gone are removed, and so are folders this leaves
// empty that the installed tree no longer has. A frame index built from an installed pack
// that has changed or gone since the last refresh is dropped, so that the program builds it
// again. A name the user holds (a file, a link elsewhere, a folder where the installed tree
// has a file) is left alone. The installed tree is only read. The state of the last refresh
// is kept in `userFolder`/.installed-art.
MirrorRefresh RefreshArtMirror(const std::string& installedFolder, const std::string& userFolder);

// "%s//%s"-style joining of the install folder with a relative path: the install folder
// already ends with a separator, and a doubled one is harmless.
std::string InstallPath(const std::string& relative);

// The file `name` in the install folder's art folder "GameArt". The program names the folder
// and some of its files in other cases ("gameart", "Wait3D.ani") and names are case-sensitive
// here, so when the plain path is missing both parts are looked up without regard to ASCII
// case. "" when there is no such file.
std::string FindArtFile(const std::string& name);

}  // namespace program

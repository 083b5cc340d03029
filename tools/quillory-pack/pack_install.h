// quillory-pack install: puts frame packs into the user's art folders, the install folder
// the program runs in. A frame pack is a folder or a ZIP file laid out as the art part of an
// install folder: group folders in 8X10, 10X8, 4X6 and 6X4, each holding its frame.pak, and
// 6X4/GROUP/tag.bmp. It is unpacked into a staging folder inside the install folder, refused
// whole when a name would leave its group folder (absolute, "..", a link out of the pack) or
// when the staged pack fails the tool's own check. Each group's index is built there too;
// only then is each of its folders exchanged with the installed one in one rename, so that a
// failure or a kill leaves every folder old or new, and the next install finishes a group a
// killed one left partly in place (or removes its staging folder). An installed group is
// replaced only when asked. A settings file that cannot be read stops the install: the
// folder it names is unknown, and no other may be taken for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pack_install {

// Checks an install folder as `quillory-pack check DIR` does (problems on standard output);
// 0 when it passes.
using CheckInstallFolder = std::function<int(const std::string& folder)>;

extern const char* const Usage;
extern const char* const Help;

// The command's arguments ([--replace] PACK...) and the check; the packs go into the install
// folder as the program finds it (FindInstallFolderStrictly). Exit status: 0 every pack installed; 1 some pack was
// refused or could not be installed (it changed nothing; the reason is on standard error); 2 the command line is wrong.
int InstallPacks(const std::vector<std::string>& arguments, const CheckInstallFolder& check);

}  // namespace pack_install

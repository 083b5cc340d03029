// The install folder, where every program file is found: "GameArt", the art folders and
// "MyFrames". Start-up finds it once and keeps it in Settings().installFolder.
#pragma once

#include <string>

namespace program {

// "InstallPath" when set, else the folder of `executablePath`; always ends with "/".
std::string FindInstallFolder(const std::string& executablePath);

// "%s//%s"-style joining of the install folder with a relative path: the install folder
// already ends with a separator, and a doubled one is harmless.
std::string InstallPath(const std::string& relative);

// The file `name` in the install folder's art folder "GameArt". The program names the folder
// and some of its files in other cases ("gameart", "Wait3D.ani") and names are case-sensitive
// here, so when the plain path is missing both parts are looked up without regard to ASCII
// case. "" when there is no such file.
std::string FindArtFile(const std::string& name);

}  // namespace program

// The program-wide copies of the settings, held in memory after start-up, and the two text
// styles. Start-up fills them (clamps applied once); the options screen updates the copies
// when it writes a setting; everything else reads them. The install folder is where every
// program file is found: "GameArt", the art folders, "MyFrames".
#pragma once

#include <cstdint>
#include <string>

#include "archive/font.h"

namespace archive {

struct ProgramSettings {
    std::int32_t fullScreen = 0;     // nonzero: full-screen mode (takes effect at the next start)
    std::int32_t jpegQuality = 30;   // "CompValue": JPEG quality of saved creations, percent
    std::int32_t growStep = 3;       // "GrowStep": grow and shrink step, hundredths of the scale
    std::int32_t rotationStep = 3;   // "RotStep": degrees per rotation step
    std::string installFolder;       // ends with "/"; paths are formed by joining onto it
    std::int32_t frameCounter = 0;   // the FrameCounter ("CurrentFrame", "FrameCount")
};

ProgramSettings& Settings();

// "%s//%s"-style joining of the install folder with a relative path: the install folder
// already ends with a separator, and a doubled one is harmless.
std::string InstallPath(const std::string& relative);

// The file `name` in the install folder's art folder "GameArt". The program has always named
// the folder and some of its files in other cases ("gameart"), and names are case-sensitive
// here, so when the plain path is missing both parts are looked up without regard to ASCII
// case. "" when there is no such file.
std::string FindArtFile(const std::string& name);

// The two program-wide text styles: DefaultTextFont (Arial, cell height 16) draws the splash's
// version label and the frame browser's captions, and its face is the caption editor's working
// face; NoticeTextFont (Arial, 20) draws the notice shown while a frame index is built.
LogFontA& DefaultTextFont();
LogFontA& NoticeTextFont();
// Sets both to their start-up values.
void ResetTextStyles();

}  // namespace archive

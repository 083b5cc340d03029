// The program-wide copies of the settings, held in memory after start-up, and the two text
// styles. Start-up fills them (clamps applied once); the options screen updates the copies
// when it writes a setting; everything else reads them.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/font.h"

namespace program {

struct ProgramSettings {
    std::int32_t fullScreen = 0;    // nonzero: full-screen mode (takes effect at the next start)
    std::int32_t jpegQuality = 30;  // "CompValue": JPEG quality of saved creations, percent
    std::int32_t growStep = 3;      // "GrowStep": grow and shrink step, hundredths of the scale
    std::int32_t rotationStep = 3;  // "RotStep": degrees per rotation step
    std::string installFolder;      // ends with "/"; paths are formed by joining onto it
    std::int32_t frameCounter = 0;  // the FrameCounter ("CurrentFrame", "FrameCount")
};

ProgramSettings& Settings();

// The settings read at start-up, clamps applied: "CompValue" below 30 becomes 30,
// "GrowStep" and "RotStep" below 1 become 3.
void ReadStartupSettings();

// The two program-wide text styles: DefaultTextFont (Arial, cell height 16) draws the splash's
// version label and the frame browser's captions, and its face is the caption editor's working
// face; NoticeTextFont (Arial, 20) draws the notice shown while a frame index is built.
imaging::LogFontA& DefaultTextFont();
imaging::LogFontA& NoticeTextFont();
// Sets both to their start-up values.
void ResetTextStyles();

}  // namespace program

/*
 * Keeps one shared set of settings and two text styles, handed out by reference so that callers
 * read and change the same objects. ReadStartupSettings overwrites four of the settings from the
 * platform's store and raises values that are too low. ResetTextStyles rebuilds both fonts from
 * the same heights they start with.
 */
#include "program/settings.h"

#include "platform/services.h"

namespace program {

ProgramSettings& Settings() {
    static ProgramSettings settings;
    return settings;
}

void ReadStartupSettings() {
    ProgramSettings& settings = Settings();
    // The copies hold 0 until read, so an absent value is clamped like a stored 0.
    settings.fullScreen = 0;
    settings.jpegQuality = 0;
    settings.growStep = 0;
    settings.rotationStep = 0;
    platform::ReadSettingNumber("FullScreen", settings.fullScreen);
    platform::ReadSettingNumber("CompValue", settings.jpegQuality);
    // Raises low values only: 12 becomes 30, while 95 stays.
    if (settings.jpegQuality < 30) settings.jpegQuality = 30;
    platform::ReadSettingNumber("GrowStep", settings.growStep);
    // Zero and negative steps become 3, not 1; a stored 1 or 2 is kept.
    if (settings.growStep < 1) settings.growStep = 3;
    platform::ReadSettingNumber("RotStep", settings.rotationStep);
    if (settings.rotationStep < 1) settings.rotationStep = 3;
}

namespace {

imaging::LogFontA MakeTextStyle(std::int32_t height) {
    imaging::LogFontA font;
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = 0;         // ANSI character set
    font.lfOutPrecision = 3;    // stroke precision
    font.lfClipPrecision = 2;   // stroke clipping
    font.lfQuality = 1;         // draft quality
    font.lfPitchAndFamily = 2;  // variable pitch
    imaging::SetFaceName(font, "Arial");
    return font;
}

// These heights are repeated in ResetTextStyles, so change both places together.
imaging::LogFontA defaultTextFont = MakeTextStyle(16);
imaging::LogFontA noticeTextFont = MakeTextStyle(20);

}  // namespace

imaging::LogFontA& DefaultTextFont() { return defaultTextFont; }
imaging::LogFontA& NoticeTextFont() { return noticeTextFont; }

void ResetTextStyles() {
    defaultTextFont = MakeTextStyle(16);
    noticeTextFont = MakeTextStyle(20);
}

}  // namespace program

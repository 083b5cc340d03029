#include "archive/program_settings.h"

namespace archive {

ProgramSettings& Settings() {
    static ProgramSettings settings;
    return settings;
}

std::string InstallPath(const std::string& relative) {
    const std::string& folder = Settings().installFolder;
    if (!folder.empty() && folder.back() != '/' && !relative.empty() && relative.front() != '/') {
        return folder + "/" + relative;
    }
    return folder + relative;
}

namespace {

LogFontA MakeTextStyle(std::int32_t height) {
    LogFontA font;
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = 0;          // ANSI character set
    font.lfOutPrecision = 3;     // stroke precision
    font.lfClipPrecision = 2;    // stroke clipping
    font.lfQuality = 1;          // draft quality
    font.lfPitchAndFamily = 2;   // variable pitch
    SetFaceName(font, "Arial");
    return font;
}

LogFontA defaultTextFont = MakeTextStyle(16);
LogFontA noticeTextFont = MakeTextStyle(20);

}  // namespace

LogFontA& DefaultTextFont() { return defaultTextFont; }
LogFontA& NoticeTextFont() { return noticeTextFont; }

void ResetTextStyles() {
    defaultTextFont = MakeTextStyle(16);
    noticeTextFont = MakeTextStyle(20);
}

}  // namespace archive

// Fonts from the program's 60-byte logical-font record, and the string layout format.
// A positive lfHeight is the cell height (ascent + descent) in pixels, a negative one the
// em height; lfWidth is ignored; weight, italic and face are honoured. A face that is not
// installed falls back through fontconfig to a similar one (Liberation Sans for "Arial").
// Text is UTF-8; bytes that are not valid UTF-8 are taken as Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace imaging {

// The logical-font record, byte for byte as it is stored inside caption records.
struct LogFontA {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
static_assert(sizeof(LogFontA) == 60);
static_assert(offsetof(LogFontA, lfWeight) == 16);
static_assert(offsetof(LogFontA, lfItalic) == 20);
static_assert(offsetof(LogFontA, lfFaceName) == 28);

// Copies `face` into lfFaceName, cut to 31 bytes at a character boundary, zero-terminated.
void SetFaceName(LogFontA& font, const std::string& face);
std::string FaceName(const LogFontA& font);

class Font {
public:
    Font();
    ~Font();
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    static Font FromLogFont(const LogFontA& logFont);

    bool Valid() const;
    std::string ResolvedFamily() const;  // the installed family that will draw the text

    struct Impl;
    Impl* Internal() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

enum class TextAlignment { Near, Centre };

struct StringFormat {
    TextAlignment alignment = TextAlignment::Near;  // horizontal, within the layout rectangle
};

// Text as the drawing code takes it: valid UTF-8 unchanged, anything else read as Windows-1252.
std::string DisplayText(const std::string& bytes);

}  // namespace imaging

// The installed TrueType and OpenType families, through fontconfig. A face's English
// family names are listed (both the family and, for styles such as "Condensed", the
// style-linked family name under which the face can be asked for), each name once.
// Type 1, bitmap and other formats are left out, as the caption editor offers only
// scalable outline faces that every part of the program can draw.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "platform/services.h"
#include "platform/text.h"

namespace platform {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsTrueTypeOrOpenType(FcPattern* font) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    std::string name = reinterpret_cast<const char*>(format);
    if (name == "TrueType") return true;
    // CFF outlines come in OpenType files and in bare CFF or Type 1 wrappers; only the first count.
    FcChar8* file = nullptr;
    if (name != "CFF" || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    std::string path = reinterpret_cast<const char*>(file);
    for (char& c : path) c = AsciiLower(c);
    return EndsWith(path, ".otf") || EndsWith(path, ".otc") || EndsWith(path, ".ttc");
}

}  // namespace

void LoadFontConfigurationAhead() {
    // The configuration is the process's: loading it once serves every thread after.
    std::thread([] { FcInit(); }).detach();
}

std::vector<std::string> TrueTypeFaces() {
    if (!FcInit()) return {};
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FONTFORMAT, FC_FILE, static_cast<char*>(nullptr)));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts) return {};

    std::vector<std::string> faces;
    std::set<std::string> seen;
    auto add = [&](const char* family) {
        if (family[0] != '\0' && seen.insert(family).second) faces.emplace_back(family);
    };
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (!IsTrueTypeOrOpenType(font)) continue;
        bool anyEnglish = false;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            FcChar8* language = nullptr;
            bool english = FcPatternGetString(font, FC_FAMILYLANG, n, &language) != FcResultMatch ||
                           std::string(reinterpret_cast<const char*>(language)).rfind("en", 0) == 0;
            if (!english) continue;
            anyEnglish = true;
            add(reinterpret_cast<const char*>(family));
        }
        if (!anyEnglish && FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) {
            add(reinterpret_cast<const char*>(family));
        }
    }
    return faces;
}

}  // namespace platform

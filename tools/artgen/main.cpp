// quillory-artgen OUTPUT_FOLDER: writes the default art into an install folder.
// quillory-artgen --icon ICON_FOLDER NAME: writes the application icon for the desktop.
// quillory-artgen --photo FILE.png: writes a stand-in photo.
#include <cstdio>
#include <fstream>
#include <future>
#include <string>

#include "artgen.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--icon") return artgen::GenerateAppIcon(argv[2], argv[3]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--photo") return artgen::GenerateSamplePhoto(argv[2]) ? 0 : 1;
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr,
                     "usage: quillory-artgen OUTPUT_FOLDER\n"
                     "Writes the skin, splash pictures, sounds, cursor, web pages and the sample\n"
                     "frame library into OUTPUT_FOLDER, laid out as an install folder.\n");
        return argc == 2 ? 0 : 2;
    }
    const std::string out = argv[1];
    // The frame library is the larger half of the work; it runs beside the rest.
    auto frames = std::async(std::launch::async, [&] {
        return artgen::GenerateFrameLibrary(out) && artgen::GenerateFrameContactSheet(out);
    });
    bool ok = artgen::GenerateSkin(out) && artgen::GenerateSplashScreens(out) && artgen::GenerateSoundAndCursor(out) &&
              artgen::GenerateWebPages(out) && artgen::GenerateSkinContactSheet(out);
    ok = frames.get() && ok;
    if (!ok) return 1;
    std::ofstream(out + "/GameArt/.generated") << "quillory default art\n";
    return 0;
}

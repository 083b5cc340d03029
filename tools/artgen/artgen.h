// The default-art generator: everything the install folder needs to look finished, drawn
// by our own code, deterministic. Each function writes its part below `outputFolder` (the
// install folder layout) and returns false, after a line on standard error, on failure.
#pragma once

#include <string>

namespace artgen {

// "GameArt/qy_00.qy8": every skin image of every screen and of the text pop-up.
bool GenerateSkin(const std::string& outputFolder);
// "GameArt/SplashScreen*.jpg": the ten splash pictures.
bool GenerateSplashScreens(const std::string& outputFolder);
// "GameArt/click.wav" and "GameArt/wait3d.ani".
bool GenerateSoundAndCursor(const std::string& outputFolder);
// "Web/": the maker's pages.
bool GenerateWebPages(const std::string& outputFolder);
// The four art folders with their frame groups, packs and tag pictures.
bool GenerateFrameLibrary(const std::string& outputFolder);
// "contact-sheet-skin.png" / "contact-sheet-frames.png" beside the art, for review.
bool GenerateSkinContactSheet(const std::string& outputFolder);
bool GenerateFrameContactSheet(const std::string& outputFolder);

}  // namespace artgen

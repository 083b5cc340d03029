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
// The application icon `iconName` in the hicolor layout below `iconFolder`:
// "scalable/apps/NAME.svg" and "SIZExSIZE/apps/NAME.png" at the usual sizes.
bool GenerateAppIcon(const std::string& iconFolder, const std::string& iconName);
// One stand-in photo (a painted landscape, 1200 x 800) as a PNG file, for pictures of the
// workspace.
bool GenerateSamplePhoto(const std::string& path);

}  // namespace artgen

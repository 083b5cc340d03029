// The workspace's output buttons other than print: save the creation as a JPEG at the
// standard or the high-resolution size, make it the desktop wallpaper, and explain how to
// send it by e-mail. Every file comes from the renderer. A save or wallpaper that cannot be
// written tells the user which file and why; a partly written file never stays under the
// chosen name; a wallpaper the desktop does not take is reported too.
#pragma once

#include <string>

namespace output {

// The save dialog, then the creation at the standard size and the "CompValue" quality.
// Dismissing the dialog saves a quality-30 copy as the first free FRAME_<n>.jpg of the
// install folder instead, without saying where.
void SaveAsJpg();
// The same at three times the size; the fallback on dismissal is the same standard-size file.
void SaveHighResJpg();
// Writes the creation as a BMP in the user's data folder and asks the desktop to show it.
void SetWallpaper();
// A message box that explains how to attach a saved creation to an e-mail; nothing else.
void EmailHint();

// "<install folder>/FRAME_<n>.jpg" with the smallest n from 0 that no file or folder has.
std::string FirstFreeFallbackPath();
// UserDataFolder()/FrameWallpaper.bmp.
std::string WallpaperPath();

}  // namespace output

// Desktop services: settings, web pages, the wallpaper, sound, the font face list.
// The settings live in a key file read afresh at every access and saved atomically at
// every write; a value that is missing, of the wrong type or out of range reads as absent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// ----- Settings store -----
// Reads leave `value` unchanged when the setting is absent and then return false.
bool ReadSettingNumber(const std::string& name, std::int32_t& value);
bool ReadSettingText(const std::string& name, std::string& value);  // at most 259 bytes kept
// As ReadSettingText, for a caller to whom "absent" would mean working somewhere else: a
// settings file that is there but cannot be read (or is no file) is a failure, not "absent".
Result<bool> ReadSettingTextStrictly(const std::string& name, std::string& value);
// Writes report failure on standard error as well as in the result.
Result<void> WriteSettingNumber(const std::string& name, std::int32_t value);
Result<void> WriteSettingText(const std::string& name, const std::string& value);
// $XDG_CONFIG_HOME/quillory/settings.ini (default ~/.config/quillory/settings.ini).
std::string SettingsFilePath();

// ----- Shell -----
// Opens an address (http(s) or a local file path) with the desktop's default handler.
Result<void> OpenWebPage(const std::string& address);
// Makes the image file the desktop background where the desktop has such a setting.
Result<void> SetDesktopWallpaper(const std::string& path);
// $XDG_DATA_HOME/quillory (default ~/.local/share/quillory); created when missing.
std::string UserDataFolder();
// The user's pictures folder ($XDG_PICTURES_DIR, usually ~/Pictures); the home folder when
// the desktop names none.
std::string UserPicturesFolder();

// ----- Sound -----
// Plays a RIFF WAVE held in memory and returns when it has played (for the sound's own
// length). Returns at once, silently, when no sound server answers or the data is no wave.
void PlayWave(const std::vector<std::uint8_t>& wave);

// ----- Fonts -----
// The family names of the installed TrueType (and OpenType) faces, each once, unsorted.
std::vector<std::string> TrueTypeFaces();
// Starts loading the font configuration (fontconfig's settings and font caches) on a thread
// of its own, so that the first text drawn finds it ready; returns at once.
void LoadFontConfigurationAhead();

}  // namespace platform

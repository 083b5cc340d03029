// A skin for screen tests: every image the skin lists, written as a loose file into an
// install folder's "GameArt", each a solid colour of its own so that one pixel tells which
// image a screen drew. Backgrounds are 800 x 600, every other image 40 x 30. Also a short
// click wave, and a pack builder for the skin archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/encoder.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/click_sound.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"
#include "unit/archive/zip_builder.h"
#include "unit/imaging/imaging_fixtures.h"

namespace skintest {

constexpr int ButtonWidth = 40;
constexpr int ButtonHeight = 30;

// A colour no other skin name has, as 0xRRGGBB (what headless pixel reads give).
inline std::uint32_t ColourOf(std::string_view name) {
    std::uint32_t index = 0;
    for (const ui::SkinImageName& entry : ui::SkinImageNames()) {
        if (entry.name == name) break;
        ++index;
    }
    // Distinct in red for up to 200 names; green and blue keep neighbours far apart.
    return ((20 + index) << 16) | (((index * 97) % 256) << 8) | ((255 - index) % 256);
}

using fixtures::ProgramColour;

inline bool IsBackground(std::string_view name) { return name.ends_with("_bg.png"); }

inline std::vector<std::uint8_t> SolidPng(std::uint32_t rgb, int width, int height) {
    imaging::Image image = imaging::Image::Blank(width, height);
    {
        imaging::Graphics graphics(image);
        graphics.FillRectangle(ProgramColour(rgb), {0, 0, width, height});
    }
    platform::Result<platform::Bytes> png =
        imaging::EncodeImage(image, imaging::FindEncoder("image/png"), std::nullopt);
    return png ? png.TakeValue() : std::vector<std::uint8_t>{};
}

inline std::vector<std::uint8_t> SkinPng(std::string_view name, std::optional<std::uint32_t> rgb = std::nullopt) {
    const bool background = IsBackground(name);
    return SolidPng(rgb.value_or(ColourOf(name)), background ? 800 : ButtonWidth, background ? 600 : ButtonHeight);
}

using fixtures::WriteFile;

// 20 ms of 8-bit mono silence at 8000 Hz as a RIFF WAVE.
inline std::vector<std::uint8_t> ClickWave() {
    const std::uint32_t samples = 160;
    std::vector<std::uint8_t> wave;
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i) wave.push_back(static_cast<std::uint8_t>(t[i]));
    };
    // clang-format off
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wave.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { wave.push_back(static_cast<std::uint8_t>(v)); wave.push_back(static_cast<std::uint8_t>(v >> 8)); };
    text("RIFF"); u32(36 + samples); text("WAVE");
    text("fmt "); u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
    text("data"); u32(samples);
    // clang-format on
    wave.insert(wave.end(), samples, 0x80);
    return wave;
}

// Every listed skin image as a loose file in `installFolder`/GameArt (each name once), and
// "click.wav" beside them.
inline void WriteLooseSkin(const std::filesystem::path& installFolder) {
    const std::filesystem::path art = installFolder / "GameArt";
    for (const ui::SkinImageName& entry : ui::SkinImageNames()) {
        const std::filesystem::path file = art / std::string(entry.name);
        if (!std::filesystem::exists(file)) WriteFile(file, SkinPng(entry.name));
    }
    WriteFile(art / "click.wav", ClickWave());
}

// The skin archive "GameArt/qy_00.qy8" holding the given images.
struct PackImage {
    std::string name;
    std::uint32_t rgb;
};
inline void WriteSkinPack(const std::filesystem::path& installFolder, const std::vector<PackImage>& images) {
    ziptest::ZipArchive archive;
    for (const PackImage& image : images) {
        ziptest::ZipEntry entry;
        entry.name = image.name;
        entry.data = SkinPng(image.name, image.rgb);
        archive.entries.push_back(entry);
    }
    WriteFile(installFolder / "GameArt" / "qy_00.qy8", ziptest::BuildZip(archive));
}

// The loose skin written into `install`, which becomes the program's install folder, and
// loaded as start-up loads it, the click sound read afresh.
inline void LoadLooseSkin(const std::filesystem::path& install) {
    WriteLooseSkin(install);
    program::Settings().installFolder = install.string() + "/";
    ui::ForgetClickSound();
    ui::LoadSkin();
}

// The program's windows as start-up makes them, with these procedures, the background window
// shown (and the main menu in it).
inline void MakeProgramWindows(const ui::ClassProcedures& procedures) {
    program::Windows() = {};
    ui::RegisterWindowClasses(procedures);
    ui::CreateScreenWindows();
    platform::ShowWindow(program::Windows().background);
}

}  // namespace skintest

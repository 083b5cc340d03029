// Frame libraries for catalogue tests, built in the test's own install folder: frame packs
// of PNG art (a solid colour with a transparent opening, and a last column of its own colour
// so the one-column-narrower copy shows), tag pictures as BMP files, the loose test skin and
// the windows of the real start-up, with the frame browser's procedure registered.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/click_sound.h"
#include "app/screen.h"
#include "app/skin.h"
#include "app/startup.h"
#include "archive/encoder.h"
#include "archive/graphics.h"
#include "archive/image.h"
#include "archive/pack_archive.h"
#include "archive/program_settings.h"
#include "archive/program_windows.h"
#include "catalogue/browser_state.h"
#include "catalogue/frame_browser.h"
#include "catalogue/frame_groups.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gtest.h"
#include "unit/app/skin_fixture.h"
#include "unit/archive/zip_builder.h"
#include "workspace/composition.h"

namespace cataloguetest {

namespace fs = std::filesystem;
using ziptest::Bytes;
using skintest::WriteFile;

constexpr std::uint32_t LastColumnRgb = 0xFF00FF;

inline Bytes Encoded(const archive::Image& image, const char* mimeType) {
    platform::Result<platform::Bytes> bytes = archive::EncodeImage(image, archive::FindEncoder(mimeType), std::nullopt);
    return bytes ? bytes.TakeValue() : Bytes{};
}

// A frame's art: `rgb` all over but for a transparent opening in the middle half, and a
// last column of LastColumnRgb.
inline archive::Image FrameArt(int width, int height, std::uint32_t rgb) {
    archive::Image image = archive::Image::Blank(width, height);
    archive::Graphics graphics(image);
    const platform::Colour colour = skintest::ProgramColour(rgb);
    graphics.FillRectangle(colour, {0, 0, width, height / 4});
    graphics.FillRectangle(colour, {0, height - height / 4, width, height / 4});
    graphics.FillRectangle(colour, {0, 0, width / 4, height});
    graphics.FillRectangle(colour, {width - width / 4, 0, width / 4, height});
    graphics.FillRectangle(skintest::ProgramColour(LastColumnRgb), {width - 1, 0, 1, height});
    return image;
}

struct Frame {
    std::string name;
    std::uint32_t rgb = 0x804020;
    int width = 300;
    int height = 200;
    std::optional<Bytes> bytes;  // stored as they are instead of the PNG art
};

inline void WritePack(const fs::path& file, const std::vector<Frame>& frames) {
    ziptest::ZipArchive zip;
    for (const Frame& frame : frames) {
        ziptest::ZipEntry entry;
        entry.name = frame.name;
        entry.data = frame.bytes ? *frame.bytes : Encoded(FrameArt(frame.width, frame.height, frame.rgb), "image/png");
        entry.deflate = true;
        zip.entries.push_back(std::move(entry));
    }
    skintest::WriteFile(file, ziptest::BuildZip(zip));
}

// A solid tag picture of any size as "6X4/<group>/tag.bmp".
inline void WriteTag(const fs::path& install, const std::string& group, std::uint32_t rgb, int width = 300,
                     int height = 180) {
    archive::Image tag = archive::Image::Blank(width, height);
    {
        archive::Graphics graphics(tag);
        graphics.FillRectangle(skintest::ProgramColour(rgb), {0, 0, width, height});
    }
    skintest::WriteFile(install / "6X4" / group / "tag.bmp", Encoded(tag, "image/bmp"));
}

// Just the header the animated-cursor loaders look at.
inline Bytes AnimatedCursorFile() { return ziptest::ToBytes(std::string("RIFF\x04\0\0\0ACON", 12)); }

inline std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline Bytes ReadBytes(const fs::path& path) {
    platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(path.string());
    return bytes ? bytes.TakeValue() : Bytes{};
}

// A fresh install folder with the loose test skin, the program's windows and a clean
// catalogue, composition and browser state.
class CatalogueTest : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        install = fs::path(TestFolder()) / "install";
        skintest::WriteLooseSkin(install);
        archive::Settings().installFolder = install.string() + "/";
        archive::Settings().frameCounter = 0;
        app::ForgetClickSound();
        app::LoadSkin();

        archive::Windows() = {};
        app::ClassProcedures procedures;
        procedures.frameBrowser = catalogue::FrameBrowserProcedure;
        app::RegisterWindowClasses(procedures);
        app::CreateScreenWindows();
        platform::ShowWindow(archive::Windows().background);
        browser = archive::Windows().frameBrowser;

        workspace::Composition& composition = workspace::TheComposition();
        composition.groupName.clear();
        composition.frameName.clear();
        composition.frameIndex = -1;
        composition.canvasWindow = archive::Windows().canvas;
        workspace::ReleaseImages(composition);
        catalogue::TheBrowserState() = {};
        catalogue::ListFrameGroups("6X4");
        catalogue::OpenFrameGroup("6X4", "");  // no group: empty frame list and thumbnails
    }

    void TearDown() override {
        archive::CloseAllPackArchives();
        HeadlessTest::TearDown();
    }

    // Shows the frame browser as the main menu does and paints it.
    void ShowBrowser() {
        platform::HideWindow(archive::Windows().mainMenu);
        platform::ShowWindow(browser);
        platform::headless::RunUntilIdle();
    }

    fs::path install;
    platform::WindowId browser = platform::NoWindow;
};

}  // namespace cataloguetest

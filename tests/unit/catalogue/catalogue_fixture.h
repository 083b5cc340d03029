// Frame libraries for catalogue tests, built in the test's own install folder: frame packs
// of PNG art (a solid colour with a transparent opening, and a last column of its own colour
// so the one-column-narrower copy shows) and tag pictures as BMP files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "imaging/encoder.h"
#include "imaging/graphics.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gtest.h"
#include "program/browser_state.h"
#include "program/settings.h"
#include "program/windows.h"
#include "unit/archive/zip_builder.h"
#include "unit/imaging/imaging_fixtures.h"

namespace cataloguetest {

namespace fs = std::filesystem;
using fixtures::WriteFile;
using ziptest::Bytes;

constexpr std::uint32_t LastColumnRgb = 0xFF00FF;

inline Bytes Encoded(const imaging::Image& image, const char* mimeType) {
    platform::Result<platform::Bytes> bytes = imaging::EncodeImage(image, imaging::FindEncoder(mimeType), std::nullopt);
    return bytes ? bytes.TakeValue() : Bytes{};
}

// A frame's art: `rgb` all over but for a transparent opening in the middle half, and a
// last column of LastColumnRgb.
inline imaging::Image FrameArt(int width, int height, std::uint32_t rgb) {
    imaging::Image image = imaging::Image::Blank(width, height);
    imaging::Graphics graphics(image);
    const platform::Colour colour = fixtures::ProgramColour(rgb);
    graphics.FillRectangle(colour, {0, 0, width, height / 4});
    graphics.FillRectangle(colour, {0, height - height / 4, width, height / 4});
    graphics.FillRectangle(colour, {0, 0, width / 4, height});
    graphics.FillRectangle(colour, {width - width / 4, 0, width / 4, height});
    graphics.FillRectangle(fixtures::ProgramColour(LastColumnRgb), {width - 1, 0, 1, height});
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
    fixtures::WriteFile(file, ziptest::BuildZip(zip));
}

// A solid tag picture of any size as "6X4/<group>/tag.bmp".
inline void WriteTag(const fs::path& install, const std::string& group, std::uint32_t rgb, int width = 300,
                     int height = 180) {
    imaging::Image tag = imaging::Image::Blank(width, height);
    {
        imaging::Graphics graphics(tag);
        graphics.FillRectangle(fixtures::ProgramColour(rgb), {0, 0, width, height});
    }
    fixtures::WriteFile(install / "6X4" / group / "tag.bmp", Encoded(tag, "image/bmp"));
}

// Just the header the animated-cursor loaders look at.
inline Bytes AnimatedCursorFile() { return ziptest::ToBytes(std::string("RIFF\x04\0\0\0ACON", 12)); }

// The names in a folder, sorted, hidden ones (an index's completion marker) left out.
inline std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.front() != '.') names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline Bytes ReadBytes(const fs::path& path) {
    platform::Result<platform::Bytes> bytes = platform::ReadWholeFile(path.string());
    return bytes ? bytes.TakeValue() : Bytes{};
}

// A fresh install folder and a clean catalogue, composition and browser state.
class CatalogueTest : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        install = fs::path(TestFolder()) / "install";
        fs::create_directories(install);
        program::Settings().installFolder = install.string() + "/";
        program::Settings().frameCounter = 0;

        model::Composition& composition = model::TheComposition();
        composition.groupName.clear();
        composition.frameName.clear();
        composition.frameIndex = -1;
        model::ReleaseImages(composition);
        program::TheBrowserState() = {};
        catalogue::ListFrameGroups("6X4");
        catalogue::OpenFrameGroup("6X4", "");  // no group: empty frame list and thumbnails
    }

    void TearDown() override {
        catalogue::ForgetFrameArtAhead();
        archive::CloseAllPackArchives();
        HeadlessTest::TearDown();
    }

    fs::path install;
};

}  // namespace cataloguetest

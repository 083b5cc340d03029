// An install folder of the test's own for project tests: a photo file, a frame group "Oak"
// whose packs hold two frames in the art folders asked for, and the program-wide records
// (composition, project values, settings copies) fresh before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "imaging/encoder.h"
#include "imaging/image.h"
#include "model/composition.h"
#include "platform/files.h"
#include "platform/headless/headless_gtest.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "unit/archive/zip_builder.h"
#include "unit/imaging/imaging_fixtures.h"

namespace projecttest {

namespace fs = std::filesystem;
using platform::Bytes;

inline void ResetProgramRecords() {
    model::TheComposition() = model::Composition();
    program::TheProjectState() = program::ProjectState();
    program::Settings() = program::ProgramSettings();
    archive::EntryNameList() = archive::EntryNameTable();
    for (imaging::Image& image : catalogue::FrameThumbnails().rows) image = imaging::Image();
}

inline Bytes ReadBytes(const std::string& path) {
    platform::Result<Bytes> bytes = platform::ReadWholeFile(path);
    return bytes.Ok() ? bytes.TakeValue() : Bytes();
}

inline Bytes Png(const imaging::Image& image) {
    platform::Result<Bytes> png = imaging::EncodeImage(image, imaging::FindEncoder("image/png"), std::nullopt);
    EXPECT_TRUE(png.Ok()) << png.ErrorMessage();
    return png.Ok() ? png.TakeValue() : Bytes();
}

// Frame art: an opaque border in `argb` around a transparent opening.
inline imaging::Image FrameArt(int width, int height, std::uint32_t argb) {
    return fixtures::MakeImage(width, height, [=](int x, int y) {
        bool opening = x > width / 5 && x < width * 4 / 5 && y > height / 5 && y < height * 4 / 5;
        return opening ? 0x00000000u : argb;
    });
}

class ProjectTest : public platform::headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetProgramRecords();
        archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);
        install = TestFolder() + "/install/";
        fs::create_directories(install);
        program::Settings().installFolder = install;
    }
    void TearDown() override {
        archive::CloseAllPackArchives();
        archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);
        ResetProgramRecords();
        HeadlessTest::TearDown();
    }

    std::string MyFrames(const std::string& name) const { return install + "MyFrames/" + name; }

    // A 90 x 60 photo file (PNG, so that pixels compare exactly) with a different colour
    // at every pixel, which shows any mirroring.
    std::string WritePhoto(const std::string& name = "photo.png", int width = 90, int height = 60) {
        const std::string path = TestFolder() + "/" + name;
        platform::Result<void> saved = imaging::SaveImage(fixtures::MakeImage(width, height), path,
                                                          imaging::FindEncoder("image/png"), std::nullopt);
        EXPECT_TRUE(saved.Ok()) << saved.ErrorMessage();
        return path;
    }

    // Group "Oak" with frames "Ash.png" and "Oak.png" in each of `artFolders`, the art of each
    // folder in its own colour and size so that a format's image tells where it came from.
    void InstallOakGroup(std::initializer_list<const char*> artFolders) {
        for (const char* folder : artFolders) {
            const std::string name = folder;
            const int width = name == "8X10" ? 80 : name == "10X8" ? 100 : name == "4X6" ? 40 : 60;
            const std::uint32_t colour = ArtColour(name);
            ziptest::ZipArchive pack;
            pack.entries.push_back({.name = "Oak.png", .data = Png(FrameArt(width, 50, colour)), .deflate = true});
            pack.entries.push_back({.name = "Ash.png", .data = Png(FrameArt(width, 50, 0xFF808080u))});
            const std::string groupFolder = install + name + "/Oak";
            fs::create_directories(groupFolder);
            const Bytes zip = ziptest::BuildZip(pack);
            std::ofstream(groupFolder + "/frame.pak", std::ios::binary)
                .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        }
    }
    static std::uint32_t ArtColour(const std::string& folder) {
        if (folder == "8X10") return 0xFFC02020u;
        if (folder == "10X8") return 0xFF20C020u;
        if (folder == "4X6") return 0xFF2020C0u;
        return 0xFFC0C020u;
    }

    // A creation as the workspace leaves it: photo, Oak frame in every format, the given format.
    void MakeCreation(model::PrintFormat format, const std::string& photo) {
        model::Composition& composition = model::TheComposition();
        platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(photo);
        ASSERT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
        ASSERT_EQ(model::SetPhoto(composition, decoded.TakeValue(), photo), model::SetPhotoResult::Taken);
        composition.groupName = "Oak";
        composition.frameName = "Oak.png";
        composition.frameIndex = 1;
        for (model::PrintFormat each : model::FrameLoadingOrder) {
            model::SetFrameImage(
                composition, each,
                catalogue::LoadFrameImage(std::string(model::FormatRow(each).artFolder), "Oak", "Oak.png"));
        }
        model::ApplyFormat(composition, format);
        model::MovePhoto(composition, 7, -3);
        composition.photoScale = 1.1;
        composition.photoAngle = 12.0f;
        composition.matteColor = 0x00336699;
        model::TextObject& caption = composition.captions[1];
        caption.captionKind = model::CaptionText;
        caption.captionBounds = {20, 30, 140, 60};
        caption.captionFont.lfHeight = 24;
        caption.captionFont.lfWeight = 700;
        imaging::SetFaceName(caption.captionFont, "DejaVu Sans");
        std::snprintf(caption.captionText, sizeof caption.captionText, "%s", "Seaside");
        caption.captionColor = 0x00FFFFFF;
        composition.captionCount = 2;
    }

    std::string install;
};

}  // namespace projecttest

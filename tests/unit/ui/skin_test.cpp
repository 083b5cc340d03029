// The skin loading: which file each image comes from, the per-screen Back images, the shared
// images, the current project's picture, and that the skin archive is closed afterwards.
#include "ui/skin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/pack_archive.h"
#include "imaging/encoder.h"
#include "platform/services.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "support/sandbox.h"
#include "unit/ui/skin_fixture.h"

namespace {

using skintest::ColourOf;
using ui::FindSkinImage;
using ui::SkinGroup;

// GoogleTest builds a new fixture object for each test, but the settings and the project state are
// program-wide, so SetUp has to set them again before any test calls LoadSkin.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = sandbox.Root() / "install";
        std::filesystem::create_directories(install);
        program::Settings().installFolder = install.string() + "/";
        // LoadSkin leaves the project number alone when no setting is stored, so a number from an
        // earlier test would otherwise carry over.
        program::TheProjectState() = program::ProjectState{};
    }
    // Runs even after a failed ASSERT has cut a test short, so no open pack is carried into the
    // next test.
    void TearDown() override { archive::CloseAllPackArchives(); }

    // 0xRRGGBB of the image's top-left pixel.
    static std::uint32_t Rgb(const ui::SkinImage& image) { return image.PixelAt(0, 0) & 0xFFFFFF; }

    testsupport::Sandbox sandbox;
    std::filesystem::path install;
};

TEST_F(SkinTest, LooseFilesServeEveryImageWhenThereIsNoSkinArchive) {
    skintest::WriteLooseSkin(install);
    ui::LoadSkin();
    for (const ui::SkinImageName& entry : ui::SkinImageNames()) {
        const ui::SkinImage& image = FindSkinImage(entry.group, entry.name);
        // An ASSERT, so that the loop stops here instead of reading a pixel from an empty image.
        ASSERT_FALSE(image.Empty()) << entry.name;
        EXPECT_EQ(Rgb(image), ColourOf(entry.name)) << entry.name;
        // Loose files come back at full width.
        EXPECT_EQ(image.Width(), skintest::IsBackground(entry.name) ? 800 : skintest::ButtonWidth) << entry.name;
    }
}

TEST_F(SkinTest, EachBackButtonHasItsOwnImagesWhileLoadingPngIsShared) {
    skintest::WriteLooseSkin(install);
    ui::LoadSkin();
    const SkinGroup backScreens[] = {SkinGroup::Workspace, SkinGroup::FrameBrowser, SkinGroup::ProjectBrowser,
                                     SkinGroup::Options};
    for (SkinGroup a : backScreens) {
        for (SkinGroup b : backScreens) {
            if (a == b) continue;
            // Addresses are compared because pixels could not tell these apart: every group's
            // Back.png is read from the same loose file and has the same colour. The two loops
            // give 4 x 3 = 12 ordered pairs.
            EXPECT_NE(&FindSkinImage(a, "Back.png"), &FindSkinImage(b, "Back.png"));
            EXPECT_NE(&FindSkinImage(a, "Back_over.png"), &FindSkinImage(b, "Back_over.png"));
        }
    }
    EXPECT_EQ(&FindSkinImage(SkinGroup::FrameBrowser, "loading.png"),
              &FindSkinImage(SkinGroup::MainMenu, "loading.png"));
    // A screen does not see another screen's buttons, and unknown names are empty.
    EXPECT_TRUE(FindSkinImage(SkinGroup::Options, "exit.png").Empty());
    EXPECT_TRUE(FindSkinImage(SkinGroup::MainMenu, "Back.png").Empty());
    EXPECT_TRUE(FindSkinImage(SkinGroup::Options, "no_such.png").Empty());
}

TEST_F(SkinTest, TheArchiveWinsOverLooseFilesAndIsClosedAfterLoading) {
    skintest::WriteLooseSkin(install);
    // Red here is 0x12 = 18, while ColourOf starts its reds at 20, so this colour cannot be
    // mistaken for a loose file's.
    const std::uint32_t packed = 0x123456;
    skintest::WriteSkinPack(install, {{"options_bg.png", packed}, {"30_over.png", packed}});
    ui::LoadSkin();

    const ui::SkinImage& background = FindSkinImage(SkinGroup::Options, "options_bg.png");
    EXPECT_EQ(Rgb(background), packed);
    EXPECT_EQ(background.Width(), 799);  // archive images lose their last column
    EXPECT_EQ(Rgb(FindSkinImage(SkinGroup::Options, "30_over.png")), packed);
    EXPECT_EQ(FindSkinImage(SkinGroup::Options, "30_over.png").Width(), skintest::ButtonWidth - 1);
    // The pack holds 30_over.png but not 30.png, so the choice between archive and loose file is
    // made for each image, not once for the whole skin.
    EXPECT_EQ(Rgb(FindSkinImage(SkinGroup::Options, "30.png")), ColourOf("30.png"));
    // This has to be checked inside the test, since TearDown closes the archives itself and would
    // hide one left open.
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
}

TEST_F(SkinTest, AMissingImageIsEmptyAndTheOthersStillLoad) {
    skintest::WriteLooseSkin(install);
    std::filesystem::remove(install / "GameArt" / "60_over.png");
    ui::LoadSkin();
    EXPECT_TRUE(FindSkinImage(SkinGroup::Options, "60_over.png").Empty());
    EXPECT_FALSE(FindSkinImage(SkinGroup::Options, "100_over.png").Empty());
}

TEST_F(SkinTest, ProjectPreviewIsTheCurrentProjectsPicture) {
    std::filesystem::create_directories(install / "MyFrames");
    imaging::Image picture = imaging::Image::Blank(64, 48);
    // Project 7 maps to frame_00007.jpg, the number padded to five digits. The checks below
    // compare the size, 64 x 48, which JPEG keeps exactly, unlike colours.
    ASSERT_TRUE(imaging::SaveImage(picture, (install / "MyFrames" / "frame_00007.jpg").string(),
                                   imaging::FindEncoder("image/jpeg"), 90));
    ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 7));

    ui::LoadSkin();
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 7);
    EXPECT_EQ(program::TheProjectState().projectPreview.Width(), 64);
    EXPECT_EQ(program::TheProjectState().projectPreview.Height(), 48);

    // A project without a picture file shows none.
    ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 8));
    // There is no frame_00008.jpg, so this second load must also clear the preview that project 7
    // left behind.
    ui::LoadSkin();
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 8);
    EXPECT_TRUE(program::TheProjectState().projectPreview.Empty());
}

TEST_F(SkinTest, WithoutTheSettingTheProjectNumberKeepsItsValue) {
    // Set after SetUp's reset and before the load, so the 3 survives only if LoadSkin does not
    // overwrite it.
    program::TheProjectState().currentProjectNumber = 3;
    ui::LoadSkin();
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 3);
}

}  // namespace

// The skin loading: which file each image comes from, the per-screen Back images, the shared
// images, the current project's picture, and that the skin archive is closed afterwards.
#include "app/skin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/encoder.h"
#include "archive/pack_archive.h"
#include "archive/program_settings.h"
#include "archive/project_state.h"
#include "platform/services.h"
#include "support/sandbox.h"
#include "unit/app/skin_fixture.h"

namespace {

using app::FindSkinImage;
using app::SkinGroup;
using skintest::ColourOf;

// Gives each test an empty install folder inside the sandbox, so LoadSkin finds only the loose
// files, packs and settings that the test wrote.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = sandbox.Root() / "install";
        std::filesystem::create_directories(install);
        // The setting is a plain string that carries its closing slash.
        archive::Settings().installFolder = install.string() + "/";
        archive::TheProjectState() = archive::ProjectState{};
    }
    // Keeps a pack left open by a failing test from being found by the next one.
    void TearDown() override { archive::CloseAllPackArchives(); }

    // 0xRRGGBB of the image's top-left pixel.
    static std::uint32_t Rgb(const app::SkinImage& image) { return image.PixelAt(0, 0) & 0xFFFFFF; }

    testsupport::Sandbox sandbox;
    std::filesystem::path install;
};

// Every loose image is painted in a colour derived from its name, so the colour check catches an
// image loaded from the wrong file, not just a missing one.
TEST_F(SkinTest, LooseFilesServeEveryImageWhenThereIsNoSkinArchive) {
    skintest::WriteLooseSkin(install);
    app::LoadSkin();
    for (const app::SkinImageName& entry : app::SkinImageNames()) {
        const app::SkinImage& image = FindSkinImage(entry.group, entry.name);
        ASSERT_FALSE(image.Empty()) << entry.name;
        EXPECT_EQ(Rgb(image), ColourOf(entry.name)) << entry.name;
        // Loose files come back at full width.
        EXPECT_EQ(image.Width(), skintest::IsBackground(entry.name) ? 800 : skintest::ButtonWidth) << entry.name;
    }
}

// Compares addresses, not pixels. All Back.png entries come from equally named files and may look
// alike, so only the identity of the object tells a separate image from a shared one.
TEST_F(SkinTest, EachBackButtonHasItsOwnImagesWhileLoadingPngIsShared) {
    skintest::WriteLooseSkin(install);
    app::LoadSkin();
    const SkinGroup backScreens[] = {SkinGroup::Workspace, SkinGroup::FrameBrowser, SkinGroup::ProjectBrowser,
                                     SkinGroup::Options};
    for (SkinGroup a : backScreens) {
        for (SkinGroup b : backScreens) {
            if (a == b) continue;
            EXPECT_NE(&FindSkinImage(a, "Back.png"), &FindSkinImage(b, "Back.png"));
            EXPECT_NE(&FindSkinImage(a, "Back_over.png"), &FindSkinImage(b, "Back_over.png"));
        }
    }
    // Asking through two different screens must lead to the very same object.
    EXPECT_EQ(&FindSkinImage(SkinGroup::FrameBrowser, "loading.png"), &FindSkinImage(SkinGroup::MainMenu, "loading.png"));
    // A screen does not see another screen's buttons, and unknown names are empty.
    EXPECT_TRUE(FindSkinImage(SkinGroup::Options, "exit.png").Empty());
    // The main menu has no Back button, and a lookup there must not fall through to another
    // screen's image.
    EXPECT_TRUE(FindSkinImage(SkinGroup::MainMenu, "Back.png").Empty());
    EXPECT_TRUE(FindSkinImage(SkinGroup::Options, "no_such.png").Empty());
}

// The pack holds only two of the images, so one load shows both sides: these two come from the
// pack and the rest from loose files.
TEST_F(SkinTest, TheArchiveWinsOverLooseFilesAndIsClosedAfterLoading) {
    skintest::WriteLooseSkin(install);
    // A colour chosen by the test, so that an image from the pack can be told from the loose file
    // of the same name.
    const std::uint32_t packed = 0x123456;
    skintest::WriteSkinPack(install, {{"options_bg.png", packed}, {"30_over.png", packed}});
    app::LoadSkin();

    const app::SkinImage& background = FindSkinImage(SkinGroup::Options, "options_bg.png");
    EXPECT_EQ(Rgb(background), packed);
    // 800 stored columns come back as 799, which is a second sign that the image came from the
    // pack.
    EXPECT_EQ(background.Width(), 799);  // archive images lose their last column
    EXPECT_EQ(Rgb(FindSkinImage(SkinGroup::Options, "30_over.png")), packed);
    EXPECT_EQ(FindSkinImage(SkinGroup::Options, "30_over.png").Width(), skintest::ButtonWidth - 1);
    // Not in the pack, so it falls back to the loose file with the colour of its own name.
    EXPECT_EQ(Rgb(FindSkinImage(SkinGroup::Options, "30.png")), ColourOf("30.png"));
    // An empty chain after loading means later archive lookups do not search the skin pack.
    EXPECT_EQ(archive::OpenArchiveChain().Count(), 0);
}

TEST_F(SkinTest, AMissingImageIsEmptyAndTheOthersStillLoad) {
    skintest::WriteLooseSkin(install);
    // Removes one file after the complete skin was written, so the gap is the only difference from
    // a full load.
    std::filesystem::remove(install / "GameArt" / "60_over.png");
    app::LoadSkin();
    EXPECT_TRUE(FindSkinImage(SkinGroup::Options, "60_over.png").Empty());
    EXPECT_FALSE(FindSkinImage(SkinGroup::Options, "100_over.png").Empty());
}

// The number in the setting selects the picture by a name padded to five digits: 7 leads to
// MyFrames/frame_00007.jpg.
TEST_F(SkinTest, ProjectPreviewIsTheCurrentProjectsPicture) {
    std::filesystem::create_directories(install / "MyFrames");
    archive::Image picture = archive::Image::Blank(64, 48);
    ASSERT_TRUE(archive::SaveImage(picture, (install / "MyFrames" / "frame_00007.jpg").string(),
                                   archive::FindEncoder("image/jpeg"), 90));
    ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 7));

    app::LoadSkin();
    EXPECT_EQ(archive::TheProjectState().currentProjectNumber, 7);
    // 64 x 48 is the full size of the saved picture; loose files lose no column.
    EXPECT_EQ(archive::TheProjectState().projectPreview.Width(), 64);
    EXPECT_EQ(archive::TheProjectState().projectPreview.Height(), 48);

    // A project without a picture file shows none.
    ASSERT_TRUE(platform::WriteSettingNumber("KVCurrentProject", 8));
    // The second load runs over the state of the first, so the preview of project 7 must be
    // cleared and not merely left unset.
    app::LoadSkin();
    EXPECT_EQ(archive::TheProjectState().currentProjectNumber, 8);
    EXPECT_TRUE(archive::TheProjectState().projectPreview.Empty());
}

// The sandbox starts without any settings, so the number has no stored value to read.
TEST_F(SkinTest, WithoutTheSettingTheProjectNumberKeepsItsValue) {
    // Set by hand before loading, so that a load which wrote a default over it would show.
    archive::TheProjectState().currentProjectNumber = 3;
    app::LoadSkin();
    EXPECT_EQ(archive::TheProjectState().currentProjectNumber, 3);
}

}  // namespace

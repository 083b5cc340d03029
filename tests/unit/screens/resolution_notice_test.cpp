// The workspace's resolution notice on the headless backend: shown below 150 ppi and gone at
// it, following a format change, the wheel on the canvas and an undo; its band clear of every
// button (with the default art's own image sizes) and of every format's canvas; and its text
// inside the band, unclipped, for the shortest and the longest numbers.
#include "screens/resolution_notice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/composition.h"
#include "model/print_format.h"
#include "platform/headless/headless.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/creation_history.h"
#include "screens/workspace.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"
#include "unit/catalogue/catalogue_fixture.h"
#include "unit/imaging/imaging_fixtures.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace headless = platform::headless;
using platform::Point;
using platform::Rect;

constexpr Point Format8x10Click{380, 35}, Format6x4Click{760, 35};

bool Overlap(Rect a, Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
Rect FromHit(platform::HitRect hit) { return {hit.left, hit.top, hit.right - hit.left, hit.bottom - hit.top}; }

class ResolutionNoticeTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        skintest::LoadLooseSkin(install);
        ui::ClassProcedures procedures;
        procedures.workspace = screens::WorkspaceProcedure;
        procedures.canvas = screens::CanvasProcedure;
        skintest::MakeProgramWindows(procedures);
        screens::TheWorkspaceState() = {};
        screens::TheCanvasInteraction() = {};
        model::Composition& composition = model::TheComposition();
        const std::uint32_t generation = composition.photoGeneration;
        composition = model::Composition{};
        composition.photoGeneration = generation + 1;
        model::ApplyFormat(composition, model::PrintFormat::Format6x4);
        screens::StartHistoryAfresh();
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
        headless::RunUntilIdle();
    }
    void TearDown() override {
        screens::StartHistoryAfresh();
        CatalogueTest::TearDown();
    }

    // A photo of `width` x two thirds of it, taken as the load photo button takes one.
    static void LoadPhoto(int width) {
        ASSERT_TRUE(
            screens::TakeChosenPhoto({fixtures::SolidImage(width, width * 2 / 3, 0xFF3060A0u), "/photos/p.png"}));
        headless::RunUntilIdle();
    }
    static void Click(Point p) {
        headless::Click(program::Windows().workspace, p.x, p.y);
        headless::RunUntilIdle();
    }
    static std::string Notice() { return screens::ResolutionNoticeText(model::TheComposition()); }

    // The band's pixels that are not the background: the notice's text.
    struct Ink {
        int pixels = 0;
        bool onTheEdge = false;  // in the band's outermost rows or columns: cut by the band
    };
    static Ink InkInBand() {
        const std::uint32_t background = skintest::ColourOf("FramePhoto_bg.png");
        const Rect band = screens::ResolutionNoticeBand;
        Ink ink;
        for (int y = band.y; y < band.y + band.height; ++y) {
            for (int x = band.x; x < band.x + band.width; ++x) {
                if (headless::ReadRgb(program::Windows().workspace, x, y) == background) continue;
                ++ink.pixels;
                if (x == band.x || y == band.y || x == band.x + band.width - 1 || y == band.y + band.height - 1) {
                    ink.onTheEdge = true;
                }
            }
        }
        return ink;
    }
};

TEST_F(ResolutionNoticeTest, ShowsBelow150PpiAndFollowsEveryChange) {
    LoadPhoto(900);  // 150 ppi on 6x4
    EXPECT_EQ(Notice(), "");
    EXPECT_EQ(InkInBand().pixels, 0);

    LoadPhoto(894);  // 149 ppi
    EXPECT_EQ(Notice(), "Photo: 149 ppi at this size, prints may look soft");
    EXPECT_GT(InkInBand().pixels, 100);

    LoadPhoto(900);
    EXPECT_EQ(InkInBand().pixels, 0);
    Click(Format8x10Click);  // 320 canvas pixels print 8 inches wide
    EXPECT_EQ(Notice(), "Photo: 112 ppi at this size, prints may look soft");
    EXPECT_GT(InkInBand().pixels, 100);
    Click(Format6x4Click);
    EXPECT_EQ(InkInBand().pixels, 0);

    // The wheel on the canvas grows the photo past the threshold; undo takes it back.
    headless::Wheel(program::Windows().canvas, 100, 100, 120);
    headless::RunUntilIdle();
    EXPECT_EQ(Notice(), "Photo: 148 ppi at this size, prints may look soft");
    EXPECT_GT(InkInBand().pixels, 100);
    platform::SetFocus(program::Windows().canvas);
    headless::Key('Z', platform::ModifierControl);
    headless::RunUntilIdle();
    EXPECT_EQ(Notice(), "");
    EXPECT_EQ(InkInBand().pixels, 0);
}

TEST_F(ResolutionNoticeTest, TheTextStaysInsideTheBandForAnyNumber) {
    // 0, 1, 89 and 149 ppi on 6x4.
    for (int width : {5, 6, 534, 894}) {
        SCOPED_TRACE(width);
        LoadPhoto(width);
        ASSERT_NE(Notice(), "");
        const Ink ink = InkInBand();
        EXPECT_GT(ink.pixels, 100);
        EXPECT_FALSE(ink.onTheEdge);
    }
}

TEST_F(ResolutionNoticeTest, TheBandIsClearOfEveryButtonAndEveryCanvas) {
    // The default art's own image sizes, when the build made it.
    program::Settings().installFolder = std::string(QUILLORY_OUTPUT_DIR) + "/";
    ui::LoadSkin();
    if (ui::FindSkinImage(ui::SkinGroup::Workspace, "FramePhoto_bg.png").Empty()) {
        GTEST_SKIP() << "no default art in " << QUILLORY_OUTPUT_DIR;
    }
    const Rect band = screens::ResolutionNoticeBand;
    EXPECT_TRUE(band.x >= 0 && band.y >= 0 && band.x + band.width <= 800 && band.y + band.height <= 600);
    for (const ui::SkinButton& button : screens::WorkspaceLayout().buttons) {
        SCOPED_TRACE(std::string(button.normalImage));
        EXPECT_FALSE(Overlap(band, FromHit(button.hitRect)));
        for (std::string_view name : {button.normalImage, button.pressedImage}) {
            const ui::SkinImage& image = ui::FindSkinImage(ui::SkinGroup::Workspace, name);
            ASSERT_FALSE(image.Empty()) << name;
            EXPECT_FALSE(Overlap(band, {button.position.x, button.position.y, image.Width(), image.Height()})) << name;
        }
    }
    for (model::PrintFormat format : model::ButtonOrder) {
        EXPECT_FALSE(Overlap(band, model::FormatRow(format).canvasRect)) << model::CodeOf(format);
    }
}

}  // namespace

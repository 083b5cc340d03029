// The frame browser on the headless backend, clicked at its own coordinates over a small
// frame library: paging and its clamp, the strict cell hit ranges, Back at each level,
// thumbnails and captions, the translucent highlight drawn before the work, and a chosen
// frame applied where its art loads and counted.
#include "screens/frame_browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/thumbnail_readahead.h"
#include "platform/services.h"
#include "ui/browser_cells.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"
#include "unit/catalogue/catalogue_fixture.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace headless = platform::headless;
using cataloguetest::Frame;
using platform::Point;
using program::BrowseLevel;
using skintest::ColourOf;

constexpr Point NextClick{440, 470}, PreviousClick{340, 470}, BackClick{720, 560};

constexpr std::uint32_t ProgressFillRgb = 0x1F6F78;

// The catalogue's fixture with the loose test skin and the windows of the real start-up, the
// frame browser's procedure registered.
class FrameBrowserTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        skintest::LoadLooseSkin(install);
        ui::ClassProcedures procedures;
        procedures.frameBrowser = screens::FrameBrowserProcedure;
        skintest::MakeProgramWindows(procedures);
        browser = program::Windows().frameBrowser;
    }

    // Shows the frame browser as the main menu does and paints it.
    void ShowBrowser() {
        platform::HideWindow(program::Windows().mainMenu);
        platform::ShowWindow(browser);
        headless::RunUntilIdle();
    }

    // Pixels of the notice's text that have been presented: dark ones inside its layout box.
    int PresentedNoticePixels() const {
        int dark = 0;
        for (int y = 70; y < 96; ++y) {
            for (int x = 100; x < 800; ++x) {
                std::uint32_t rgb = headless::PresentedPixel(program::Windows().background, x, y);
                if (((rgb >> 16) & 0xFF) < 90 && ((rgb >> 8) & 0xFF) < 90 && (rgb & 0xFF) < 90) ++dark;
            }
        }
        return dark;
    }

    platform::WindowId browser = platform::NoWindow;

    // Groups "G0", "G1", ... with tags of their own colour, listed as start-up lists them.
    void InstallGroups(int count, const std::vector<Frame>& frames = {{"Oak.png"}}) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "G" + std::to_string(i);
            cataloguetest::WriteTag(install, name, TagColour(i));
            cataloguetest::WritePack(install / "6X4" / name / "frame.pak", frames);
        }
        catalogue::ListFrameGroups("6X4");
    }
    static std::uint32_t TagColour(int i) { return 0x102000u + 0x0F0A05u * static_cast<std::uint32_t>(i); }
    // Groups list in name order, so up to ten of them row i is group "Gi".
    static std::uint32_t TagColourOfRow(int row) { return TagColour(row); }

    void Click(Point p) {
        headless::Click(browser, p.x, p.y);
        headless::RunUntilIdle();
    }
    void OpenAtFirstCell() { Click({140, 190}); }

    std::uint32_t At(Point p) const { return headless::ReadRgb(browser, p.x, p.y); }
    // Dark pixels of a caption box: the frame's name drawn in black.
    int CaptionPixels(int cell) const {
        const platform::RectF box = ui::BrowserCells[cell].caption;
        int dark = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
                std::uint32_t rgb = At({x, y});
                if (((rgb >> 16) & 0xFF) < 90 && ((rgb >> 8) & 0xFF) < 90 && (rgb & 0xFF) < 90) ++dark;
            }
        }
        return dark;
    }
    // A point inside cell k's picture.
    static Point InPicture(int cell) {
        const Point at = ui::BrowserCells[cell].image;
        return {at.x + 10, at.y + 10};
    }
};

TEST_F(FrameBrowserTest, TheIndexNoticeAndItsBarAreOnScreenWhileTheIndexIsBuilt) {
    cataloguetest::WritePack(install / "6X4" / "Woods" / "frame.pak",
                             {{"birch.png", 0x30A050}, {"Ash.png", 0x2040C0}, {"cedar.png", 0xC04020}});
    ShowBrowser();
    const int presentsBefore = headless::PresentCount(program::Windows().background);

    catalogue::OpenFrameGroup("6X4", "Woods", screens::IndexNoticeOn(browser));

    // The notice, and a bar that ended full after a step per frame.
    EXPECT_GT(PresentedNoticePixels(), 100);
    EXPECT_EQ(headless::PresentedPixel(program::Windows().background, 597, 101), ProgressFillRgb);
    EXPECT_GE(headless::PresentCount(program::Windows().background) - presentsBefore, 1 + 3);

    // The browser's repaint takes it away; a later opening only loads the index and shows nothing.
    ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
    headless::RunUntilIdle();
    catalogue::OpenFrameGroup("6X4", "Woods", screens::IndexNoticeOn(browser));
    EXPECT_EQ(PresentedNoticePixels(), 0);
}

TEST_F(FrameBrowserTest, NextPageStopsAtTheLastFullPage) {
    struct Case {
        int groups;
        int frames;  // > 0: page through the first group's frames
        std::vector<Point> clicks;
        std::vector<int> firstShown;  // after each click
    };
    const Case cases[] = {
        {8, 0, {NextClick, NextClick, PreviousClick}, {2, 2, 0}},
        {5, 0, {NextClick, PreviousClick}, {0, 0}},
        {1, 20, {NextClick, NextClick, NextClick, NextClick, PreviousClick}, {6, 12, 14, 14, 8}},
    };
    for (const Case& c : cases) {
        std::vector<Frame> frames;
        for (int i = 0; i < c.frames; ++i) frames.push_back({"F" + std::to_string(10 + i) + ".png", 0x203040});
        std::filesystem::remove_all(install / "6X4");
        InstallGroups(c.groups, frames.empty() ? std::vector<Frame>{{"Oak.png"}} : frames);
        program::TheBrowserState() = {};
        ShowBrowser();
        if (c.frames > 0) OpenAtFirstCell();
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            Click(c.clicks[i]);
            const int first = program::TheBrowserState().firstShown;
            EXPECT_EQ(first, c.firstShown[i]) << c.groups << " groups, " << c.frames << " frames, click " << i;
            if (c.frames == 0) {
                // Cell 0 shows the tag of row firstShown.
                EXPECT_EQ(At(InPicture(0)), TagColourOfRow(first));
            }
        }
    }
}

TEST_F(FrameBrowserTest, CellsAnswerOnlyStrictlyInsideTheirRangesAndForRowsThatExist) {
    InstallGroups(2);
    ShowBrowser();
    // Column 0's right edge, the gap between columns, its left edge, row 0's bottom edge,
    // and cell 2, whose row does not exist.
    for (Point p : std::vector<Point>{{242, 190}, {250, 200}, {33, 190}, {140, 256}, {600, 190}, {140, 300}}) {
        Click(p);
        EXPECT_EQ(program::TheBrowserState().browseLevel, BrowseLevel::GroupLevel) << p.x << ", " << p.y;
        EXPECT_EQ(model::TheComposition().groupName, "") << p.x << ", " << p.y;
    }
    Click({241, 255});
    EXPECT_EQ(program::TheBrowserState().browseLevel, BrowseLevel::FrameLevel);
    EXPECT_EQ(model::TheComposition().groupName, catalogue::FrameGroupList().rows[0].name);
    EXPECT_EQ(archive::EntryNameList().count, 1);
}

TEST_F(FrameBrowserTest, BackLeavesTheFramesForTheGroupsFirst) {
    InstallGroups(2);
    struct Case {
        bool frameLevel;
        bool fromWorkspace;
        bool browserShown;  // after one Back
        bool workspaceShown;
        bool mainMenuShown;
    };
    const Case cases[] = {
        {false, false, false, false, true},
        {false, true, false, true, false},
        {true, true, true, false, false},
        {true, false, true, false, false},
    };
    for (const Case& c : cases) {
        program::TheBrowserState() = {BrowseLevel::GroupLevel, 0, c.fromWorkspace};
        platform::HideWindow(program::Windows().workspace);
        ShowBrowser();
        if (c.frameLevel) OpenAtFirstCell();
        Click(BackClick);
        const program::BrowserState& state = program::TheBrowserState();
        EXPECT_EQ(headless::IsShown(browser), c.browserShown) << c.frameLevel << c.fromWorkspace;
        EXPECT_EQ(headless::IsShown(program::Windows().workspace), c.workspaceShown) << c.frameLevel << c.fromWorkspace;
        EXPECT_EQ(headless::IsShown(program::Windows().mainMenu), c.mainMenuShown) << c.frameLevel << c.fromWorkspace;
        EXPECT_EQ(state.browseLevel, BrowseLevel::GroupLevel);
        EXPECT_EQ(state.firstShown, 0);
        EXPECT_EQ(state.enteredFromWorkspace, c.fromWorkspace && c.frameLevel);
        if (c.frameLevel) {
            // The groups are shown again, and the second Back leaves.
            EXPECT_EQ(At(InPicture(0)), TagColourOfRow(0));
            Click(BackClick);
            EXPECT_FALSE(headless::IsShown(browser));
            EXPECT_EQ(headless::IsShown(program::Windows().workspace), c.fromWorkspace);
            EXPECT_FALSE(program::TheBrowserState().enteredFromWorkspace);
        }
    }
}

TEST_F(FrameBrowserTest, FramesShowTheirThumbnailAndTheirNameWithoutItsExtension) {
    InstallGroups(1,
                  {{"Oak.png", 0x306090}, {"Broken.png", 0, 0, 0, ziptest::ToBytes("no picture")}, {"a.pn", 0x903060}});
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::Silent);
    ShowBrowser();
    OpenAtFirstCell();
    archive::SetArchiveErrorReporting(archive::ArchiveErrorReporting::StandardError);

    // Rows: a.pn, Broken.png (no thumbnail), Oak.png.
    const std::uint32_t background = ColourOf("view_frames_bg.png");
    EXPECT_EQ(At(InPicture(0)), 0x903060u);
    EXPECT_EQ(CaptionPixels(0), 0);
    EXPECT_EQ(At(InPicture(1)), background);
    EXPECT_EQ(CaptionPixels(1), 0);
    EXPECT_EQ(At(InPicture(2)), 0x306090u);
    EXPECT_GT(CaptionPixels(2), 20);
    EXPECT_EQ(At(InPicture(3)), background);

    struct Case {
        const char* entry;
        const char* caption;
    };
    const Case cases[] = {
        {"Oak.png", "Oak"}, {"a.pn", ""}, {"abc", ""}, {"Fête.png", "Fête"}, {"Big Oak.jpeg", "Big Oak."}};
    for (const Case& c : cases) EXPECT_EQ(catalogue::FrameCaption(c.entry), c.caption) << c.entry;
}

// The groups page reads the first pages of its groups ahead; a group opened from them shows
// exactly the pages of an opening that decoded every thumbnail itself.
TEST_F(FrameBrowserTest, PagesOpenedFromThumbnailsReadAheadAreThoseOfADecodingOpening) {
    std::vector<Frame> frames;
    for (int i = 0; i < 9; ++i) frames.push_back({"F" + std::to_string(10 + i) + ".png", 0x204060u + 0x0F0B07u * i});
    InstallGroups(2, frames);
    ShowBrowser();
    OpenAtFirstCell();  // builds the index
    auto pages = [&] {
        std::vector<std::vector<std::uint32_t>> shown{headless::ScreenPicture(program::Windows().background)};
        Click(NextClick);
        shown.push_back(headless::ScreenPicture(program::Windows().background));
        Click(BackClick);
        return shown;
    };
    Click(BackClick);
    catalogue::ReadThumbnailsAhead({}, ui::CellsPerPage);  // nothing read ahead is kept
    OpenAtFirstCell();
    const std::vector<std::vector<std::uint32_t>> decoded = pages();
    EXPECT_EQ(At(InPicture(0)), TagColourOfRow(0));

    catalogue::FinishReadingAhead();  // the groups page has read ahead again
    OpenAtFirstCell();
    const std::vector<std::vector<std::uint32_t>> readAhead = pages();
    ASSERT_EQ(readAhead.size(), decoded.size());
    for (std::size_t page = 0; page < decoded.size(); ++page) {
        EXPECT_TRUE(readAhead[page] == decoded[page]) << "page " << page;
    }
    catalogue::StopReadingAhead();
}

TEST_F(FrameBrowserTest, ChosenFrameReplacesTheArtThatLoadsAndIsCounted) {
    InstallGroups(1, {{"Oak.png", 0x405060}, {"Elm.png", 0x604030, 360, 240}});
    // Elm's art for the other folders: 8X10 and 4X6 have it, 10X8 lacks it.
    cataloguetest::WritePack(install / "8X10" / "G0" / "frame.pak", {{"Elm.png", 0x604031, 320, 400}});
    cataloguetest::WritePack(install / "4X6" / "G0" / "frame.pak", {{"Elm.png", 0x604032, 268, 400}});
    cataloguetest::WritePack(install / "10X8" / "G0" / "frame.pak", {{"Oak.png", 0x405061}});

    model::Composition& composition = model::TheComposition();
    for (model::PrintFormat format : model::FrameLoadingOrder) {
        model::SetFrameImage(composition, format, cataloguetest::FrameArt(11, 11, 0x111111));
    }
    composition.printFormat = model::PrintFormat::Format8x10;
    program::Settings().frameCounter = 7;

    ShowBrowser();
    OpenAtFirstCell();
    Click({140, 190});  // Elm.png, row 0

    EXPECT_EQ(composition.frameIndex, 0);
    EXPECT_EQ(composition.frameName, "Elm.png");
    EXPECT_EQ(composition.groupName, "G0");
    struct Expected {
        model::PrintFormat format;
        int width;  // the art's, one column narrower; 11 for the old image kept
    };
    using model::PrintFormat;
    const Expected expected[] = {
        // clang-format off
        {PrintFormat::Format8x10, 319},  {PrintFormat::Format8_5x11, 319}, {PrintFormat::Format4x6, 267},
        {PrintFormat::Format5x7, 267},   {PrintFormat::Format6x4, 359},    {PrintFormat::Format7x5, 359},
        {PrintFormat::Format10x8, 11},   {PrintFormat::Format11x8_5, 11},
        // clang-format on
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(model::FrameImage(composition, e.format).Width(), e.width) << model::CodeOf(e.format);
    }
    // The canvas was placed for the current format and shows its new art.
    EXPECT_EQ(composition.canvasWidth, 320);
    EXPECT_EQ(composition.canvasHeight, 400);
    EXPECT_EQ(composition.canvasFrame.Width(), 320);
    EXPECT_EQ(composition.canvasFrame.PixelAt(10, 10), 0xFF604031u);
    EXPECT_TRUE(headless::IsShown(program::Windows().workspace));
    EXPECT_TRUE(headless::IsShown(program::Windows().canvas));
    EXPECT_FALSE(headless::IsShown(browser));
    // Without a stored count the counter goes on from where it stood.
    std::int32_t stored = 0;
    EXPECT_TRUE(platform::ReadSettingNumber("FrameCount", stored));
    EXPECT_EQ(stored, 8);

    // The highlight was drawn onto the browser at 65 % over what the cell showed, and stays
    // in its hidden picture: loading.png is one solid colour in the test skin.
    const std::uint32_t loading = ColourOf("loading.png");
    const std::uint32_t under = ColourOf("view_frames_bg.png");
    const std::uint32_t seen = At({40, 130});
    for (int shift : {16, 8, 0}) {
        const double blend = 0.65 * ((loading >> shift) & 0xFF) + 0.35 * ((under >> shift) & 0xFF);
        EXPECT_NEAR(static_cast<double>((seen >> shift) & 0xFF), blend, 1.5) << shift;
    }

    // A stored count is read first.
    ASSERT_TRUE(platform::WriteSettingNumber("FrameCount", 41));
    ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::FrameBrowser);
    headless::RunUntilIdle();
    Click({400, 190});  // Oak.png, row 1: no art outside 6X4 and 10X8
    EXPECT_EQ(composition.frameName, "Oak.png");
    EXPECT_EQ(model::FrameImage(composition, PrintFormat::Format10x8).PixelAt(10, 10), 0xFF405061u);
    EXPECT_EQ(model::FrameImage(composition, PrintFormat::Format8x10).Width(), 319);
    EXPECT_TRUE(platform::ReadSettingNumber("FrameCount", stored));
    EXPECT_EQ(stored, 42);
    EXPECT_EQ(program::Settings().frameCounter, 42);
}

}  // namespace

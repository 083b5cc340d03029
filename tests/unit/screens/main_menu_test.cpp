// The main menu on the headless backend after the splash, clicked at its own coordinates:
// the buttons and the preview fitted into its box, the click before the pressed image (the
// exit's in its normal size), strict hit rectangles, and each release action: exit writing
// nothing, the options' calibration boxes, new creations from a frame and from a photo, the
// project browser, the frame-pack page, and reopening the current project with its failures.
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/graphics.h"
#include "model/composition.h"
#include "model/print_format.h"
#include "platform/controls.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "program/browser_state.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "program/windows.h"
#include "projects/projects.h"
#include "screens/canvas_interaction.h"
#include "screens/frame_browser.h"
#include "screens/options_screen.h"
#include "screens/project_browser.h"
#include "screens/screen_procedures.h"
#include "screens/splash.h"
#include "screens/workspace.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"
#include "unit/projects/project_fixture.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;
using platform::Point;
using skintest::ColourOf;

// Points to click, inside the hit rectangles.
constexpr Point ExitClick{720, 560}, FramePhotoClick{600, 184}, ViewFramesClick{600, 243};
constexpr Point AddFramesClick{600, 303}, ViewProjectsClick{600, 364}, OptionsClick{600, 424};
// Inside the preview's area, whose edges the strict-hit test puts at x 75 and 430 and y 226 and
// 439.
constexpr Point PreviewClick{250, 330};
// The same coordinates as ExitClick, but sent to the options window, where they hit Back.
constexpr Point OptionsBackClick{720, 560};

// Inside each button's image (its position moved by 5 pixels).
struct ButtonImage {
    // One sample is enough because the skin's images are solid colours. The exit's 713, 542 is its
    // corner 708, 537 plus 5 each way, the corner the pressed-image test measures from.
    Point at;
    const char* normal;
};
constexpr ButtonImage Buttons[] = {
    {{713, 542}, "exit.png"},       {{508, 159}, "frame_photo.png"},   {{508, 216}, "view_frames.png"},
    {{508, 279}, "add_frames.png"}, {{508, 336}, "view_projects.png"}, {{508, 397}, "options.png"},
};

// Puts the program in its state after the splash: the project fixture's folders, a loose skin of
// solid colours, fresh state objects and the real screen windows with their procedures. Tests send
// input to the menu and check window pixels, window visibility, stored settings and the
// composition.
class MainMenuTest : public projecttest::ProjectTest {
protected:
    // The order matters: the skin's files are written before LoadSkin reads them, the window
    // classes are registered before windows of those classes are created, and the menu's id is
    // read once CreateScreenWindows has filled it in.
    void SetUp() override {
        ProjectTest::SetUp();
        skintest::WriteLooseSkin(install);
        // A pressed exit image twice the normal one's size shows in which size it is drawn.
        fixtures::WriteFile(
            fs::path(install) / "GameArt" / "exit_over.png",
            skintest::SolidPng(ColourOf("exit_over.png"), 2 * skintest::ButtonWidth, 2 * skintest::ButtonHeight));
        ui::ForgetClickSound();
        ui::LoadSkin();
        // These state objects outlive a test, so a browser page, canvas feedback or window id left
        // by the previous test would otherwise carry over into this one.
        program::TheBrowserState() = {};
        screens::TheWorkspaceState() = {};
        screens::TheCanvasInteraction() = {};
        screens::TheSplashState() = {};
        // Input is tested as after the splash; while this flag is set the menu ignores a dropped
        // photo, as a test further down shows.
        screens::TheSplashState().splashPhase = false;
        program::Windows() = {};
        ui::ClassProcedures procedures = screens::ScreenProcedures();
        ui::RegisterWindowClasses(procedures);
        ui::CreateScreenWindows();
        platform::ShowWindow(program::Windows().background);
        menu = program::Windows().mainMenu;
        // Runs the first paint, so a test can read the menu's pixels without repainting it.
        headless::RunUntilIdle();
    }
    // Undoes SetUp in reverse, this class's state before the base's. The splash state goes back to
    // its defaults, so the cleared flag does not reach other tests.
    void TearDown() override {
        program::TheBrowserState() = {};
        screens::TheSplashState() = {};
        ProjectTest::TearDown();
    }

    // Presses and releases at one point, then runs the queue dry so that repaints and screen
    // changes are finished when it returns. A dialog opened by the click is answered within it, so
    // the expected answer must be queued beforehand.
    void Click(Point p) {
        headless::Click(menu, p.x, p.y);
        headless::RunUntilIdle();
    }
    // Needed after a test changes what the menu draws behind its back, as when it assigns
    // projectPreview. The background is erased too, so a preview from an earlier case does not
    // stay visible.
    void Repaint() {
        platform::InvalidateWindow(menu, platform::Erase::Yes);
        headless::RunUntilIdle();
    }
    // Reads the menu's own picture, which can be read even while the menu is hidden; the overlay
    // test relies on that. PresentedPixel on the background window tells instead what has reached
    // the screen.
    std::uint32_t At(Point p) const { return headless::ReadRgb(menu, p.x, p.y); }
    static bool Shown(platform::WindowId window) { return headless::IsShown(window); }

    // A failed ASSERT returns from this helper, not from the test that called it: the test is
    // marked failed but runs on.
    static void StoreNumber(const char* name, std::int32_t value) {
        ASSERT_TRUE(platform::WriteSettingNumber(name, value).Ok());
    }
    // Gives nothing when the number cannot be read. Compared with a plain number, nothing is
    // unequal, so a check such as EXPECT_EQ(StoredNumber(name), 4) also fails for an absent value.
    static std::optional<std::int32_t> StoredNumber(const char* name) {
        std::int32_t value = 0;
        if (!platform::ReadSettingNumber(name, value)) return std::nullopt;
        return value;
    }

    // A project saved as the workspace's Back saves it, then the composition emptied as Back
    // leaves it.
    void SaveProject(std::int32_t number) {
        // The saved project names its frame, so the group must be installed for the art to be
        // found when the project is reopened.
        InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
        MakeCreation(model::PrintFormat::Format10x8, WritePhoto());
        // Set before saving because the file is named after it: number 2 gives frame_00002.qlp.
        program::TheProjectState().currentProjectNumber = number;
        projects::SaveProject();
        // With the images gone, a reopened project has to load its photo and art again and cannot
        // pass on what was left in memory.
        model::ReleaseImages(model::TheComposition());
    }

    // A caption in slot 0, so that clearing the captions shows.
    static void GiveCaption() {
        model::Composition& composition = model::TheComposition();
        composition.captions[0].captionKind = model::CaptionText;
        composition.captionCount = 1;
    }

    platform::WindowId menu = platform::NoWindow;
};

// Nothing is clicked or invalidated here; the pixels are those of the paint that SetUp ran.
TEST_F(MainMenuTest, PaintsItsBackgroundAndSixButtonsAndNoPreviewWithoutAPicture) {
    for (const ButtonImage& button : Buttons) EXPECT_EQ(At(button.at), ColourOf(button.normal)) << button.normal;
    EXPECT_EQ(At({253, 332}), ColourOf("main_bg.png"));  // the preview box's middle
}

// Both drawn cases are centred on 253, 332. The wide picture is fitted to a width of 270: 300 *
// 270 / 400 = 202.5, cut to 202. The tall one is fitted to a height of 200: 300 * 200 / 400 = 150.
TEST_F(MainMenuTest, ThePreviewIsFittedIntoItsBoxAndASquareOneIsNotDrawn) {
    struct Case {
        int width, height;
        platform::Rect drawn;  // empty: nothing drawn
    };
    const Case cases[] = {
        {400, 300, {118, 231, 270, 202}},  // stands out of the box at the top and bottom
        {300, 400, {178, 232, 150, 200}},
        {300, 300, {}},
        {1, 1, {}},
    };
    constexpr std::uint32_t PreviewRgb = 0x3C8C5A;
    const std::uint32_t background = ColourOf("main_bg.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The image needs an opaque alpha byte, while At returns colour alone, so the later
        // comparisons use PreviewRgb without it.
        program::TheProjectState().projectPreview = fixtures::SolidImage(c.width, c.height, 0xFF000000u | PreviewRgb);
        Repaint();
        const platform::Rect r = c.drawn;
        if (r.width == 0) {
            EXPECT_EQ(screens::PreviewRect(c.width, c.height).width, 0);
            // The centre and two points near opposite corners of the wide case's rectangle. They
            // would show a preview drawn for the square picture, and also one left over from an
            // earlier case.
            for (Point p : {Point{253, 332}, Point{120, 234}, Point{386, 430}}) EXPECT_EQ(At(p), background);
            continue;
        }
        EXPECT_EQ(screens::PreviewRect(c.width, c.height), r);
        const int midX = r.x + r.width / 2, midY = r.y + r.height / 2;
        // The outermost pixels in the middle of the four sides, and in the next loop their
        // neighbours one pixel further out. For the wide case x 118 and 387 are inside, 117 and
        // 388 outside.
        for (Point inside :
             {Point{r.x, midY}, Point{r.x + r.width - 1, midY}, Point{midX, r.y}, Point{midX, r.y + r.height - 1}}) {
            EXPECT_EQ(At(inside), PreviewRgb) << inside.x << "," << inside.y;
        }
        for (Point outside :
             {Point{r.x - 1, midY}, Point{r.x + r.width, midY}, Point{midX, r.y - 1}, Point{midX, r.y + r.height}}) {
            EXPECT_EQ(At(outside), background) << outside.x << "," << outside.y;
        }
    }
}

TEST_F(MainMenuTest, APressPlaysTheClickBeforeThePressedImageAndTheExitsPressedImageKeepsItsNormalSize) {
    std::uint32_t duringSound = 0;
    // Set before the press, since it runs while the click sounds. It samples the options button as
    // presented at that moment, which must still be the normal image.
    headless::WhilePlayingSound(
        [&] { duringSound = headless::PresentedPixel(program::Windows().background, 508, 397); });
    headless::Press(menu, OptionsClick.x, OptionsClick.y);
    headless::RunUntilIdle();
    // Stops here if no click was played: the callback would not have run and duringSound would
    // still hold its initial 0.
    ASSERT_EQ(headless::Sounds().size(), 1u);
    EXPECT_EQ(duringSound, ColourOf("options.png"));
    EXPECT_EQ(At({508, 397}), ColourOf("options_over.png"));
    headless::Release(menu, 300, 100);  // on no button: the normal images again, nothing else
    headless::RunUntilIdle();
    EXPECT_EQ(At({508, 397}), ColourOf("options.png"));
    EXPECT_TRUE(Shown(menu));

    headless::Press(menu, ExitClick.x, ExitClick.y);
    headless::RunUntilIdle();
    // The last pixel of the normal size is the pressed image. The two samples after it lie just
    // past the right and bottom edges, which the file's doubled size would cover if it were drawn
    // unscaled.
    EXPECT_EQ(At({708 + skintest::ButtonWidth - 1, 537 + skintest::ButtonHeight - 1}), ColourOf("exit_over.png"));
    EXPECT_EQ(At({708 + skintest::ButtonWidth + 2, 537 + 5}), ColourOf("main_bg.png"));
    EXPECT_EQ(At({708 + 5, 537 + skintest::ButtonHeight + 2}), ColourOf("main_bg.png"));

    // The preview has no pressed image and no click.
    headless::Press(menu, PreviewClick.x, PreviewClick.y);
    headless::RunUntilIdle();
    // One click for the options and one for the exit; neither the release nor the press on the
    // preview added another.
    EXPECT_EQ(headless::Sounds().size(), 2u);
    EXPECT_EQ(At(PreviewClick), ColourOf("main_bg.png"));
}

TEST_F(MainMenuTest, OnlyAReleaseStrictlyInsideARectangleActs) {
    // A new creation takes this number and stores the one after it, so an unchanged 4 shows that
    // no edge click began one.
    StoreNumber("KVNextProject", 4);
    // The edges of the frame photo row, of the exit and of the preview.
    const Point edges[] = {{514, 184}, {734, 184}, {600, 164}, {600, 204}, {660, 560},
                           {720, 580}, {75, 330},  {430, 330}, {250, 226}, {250, 439}};
    // Each point lies exactly on an edge. The frame photo row spans x 514 to 734, and with strict
    // comparison 514 misses while 515 would be the first column to hit.
    for (Point p : edges) {
        Click(p);
        EXPECT_TRUE(Shown(menu)) << p.x << "," << p.y;
    }
    EXPECT_FALSE(headless::QuitCode().has_value());
    EXPECT_TRUE(headless::Dialogs().empty());
    EXPECT_EQ(StoredNumber("KVNextProject"), 4);
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 0);
}

TEST_F(MainMenuTest, ExitQuitsWithCodeZeroAndWritesNothing) {
    // An unsaved creation numbered 3, against a stored 2, gives the exit something to write: a
    // project file or a changed number would show in the checks below.
    InstallOakGroup({"6X4"});
    MakeCreation(model::PrintFormat::Format6x4, WritePhoto());
    program::TheProjectState().currentProjectNumber = 3;
    StoreNumber("KVCurrentProject", 2);
    // Read after StoreNumber, which itself changes the settings file.
    const platform::Bytes settingsBefore = projecttest::ReadBytes(platform::SettingsFilePath());
    Click(ExitClick);
    // Also fails when the program has not quit, because QuitCode is then empty and not equal to 0.
    EXPECT_EQ(headless::QuitCode(), 0);
    // The empty name stands for the project folder itself, so not even the folder may have been
    // created.
    EXPECT_FALSE(fs::exists(MyFrames("")));
    EXPECT_EQ(projecttest::ReadBytes(platform::SettingsFilePath()), settingsBefore);
}

TEST_F(MainMenuTest, OptionsFillsTheCalibrationBoxesSoThatBackKeepsWhatWasThere) {
    struct Case {
        std::optional<std::int32_t> stored[4];  // HORZ_OFF, VERT_OFF, HORZ_PCT, VERT_PCT
        const char* shown[4];
    };
    const char* const names[4] = {"HORZ_OFF", "VERT_OFF", "HORZ_PCT", "VERT_PCT"};
    // The case with nothing stored has to come first: Back stores the defaults at the end of its
    // round, and no step removes them again.
    const Case cases[] = {
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {"0", "0", "100", "100"}},
        {{-12, 7, 250, 95}, {"-12", "7", "250", "95"}},
    };
    const platform::WindowId options = program::Windows().options;
    for (const Case& c : cases) {
        for (int box = 0; box < 4; ++box) {
            if (c.stored[box]) StoreNumber(names[box], *c.stored[box]);
            // Emptied first, so the texts checked after the click must have been put there by
            // opening the options.
            platform::SetControlText(program::Windows().numberBoxes[box], "");
        }
        Click(OptionsClick);
        ASSERT_TRUE(Shown(options));
        EXPECT_FALSE(Shown(menu));
        for (int box = 0; box < 4; ++box) {
            EXPECT_EQ(platform::ControlText(program::Windows().numberBoxes[box]), c.shown[box]) << names[box];
        }
        // Back stores the boxes as they were filled.
        headless::Click(options, OptionsBackClick.x, OptionsBackClick.y);
        headless::RunUntilIdle();
        // An assertion, because the next round clicks the menu and needs it on screen.
        ASSERT_TRUE(Shown(menu));
        for (int box = 0; box < 4; ++box) {
            EXPECT_EQ(StoredNumber(names[box]), std::stoi(c.shown[box])) << names[box];
        }
    }
}

TEST_F(MainMenuTest, ViewFramesBeginsACreationFromAFrameUnderANewNumber) {
    // The creation takes the stored 5 as its own number and leaves 6 for the next one.
    StoreNumber("KVNextProject", 5);
    GiveCaption();
    model::TheComposition().photoFile = "/photos/old.jpg";
    // A state far from the start, two levels deep, scrolled to row 6 and marked as entered from
    // the workspace, so that each of the three resets can be seen.
    program::TheBrowserState() = {program::BrowseLevel::FrameLevel, 6, true};
    Click(ViewFramesClick);
    EXPECT_TRUE(Shown(program::Windows().frameBrowser));
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 5);
    EXPECT_EQ(StoredNumber("KVNextProject"), 6);
    EXPECT_EQ(model::TheComposition().captionCount, 0);
    EXPECT_EQ(model::TheComposition().captions[0].captionKind, model::CaptionEmpty);
    EXPECT_EQ(model::TheComposition().photoFile, "");
    const program::BrowserState& browser = program::TheBrowserState();
    EXPECT_EQ(browser.browseLevel, program::BrowseLevel::GroupLevel);
    EXPECT_EQ(browser.firstShown, 0);
    EXPECT_FALSE(browser.enteredFromWorkspace);
}

TEST_F(MainMenuTest, ViewProjectsOpensTheBrowserOnTheSavedProjects) {
    fixtures::WriteFile(MyFrames("frame_00002.jpg"), skintest::SolidPng(0x405060, 60, 40));
    Click(ViewProjectsClick);
    EXPECT_TRUE(Shown(program::Windows().projectBrowser));
    // A span has no equality operator, so the names are copied into a vector to be compared.
    const std::span<const std::string> listed = screens::ListedProjects();
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), std::vector<std::string>{"frame_00002.jpg"});
}

TEST_F(MainMenuTest, FramePhotoWithTheDialogCancelledLeavesAnEmptyWorkspaceIn6x4UnderANewNumber) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    // Starts from a complete creation in another format, so that the photo, frame, group and
    // format checked below must really have been cleared or changed.
    MakeCreation(model::PrintFormat::Format8x10, WritePhoto());
    program::TheBrowserState() = {program::BrowseLevel::FrameLevel, 6, true};
    StoreNumber("KVNextProject", 4);
    // Queued before the click, which opens the photo dialog and waits for its answer.
    headless::ExpectOpenFile(headless::Cancel);
    Click(FramePhotoClick);

    const model::Composition& creation = model::TheComposition();
    EXPECT_TRUE(Shown(program::Windows().workspace));
    EXPECT_TRUE(Shown(program::Windows().canvas));
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);
    EXPECT_EQ(creation.printFormat, model::PrintFormat::Format6x4);
    EXPECT_EQ(platform::WindowRect(program::Windows().canvas),
              model::FormatRow(model::PrintFormat::Format6x4).canvasRect);
    EXPECT_TRUE(creation.photoImage.Empty());
    EXPECT_EQ(creation.photoFile, "");
    for (model::PrintFormat format : model::FrameLoadingOrder) EXPECT_TRUE(model::FrameImage(creation, format).Empty());
    // No frame is -1, because 0 is the first row of a group.
    EXPECT_EQ(creation.frameIndex, -1);
    EXPECT_EQ(creation.frameName, "");
    EXPECT_EQ(creation.groupName, "");
    EXPECT_EQ(creation.captionCount, 0);
    // The number is taken although the dialog was cancelled: the empty creation is 4 and the next
    // one will be 5.
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 4);
    EXPECT_EQ(StoredNumber("KVNextProject"), 5);
    EXPECT_EQ(program::TheBrowserState().browseLevel, program::BrowseLevel::GroupLevel);
    EXPECT_FALSE(program::TheBrowserState().enteredFromWorkspace);
}

TEST_F(MainMenuTest, FramePhotoTakesTheChosenPhotoFreshlyPlaced) {
    const std::string photo = WritePhoto("harbour.png", 120, 80);
    GiveCaption();
    // Left over from an earlier drag of the canvas, as far as the new creation is concerned; it
    // must be back at 0, 0 once the photo is placed.
    screens::TheCanvasInteraction().feedbackShown = {40, 50};
    headless::ExpectOpenFile(photo);
    Click(FramePhotoClick);

    const model::Composition& creation = model::TheComposition();
    EXPECT_TRUE(Shown(program::Windows().workspace));
    EXPECT_EQ(creation.photoFile, photo);
    EXPECT_EQ(creation.photoImage.Width(), 120);
    EXPECT_EQ(creation.photoScale, 1.0);
    EXPECT_EQ(creation.captionCount, 0);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(screens::TheCanvasInteraction().feedbackShown, (Point{0, 0}));
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);
}

TEST_F(MainMenuTest, ADroppedPhotoBeginsANewCreationAsFramePhotoDoesWithItChosen) {
    const std::string photo = WritePhoto("harbour.png", 120, 80);
    GiveCaption();
    StoreNumber("KVNextProject", 4);
    // The point is within the preview's area, where a click would reopen the current project; a
    // drop there begins a new creation all the same.
    headless::DropFiles(menu, 250, 330, {photo, WritePhoto("second.png")});  // the first is taken
    headless::RunUntilIdle();

    const model::Composition& creation = model::TheComposition();
    EXPECT_TRUE(Shown(program::Windows().workspace));
    EXPECT_FALSE(Shown(menu));
    EXPECT_EQ(creation.photoFile, photo);
    EXPECT_EQ(creation.photoImage.Width(), 120);
    EXPECT_EQ(creation.printFormat, model::PrintFormat::Format6x4);
    EXPECT_EQ(creation.frameIndex, -1);
    EXPECT_EQ(creation.captionCount, 0);
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 4);
    EXPECT_EQ(StoredNumber("KVNextProject"), 5);
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);
    EXPECT_TRUE(headless::Dialogs().empty()) << "a dropped photo needs no dialog";
}

// The photo dialog's message for a file that does not decode, or a path too long to keep;
// the menu stays and no number is taken. During the splash a drop does nothing at all.
TEST_F(MainMenuTest, ADroppedFileThatCannotBeUsedIsExplainedAndTheMenuStays) {
    // Exists and can be read, but its five letters of text are no picture, so decoding is what
    // fails.
    const std::string notes = TestFolder() + "/notes.txt";
    fixtures::WriteFile(notes, {'h', 'e', 'l', 'l', 'o'});
    // Not written to disk: its name alone is 304 characters, and the length is what this case is
    // about.
    const std::string tooLong = TestFolder() + "/" + std::string(300, 'p') + ".png";
    StoreNumber("KVNextProject", 4);
    for (const std::string& file : {notes, tooLong}) {
        headless::ExpectMessageBox(platform::MessageAnswer::Ok);
        headless::DropFiles(menu, 250, 330, {file});
        headless::RunUntilIdle();
        // Asserted because back() on an empty list is undefined.
        ASSERT_FALSE(headless::MessageBoxes().empty());
        EXPECT_NE(headless::MessageBoxes().back().text.find(file), std::string::npos);
    }
    EXPECT_TRUE(Shown(menu));
    EXPECT_FALSE(Shown(program::Windows().workspace));
    EXPECT_EQ(StoredNumber("KVNextProject"), 4);
    EXPECT_EQ(model::TheComposition().photoFile, "");

    // A good photo this time, and no message box is expected, so the drop being ignored can come
    // from the splash phase alone.
    screens::TheSplashState().splashPhase = true;
    headless::DropFiles(menu, 250, 330, {WritePhoto()});
    headless::RunUntilIdle();
    EXPECT_TRUE(Shown(menu));
    EXPECT_EQ(StoredNumber("KVNextProject"), 4);
}

TEST_F(MainMenuTest, DropsOnTheBrowsersAndTheOptionsAreIgnored) {
    const std::string photo = WritePhoto();
    const ui::ScreenId screens[] = {ui::ScreenId::FrameBrowser, ui::ScreenId::ProjectBrowser, ui::ScreenId::Options};
    for (ui::ScreenId screen : screens) {
        ui::ShowScreen(ui::ScreenId::MainMenu, screen);
        headless::RunUntilIdle();
        headless::DropFiles(ui::ScreenWindow(screen), 400, 300, {photo});
        headless::RunUntilIdle();
        EXPECT_TRUE(Shown(ui::ScreenWindow(screen)));
        EXPECT_EQ(model::TheComposition().photoFile, "");
        // Returns to the menu, since the next round names it as the screen being left.
        ui::ShowScreen(screen, ui::ScreenId::MainMenu);
    }
    // Neither a photo dialog nor an error message may have come up for these drops.
    EXPECT_TRUE(headless::Dialogs().empty());
}

// A photo from outside while another screen shows: that screen is left as its own way back
// to the menu leaves it, then the new creation begins as from the menu.
TEST_F(MainMenuTest, APhotoFromOutsideLeavesTheShownScreenAsItsBackDoes) {
    InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
    const std::string first = WritePhoto("first.png");
    const std::string next = WritePhoto("next.png", 70, 50);
    MakeCreation(model::PrintFormat::Format8x10, first);
    // The numbers run on through the test: the creation on the workspace is saved as 2, the first
    // photo from outside takes 3 and the second takes 4.
    program::TheProjectState().currentProjectNumber = 2;
    StoreNumber("KVNextProject", 3);
    ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
    headless::RunUntilIdle();

    // Returns whether a new creation was begun. Its photo differs from the one on the workspace,
    // so the two can be told apart afterwards.
    EXPECT_TRUE(screens::FramePhotoFile(next));
    EXPECT_TRUE(fs::exists(MyFrames("frame_00002.qlp"))) << "the creation on the workspace was not saved";
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 3);
    EXPECT_EQ(model::TheComposition().photoFile, next);
    EXPECT_EQ(model::TheComposition().printFormat, model::PrintFormat::Format6x4);
    EXPECT_TRUE(Shown(program::Windows().workspace));

    // From the options, the calibration boxes are kept as Back keeps them.
    ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::Options);
    // The -7 is in the box alone at this point; it reaches the settings because leaving the
    // options stores the boxes.
    platform::SetControlText(program::Windows().numberBoxes[0], "-7");
    EXPECT_TRUE(screens::FramePhotoFile(first));
    EXPECT_EQ(StoredNumber("HORZ_OFF"), -7);
    EXPECT_FALSE(Shown(program::Windows().options));
    EXPECT_TRUE(Shown(program::Windows().workspace));
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 4);

    // A file that cannot be used changes nothing, wherever it comes.
    ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::FrameBrowser);
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    // No such photo was written. The browser still showing and the number still 4 mean that the
    // photo is tried before the shown screen is left or a number taken.
    EXPECT_FALSE(screens::FramePhotoFile(TestFolder() + "/missing.jpg"));
    EXPECT_TRUE(Shown(program::Windows().frameBrowser));
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 4);
    EXPECT_EQ(model::TheComposition().photoFile, first);
}

// What the loading overlay drawn at 65 % over the background looks like.
bool IsOverlay(std::uint32_t seen) {
    const std::uint32_t over = ColourOf("loading.png"), under = ColourOf("main_bg.png");
    // Checks red, green and blue in turn. An overlay channel of 200 over a background of 100
    // should give 0.65 * 200 + 0.35 * 100 = 165, and the 1.5 of tolerance allows for rounding, so
    // 164 to 166 pass.
    for (int shift : {16, 8, 0}) {
        const double blend = 0.65 * ((over >> shift) & 0xFF) + 0.35 * ((under >> shift) & 0xFF);
        if (std::abs(static_cast<double>((seen >> shift) & 0xFF) - blend) > 1.5) return false;
    }
    return true;
}

TEST_F(MainMenuTest, ThePreviewReopensTheCurrentProjectUnderTheLoadingOverlay) {
    SaveProject(3);
    // The project was saved in 10x8. Changing the format in memory means that the 10x8 expected
    // after the click can come from the project file alone.
    model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format6x4);
    program::TheProjectState().currentProjectNumber = 0;  // the stored number counts
    StoreNumber("KVNextProject", 9);
    Click(PreviewClick);

    EXPECT_TRUE(Shown(program::Windows().workspace));
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);
    const model::Composition& creation = model::TheComposition();
    EXPECT_EQ(creation.printFormat, model::PrintFormat::Format10x8);
    EXPECT_FALSE(creation.photoImage.Empty());
    EXPECT_EQ(creation.frameName, "Oak.png");
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 3);
    // Reopening a project uses its own number and leaves the next one at 9.
    EXPECT_EQ(program::TheProjectState().nextProjectNumber, 9);
    // The overlay, scaled over the whole click area, stays on the hidden menu's picture.
    for (Point p : {Point{76, 227}, Point{250, 330}, Point{432, 439}})
        EXPECT_TRUE(IsOverlay(At(p))) << p.x << "," << p.y;
    // Just left of the click area, so the overlay must not reach it.
    EXPECT_EQ(At({74, 330}), ColourOf("main_bg.png"));
}

TEST_F(MainMenuTest, APreviewWithoutItsProjectFileOpensTheFrameBrowserKeepingTheNumber) {
    // A missing project file is no error here: the number is kept for a fresh creation. In the
    // last case the stored next number 2 is behind the kept 6, so the next creation takes 6 + 1 =
    // 7.
    struct Case {
        std::optional<std::int32_t> current, next;  // as stored; nothing: a first start
        std::int32_t kept;
        std::int32_t nextTaken;  // what the next new creation takes
    };
    // The first start first, while nothing is stored.
    for (const Case& c : {Case{std::nullopt, std::nullopt, 0, 1}, Case{6, 9, 6, 9}, Case{6, 2, 6, 7}}) {
        SCOPED_TRACE(c.kept);
        // An absent value is skipped rather than stored as 0, which leaves the settings of a first
        // start untouched.
        if (c.current) StoreNumber("KVCurrentProject", *c.current);
        if (c.next) StoreNumber("KVNextProject", *c.next);
        GiveCaption();
        program::TheBrowserState() = {program::BrowseLevel::FrameLevel, 6, true};
        Click(PreviewClick);

        EXPECT_TRUE(Shown(program::Windows().frameBrowser));
        EXPECT_TRUE(headless::Dialogs().empty());
        EXPECT_EQ(program::TheProjectState().currentProjectNumber, c.kept);
        EXPECT_EQ(model::TheComposition().captionCount, 0);
        EXPECT_FALSE(program::TheBrowserState().enteredFromWorkspace);
        // The kept number is never given to a later creation, which would be saved over it.
        projects::TakeNextProjectNumber();
        EXPECT_EQ(program::TheProjectState().currentProjectNumber, c.nextTaken);
        // Back to the menu, so that the next round's click finds it shown.
        ui::ShowScreen(ui::ScreenId::FrameBrowser, ui::ScreenId::MainMenu);
    }
}

TEST_F(MainMenuTest, APreviewWhoseProjectCannotBeOpenedIsExplainedAndTheMenuStays) {
    fixtures::WriteFile(MyFrames("frame_00006.qlp"), ziptest::ToBytes("not a project"));
    StoreNumber("KVCurrentProject", 6);
    StoreNumber("KVNextProject", 9);
    // The counter and the caption stand for what was there before; a failed opening must leave
    // both unchanged.
    program::Settings().frameCounter = 41;
    GiveCaption();
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(PreviewClick);

    EXPECT_TRUE(Shown(menu));
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    // The message has to name the project file that could not be opened.
    EXPECT_NE(headless::MessageBoxes()[0].text.find("frame_00006.qlp"), std::string::npos);
    EXPECT_EQ(model::TheComposition().captionCount, 1);
    EXPECT_EQ(program::Settings().frameCounter, 41);
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 6);
    // The unreadable file itself is left byte for byte as it was.
    EXPECT_EQ(projecttest::ReadBytes(MyFrames("frame_00006.qlp")), ziptest::ToBytes("not a project"));
    // The overlay is gone again.
    EXPECT_EQ(At(PreviewClick), ColourOf("main_bg.png"));
}

TEST_F(MainMenuTest, AddFramesOpensTheFramePackPageAndTheMenuStays) {
    Click(AddFramesClick);
    // The headless backend records the pages it is asked to open. The test checks just the end of
    // the address, then that the menu is still shown.
    ASSERT_EQ(headless::PagesOpened().size(), 1u);
    EXPECT_TRUE(headless::PagesOpened()[0].ends_with("qlp_frame_packs.html")) << headless::PagesOpened()[0];
    EXPECT_TRUE(Shown(menu));
}

}  // namespace

// The options screen on the headless backend, clicked at its own coordinates: the chosen
// images follow the settings, each choice is stored and shown, the rotation row's quiet press,
// Back storing the calibration boxes, the web pages and the photo folder dialog.
#include "screens/options_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/graphics.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace headless = platform::headless;
using platform::Point;
using skintest::ColourOf;

// Points inside each button's image (its position moved by 5 pixels) ...
constexpr Point FullScreenImage{287, 392}, WindowedImage{418, 392};
// Each x, y here is 5 past the image's top left corner, so the 30 button's image starts at (331,
// 107) and the one for 100 at (573, 107).
constexpr Point Quality30Image{336, 112}, Quality60Image{453, 112}, Quality100Image{578, 112};
// Indexed by step minus one: GrowImage[3] is the button for step 4, whose images are named
// shrink_4.
constexpr Point GrowImage[5] = {{336, 202}, {402, 202}, {457, 202}, {519, 202}, {578, 202}};
constexpr Point RotationImage[5] = {{336, 291}, {402, 291}, {457, 291}, {519, 291}, {578, 291}};
// ... and points to click, inside the hit rectangles.
constexpr Point BackClick{720, 560}, WebsiteClick{150, 490}, UpdatesClick{400, 490}, SupportClick{600, 490};
constexpr Point FolderClick{630, 390}, FullScreenClick{300, 410}, WindowedClick{430, 410};
constexpr Point Quality30Click{350, 125}, Quality60Click{470, 125}, Quality100Click{590, 125};
constexpr Point Grow4Click{530, 220}, Rotation2Click{410, 300};
constexpr Point TestPageImage{353, 526}, TestPageClick{390, 547};

// The starting state for Open. The field order matters because the tests fill it by position: {0,
// 60, 1, 5} is windowed, quality 60, grow step 1, rotation step 5. Tests that call Open({}) rely
// on these defaults when they expect 30_over.png or shrink_3_over.png, so changing one changes
// their expected images.
struct Choices {
    std::int32_t fullScreen = 0;
    std::int32_t jpegQuality = 30;
    std::int32_t growStep = 3;
    std::int32_t rotationStep = 3;
};

// GoogleTest builds a fresh fixture and runs SetUp for each test, while inside one test the
// settings and the windows carry over from one Open or Click to the next.
class OptionsScreenTest : public headless::HeadlessTest {
protected:
    // The base SetUp goes first, before TestFolder is asked for. The window handle can be read
    // only once MakeProgramWindows has made the windows; until then screen is NoWindow.
    void SetUp() override {
        HeadlessTest::SetUp();
        install = std::filesystem::path(TestFolder()) / "install";
        skintest::LoadLooseSkin(install);
        ui::ClassProcedures procedures;
        // This is the one procedure filled in; the other windows keep what ClassProcedures starts
        // with.
        procedures.options = screens::OptionsProcedure;
        skintest::MakeProgramWindows(procedures);
        screen = program::Windows().options;
    }

    // Puts the choices straight into the program's settings and not into the settings file, so a
    // test can tell from the file whether a click stored something. They are set before the screen
    // is shown because the images checked afterwards have to follow them.
    void Open(Choices choices) {
        program::ProgramSettings& settings = program::Settings();
        settings.fullScreen = choices.fullScreen;
        settings.jpegQuality = choices.jpegQuality;
        settings.growStep = choices.growStep;
        settings.rotationStep = choices.rotationStep;
        // As the main menu opens it (and again, when it is already open).
        if (headless::IsShown(screen)) ui::ShowScreen(ui::ScreenId::Options, ui::ScreenId::MainMenu);
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Options);
        headless::RunUntilIdle();
    }

    // Runs the waiting work to its end before returning, so a test can check results at once. Any
    // dialog the click will raise therefore needs its answer set up beforehand.
    void Click(Point p) {
        headless::Click(screen, p.x, p.y);
        headless::RunUntilIdle();
    }

    std::uint32_t At(Point p) const { return headless::ReadRgb(screen, p.x, p.y); }
    // Reads what has been presented on the background window, where At reads the options window
    // itself. The press test needs this to see what is displayed while the click sound is still
    // playing.
    std::uint32_t Presented(Point p) const { return headless::PresentedPixel(program::Windows().background, p.x, p.y); }

    // The odd starting value marks a setting that was never stored: the read's result is ignored,
    // and value stays -12345 when there is nothing to read. No test stores that number, so it
    // can't be mistaken for a real one.
    static std::int32_t StoredNumber(const std::string& name) {
        std::int32_t value = -12345;
        platform::ReadSettingNumber(name, value);
        return value;
    }

    std::filesystem::path install;
    platform::WindowId screen = platform::NoWindow;
};

TEST_F(OptionsScreenTest, EachRowShowsItsCurrentValueChosen) {
    struct Shown {
        Point at;
        const char* image;
    };
    struct Case {
        Choices choices;
        std::vector<Shown> shown;
    };
    // Expected wherever a row draws no button at all, so the bare background shows through.
    const char* background = "options_bg.png";
    const Case cases[] = {
        {{0, 60, 1, 5},
         {{WindowedImage, "windowed_over.png"},
          {FullScreenImage, "full_screen.png"},
          {Quality30Image, "30.png"},
          {Quality60Image, "60_over.png"},
          {Quality100Image, "100.png"},
          {GrowImage[0], "shrink_1_over.png"},
          {GrowImage[1], "shrink_2.png"},
          {GrowImage[4], "shrink_5.png"},
          {RotationImage[4], "rotate_5_over.png"},
          {RotationImage[0], "rotation_1.png"}}},
        // Values that are none of a row's show none of its buttons; any nonzero flag is full screen.
        {{7, 45, 9, 0},
         {{FullScreenImage, "full_screen_over.png"},
          {WindowedImage, "windowed.png"},
          {Quality30Image, background},
          {Quality60Image, background},
          {Quality100Image, background},
          {GrowImage[0], background},
          {GrowImage[2], background},
          {RotationImage[2], background},
          {RotationImage[4], background}}},
    };
    // The second case finds the screen still open from the first, so Open passes through the main
    // menu to have the new choices shown.
    for (const Case& c : cases) {
        Open(c.choices);
        for (const Shown& s : c.shown) {
            EXPECT_EQ(At(s.at), ColourOf(s.image)) << "quality " << c.choices.jpegQuality << ": " << s.image;
        }
    }
    // These two buttons belong to no row of choices, so one look after the last case is enough.
    EXPECT_EQ(At({707, 549}), ColourOf("Back.png"));
    EXPECT_EQ(At({619, 373}), ColourOf("folder.png"));
}

TEST_F(OptionsScreenTest, AChoiceIsStoredKeptInTheProgramAndShown) {
    struct Case {
        Point click;
        const char* setting;
        std::int32_t value;
        // A pointer to the settings field, so that one loop can check whichever field the clicked
        // row changes.
        std::int32_t program::ProgramSettings::*copy;
        Point chosenAt;
        const char* chosenImage;
        Point otherAt;
        const char* otherImage;
    };
    // The cases build on each other and their order matters. In the grow row step 3 is chosen at
    // first; the click for 4 must turn shrink_3 plain, and the next click, for 2, must turn
    // shrink_4 plain again. That click is at x = 396, one pixel left of the image, which starts at
    // 402 - 5 = 397, so it hits only the rectangle.
    const Case cases[] = {
        {FullScreenClick, "FullScreen", 1, &program::ProgramSettings::fullScreen, FullScreenImage,
         "full_screen_over.png", WindowedImage, "windowed.png"},
        {WindowedClick, "FullScreen", 0, &program::ProgramSettings::fullScreen, WindowedImage, "windowed_over.png",
         FullScreenImage, "full_screen.png"},
        {Quality60Click, "CompValue", 60, &program::ProgramSettings::jpegQuality, Quality60Image, "60_over.png",
         Quality30Image, "30.png"},
        {Quality100Click, "CompValue", 100, &program::ProgramSettings::jpegQuality, Quality100Image, "100_over.png",
         Quality60Image, "60.png"},
        {Grow4Click, "GrowStep", 4, &program::ProgramSettings::growStep, GrowImage[3], "shrink_4_over.png",
         GrowImage[2], "shrink_3.png"},
        // The second grow button's rectangle starts two pixels left of its image.
        // clang-format off
        {{396, 220}, "GrowStep", 2, &program::ProgramSettings::growStep, GrowImage[1], "shrink_2_over.png",
         GrowImage[3], "shrink_4.png"},
        // clang-format on
        {Rotation2Click, "RotStep", 2, &program::ProgramSettings::rotationStep, RotationImage[1], "rotate_2_over.png",
         RotationImage[2], "rotation_3.png"},
    };
    // Opened once for the whole table, so each click starts from the choices the earlier ones
    // left.
    Open({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosenImage);
        Click(c.click);
        EXPECT_EQ(StoredNumber(c.setting), c.value);
        // Through the member pointer this reads the running program's copy, which must agree with
        // the stored number.
        EXPECT_EQ(program::Settings().*c.copy, c.value);
        EXPECT_EQ(At(c.chosenAt), ColourOf(c.chosenImage));
        EXPECT_EQ(At(c.otherAt), ColourOf(c.otherImage));
    }
    EXPECT_TRUE(headless::IsShown(screen));  // choices stay on this screen
}

TEST_F(OptionsScreenTest, APressShowsThePressedImageBeforeTheClick) {
    Open({});
    std::uint32_t duringSound = 0;
    // Has to be in place before the press, since the sound plays while the press is handled. If no
    // sound played, duringSound would stay 0.
    headless::WhilePlayingSound([&] { duringSound = Presented(Quality60Image); });
    // There is no release in this test, and quality 30 is the chosen one, so the 60_over image can
    // come only from the press.
    headless::Press(screen, Quality60Click.x, Quality60Click.y);
    headless::RunUntilIdle();
    EXPECT_EQ(headless::Sounds().size(), 1u);
    EXPECT_EQ(duringSound, ColourOf("60_over.png"));
}

TEST_F(OptionsScreenTest, ARotationStepShowsNothingOnPressAndItsRowChangesOnRelease) {
    Open({});
    headless::Press(screen, Rotation2Click.x, Rotation2Click.y);
    headless::RunUntilIdle();
    // Step 3 is chosen on opening, so step 2 still has its plain image while the button is held
    // down; a quality button would already show its pressed one.
    EXPECT_EQ(At(RotationImage[1]), ColourOf("rotation_2.png"));
    EXPECT_TRUE(headless::Sounds().empty());

    headless::Release(screen, Rotation2Click.x, Rotation2Click.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At(RotationImage[1]), ColourOf("rotate_2_over.png"));
    EXPECT_EQ(At(RotationImage[2]), ColourOf("rotation_3.png"));

    // A release that chooses nothing redraws the other rows but leaves the rotation row as it is.
    {
        // Paints a marker colour from (300, 100), 340 wide and 200 high, so x runs to 640 and y to
        // 300. That covers the quality, grow and rotation points at y = 112, 202 and 291. The
        // inner block ends the drawing and gives up the context before the next input.
        platform::DeviceContext context = platform::GetWindowContext(screen);
        imaging::Graphics graphics(context);
        graphics.FillRectangle(platform::MakeColour(1, 2, 3), {300, 100, 340, 200});
    }
    // The point (10, 10) is outside the pressed button, so the release chooses nothing, but it
    // still sets off the redraw being tested.
    headless::Press(screen, Quality100Click.x, Quality100Click.y);
    headless::Release(screen, 10, 10);
    headless::RunUntilIdle();
    EXPECT_EQ(At(Quality30Image), ColourOf("30_over.png"));
    EXPECT_EQ(At(GrowImage[2]), ColourOf("shrink_3_over.png"));
    // The marker made of 1, 2, 3 reads back as 0x010203. Finding it here shows that the rotation
    // row was not drawn again, while the two rows above have covered theirs.
    EXPECT_EQ(At(RotationImage[1]), 0x010203u);
}

TEST_F(OptionsScreenTest, PressedInsideAndReleasedOutsideOnlyRestoresTheImages) {
    Open({});
    headless::Press(screen, Quality100Click.x, Quality100Click.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At(Quality100Image), ColourOf("100_over.png"));
    // Released just on the button's right edge, which is outside it.
    headless::Release(screen, 620, Quality100Click.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At(Quality100Image), ColourOf("100.png"));
    EXPECT_EQ(At(Quality30Image), ColourOf("30_over.png"));
    EXPECT_EQ(program::Settings().jpegQuality, 30);
    // No settings file exists at all, which holds because Open writes nothing to it and no choice
    // was made earlier in this test.
    EXPECT_FALSE(std::filesystem::exists(platform::SettingsFilePath()));

    // A row that shows none of its buttons (quality 45) shows none again after the release.
    Open({0, 45, 3, 3});
    headless::Press(screen, Quality30Click.x, Quality30Click.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At(Quality30Image), ColourOf("30_over.png"));
    headless::Release(screen, 10, 10);
    headless::RunUntilIdle();
    EXPECT_EQ(At(Quality30Image), ColourOf("options_bg.png"));
    // The odd value is kept as it is, not moved to the nearest button.
    EXPECT_EQ(program::Settings().jpegQuality, 45);
}

TEST_F(OptionsScreenTest, BackStoresTheBoxesAsLeadingNumbersAndReturnsToTheMainMenu) {
    Open({});
    // In box order: horizontal offset, vertical offset, horizontal percentage, vertical
    // percentage. Reading stops at the first character that is not part of a number, so "12abc"
    // gives 12, and an empty box counts as 0.
    const std::string typed[4] = {"12abc", "", "-7", "99999999999"};
    for (int box = 0; box < 4; ++box) platform::SetControlText(program::Windows().numberBoxes[box], typed[box]);
    Click(BackClick);
    EXPECT_EQ(StoredNumber("HORZ_OFF"), 12);
    EXPECT_EQ(StoredNumber("VERT_OFF"), 0);
    EXPECT_EQ(StoredNumber("HORZ_PCT"), -7);
    EXPECT_EQ(StoredNumber("VERT_PCT"), 2147483647);  // beyond 32 bits: the nearest limit
    EXPECT_FALSE(headless::IsShown(screen));
    EXPECT_TRUE(headless::IsShown(program::Windows().mainMenu));
}

TEST_F(OptionsScreenTest, TheWebButtonsOpenTheMakersPages) {
    Open({});
    // No separator is added before "Web/", so installFolder has to end with one.
    const std::string web = program::Settings().installFolder + "Web/";
    Click(WebsiteClick);
    Click(UpdatesClick);
    Click(SupportClick);
    // Written while the screen is open and with no new Open, so the clicks that follow show that
    // the address is looked up at the click. The website button then opens the address itself, and
    // the support button adds a slash and its page name.
    ASSERT_TRUE(platform::WriteSettingText("WebSite", "https://www.morvanta.example"));
    Click(WebsiteClick);
    Click(SupportClick);
    // One list in click order: three local pages first, then the two from the stored address.
    EXPECT_EQ(
        headless::PagesOpened(),
        (std::vector<std::string>{web + "index.html", web + "qlp_updates.html", web + "qlp_support.html",
                                  "https://www.morvanta.example", "https://www.morvanta.example/qlp_support.html"}));
    EXPECT_TRUE(headless::IsShown(screen));
}

TEST_F(OptionsScreenTest, APageThatCannotBeOpenedIsExplained) {
    Open({});
    headless::FailOpenWebPage("no web browser is installed");
    // The answer is set up before the click because the message box appears while the click is
    // being handled.
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(UpdatesClick);
    const std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Looks for the page name and the reason inside the text, leaving the rest of the wording free
    // to change.
    EXPECT_NE(boxes[0].text.find("qlp_updates.html"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("no web browser is installed"), std::string::npos) << boxes[0].text;
}

TEST_F(OptionsScreenTest, AChoiceThatCannotBeStoredIsExplained) {
    Open({});
    // A folder where the settings file belongs: nothing can be written there.
    std::filesystem::create_directories(platform::SettingsFilePath());
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(Quality60Click);
    EXPECT_EQ(program::Settings().jpegQuality, 60);  // it still applies for this run

    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(BackClick);  // four boxes, one explanation

    // With the folder gone the settings file can be written again, so the next failure is due to
    // the length of the path alone: a slash and 300 letters, 301 characters. The screen is opened
    // again because Back left it.
    std::filesystem::remove(platform::SettingsFilePath());
    Open({});
    headless::ExpectFolder("/" + std::string(300, 'p'));  // longer than a text setting holds
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(FolderClick);

    const std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    // One box for the quality click, one for Back and one for the folder, in that order. Back's
    // box names HORZ_OFF, the first of the four settings.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find("CompValue"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("HORZ_OFF"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[2].text.find("PhotoPath"), std::string::npos) << boxes[2].text;
    std::string stored = "(absent)";
    platform::ReadSettingText("PhotoPath", stored);
    // A path that is too long is refused whole; no shortened part of it is stored.
    EXPECT_EQ(stored, "(absent)");
}

TEST_F(OptionsScreenTest, TheFolderDialogStoresTheFolderWithoutItsTrailingSeparator) {
    Open({});
    struct Case {
        std::optional<std::string> chosen;
        std::string stored;
    };
    // The order matters, because the cancelled case expects the "/" stored by the one before it.
    // The root keeps its separator, since without it nothing would be left of the path.
    const Case cases[] = {
        {"/home/u/Photos", "/home/u/Photos"},
        {"/home/u/Pictures/", "/home/u/Pictures"},
        {"/", "/"},
        {headless::Cancel, "/"},  // cancelled: the last folder stays
    };
    for (const Case& c : cases) {
        headless::ExpectFolder(c.chosen);
        Click(FolderClick);
        std::string stored = "(absent)";
        platform::ReadSettingText("PhotoPath", stored);
        EXPECT_EQ(stored, c.stored);
    }
    const headless::DialogRecord& dialog = headless::Dialogs().front();
    EXPECT_EQ(dialog.kind, headless::DialogKind::Folder);
    EXPECT_EQ(dialog.title, "Select a default photo directory for your digital photos");
    // The folder dialog belongs to the main menu window, unlike the dialogs of the test page,
    // which belong to the options window.
    EXPECT_EQ(dialog.owner, program::Windows().mainMenu);
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
}

TEST_F(OptionsScreenTest, TheTestPageIsPrintedWithTheBoxesAndItsMeasurementsFillThemAndTheSettings) {
    Open({});
    EXPECT_EQ(At(TestPageImage), ColourOf("test_page.png"));
    const std::array<std::string, 4> typed = {"3", "-2", "100", "100"};
    for (int box = 0; box < 4; ++box) platform::SetControlText(program::Windows().numberBoxes[box], typed[box]);

    // Cancelled at the print dialog: nothing printed, nothing stored, the boxes as they were.
    headless::ExpectPrintDialog(false);
    Click(TestPageClick);
    EXPECT_TRUE(headless::PrintJobs().empty());
    // Still the marker for a setting never stored, so printing must not store the boxes before the
    // dialog is accepted.
    EXPECT_EQ(StoredNumber("HORZ_OFF"), -12345);
    EXPECT_EQ(platform::ControlText(program::Windows().numberBoxes[1]), "-2");

    // On the true test printer the page printed with the boxes' 3 and -2 screen pixels puts the
    // cross 18 device pixels right of and 12 above where it belongs (at 1.25 inches from
    // both edges): measured so, the offsets go back to 0.
    headless::ExpectPrintDialog(true);
    // 1.25 inches is 31.75 mm. The measured 32.512 mm is 1.28 inches, 0.03 too far, and 31.242 mm
    // is 1.23 inches, 0.02 too short. At 100 screen pixels to the inch that is 3 and -2, so the
    // new offsets are 3 - 3 = 0 and -2 + 2 = 0. The lengths of 127 mm are exactly 5 inches and
    // leave both percentages at 100.
    headless::ExpectMeasurements(
        platform::PageMeasurements{platform::LengthUnit::Millimetres, "32.512", "31.242", "127", "127"});
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(TestPageClick);
    // Two clicks but one job, since the cancelled one printed nothing. The check stops the test
    // here if the list is empty, before its first entry is read.
    ASSERT_EQ(headless::PrintJobs().size(), 1u);
    EXPECT_TRUE(headless::PrintJobs()[0].written);
    const std::array<const char*, 4> settings = {"HORZ_OFF", "VERT_OFF", "HORZ_PCT", "VERT_PCT"};
    const std::array<std::int32_t, 4> expected = {0, 0, 100, 100};
    // The results must reach both places: the stored settings and the boxes on the screen, which
    // Back would otherwise store again with their old numbers.
    for (int box = 0; box < 4; ++box) {
        EXPECT_EQ(StoredNumber(settings[box]), expected[box]) << settings[box];
        EXPECT_EQ(platform::ControlText(program::Windows().numberBoxes[box]), std::to_string(expected[box]));
    }
    // Covers the dialogs of both clicks, the cancelled print dialog included.
    for (const headless::DialogRecord& dialog : headless::Dialogs()) EXPECT_EQ(dialog.owner, screen);
    EXPECT_TRUE(headless::IsShown(screen));
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
}

}  // namespace

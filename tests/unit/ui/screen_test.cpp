// The screen framework on the headless backend: painting by look, the press drawn straight
// onto the window with the click before or after it, the release judged by its own point,
// the click sound read once, and the switching between screens.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/composition.h"
#include "model/print_format.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gtest.h"
#include "program/settings.h"
#include "program/windows.h"
#include "ui/click_sound.h"
#include "ui/screen_windows.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace headless = platform::headless;
using skintest::ColourOf;
using ui::ButtonLook;
using ui::SkinButton;

// The buttons call plain functions, which cannot reach into a fixture, so the counts and the look
// are kept at file level and set back in SetUp.
int plainActions = 0;
int stateActions = 0;
ButtonLook stateLook = ButtonLook::Normal;

// Shared by Back and the quiet button; a test therefore clicks just one of the two before it reads
// the count.
void CountPlain(const SkinButton&) { ++plainActions; }
void CountState(const SkinButton&) { ++stateActions; }
// Asked for while the screen is painted, so a change of stateLook shows only after the screen has
// been invalidated and the messages have run.
ButtonLook StateLook(const SkinButton&) { return stateLook; }

// A frame-browser-like screen: a plain button (whose pressed image takes the normal image's
// size), a quiet one and a state button.
constexpr SkinButton TestButtons[] = {
    {"Back.png", "Back_over.png", {702, 544}, {702, 544, 745, 582}, CountPlain, 0, nullptr, ui::PressedInNormalSize},
    // clang-format off
    {"view_frames_prev.png", "view_frames_prev_over.png", {317, 456}, {317, 456, 360, 490}, CountPlain, 0, nullptr,
     // clang-format on
     ui::QuietPress},
    {"view_frames_next.png", "view_frames_next_over.png", {421, 456}, {421, 456, 460, 490}, CountState, 0, StateLook},
};
// Not constant, because one test switches the order of click and drawing while the window exists;
// TestProcedure passes this same object with each message, so the change takes effect at once.
ui::ScreenLayout testLayout{ui::SkinGroup::FrameBrowser, "view_frames_bg.png", TestButtons,
                            ui::PressSound::AfterDrawing};

platform::Handling TestProcedure(const platform::Message& message) {
    return ui::HandleScreenMessage(testLayout, message);
}

// Both points lie inside the button's rectangle and also inside its drawn image, so one point
// serves for clicking and for reading the colour. Back's rectangle reaches 745 x 582, but its 40 x
// 30 image ends at 742 x 574.
constexpr platform::Point BackPoint{710, 550};
constexpr platform::Point NextPoint{430, 460};

// Puts the test layout into the frame browser's window and shows it, so the screen framework is
// exercised without the real browser behind it.
class ScreenTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        install = std::filesystem::path(TestFolder()) / "install";
        skintest::LoadLooseSkin(install);
        plainActions = stateActions = 0;
        stateLook = ButtonLook::Normal;
        // Undoes what the press sound test leaves in the shared layout; otherwise the outcome
        // would depend on the order of the tests.
        testLayout.pressSound = ui::PressSound::AfterDrawing;

        ui::ClassProcedures procedures;
        procedures.frameBrowser = TestProcedure;
        skintest::MakeProgramWindows(procedures);
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::FrameBrowser);
        headless::RunUntilIdle();
        screen = program::Windows().frameBrowser;
    }

    // The image drawn at the button's top-left area, as the window's backing store holds it.
    std::uint32_t At(platform::Point p) const { return headless::ReadRgb(screen, p.x, p.y); }
    // Reads what has reached the screen through the top-level background window, where At reads
    // the browser window's own store. The press tests need this to tell what the user sees while
    // the sound plays.
    std::uint32_t Presented(platform::Point p) const {
        return headless::PresentedPixel(program::Windows().background, p.x, p.y);
    }

    std::filesystem::path install;
    platform::WindowId screen = platform::NoWindow;
};

TEST_F(ScreenTest, PaintDrawsBackgroundThenEachButtonInItsLook) {
    EXPECT_EQ(At({5, 5}), ColourOf("view_frames_bg.png"));
    EXPECT_EQ(At(BackPoint), ColourOf("Back.png"));
    EXPECT_EQ(At(NextPoint), ColourOf("view_frames_next.png"));

    // Changing the look draws nothing by itself, hence the call to InvalidateScreen before each
    // new expectation.
    stateLook = ButtonLook::Chosen;
    ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
    headless::RunUntilIdle();
    EXPECT_EQ(At(NextPoint), ColourOf("view_frames_next_over.png"));

    stateLook = ButtonLook::Hidden;
    ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
    headless::RunUntilIdle();
    // A hidden button leaves the background in its place, neither of its two images.
    EXPECT_EQ(At(NextPoint), ColourOf("view_frames_bg.png"));
}

// The drawing depends on the background image but the hit test does not: a click at Back's place
// still runs its action.
TEST_F(ScreenTest, WithoutItsBackgroundNothingIsDrawnButTheButtonsStillAct) {
    std::filesystem::remove(install / "GameArt" / "view_frames_bg.png");
    // Removing the file is not enough, since the images loaded in SetUp stay in memory until the
    // skin is loaded again.
    ui::LoadSkin();
    // Paint over a marker: an undrawn screen keeps whatever the window held.
    {
        platform::DeviceContext context = platform::GetWindowContext(screen);
        imaging::Graphics graphics(context);
        graphics.FillRectangle(platform::MakeColour(1, 2, 3), {0, 0, 800, 600});
    }
    ui::InvalidateScreen(ui::ScreenId::FrameBrowser);
    headless::RunUntilIdle();
    // The marker colour (1, 2, 3) is still there, so neither the background nor Back was painted
    // over it.
    EXPECT_EQ(At(BackPoint), 0x010203u);
    headless::Click(screen, BackPoint.x, BackPoint.y);
    headless::RunUntilIdle();
    EXPECT_EQ(plainActions, 1);
}

TEST_F(ScreenTest, ThePressedImageIsOnScreenBeforeOrAfterTheClickAsTheScreenSays) {
    struct Case {
        ui::PressSound sound;
        bool pressedWhileClicking;
    };
    for (Case c : {Case{ui::PressSound::AfterDrawing, true}, Case{ui::PressSound::BeforeDrawing, false}}) {
        SCOPED_TRACE(c.pressedWhileClicking ? "draw, then click" : "click, then draw");
        testLayout.pressSound = c.sound;
        plainActions = 0;
        std::uint32_t duringSound = 0;
        // Runs at the moment the click is played, the only time at which the two orders differ:
        // the screen then shows Back_over.png if drawing came first, and still Back.png if the
        // sound did.
        headless::WhilePlayingSound([&] { duringSound = Presented(BackPoint); });
        // The sounds of both passes are kept in one list, so the second pass starts from 1 and
        // expects 2; a fixed number would fail there.
        const std::size_t soundsBefore = headless::Sounds().size();

        headless::Press(screen, BackPoint.x, BackPoint.y);
        headless::RunUntilIdle();
        ASSERT_EQ(headless::Sounds().size(), soundsBefore + 1);
        EXPECT_EQ(duringSound, c.pressedWhileClicking ? ColourOf("Back_over.png") : ColourOf("Back.png"));
        // Either way the pressed image is on screen once the press has been handled.
        EXPECT_EQ(Presented(BackPoint), ColourOf("Back_over.png"));
        EXPECT_EQ(plainActions, 0);  // nothing acts on the press

        headless::Release(screen, BackPoint.x, BackPoint.y);
        headless::RunUntilIdle();
        EXPECT_EQ(Presented(BackPoint), ColourOf("Back.png"));
        // The action comes with the release, together with the normal image's return.
        EXPECT_EQ(plainActions, 1);
    }
}

TEST_F(ScreenTest, APressedImageCanBeDrawnInTheNormalImagesSize) {
    // Makes the pressed image smaller than the normal one; with images of equal size the scaling
    // could not be seen.
    skintest::WriteFile(install / "GameArt" / "Back_over.png", skintest::SolidPng(ColourOf("Back_over.png"), 10, 10));
    ui::LoadSkin();
    headless::Press(screen, BackPoint.x, BackPoint.y);
    headless::RunUntilIdle();
    // The 10 x 10 image covers the 40 x 30 normal image, to its far corner.
    EXPECT_EQ(At({702 + 38, 544 + 28}), ColourOf("Back_over.png"));
}

// The quiet button skips both the drawing and the sound, but its release goes through the same hit
// test and action as the others.
TEST_F(ScreenTest, AQuietButtonShowsAndPlaysNothingOnPressButStillActs) {
    headless::Press(screen, 320, 460);
    headless::RunUntilIdle();
    EXPECT_EQ(At({320, 460}), ColourOf("view_frames_prev.png"));
    EXPECT_TRUE(headless::Sounds().empty());
    headless::Release(screen, 320, 460);
    headless::RunUntilIdle();
    EXPECT_EQ(plainActions, 1);
}

TEST_F(ScreenTest, OnlyAPointStrictlyInsideTheRectangleActs) {
    struct Case {
        platform::Point point;
        int actions;
    };
    // The rectangle runs from 702 to 745 and from 544 to 582 with its edges left out, so 703 to
    // 744 and 545 to 581 are the coordinates that act.
    const Case cases[] = {
        {{702, 560}, 0}, {{745, 560}, 0}, {{720, 544}, 0}, {{720, 582}, 0},  // on the four edges
        {{703, 545}, 1}, {{744, 581}, 1},                                    // just inside the corners
    };
    for (const Case& c : cases) {
        // Counts from nothing in each case, so the two hits at the end do not add up to 2.
        plainActions = 0;
        headless::Click(screen, c.point.x, c.point.y);
        headless::RunUntilIdle();
        EXPECT_EQ(plainActions, c.actions) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(ScreenTest, TheReleasePointAloneDecides) {
    // Pressed on a button and released outside every button: the images come back, nothing acts.
    headless::Press(screen, BackPoint.x, BackPoint.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At(BackPoint), ColourOf("Back_over.png"));
    headless::Release(screen, 10, 10);
    headless::RunUntilIdle();
    EXPECT_EQ(At(BackPoint), ColourOf("Back.png"));
    EXPECT_EQ(plainActions, 0);

    // Pressed outside and released on a button: the button acts, without a click.
    const std::size_t sounds = headless::Sounds().size();
    headless::Press(screen, 10, 10);
    headless::Release(screen, NextPoint.x, NextPoint.y);
    headless::RunUntilIdle();
    // Next counts separately from Back, which shows that the button under the release acted and
    // not one remembered from the press.
    EXPECT_EQ(stateActions, 1);
    EXPECT_EQ(headless::Sounds().size(), sounds);
}

TEST_F(ScreenTest, TheClickSoundIsReadOnceAndKept) {
    headless::Click(screen, BackPoint.x, BackPoint.y);
    headless::RunUntilIdle();
    // With the file gone, the second click can be heard only from the copy kept since the first.
    std::filesystem::remove(install / "GameArt" / "click.wav");
    headless::Click(screen, BackPoint.x, BackPoint.y);
    headless::RunUntilIdle();
    ASSERT_EQ(headless::Sounds().size(), 2u);
    // The length is compared with the whole wave, so an empty or cut-off sound would be caught.
    EXPECT_EQ(headless::Sounds()[1].bytes, skintest::ClickWave().size());
}

TEST_F(ScreenTest, WithoutAClickFileThePressIsSilentAndTheButtonWorks) {
    // Removed after SetUp but before the first click, so the test also depends on the sound not
    // being read until a press needs it.
    std::filesystem::remove(install / "GameArt" / "click.wav");
    headless::Click(screen, BackPoint.x, BackPoint.y);
    headless::RunUntilIdle();
    EXPECT_TRUE(headless::Sounds().empty());
    EXPECT_EQ(plainActions, 1);
}

// The canvas is a separate window: it has to appear and take the focus with the workspace, and
// disappear with it when another screen follows.
TEST_F(ScreenTest, ShowScreenSwitchesWindowsAndTheWorkspaceBringsItsCanvas) {
    const program::ProgramWindows& windows = program::Windows();
    ui::ShowScreen(ui::ScreenId::FrameBrowser, ui::ScreenId::Workspace);
    EXPECT_FALSE(platform::IsWindowVisible(windows.frameBrowser));
    EXPECT_TRUE(platform::IsWindowVisible(windows.workspace));
    EXPECT_TRUE(headless::IsShown(windows.canvas));
    EXPECT_EQ(platform::FocusedWindow(), windows.canvas);

    ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::Options);
    EXPECT_FALSE(platform::IsWindowVisible(windows.workspace));
    EXPECT_FALSE(platform::IsWindowVisible(windows.canvas));
    EXPECT_TRUE(headless::IsShown(windows.options));
}

TEST_F(ScreenTest, TheCanvasIsPlacedForTheCurrentFormatWhenTheWorkspaceOpens) {
    const platform::WindowId canvas = program::Windows().canvas;
    // The format is set before the workspace opens, because opening it places the canvas for the
    // format that is current at that moment.
    model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format4x6);
    ui::ShowScreen(ui::ScreenId::FrameBrowser, ui::ScreenId::Workspace);
    EXPECT_EQ(platform::WindowRect(canvas), (platform::Rect{256, 82, 268, 400}));

    model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format5x7);
    // With the workspace already open nothing else in this test moves the canvas, so a format
    // change has to be followed by this call.
    ui::PlaceCanvasWindow();
    // Both tall formats are 400 high and centred on x = 390: 256 + 268 / 2 and 247 + 286 / 2 give
    // the same middle.
    EXPECT_EQ(platform::WindowRect(canvas), (platform::Rect{247, 82, 286, 400}));
    // Equal to the window's size, so the canvas has no border that would take room from the
    // picture.
    EXPECT_EQ(platform::ClientSize(canvas), (platform::Size{286, 400}));
    // The composition outlives this test, so the format goes back to 6x4 for those that run after
    // it.
    model::ApplyFormat(model::TheComposition(), model::PrintFormat::Format6x4);
}

}  // namespace

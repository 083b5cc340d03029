// Undo and redo on the workspace and the canvas, on the headless backend with every screen
// of the program: each kind of change made through the screens (clicks, drags, the wheel,
// keys, the dialogs, the caption editor, the frame browser) is undone by Ctrl+Z to exactly
// what was shown and would be saved before it, and redone by Ctrl+Shift+Z and Ctrl+Y; the
// keys on the workspace as on the canvas; nothing happens while a turn is held; a new change
// forgets the redo; and new creations and reopened projects start the history afresh.
#include "screens/creation_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/frame_groups.h"
#include "model/composition.h"
#include "model/composition_history.h"
#include "platform/controls.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "program/browser_state.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "program/windows.h"
#include "projects/project_file.h"
#include "projects/projects.h"
#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/frame_browser.h"
#include "screens/main_menu.h"
#include "screens/options_screen.h"
#include "screens/project_browser.h"
#include "screens/resolution_notice.h"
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

namespace headless = platform::headless;
using platform::Point;

// Workspace points inside the buttons' hit rectangles.
constexpr Point Format8x10Click{380, 35}, MatteClick{70, 140}, EditTextClick{70, 215};
constexpr Point FlipHorizontalClick{70, 290}, FlipVerticalClick{70, 365}, RotateClick{70, 440};
constexpr Point GrowClick{740, 120}, ShrinkClick{740, 190}, LoadPhotoClick{740, 285}, LoadFrameClick{740, 350};
constexpr Point PreviousFrameClick{720, 437}, NextFrameClick{770, 437}, BackClick{740, 564};
// Main menu and browsers.
constexpr Point FramePhotoClick{600, 184}, ViewFramesClick{600, 243}, PreviewClick{250, 330};
constexpr Point FirstCellClick{140, 190};
// Canvas points: on the caption in slot 1 (20, 30 and on), and on the photo away from it.
constexpr Point OnCaption{30, 40}, OnPhoto{250, 150};

// Letter keys are sent as the code of their capital. Shift travels separately as a modifier, so
// the same Z serves undo and redo.
constexpr int KeyZ = 'Z', KeyY = 'Y';

// What the user sees and what a save would write.
struct Look {
    // Sampling a quarter of the pixels keeps the many comparisons quick, while a moved photo,
    // frame or caption still changes plenty of them.
    std::vector<std::uint32_t> canvas;   // every second pixel of every second row
    std::vector<std::uint32_t> notice;   // the resolution notice's band
    platform::Bytes project;             // the project file a save writes now
    std::vector<std::uint8_t> pictures;  // the photo's and all eight frame images' pixels

    // The parts that differ from `other`, named.
    std::string Differences(const Look& other) const {
        // An empty result means the two looks are equal. Otherwise the names of the differing
        // parts appear in the failure message, which is more use than two long lists of pixels.
        std::string found;
        if (canvas != other.canvas) found += " canvas";
        if (notice != other.notice) found += " notice";
        if (project != other.project) found += " project";
        if (pictures != other.pictures) found += " pictures";
        return found;
    }
};

// The size goes in before the pixels, so that images with the same bytes in another shape, such as
// 2 by 6 and 3 by 4, do not compare equal. Four bytes are taken for each pixel, and padding at a
// row's end is left out by stepping with the stride.
void AppendPixels(std::vector<std::uint8_t>& into, const imaging::Image& image) {
    const imaging::Image::PixelView pixels = image.ReadPixels();
    into.push_back(static_cast<std::uint8_t>(image.Width()));
    into.push_back(static_cast<std::uint8_t>(image.Height()));
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* row = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        into.insert(into.end(), row, row + static_cast<std::ptrdiff_t>(pixels.width) * 4);
    }
}

// Each test starts on the workspace with a 6x4 creation, a photo, a caption and an open frame
// group, and with an empty history. The history is one program-wide object that the screens fill,
// so the tests watch it through its step count and through what undo brings back.
class CreationHistoryTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        skintest::LoadLooseSkin(install);
        program::TheBrowserState() = {};
        screens::TheWorkspaceState() = {};
        screens::TheCanvasInteraction() = {};
        screens::TheSplashState() = {};
        // With the splash phase over, the screens behave as they do for a user who has already
        // reached the workspace.
        screens::TheSplashState().splashPhase = false;
        ui::ClassProcedures procedures = screens::ScreenProcedures();
        skintest::MakeProgramWindows(procedures);
        ui::CreateTextPopup();
        program::Settings().growStep = 3;
        // A turn is 3 degrees, so the photo's starting angle of 12 becomes 9, 6 and then 3 while
        // rotate is held for three turns.
        program::Settings().rotationStep = 3;

        InstallOakGroup({"8X10", "10X8", "4X6", "6X4"});
        catalogue::ListFrameGroups("6X4");
        MakeCreation(model::PrintFormat::Format6x4, WritePhoto());
        catalogue::OpenFrameGroup("4X6", "Oak");
        // This comes after the creation and the frame group are set up, so that none of the
        // preparation can be undone by a test.
        screens::StartHistoryAfresh();
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
        // Keys go to the focused window, and most tests send theirs to the canvas.
        platform::SetFocus(Canvas());
        headless::RunUntilIdle();
    }
    void TearDown() override {
        // The history is emptied along with the other program-wide state, so its steps cannot
        // reach into the next test's creation.
        screens::StartHistoryAfresh();
        program::TheBrowserState() = {};
        screens::TheCanvasInteraction() = {};
        ProjectTest::TearDown();
    }

    static platform::WindowId Workspace() { return program::Windows().workspace; }
    static platform::WindowId Canvas() { return program::Windows().canvas; }
    static model::Composition& Creation() { return model::TheComposition(); }

    static void Click(platform::WindowId window, Point p, headless::Button button = headless::Button::Left) {
        headless::Click(window, p.x, p.y, button);
        headless::RunUntilIdle();
    }
    static void Click(Point p, headless::Button button = headless::Button::Left) { Click(Workspace(), p, button); }
    // The three inputs are queued together and handled in one run, so the drag is a single gesture
    // from press to release.
    static void Drag(Point from, Point to) {
        headless::Press(Canvas(), from.x, from.y);
        headless::Move(Canvas(), to.x, to.y);
        headless::Release(Canvas(), to.x, to.y);
        headless::RunUntilIdle();
    }
    // Control is the default modifier because undo and redo need it; a plain key has to ask for
    // ModifierNone.
    static void Keys(int key, unsigned modifiers = platform::ModifierControl) {
        headless::Key(key, modifiers);
        headless::RunUntilIdle();
    }
    static void Undo() { Keys(KeyZ); }
    static void RedoWithShift() { Keys(KeyZ, platform::ModifierControl | platform::ModifierShift); }
    static void RedoWithY() { Keys(KeyY); }

    static Look Seen() {
        // Paints still waiting are carried out first, otherwise the pixels could show the state
        // before the last change.
        headless::RunUntilIdle();
        Look look;
        const platform::Size canvas = platform::ClientSize(Canvas());
        for (int y = 0; y < canvas.height; y += 2) {
            for (int x = 0; x < canvas.width; x += 2) look.canvas.push_back(headless::ReadRgb(Canvas(), x, y));
        }
        const platform::Rect band = screens::ResolutionNoticeBand;
        for (int y = band.y; y < band.y + band.height; ++y) {
            for (int x = band.x; x < band.x + band.width; ++x)
                look.notice.push_back(headless::ReadRgb(Workspace(), x, y));
        }
        // The project is built in memory as the bytes a save would write, so a field that undo
        // fails to restore is found even when it shows nowhere on the screen.
        look.project = projects::WriteProjectFile(projects::ProjectFromComposition(Creation()));
        // The images are compared at their full pixels as well, since the canvas shows them scaled
        // and partly covered.
        AppendPixels(look.pictures, Creation().photoImage);
        for (const imaging::Image& frame : Creation().frameImages) AppendPixels(look.pictures, frame);
        return look;
    }

    static void SelectCaption() { Click(Canvas(), OnCaption); }
};

// The cases share one creation and each ends by undoing its change, so the next finds the creation
// as it was. A case that adds a caption, for example, leaves none behind for the caption edits
// after it.
TEST_F(CreationHistoryTest, EveryKindOfChangeIsUndoneAndRedoneAsItWasShownAndWouldBeSaved) {
    struct Case {
        const char* name;
        std::function<void()> prepare;  // not a change: a selection, an expected dialog
        std::function<void()> change;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"format", nothing, [] { Click(Format8x10Click); }},
        {"matte", [] { headless::ExpectColour(platform::MakeColour(200, 10, 10)); }, [] { Click(MatteClick); }},
        {"mirror left to right", nothing, [] { Click(FlipHorizontalClick); }},
        {"mirror top to bottom", nothing, [] { Click(FlipVerticalClick); }},
        {"grow", nothing, [] { Click(GrowClick); }},
        {"fine shrink", nothing, [] { Click(ShrinkClick, headless::Button::Right); }},
        {"a hold of rotate, three turns", nothing,
         [] {
             // The release is scheduled before the run begins, because the run goes on until
             // nothing is left to do and has to meet the release while the button repeats its
             // turns.
             headless::Press(Workspace(), RotateClick.x, RotateClick.y);
             headless::ScheduleInput(250, [] { headless::Release(Workspace(), RotateClick.x, RotateClick.y); });
             headless::RunUntilIdle();
         }},
        {"a burst of wheel turns on the canvas", nothing,
         [] {
             // The three turns are queued before any is handled, so they arrive as one burst and
             // must make one step rather than three.
             for (int turn = 0; turn < 3; ++turn) headless::Wheel(Canvas(), OnPhoto.x, OnPhoto.y, 120);
             headless::RunUntilIdle();
         }},
        {"photo dragged", nothing,
         [] {
             Drag(OnPhoto, {OnPhoto.x + 30, OnPhoto.y - 10});
         }},
        {"next frame", nothing, [] { Click(NextFrameClick); }},
        {"previous frame", nothing, [] { Click(PreviousFrameClick); }},
        {"frame chosen in the browser", nothing,
         [] {
             Click(LoadFrameClick);
             Click(program::Windows().frameBrowser, FirstCellClick);  // the group
             Click(program::Windows().frameBrowser, FirstCellClick);  // its first frame
         }},
        {"frame removed", nothing, [] { Keys(platform::KeyBackspace, platform::ModifierNone); }},
        {"fit to the opening", nothing, [] { Keys(screens::FitToOpeningKey, platform::ModifierNone); }},
        {"photo loaded", [this] { headless::ExpectOpenFile(WritePhoto("tall.png", 40, 70)); },
         [] { Click(LoadPhotoClick); }},
        {"caption added", nothing,
         [] {
             Click(EditTextClick);
             headless::TypeIntoControl(program::Windows().captionEditor, "Harbour");
             screens::CommitCaption();  // the editor's OK
             headless::RunUntilIdle();
         }},
        {"caption edited", [] { SelectCaption(); },
         [] {
             Click(EditTextClick);
             platform::SetControlText(program::Windows().captionEditor, "Lighthouse");
             screens::CommitCaption();
             headless::RunUntilIdle();
         }},
        {"caption dragged", nothing,
         [] {
             Drag(OnCaption, {OnCaption.x + 40, OnCaption.y + 25});
         }},
        {"caption resized", [] { SelectCaption(); }, [] { Click(GrowClick); }},
        {"caption deleted", [] { SelectCaption(); }, [] { Keys(platform::KeyDelete, platform::ModifierNone); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps of the case before, including its redo, are dropped, so the count of one below
        // belongs to this change alone.
        screens::StartHistoryAfresh();
        c.prepare();
        // Buttons, dialogs and pop-ups can move the focus. It is put back before each look and
        // before the keys, so that both looks are taken alike and the undo reaches the canvas.
        platform::SetFocus(Canvas());
        // The look is taken after prepare, so a selection made there belongs to the starting state
        // and is not expected to be undone.
        const Look before = Seen();
        c.change();
        platform::SetFocus(Canvas());
        const Look after = Seen();
        // A change that did nothing would make every later comparison succeed without testing the
        // undo, so the case stops here.
        ASSERT_FALSE(after.Differences(before).empty()) << "the change showed nothing";
        ASSERT_TRUE(headless::IsShown(Workspace()));
        EXPECT_EQ(model::TheCompositionHistory().UndoSteps(), 1u);

        Undo();
        EXPECT_EQ(Seen().Differences(before), "");
        RedoWithShift();
        EXPECT_EQ(Seen().Differences(after), "");
        // The second undo gives Ctrl+Y the same step to redo that Ctrl+Shift+Z had.
        Undo();
        RedoWithY();
        EXPECT_EQ(Seen().Differences(after), "");
        Undo();  // the next case starts from the same creation
        EXPECT_EQ(Seen().Differences(before), "");
        // A dialog that was expected but did not open would leave its answer waiting and could
        // feed it to a later case.
        EXPECT_EQ(headless::UnansweredDialogs(), 0);
    }
}

TEST_F(CreationHistoryTest, TheKeysWorkOnTheWorkspaceAndNeedControl) {
    Click(FlipHorizontalClick);
    platform::SetFocus(Workspace());
    Keys(KeyZ, platform::ModifierNone);  // a plain Z is no undo
    EXPECT_TRUE(Creation().flipHorizontal);
    Undo();
    EXPECT_FALSE(Creation().flipHorizontal);
    RedoWithY();
    EXPECT_TRUE(Creation().flipHorizontal);
    Undo();
    Undo();  // nothing more to undo: nothing changes
    EXPECT_FALSE(Creation().flipHorizontal);
    // The angle still has its starting value, so the undo with an empty history did not reach
    // behind the state the test began with.
    EXPECT_EQ(Creation().photoAngle, 12.0f);
}

TEST_F(CreationHistoryTest, UndoWaitsWhileATurnIsHeldAndTheHoldIsOneStep) {
    Click(FlipHorizontalClick);
    headless::Press(Workspace(), RotateClick.x, RotateClick.y);
    // The Ctrl+Z arrives at 150, between the press and the release at 250, while the button is
    // still turning the photo.
    headless::ScheduleInput(150, [] { headless::Key(KeyZ, platform::ModifierControl); });
    headless::ScheduleInput(250, [] { headless::Release(Workspace(), RotateClick.x, RotateClick.y); });
    headless::RunUntilIdle();
    EXPECT_TRUE(Creation().flipHorizontal);  // the Ctrl+Z during the hold did nothing
    EXPECT_EQ(Creation().photoAngle, 3.0f);  // 12 less three turns of 3
    // One undo takes back all three turns, from 3 to 12, and stops there: the mirroring made
    // before the hold is a step of its own and stays.
    Undo();
    EXPECT_EQ(Creation().photoAngle, 12.0f);
    EXPECT_TRUE(Creation().flipHorizontal);
}

TEST_F(CreationHistoryTest, ANewChangeForgetsWhatCouldBeRedone) {
    Click(FlipHorizontalClick);
    Undo();
    Click(GrowClick);
    // The mirroring was waiting to be redone until the grow replaced it, so this finds nothing to
    // redo.
    RedoWithShift();
    EXPECT_FALSE(Creation().flipHorizontal);
    // This takes back the grow and returns the scale to the 1.1 it started with. The forgotten
    // mirroring does not come back in its place.
    Undo();
    EXPECT_DOUBLE_EQ(Creation().photoScale, 1.1);
    EXPECT_FALSE(Creation().flipHorizontal);
}

TEST_F(CreationHistoryTest, NewCreationsAndReopenedProjectsStartAfresh) {
    // The project needs a number and a saved file before the menu's preview can open it in the
    // last case.
    program::TheProjectState().currentProjectNumber = 4;
    projects::SaveProject();  // the project the menu's preview reopens
    const std::string photo = WritePhoto("new.png", 120, 80);
    struct Case {
        const char* name;
        std::function<void()> begin;  // from the main menu to a workspace with a creation
    };
    const Case cases[] = {
        {"frame photo",
         [&] {
             headless::ExpectOpenFile(photo);
             Click(program::Windows().mainMenu, FramePhotoClick);
         }},
        {"view frames",
         [] {
             Click(program::Windows().mainMenu, ViewFramesClick);
             Click(program::Windows().frameBrowser, FirstCellClick);
             Click(program::Windows().frameBrowser, FirstCellClick);
         }},
        {"the preview reopens the project", [] { Click(program::Windows().mainMenu, PreviewClick); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(GrowClick);
        Click(FlipVerticalClick);
        // Two steps must be there first, or an empty history after the new beginning would prove
        // nothing.
        ASSERT_EQ(model::TheCompositionHistory().UndoSteps(), 2u);
        // Leaving without Back, which would start afresh by itself.
        ui::ShowScreen(ui::ScreenId::Workspace, ui::ScreenId::MainMenu);
        headless::RunUntilIdle();
        c.begin();
        ASSERT_TRUE(headless::IsShown(Workspace()));
        EXPECT_EQ(model::TheCompositionHistory().UndoSteps(), 0u);
        platform::SetFocus(Canvas());
        const Look begun = Seen();
        // With no steps left the undo must change neither the picture nor the project; a
        // remembered step would bring back parts of the earlier creation.
        Undo();
        EXPECT_EQ(Seen().Differences(begun), "");
        EXPECT_EQ(headless::UnansweredDialogs(), 0);
    }
}

TEST_F(CreationHistoryTest, BackForgetsTheStepsAlsoWhenReleasedOnItDuringATurn) {
    Click(FlipHorizontalClick);
    Click(BackClick);
    EXPECT_EQ(model::TheCompositionHistory().UndoSteps(), 0u);
    // Forgetting the steps must also let go of the pictures kept for them, so the history holds no
    // pixels of its own after Back.
    EXPECT_EQ(model::TheCompositionHistory().HeldPixelBytes(Creation()), 0);

    // Reopened, turned, and the turn's release lands on Back: the turn is no step of the
    // history that Back began afresh.
    Click(program::Windows().mainMenu, PreviewClick);
    ASSERT_TRUE(headless::IsShown(Workspace()));
    headless::Press(Workspace(), RotateClick.x, RotateClick.y);
    // The button goes down on rotate and up on Back, with the turn still running. Ending the turn
    // would normally record a step, and Back clears the history, so the order of the two decides
    // whether a stray step is left.
    headless::ScheduleInput(150, [] { headless::Release(Workspace(), BackClick.x, BackClick.y); });
    headless::RunUntilIdle();
    // The release on Back is enough to leave the workspace, although the press was on another
    // button.
    EXPECT_TRUE(headless::IsShown(program::Windows().mainMenu));
    EXPECT_EQ(model::TheCompositionHistory().UndoSteps(), 0u);
    EXPECT_EQ(model::TheCompositionHistory().HeldPixelBytes(Creation()), 0);
}

}  // namespace

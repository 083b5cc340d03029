// The workspace on the headless backend, clicked at its own coordinates over a small frame
// group in every art folder: strict hit rectangles, grow and shrink by caption and button,
// the wheel, turning while held, the matte dialog, frame stepping in a ring, formats keeping
// the placement, the buttons redrawn after every release, Back and load frame saving the
// project, and the photo dialog with its failures.
#include "screens/workspace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/pack_archive.h"
#include "catalogue/frame_groups.h"
#include "model/composition.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "program/browser_state.h"
#include "program/install_folder.h"
#include "program/project_state.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/frame_browser.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "ui/skin.h"
#include "unit/catalogue/catalogue_fixture.h"
#include "unit/ui/skin_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;
using model::PrintFormat;
using platform::Point;
using skintest::ColourOf;

// Points in the workspace window's own coordinates, each placed inside a button and off its edges,
// because a hit on an edge does not count. FlipHorizontalClick (70, 290), for one, lies inside 48
// < x < 98 and 268 < y < 316.
constexpr Point FlipHorizontalClick{70, 290}, MatteClick{70, 140}, RotateClick{70, 440};
constexpr Point GrowClick{740, 120}, ShrinkClick{740, 190}, LoadPhotoClick{740, 285}, LoadFrameClick{740, 350};
constexpr Point PreviousFrameClick{720, 437}, NextFrameClick{770, 437}, BackClick{740, 564};
constexpr Point Format8x10Click{380, 35}, Format6x4Click{760, 35};

// The group "Woods" with three frames in every art folder, each art folder's frames in a
// colour of their own; "Oak.png" is missing from the 4X6 pack.
constexpr std::uint32_t FrameColour(int frame, int folder) {
    // The frame sets the red byte and the art folder the blue one, so a single pixel tells both
    // which frame and which folder's art is held. Frame 2 in folder 3 gives 0x600000 + 0x000080 =
    // 0x600080; frame 0 in folder 1 gives 0x200040.
    return 0x200000u * static_cast<std::uint32_t>(frame + 1) + 0x000020u * static_cast<std::uint32_t>(folder + 1);
}
// The position here is the folder argument of FrameColour. The tests write 1 for 10X8, 2 for 4X6
// and 3 for 6X4 as bare numbers, so a new order here would make them expect the wrong colours.
const char* const ArtFolders[] = {"8X10", "10X8", "4X6", "6X4"};

// Gives each test a freshly opened workspace with the frame Ash in the 6x4 format, no photo and no
// caption. The composition, the settings and the screen states are shared by the whole program, so
// SetUp puts back what an earlier test may have changed.
class WorkspaceTest : public cataloguetest::CatalogueTest {
protected:
    // The order matters: the skin is loaded before the windows are made, the packs are written
    // before the group is opened, and the frame is applied before the workspace is shown, so the
    // first paint already has its art.
    void SetUp() override {
        CatalogueTest::SetUp();
        skintest::LoadLooseSkin(install);
        ui::ClassProcedures procedures;
        procedures.workspace = screens::WorkspaceProcedure;
        // Wraps the real canvas procedure so that a test can look at the composition at the moment
        // a paint begins. The hook is looked up at each message, which lets a test set it long
        // after the windows were made; while it is empty, paints go straight through.
        procedures.canvas = [this](const platform::Message& message) {
            if (message.kind == platform::MessageKind::Paint && onCanvasPaint) onCanvasPaint();
            return screens::CanvasProcedure(message);
        };
        procedures.frameBrowser = screens::FrameBrowserProcedure;
        skintest::MakeProgramWindows(procedures);
        screen = program::Windows().workspace;
        screens::TheWorkspaceState() = {};
        screens::TheCanvasInteraction() = {};
        // The expected changes in the tests rest on these two steps: 3 gives a photo scale change
        // of 0.03 per left click on Grow and a turn of 3 degrees per rotation step.
        program::Settings().growStep = 3;
        program::Settings().rotationStep = 3;
        // The saved files take their names from this number: 7 becomes frame_00007.qlp and
        // frame_00007.jpg.
        program::TheProjectState().currentProjectNumber = 7;

        for (int folder = 0; folder < 4; ++folder) {
            std::vector<cataloguetest::Frame> frames;
            for (int frame = 0; frame < 3; ++frame) {
                const char* name = frame == 0 ? "Ash.png" : frame == 1 ? "Birch.png" : "Oak.png";
                // Only the pair of frame 2 and folder 4X6 is left out, so that pack holds two
                // frames and the other three packs hold three.
                if (frame == 2 && std::string(ArtFolders[folder]) == "4X6") continue;
                frames.push_back({name, FrameColour(frame, folder)});
            }
            cataloguetest::WritePack(install / ArtFolders[folder] / "Woods" / "frame.pak", frames);
        }
        // A fresh creation; the photo generation goes on counting, so that the canvas never
        // takes its copy of an earlier test's photo for this one's.
        model::Composition& composition = model::TheComposition();
        // Assigning a new Composition below resets the counter along with the rest, so it is read
        // first and put back one higher: after a test that ended at 5, this one starts at 6.
        const std::uint32_t generation = composition.photoGeneration;
        composition = model::Composition{};
        composition.photoGeneration = generation + 1;
        model::ApplyFormat(composition, PrintFormat::Format6x4);
        composition.groupName = "Woods";
        // Opens the pack that belongs to the 6x4 format set above. Its three names fill the entry
        // list, in which index 0 is Ash, 1 is Birch and 2 is Oak.
        catalogue::OpenFrameGroup("6X4", "Woods");
        composition.frameIndex = 0;
        screens::ApplyChosenFrame();
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
        // Lets the first paint finish, so that the tests can read the window's pixels at once and
        // count later paints from nothing.
        headless::RunUntilIdle();
    }

    static model::Composition& Composition() { return model::TheComposition(); }

    // Runs the message loop until nothing is left to do, so the expectations after a click see its
    // action finished and the buttons redrawn.
    void Click(Point p, headless::Button button = headless::Button::Left) {
        headless::Click(screen, p.x, p.y, button);
        headless::RunUntilIdle();
    }

    // A 400 x 200 photo, placed as a loaded photo is.
    void GivePhoto() {
        // The path is only a name to compare with later; the image is made in memory and no such
        // file is needed. Placing the photo also puts the scale back to 1.0, which the table of
        // grow and shrink cases depends on.
        model::SetPhoto(Composition(), fixtures::SolidImage(400, 200, 0xFF30A050), "/photos/green.png");
    }

    // A selected text caption in slot 0, 24 pixels high.
    void SelectCaption() {
        // Fills the slot directly instead of going through the caption dialogs. Both the count and
        // the selected index have to be set: the slot holds the text, but grow, shrink and the
        // matte button go by the selection.
        model::TextObject& caption = Composition().captions[0];
        caption.captionKind = model::CaptionText;
        std::snprintf(caption.captionText, sizeof caption.captionText, "Hello");
        caption.captionFont.lfHeight = 24;
        caption.captionFont.lfWidth = 0;
        imaging::SetFaceName(caption.captionFont, "DejaVu Sans");
        Composition().captionCount = 1;
        Composition().selectedCaption = 0;
    }

    // The top-left pixel of the current format's canvas frame: the frame's own colour.
    std::uint32_t CanvasFrameColour() const { return Composition().canvasFrame.PixelAt(2, 2) & 0xFFFFFF; }
    // Reads the art stored for the given format, whether or not that format is the one shown, so a
    // test can see which formats a step has reached.
    std::uint32_t FrameColourOf(PrintFormat format) const {
        return model::FrameImage(Composition(), format).PixelAt(2, 2) & 0xFFFFFF;
    }

    // Reads what is drawn in the workspace window itself; compared with ColourOf it tells which
    // skin image a button currently shows.
    std::uint32_t At(Point p) const { return headless::ReadRgb(screen, p.x, p.y); }

    fs::path MyFrames(const std::string& file) const { return install / "MyFrames" / file; }

    platform::WindowId screen = platform::NoWindow;
    std::function<void()> onCanvasPaint;  // called as each paint of the canvas begins
};

// Walks across the border of one button: x = 48 and x = 98 are refused while 49 and 97 act, and
// likewise y = 268 and 316 against 269 and 315.
TEST_F(WorkspaceTest, OnlyPointsStrictlyInsideAButtonAct) {
    GivePhoto();
    struct Case {
        Point point;
        bool flips;
    };
    // Flip horizontal takes 48 < x < 98 and 268 < y < 316.
    const Case cases[] = {{{98, 290}, false}, {{48, 290}, false}, {{70, 268}, false}, {{70, 316}, false},
                          {{97, 290}, true},  {{49, 290}, true},  {{70, 269}, true},  {{70, 315}, true}};
    for (const Case& c : cases) {
        // A hit toggles the flag, so each case is compared with the state just before its own
        // click, not with a fixed value.
        const bool before = Composition().flipHorizontal;
        Click(c.point);
        EXPECT_EQ(Composition().flipHorizontal != before, c.flips) << c.point.x << ", " << c.point.y;
    }
    // The matte takes releases up to x = 99, two pixels beyond its press range.
    headless::ExpectColour(platform::MakeColour(10, 20, 30));
    Click({99, 140});
    EXPECT_EQ(Composition().matteColor, platform::MakeColour(10, 20, 30));
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
}

// The folder is made between the two clicks, so the test passes only if its presence is looked up
// each time the dialog opens and not once at the start.
TEST_F(WorkspaceTest, ThePhotoDialogOffersTheSamplePhotosWhenTheInstallFolderHasThem) {
    headless::ExpectOpenFile(headless::Cancel);
    Click(LoadPhotoClick);
    const fs::path samples = program::InstallPath("Samples");
    fs::create_directories(samples);
    headless::ExpectOpenFile(headless::Cancel);
    Click(LoadPhotoClick);

    std::vector<headless::DialogRecord> opens;
    for (const headless::DialogRecord& dialog : headless::Dialogs()) {
        if (dialog.kind == headless::DialogKind::OpenFile) opens.push_back(dialog);
    }
    // ASSERT rather than EXPECT, because the lines below index both records and would read past
    // the end if a dialog were absent.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_TRUE(opens[0].shortcutFolders.empty());
    EXPECT_EQ(opens[1].shortcutFolders, std::vector<std::string>{samples.string()});
}

// A selected caption takes the click: left changes its height by 2 and right by 1, whatever the
// grow step. Otherwise the photo scale changes, by growStep hundredths on a left click and by a
// fixed 0.01 on a right click.
TEST_F(WorkspaceTest, GrowAndShrinkActOnTheSelectedCaptionElseThePhoto) {
    struct Case {
        bool caption;
        Point click;
        headless::Button button;
        int growStep;
        int heightChange;
        double scaleChange;
    };
    // The last three rows use the right button with steps 1, 5 and 4 and still expect 0.01, which
    // shows that the setting counts for the left button alone.
    const Case cases[] = {
        {true, GrowClick, headless::Button::Left, 3, +2, 0.0},
        {true, ShrinkClick, headless::Button::Left, 3, -2, 0.0},
        {true, GrowClick, headless::Button::Right, 3, +1, 0.0},
        {true, ShrinkClick, headless::Button::Right, 3, -1, 0.0},
        {false, GrowClick, headless::Button::Left, 3, 0, 0.03},
        {false, ShrinkClick, headless::Button::Left, 5, 0, -0.05},
        {false, GrowClick, headless::Button::Right, 1, 0, 0.01},
        {false, GrowClick, headless::Button::Right, 5, 0, 0.01},
        {false, ShrinkClick, headless::Button::Right, 4, 0, -0.01},
    };
    for (const Case& c : cases) {
        // Placing the photo anew returns the scale to 1.0, so the cases do not add up: Shrink with
        // step 5 ends at 0.95 although the case before it ended at 1.03.
        GivePhoto();
        Composition().selectedCaption = -1;
        if (c.caption) SelectCaption();
        program::Settings().growStep = c.growStep;
        // Read after SelectCaption, which sets 24. In the photo cases it is whatever the last
        // caption case left, 23 after its right click on Shrink, and the caption, no longer
        // selected, has to stay there.
        const std::int32_t height = Composition().captions[0].captionFont.lfHeight;
        Click(c.click, c.button);
        EXPECT_EQ(Composition().captions[0].captionFont.lfHeight - height, c.heightChange) << c.growStep;
        // The doubles are compared exactly, which works because the expected value is reached by
        // the same single addition as the step itself.
        EXPECT_EQ(Composition().photoScale, 1.0 + c.scaleChange) << c.growStep << (c.caption ? " caption" : "");
    }
}

// Only the direction of a wheel message counts: a delta of 360, three notches at once, moves the
// scale by the same 0.01 as 120. The caption is selected and still keeps its height, unlike with
// the Grow button.
TEST_F(WorkspaceTest, TheWheelAlwaysScalesThePhoto) {
    GivePhoto();
    SelectCaption();
    headless::Wheel(screen, 400, 300, 120);
    headless::Wheel(screen, 400, 300, 360);
    headless::Wheel(screen, 400, 300, -120);
    headless::RunUntilIdle();
    // Written out step by step instead of as 1.01, because the comparison is exact and rounding
    // depends on the order of the additions.
    EXPECT_EQ(Composition().photoScale, 1.0 + 0.01 + 0.01 - 0.01);
    EXPECT_EQ(Composition().captions[0].captionFont.lfHeight, 24);
}

TEST_F(WorkspaceTest, HoldingRotateTurnsAtOnceAndEveryHundredMillisecondsUntilReleased) {
    // With the virtual clock the hold lasts exactly 250 ms of program time, so the number of steps
    // does not depend on the speed of the machine.
    headless::UseVirtualClock(true);
    GivePhoto();
    struct Case {
        headless::Button button;
        float turn;
    };
    // Three steps of rotationStep 3 make 9 degrees, negative for the left button and positive for
    // the right.
    for (const Case& c : {Case{headless::Button::Left, -9.0f}, Case{headless::Button::Right, +9.0f}}) {
        // Without this the second run would start from the first one's -9 and end at 0 instead of
        // +9.
        Composition().photoAngle = 0;
        headless::Press(screen, RotateClick.x, RotateClick.y, c.button);
        // Steps at 0, 100 and 200 ms; the release at 250 ms ends the loop inside its third pump.
        headless::ScheduleInput(250, [&] { headless::Release(screen, RotateClick.x, RotateClick.y, c.button); });
        headless::RunUntilIdle();
        EXPECT_EQ(Composition().photoAngle, c.turn);
        EXPECT_FALSE(screens::TheWorkspaceState().rotateHeld);
    }
    // While held the pressed image shows; the release puts the normal one back.
    EXPECT_EQ(At({50, 420}), ColourOf("rotate.png"));
}

// Three rules in one test: an accepted colour becomes the matte, the custom colours live on into
// the next dialog, and with a caption selected the dialog still opens but its answer is dropped.
TEST_F(WorkspaceTest, TheMatteDialogKeepsItsColoursAndIsOnlyALookWhileACaptionIsSelected) {
    std::array<platform::Colour, 16> custom{};
    // One marked slot among sixteen, so that finding it again in the second dialog shows the
    // custom colours were carried over in their places.
    custom[3] = platform::MakeColour(1, 2, 3);
    headless::ExpectColour(platform::MakeColour(200, 10, 10), custom);
    Click(MatteClick);
    EXPECT_EQ(Composition().matteColor, platform::MakeColour(200, 10, 10));

    SelectCaption();
    headless::ExpectColour(platform::MakeColour(0, 0, 250));
    Click(MatteClick);
    EXPECT_EQ(Composition().matteColor, platform::MakeColour(200, 10, 10));

    const std::vector<headless::DialogRecord>& dialogs = headless::Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // The second dialog opens on the matte chosen in the first one, and the custom colours passed
    // to it are those the first one returned.
    EXPECT_EQ(dialogs[1].initialColour, platform::MakeColour(200, 10, 10));
    EXPECT_EQ(dialogs[1].customColours[3], platform::MakeColour(1, 2, 3));
}

TEST_F(WorkspaceTest, FramesStepInARingAndAFormatWithoutArtKeepsItsImage) {
    // The length of the ring: stepping back from 0 gives 2 and stepping on from 2 gives 0 only
    // while the open pack lists three names.
    ASSERT_EQ(archive::EntryNameList().count, 3);
    ASSERT_EQ(CanvasFrameColour(), FrameColour(0, 3));  // Ash, from 6X4

    Click(PreviousFrameClick);  // from the first to the last
    EXPECT_EQ(Composition().frameIndex, 2);
    EXPECT_EQ(Composition().frameName, "Oak.png");
    EXPECT_EQ(FrameColourOf(PrintFormat::Format6x4), FrameColour(2, 3));
    EXPECT_EQ(FrameColourOf(PrintFormat::Format10x8), FrameColour(2, 1));
    // 4x6 and 5x7 come from 4X6, which has no Oak: they keep Ash.
    EXPECT_EQ(FrameColourOf(PrintFormat::Format4x6), FrameColour(0, 2));
    EXPECT_EQ(FrameColourOf(PrintFormat::Format5x7), FrameColour(0, 2));
    // The two formats of an art folder hold one picture between them.
    auto pixelsOf = [](PrintFormat format) { return model::FrameImage(Composition(), format).ReadPixels().data; };
    EXPECT_EQ(pixelsOf(PrintFormat::Format6x4), pixelsOf(PrintFormat::Format7x5));
    EXPECT_EQ(pixelsOf(PrintFormat::Format10x8), pixelsOf(PrintFormat::Format11x8_5));
    // Guards the two comparisons above: if the pixel data came back empty or alike for all
    // formats, they would pass without proving anything.
    EXPECT_NE(pixelsOf(PrintFormat::Format6x4), pixelsOf(PrintFormat::Format10x8));

    Click(NextFrameClick);  // from the last to the first
    EXPECT_EQ(Composition().frameIndex, 0);
    EXPECT_EQ(FrameColourOf(PrintFormat::Format6x4), FrameColour(0, 3));
    // From 0 to 1, a step that does not wrap, which also brings the canvas to the new art:
    // 0x400080 for Birch from 6X4.
    Click(NextFrameClick);
    EXPECT_EQ(Composition().frameName, "Birch.png");
    EXPECT_EQ(CanvasFrameColour(), FrameColour(1, 3));
}

// A step paints the canvas once, as soon as the shown format's art is there, before the
// other folders' art is set; by the step's end every format has the new frame.
TEST_F(WorkspaceTest, AStepShowsTheNewFrameBeforeTheOtherFormatsArtIsSet) {
    struct Seen {
        std::string frame;
        std::uint32_t shown, otherFolder;
    };
    std::vector<Seen> paints;
    // Takes 6x4 as the shown format and 10x8 as one from another folder, both at the start of the
    // paint, when the step may have reached the first but not yet the second.
    onCanvasPaint = [&] {
        paints.push_back(
            {Composition().frameName, FrameColourOf(PrintFormat::Format6x4), FrameColourOf(PrintFormat::Format10x8)});
    };
    // The first pass goes from frame 0 to 1 and the second from 1 to 2, so from + 1 never runs
    // past the end of the ring. The second target, Oak, is in both 6X4 and 10X8, the two folders
    // compared here.
    for (const bool readAhead : {true, false}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "nothing read ahead");
        // Drops the art prepared in advance, so that this step has to do without it; the order of
        // painting and setting must be the same.
        if (!readAhead) catalogue::ForgetFrameArtAhead();
        const int from = Composition().frameIndex;
        paints.clear();
        Click(NextFrameClick);
        ASSERT_EQ(paints.size(), 1u);
        EXPECT_EQ(paints[0].frame, Composition().frameName);
        EXPECT_EQ(paints[0].shown, FrameColour(from + 1, 3));
        // In the first pass the paint sees 0x400080 for 6x4, already Birch, and 0x200040 for 10x8,
        // still Ash.
        EXPECT_EQ(paints[0].otherFolder, FrameColour(from, 1));
        EXPECT_EQ(FrameColourOf(PrintFormat::Format10x8), FrameColour(from + 1, 1));
        EXPECT_EQ(CanvasFrameColour(), FrameColour(from + 1, 3));
    }
}

TEST_F(WorkspaceTest, AFormatChangeKeepsThePlacementAndShowsItsButtonChosen) {
    GivePhoto();
    // Offset, scale and angle all differ from a fresh photo's values, so a format change that
    // placed the photo anew would be caught in each of them.
    model::MovePhoto(Composition(), 30, -12);
    Composition().photoScale = 0.7;
    Composition().photoAngle = 33;
    // The chosen format's button shows its "_over" image, the one drawn for a press on other
    // buttons, so the pixel tells which format is marked as current.
    EXPECT_EQ(At({730, 25}), ColourOf("6x4_over.png"));

    Click(Format8x10Click);

    EXPECT_EQ(Composition().printFormat, PrintFormat::Format8x10);
    EXPECT_EQ(Composition().photoOffsetX, 30);
    EXPECT_EQ(Composition().photoOffsetY, -12);
    EXPECT_EQ(Composition().photoScale, 0.7);
    EXPECT_EQ(Composition().photoAngle, 33.0f);
    // 8x10 at a height of 400 is 400 * 8 / 10 = 320 wide; the frame image has to change along with
    // the window to the same width.
    EXPECT_EQ(platform::WindowRect(program::Windows().canvas), (platform::Rect{238, 82, 320, 400}));
    EXPECT_EQ(Composition().canvasFrame.Width(), 320);
    EXPECT_EQ(At({350, 25}), ColourOf("8x10_over.png"));
    EXPECT_EQ(At({730, 25}), ColourOf("6x4.png"));
}

TEST_F(WorkspaceTest, EveryReleaseRedrawsTheButtonsAndOnlyTheTallFormatsShowNoPress) {
    // Press and release are sent separately here, so the pressed image can be read in between;
    // Click would already have restored it.
    headless::Press(screen, GrowClick.x, GrowClick.y);
    headless::RunUntilIdle();
    EXPECT_EQ(At({722, 97}), ColourOf("Grow_over.png"));
    headless::Release(screen, 400, 20);  // on no button
    headless::RunUntilIdle();
    EXPECT_EQ(At({722, 97}), ColourOf("Grow.png"));

    headless::Press(screen, 230, 35);  // 8.5x11
    headless::RunUntilIdle();
    // The format is not the current one, so its normal image means that the press drew nothing.
    EXPECT_EQ(At({200, 21}), ColourOf("8_5x11.png"));
    // Ends the press away from the format's button, so the format is not changed.
    headless::Release(screen, 400, 20);
    headless::RunUntilIdle();
}

// Leaving the workspace writes both the project file and a picture, gives up the photo and frame
// images, and hides the canvas along with the screen, since it is a window of its own.
TEST_F(WorkspaceTest, BackSavesTheProjectReleasesTheImagesAndShowsTheMainMenu) {
    GivePhoto();
    Click(BackClick);
    EXPECT_TRUE(fs::is_regular_file(MyFrames("frame_00007.qlp")));
    EXPECT_TRUE(fs::is_regular_file(MyFrames("frame_00007.jpg")));
    EXPECT_TRUE(Composition().photoImage.Empty());
    EXPECT_TRUE(model::FrameImage(Composition(), PrintFormat::Format6x4).Empty());
    EXPECT_TRUE(headless::IsShown(program::Windows().mainMenu));
    EXPECT_FALSE(headless::IsShown(screen));
    EXPECT_FALSE(headless::IsShown(program::Windows().canvas));
}

TEST_F(WorkspaceTest, LoadFrameSavesAndTheChosenFrameLeadsBackToTheWorkspace) {
    GivePhoto();
    Click(LoadFrameClick);
    EXPECT_TRUE(fs::is_regular_file(MyFrames("frame_00007.qlp")));
    const platform::WindowId browser = program::Windows().frameBrowser;
    ASSERT_TRUE(headless::IsShown(browser));
    // The flag lets the browser know where it was opened from; a frame chosen below leads back to
    // the workspace.
    EXPECT_TRUE(program::TheBrowserState().enteredFromWorkspace);

    // The browser opened the group's frames earlier; a frame cell is chosen.
    program::TheBrowserState().browseLevel = program::BrowseLevel::FrameLevel;
    headless::Click(browser, 400, 190);  // the second cell: Birch
    headless::RunUntilIdle();
    EXPECT_TRUE(headless::IsShown(screen));
    EXPECT_EQ(Composition().frameName, "Birch.png");
}

TEST_F(WorkspaceTest, ThePhotoDialogStartsInThePhotoFolderOnceAndAFileThatDoesNotDecodeChangesNothing) {
    const fs::path photos = install / "photos";
    fs::create_directories(photos);
    ASSERT_TRUE(platform::WriteSettingText("PhotoPath", photos.string()).Ok());
    const fs::path broken = photos / "broken.jpg";
    // Plain text under a .jpg name: the dialog's filter would offer it, and the failure comes only
    // when it is decoded.
    fixtures::WriteFile(broken, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
    GivePhoto();
    model::MovePhoto(Composition(), 5, 6);

    headless::ExpectOpenFile(broken.string());
    // Both answers are prepared before the click, because the file dialog and the message box open
    // one after the other while that click is being handled.
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    Click(LoadPhotoClick);

    EXPECT_EQ(Composition().photoFile, "/photos/green.png");
    // MovePhoto put the offset at 5, and a newly placed photo starts at 0, so 5 shows that the
    // failed load did not touch the placement.
    EXPECT_EQ(Composition().photoOffsetX, 5);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find(broken.string()), std::string::npos);
    // The focus goes to the canvas after a failed choice too, so keys keep working on the
    // creation.
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);

    // The upper-case extension is part of the test: the file has to load all the same.
    const fs::path good = photos / "good.PNG";
    fixtures::WriteFile(good, cataloguetest::Encoded(cataloguetest::FrameArt(60, 40, 0x112233), "image/png"));
    headless::ExpectOpenFile(good.string());
    Click(LoadPhotoClick);
    EXPECT_EQ(Composition().photoFile, good.string());
    EXPECT_EQ(Composition().photoOffsetX, 0);
    EXPECT_EQ(Composition().photoImage.Width(), 60);

    const std::vector<headless::DialogRecord>& dialogs = headless::Dialogs();
    std::vector<headless::DialogRecord> opens;
    for (const headless::DialogRecord& dialog : dialogs) {
        if (dialog.kind == headless::DialogKind::OpenFile) opens.push_back(dialog);
    }
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].title, "Select a photo to frame");
    EXPECT_EQ(opens[0].initialFolder, photos.string());
    // The PhotoPath folder is passed to the first dialog only; the second names no starting
    // folder.
    EXPECT_EQ(opens[1].initialFolder, "");
    ASSERT_EQ(opens[0].filters.size(), 5u);
    EXPECT_EQ(opens[0].filters[0].name, "All");
    EXPECT_EQ(opens[0].filters[1].pattern, "*.jpg;*.jpeg");
    EXPECT_EQ(headless::UnansweredDialogs(), 0);
}

// Dropped on the canvas (which leaves drops to the workspace) or beside it, a photo goes into
// the same creation as the load photo button's choice; a file that is no image is explained
// as the dialog's choice is and changes nothing.
TEST_F(WorkspaceTest, ADroppedPhotoIsLoadedAsTheLoadPhotoButtonLoadsIt) {
    const fs::path photos = install / "photos";
    fs::create_directories(photos);
    // The space in the name checks that a dropped path arrives in one piece.
    const fs::path good = photos / "my photo.png";
    fixtures::WriteFile(good, cataloguetest::Encoded(cataloguetest::FrameArt(60, 40, 0x112233), "image/png"));
    const fs::path notes = photos / "notes.txt";
    fixtures::WriteFile(notes, {'n', 'o', 't', 'e', 's'});
    GivePhoto();
    model::MovePhoto(Composition(), 5, 6);
    // Puts the focus on the workspace first, so that finding it on the canvas afterwards is the
    // work of the drop.
    platform::SetFocus(screen);

    headless::DropFiles(program::Windows().canvas, 100, 100, {good.string()});
    headless::RunUntilIdle();
    EXPECT_EQ(Composition().photoFile, good.string());
    EXPECT_EQ(Composition().photoImage.Width(), 60);
    EXPECT_EQ(Composition().photoOffsetX, 0);
    EXPECT_EQ(Composition().frameName, "Ash.png") << "the creation's frame went";
    EXPECT_EQ(program::TheProjectState().currentProjectNumber, 7);
    EXPECT_EQ(platform::FocusedWindow(), program::Windows().canvas);

    // The load just above set the offset to 0, so the photo is moved once more to make a second
    // placement noticeable.
    model::MovePhoto(Composition(), 5, 6);
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    headless::DropFiles(screen, 30, 580, {notes.string()});  // beside the canvas
    headless::RunUntilIdle();
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find(notes.string()), std::string::npos);
    EXPECT_EQ(Composition().photoFile, good.string());
    EXPECT_EQ(Composition().photoOffsetX, 5);
    EXPECT_TRUE(headless::IsShown(screen));
}

// The focus is on the workspace and not on the canvas, yet the keys act on the canvas's state:
// Space shows through only while held down, and Delete empties the selected caption's slot.
TEST_F(WorkspaceTest, DeleteAndSpaceOnTheWorkspace) {
    SelectCaption();
    platform::SetFocus(screen);
    headless::KeyDown(platform::KeySpace);
    headless::RunUntilIdle();
    EXPECT_TRUE(screens::TheCanvasInteraction().seeThrough);
    headless::KeyUp(platform::KeySpace);
    headless::Key(platform::KeyDelete);
    headless::RunUntilIdle();
    EXPECT_FALSE(screens::TheCanvasInteraction().seeThrough);
    EXPECT_EQ(Composition().captions[0].captionKind, model::CaptionEmpty);
}

TEST_F(WorkspaceTest, FOnTheWorkspaceFitsThePhotoToTheOpening) {
    GivePhoto();
    platform::SetFocus(screen);
    headless::Key(screens::FitToOpeningKey);
    headless::RunUntilIdle();
    // The frames' openings are the middle half: a 2:1 photo is brought in to cover its height.
    EXPECT_LT(Composition().photoScale, 0.9);
    EXPECT_GT(Composition().photoOffsetX, 0);
    // A reference to the live composition, so scale and offsets are copied out before the photo is
    // moved; a later look through it would only compare the composition with itself.
    const model::Composition& fitted = Composition();
    const double scale = fitted.photoScale;
    const int x = fitted.photoOffsetX, y = fitted.photoOffsetY;
    // Disturbs the fit by 0.2 in scale and 5 pixels each way. The second F has to give exactly the
    // same numbers, so the fit may depend on photo and opening but not on the current placement.
    model::StepScale(Composition(), 0.2);
    model::MovePhoto(Composition(), 5, 5);
    headless::Key(screens::FitToOpeningKey);
    headless::RunUntilIdle();
    EXPECT_EQ(Composition().photoScale, scale);
    EXPECT_EQ(Composition().photoOffsetX, x);
    EXPECT_EQ(Composition().photoOffsetY, y);
}

}  // namespace

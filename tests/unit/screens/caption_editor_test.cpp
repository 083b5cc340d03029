// The caption editor pop-up on the headless backend, with the real windows of start-up and the
// loose test skin, opened from the workspace's edit text button and clicked at its own
// coordinates: new and edited captions and their fonts, colours and places, the text box's
// format set exactly when it should be, the toggles, the text cut to what a record holds, and
// the refused 26th caption.
#include "screens/caption_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/graphics.h"
#include "model/composition.h"
#include "platform/controls.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gtest.h"
#include "platform/services.h"
#include "platform/text.h"
#include "program/browser_state.h"
#include "program/settings.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/workspace.h"
#include "ui/click_sound.h"
#include "ui/screen.h"
#include "ui/screen_windows.h"
#include "unit/ui/skin_fixture.h"

namespace screens {
namespace {

namespace headless = platform::headless;
using platform::Point;
using skintest::ColourOf;

// Green stands for a caption's own colour, red for the editor's pending one and blue for a custom
// entry of the dialog, so a colour taken from the wrong source shows up in the comparison.
constexpr platform::Colour Black = platform::MakeColour(0, 0, 0);
constexpr platform::Colour Red = platform::MakeColour(255, 0, 0);
constexpr platform::Colour Green = platform::MakeColour(0, 160, 0);
constexpr platform::Colour Blue = platform::MakeColour(0, 0, 255);

// Pop-up points to click, inside the hit rectangles, and inside each button's image.
constexpr Point OkClick{340, 130}, BoldClick{249, 240}, ItalicClick{313, 240}, ColourClick{375, 242},
    CancelClick{323, 376};
// These points are read back rather than clicked. In the loose skin one pixel identifies an image,
// so the colour found here tells which image a button shows at the moment.
constexpr Point OkImage{298, 89}, BoldImage{227, 220}, ItalicImage{291, 220}, ColourImage{349, 219},
    CancelImage{307, 358};
constexpr Point EditTextClick{70, 215};  // the workspace's edit text button

// The program keeps the composition, the canvas interaction and the editor's state in program-wide
// objects. The fixture therefore resets them around each test and reads them back directly, while
// the changes under test go through clicks and typed text.
class CaptionEditorTest : public headless::HeadlessTest {
protected:
    // The order matters: the state is reset before the windows exist, and the print format is
    // applied after the reset, because FreshState replaces the whole composition and would wipe
    // the canvas size with it.
    void SetUp() override {
        HeadlessTest::SetUp();
        install = std::filesystem::path(TestFolder()) / "install";
        skintest::LoadLooseSkin(install);
        FreshState();

        // The workspace, the canvas and the pop-up get their real procedures, since the tests
        // click through these three. The other windows keep what a default ClassProcedures gives
        // them.
        ui::ClassProcedures procedures;
        procedures.workspace = WorkspaceProcedure;
        procedures.canvas = CanvasProcedure;
        procedures.textPopup = CaptionEditorProcedure;
        program::ResetTextStyles();
        skintest::MakeProgramWindows(procedures);
        ui::CreateTextPopup();
        model::ApplyFormat(composition(), model::PrintFormat::Format6x4);  // 500 x 332
        ui::ShowScreen(ui::ScreenId::MainMenu, ui::ScreenId::Workspace);
        headless::RunUntilIdle();
    }

    // The state outlives the fixture, so it is reset on the way out too, and captions or a pending
    // colour do not reach the next test.
    void TearDown() override {
        FreshState();
        HeadlessTest::TearDown();
    }

    static model::Composition& composition() { return model::TheComposition(); }
    static CaptionEditorState& editor() { return TheCaptionEditorState(); }
    static platform::WindowId Popup() { return program::Windows().textPopup; }
    static platform::WindowId TextBox() { return program::Windows().captionEditor; }
    static platform::WindowId FontList() { return program::Windows().fontList; }
    static platform::WindowId Canvas() { return program::Windows().canvas; }
    // The slot is an index from 0 and is not checked here. The reference points into the
    // composition itself, so it shows what later clicks write.
    static model::TextObject& Caption(int slot) { return composition().captions[static_cast<std::size_t>(slot)]; }

    // What the pop-up opens on is decided by selectedCaption, which a test sets before this call:
    // -1 leads to a new caption, a slot number to an edit of that caption.
    static void Open() {
        headless::Click(program::Windows().workspace, EditTextClick.x, EditTextClick.y);
        headless::RunUntilIdle();
    }
    static void ClickPopup(Point p) {
        headless::Click(Popup(), p.x, p.y);
        headless::RunUntilIdle();
    }
    // A press and release on the canvas away from every caption: nothing is selected after it.
    static void Deselect() {
        headless::Click(Canvas(), 3, 3);
        headless::RunUntilIdle();
    }
    static std::uint32_t PopupAt(Point p) { return headless::ReadRgb(Popup(), p.x, p.y); }

    // The faces the list shows, in its order.
    static std::vector<std::string> ListedFaces() {
        std::vector<std::string> faces;
        for (int i = 0; i < platform::ListItemCount(FontList()); ++i)
            faces.push_back(platform::ListItem(FontList(), i));
        return faces;
    }
    // An installed face that is not the list's first entry (the list's last one).
    static std::string LaterFace() {
        // The result is empty when fewer than two faces qualify, and callers skip their test then,
        // because the list's first entry could not be told from a caption's own face.
        std::vector<std::string> faces;
        for (const std::string& face : platform::TrueTypeFaces()) {
            // The face name of a font record has 32 bytes with its closing zero, so 31 is the
            // longest name that fits. The list leaves out longer ones, and so must this search.
            if (face.size() < 32) faces.push_back(face);
        }
        // The same comparison without case is what the list is checked against, so the last face
        // here is also the list's last entry.
        std::sort(faces.begin(), faces.end(),
                  [](const std::string& a, const std::string& b) { return platform::LessIgnoringAsciiCase(a, b); });
        return faces.size() < 2 ? std::string() : faces.back();
    }

    // The defaults equal what the editor gives a new caption, height 24, weight 400, upright and
    // black, so a test names just the fields that matter to it.
    struct Look {
        std::string face;
        std::int32_t height = 24;
        std::int32_t weight = 400;
        bool italic = false;
        platform::Colour colour = Black;
    };
    // A caption as a loaded project holds it, at (left, top); captionCount moves past it.
    static void PutCaption(int slot, const std::string& text, const Look& look, Point at = {40, 50}) {
        model::TextObject& caption = Caption(slot);
        caption.captionKind = model::CaptionText;
        // Clearing the whole field supplies the closing zero for the copy below. The copy takes
        // the text's full length, so a test must pass text shorter than the field.
        std::memset(caption.captionText, 0, sizeof caption.captionText);
        std::memcpy(caption.captionText, text.data(), text.size());
        caption.captionFont = imaging::LogFontA{};
        caption.captionFont.lfHeight = look.height;
        caption.captionFont.lfWeight = look.weight;
        caption.captionFont.lfItalic = look.italic ? 1 : 0;
        imaging::SetFaceName(caption.captionFont, look.face);
        caption.captionColor = look.colour;
        // The 100 by 30 pixels are a provisional size; painting the canvas measures the text and
        // sets the real one.
        caption.captionBounds = {at.x, at.y, at.x + 100, at.y + 30};
        // The count rises and does not fall: filling slot 2 of an empty composition makes it 3,
        // and filling slot 0 again afterwards leaves it at 3.
        composition().captionCount = std::max(composition().captionCount, slot + 1);
    }

    std::filesystem::path install;

private:
    static void FreshState() {
        // The generation is carried over and raised by one, so the fresh composition differs from
        // the one before it for whatever compares generations. Starting again from the default
        // could repeat a number already seen.
        const std::uint32_t generation = model::TheComposition().photoGeneration;
        model::TheComposition() = model::Composition{};
        model::TheComposition().photoGeneration = generation + 1;
        TheCanvasInteraction() = CanvasInteraction{};
        TheCaptionEditorState() = CaptionEditorState{};
        program::TheBrowserState() = program::BrowserState{};
    }
};

TEST_F(CaptionEditorTest, OpeningShowsThePopupWithTheFacesSortedAndNothingToggled) {
    // Both toggles are switched on beforehand, so that finding them off proves the opening cleared
    // them.
    editor().boldOn = editor().italicOn = true;
    Open();
    EXPECT_TRUE(headless::IsShown(Popup()));
    const platform::Size screen = platform::ScreenSize();
    // The pop-up is 413 high but is centred as if it were 490. On a screen of 1024 by 768 its
    // corner is at (1024 - 412) / 2 = 306 and (768 - 490) / 2 = 139.
    EXPECT_EQ(platform::WindowRect(Popup()),
              (platform::Rect{(screen.width - 412) / 2, (screen.height - 490) / 2, 412, 413}));
    EXPECT_FALSE(editor().boldOn);
    EXPECT_FALSE(editor().italicOn);
    // Zero is the pending size when no caption is selected; opening on a caption puts that
    // caption's height here instead.
    EXPECT_EQ(editor().pendingFontSize, 0);
    EXPECT_EQ(platform::ControlText(TextBox()), "");
    EXPECT_EQ(platform::FocusedWindow(), TextBox());

    // The background and the five buttons, the toggles off.
    EXPECT_EQ(PopupAt({250, 30}), ColourOf("pop_font_bg.png"));
    EXPECT_EQ(PopupAt(OkImage), ColourOf("ok.png"));
    EXPECT_EQ(PopupAt(BoldImage), ColourOf("bold.png"));
    EXPECT_EQ(PopupAt(ItalicImage), ColourOf("italic.png"));
    EXPECT_EQ(PopupAt(ColourImage), ColourOf("color.png"));
    EXPECT_EQ(PopupAt(CancelImage), ColourOf("cancel.png"));

    // Every installed outline face that a caption's font record can name, each once, in the
    // order of names without case; the first is chosen.
    std::vector<std::string> expected;
    for (const std::string& face : platform::TrueTypeFaces()) {
        if (face.size() <= 31) expected.push_back(face);
    }
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return platform::LessIgnoringAsciiCase(a, b); });
    EXPECT_EQ(ListedFaces(), expected);
    // Without any usable face the list is empty and nothing can be chosen, which reads as -1.
    EXPECT_EQ(platform::SelectedListItem(FontList()), expected.empty() ? -1 : 0);

    // Opening again fills the list afresh rather than adding to it.
    ClickPopup(CancelClick);
    Open();
    EXPECT_EQ(ListedFaces(), expected);
}

// An empty text is accepted at OK and takes a slot like any other. Since such a caption is
// invisible, the test also proves that the canvas can still find it by its rectangle.
TEST_F(CaptionEditorTest, OkWithNothingSelectedAndNoTextAddsAnEmptyCaptionThatCanBeSelectedAndDragged) {
    // Bytes a new caption zeroes, and one it leaves alone.
    Caption(0).reserved32[1] = 0x5A;
    Caption(0).reserved1124 = 7;
    Caption(0).reserved1125 = 9;
    Caption(0).reserved1126[0] = 3;
    Open();
    ClickPopup(OkClick);

    const model::TextObject& caption = Caption(0);
    EXPECT_FALSE(headless::IsShown(Popup()));
    // The canvas has the focus after the pop-up closes, so the next keys go to it and not to a
    // control of the hidden pop-up.
    EXPECT_EQ(platform::FocusedWindow(), Canvas());
    EXPECT_EQ(caption.captionKind, model::CaptionText);
    EXPECT_STREQ(caption.captionText, "");
    EXPECT_EQ(composition().captionCount, 1);
    EXPECT_EQ(composition().selectedCaption, 0);
    EXPECT_EQ(caption.reserved32[1], 0);
    EXPECT_EQ(caption.reserved1124, 0);
    EXPECT_EQ(caption.reserved1125, 0);
    EXPECT_EQ(caption.reserved1126[0], 3);

    const imaging::LogFontA& font = caption.captionFont;
    EXPECT_EQ(font.lfHeight, 24);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfOutPrecision, 4);
    EXPECT_EQ(imaging::FaceName(font), platform::ListItem(FontList(), 0));
    EXPECT_EQ(caption.captionColor, Black);

    // Nothing is drawn for it, but its rectangle is the 20 pixels, in the middle of the canvas.
    const model::CaptionBounds placed = caption.captionBounds;
    EXPECT_GE(placed.right - placed.left, 20);
    // The left edge is 240: an empty text measures nothing, so the 20 added pixels are the whole
    // width that gets centred.
    EXPECT_EQ(placed.left, (500 - 20) / 2);

    // OK leaves the new caption selected. Clearing that first means the later selection can come
    // from the press alone.
    Deselect();
    ASSERT_EQ(composition().selectedCaption, -1);
    // The press is on the top row, because an empty text may give the rectangle no height below
    // it. The pointer then goes 30 right and 15 down, and the caption must follow by the same
    // amounts.
    headless::Press(Canvas(), placed.left + 10, placed.top);
    headless::Move(Canvas(), placed.left + 40, placed.top + 15);
    headless::Release(Canvas(), placed.left + 40, placed.top + 15);
    headless::RunUntilIdle();
    EXPECT_EQ(composition().selectedCaption, 0);
    EXPECT_EQ(caption.captionBounds.left, placed.left + 30);
    EXPECT_EQ(caption.captionBounds.top, placed.top + 15);
}

// An edit mixes two sources: size, face and place come from the caption, while weight, slant and
// colour come from the editor's own state. The caption starts with a value different from the
// editor's in each of the latter, so the source can be seen.
TEST_F(CaptionEditorTest, EditingKeepsSizeFaceAndPlaceButTakesTheTogglesAndThePendingColour) {
    const std::string face = LaterFace();
    if (face.empty()) GTEST_SKIP() << "fewer than two outline faces are installed";
    PutCaption(0, "Summer", {face, 40, 700, true, Green}, {50, 60});
    composition().selectedCaption = 0;
    // The pending colour is set before the opening, which must leave it alone; the toggles, by
    // contrast, are cleared there.
    editor().pendingTextColor = Red;

    Open();
    EXPECT_EQ(platform::ControlText(TextBox()), "Summer");
    // The opening takes the caption's height over as the pending size, and OK writes it back,
    // which is how 40 survives an editor without a size control in play.
    EXPECT_EQ(editor().pendingFontSize, 40);
    EXPECT_EQ(platform::ListItem(FontList(), platform::SelectedListItem(FontList())), face);
    EXPECT_EQ(imaging::FaceName(program::DefaultTextFont()), face);
    EXPECT_EQ(platform::TextBoxFormat(TextBox()).face, face);

    platform::SetControlText(TextBox(), "Summer 2024");
    ClickPopup(OkClick);
    const model::TextObject& caption = Caption(0);
    EXPECT_STREQ(caption.captionText, "Summer 2024");
    EXPECT_EQ(caption.captionFont.lfHeight, 40);
    EXPECT_EQ(caption.captionFont.lfWeight, 400);  // the editor opened with bold off
    EXPECT_EQ(caption.captionFont.lfItalic, 0);
    EXPECT_EQ(imaging::FaceName(caption.captionFont), face);
    EXPECT_EQ(caption.captionColor, Red);  // not its own green
    // The top left corner is what an edit keeps. The right edge is not compared, since the longer
    // text needs a wider rectangle.
    EXPECT_EQ(caption.captionBounds.left, 50);
    EXPECT_EQ(caption.captionBounds.top, 60);
    EXPECT_EQ(composition().captionCount, 1);
    EXPECT_EQ(composition().selectedCaption, 0);
}

TEST_F(CaptionEditorTest, TheColourChosenStaysForTheNextCaptionsAndTheDialogKeepsItsCustomColours) {
    std::array<platform::Colour, 16> custom{};
    custom[0] = Blue;
    custom[5] = Green;
    Open();
    // The answer must be queued before the click, because the dialog opens and is answered while
    // the click is being handled.
    headless::ExpectColour(Red, custom);
    ClickPopup(ColourClick);
    ASSERT_EQ(headless::Dialogs().size(), 1u);
    EXPECT_EQ(headless::Dialogs()[0].owner, Popup());
    EXPECT_EQ(headless::Dialogs()[0].initialColour, Black);  // nothing selected
    EXPECT_TRUE(headless::IsShown(Popup()));
    ClickPopup(OkClick);
    EXPECT_EQ(Caption(0).captionColor, Red);

    // The caption just added is still selected, and without this the next OK would rewrite slot 0
    // instead of adding slot 1.
    Deselect();
    Open();
    ClickPopup(OkClick);
    EXPECT_EQ(composition().selectedCaption, 1);
    // No dialog was opened this time, so the red can only have stayed in the editor's state from
    // the first opening.
    EXPECT_EQ(Caption(1).captionColor, Red);

    // With a caption selected the dialog starts at its colour; a cancelled dialog changes nothing.
    Caption(0).captionColor = Green;
    composition().selectedCaption = 0;
    Open();
    headless::ExpectColour(headless::Cancel);
    ClickPopup(ColourClick);
    ASSERT_EQ(headless::Dialogs().size(), 2u);
    EXPECT_EQ(headless::Dialogs()[1].initialColour, Green);
    // The custom colours that came back with the first answer are handed to the second dialog.
    EXPECT_EQ(headless::Dialogs()[1].customColours, custom);
    ClickPopup(OkClick);
    // The selected caption was green and the dialog was cancelled, yet OK writes red: it takes the
    // pending colour, and the caption's own colour served only as the dialog's starting point.
    EXPECT_EQ(Caption(0).captionColor, Red);
    EXPECT_EQ(editor().pendingTextColor, Red);
}

// For such a caption the list and the text box disagree while the editor is open. OK settles it by
// taking the face from the list's chosen entry, so even an untouched edit changes the caption's
// face.
TEST_F(CaptionEditorTest, AFaceThatIsNotListedTakesTheFirstEntrysFaceAtOk) {
    if (platform::TrueTypeFaces().empty()) GTEST_SKIP() << "no outline face is installed";
    PutCaption(0, "Hello", {"No Such Face Anywhere", 30});
    composition().selectedCaption = 0;
    Open();
    EXPECT_EQ(platform::SelectedListItem(FontList()), 0);
    // The text box shows the caption's face; choosing the entry from the program left it so.
    EXPECT_EQ(platform::TextBoxFormat(TextBox()).face, "No Such Face Anywhere");
    EXPECT_EQ(imaging::FaceName(program::DefaultTextFont()), "No Such Face Anywhere");
    ClickPopup(OkClick);
    EXPECT_EQ(imaging::FaceName(Caption(0).captionFont), platform::ListItem(FontList(), 0));
    EXPECT_EQ(Caption(0).captionFont.lfHeight, 30);
}

TEST_F(CaptionEditorTest, TheTextBoxFormatChangesOnlyWhenTheEditorSetsIt) {
    const std::string face = LaterFace();
    if (face.empty()) GTEST_SKIP() << "fewer than two outline faces are installed";
    // Each part except bold differs from what the editor would set: another face, italic on and
    // 200 twips instead of 300. A format set at the wrong time cannot go unnoticed.
    const platform::TextFormat untouched{"Untouched Face", false, true, 200};
    platform::SetTextBoxFormat(TextBox(), untouched);
    const auto sameFormat = [](const platform::TextFormat& a, const platform::TextFormat& b) {
        return a.face == b.face && a.bold == b.bold && a.italic == b.italic && a.sizeTwips == b.sizeTwips;
    };

    // No caption selected: the opening sets no format, and neither does the program's choice
    // of the list's first entry.
    Open();
    EXPECT_TRUE(sameFormat(platform::TextBoxFormat(TextBox()), untouched));

    // The user's choice in the list does, at 15 points with the toggles as they are.
    headless::ChooseListItem(FontList(), platform::FindListItem(FontList(), face));
    headless::RunUntilIdle();
    // A point has 20 twips, so 15 points are 300. The box stays at this size whatever height the
    // caption has.
    EXPECT_TRUE(sameFormat(platform::TextBoxFormat(TextBox()), {face, false, false, 300}));

    // Bold on, then cancel: the next opening with a caption gives the text box the caption's
    // face with bold as this opening left it, while the toggle itself starts off again.
    ClickPopup(BoldClick);
    ClickPopup(CancelClick);
    PutCaption(0, "Autumn", {"Caption Face", 24});
    composition().selectedCaption = 0;
    Open();
    // Bold is true here and the toggle is false just below, so the opening must set the format
    // from the old toggles before it clears them. Swapping those two steps would give a box
    // without bold.
    EXPECT_TRUE(sameFormat(platform::TextBoxFormat(TextBox()), {"Caption Face", true, false, 300}));
    EXPECT_FALSE(editor().boldOn);
    EXPECT_EQ(PopupAt(BoldImage), ColourOf("bold.png"));
}

// The toggles act on the press, unlike the other three buttons, and the release changes nothing
// more. A second click switches the toggle off again.
TEST_F(CaptionEditorTest, ATogglePressReformatsTheTextBoxAtOnceAndItsButtonShowsTheToggle) {
    if (platform::TrueTypeFaces().empty()) GTEST_SKIP() << "no outline face is installed";
    struct Case {
        const char* name;
        Point click, image;
        const char* on;
        const char* off;
        // Pointers to members let one loop check both buttons: toggle names the flag in the
        // editor's state, effect the matching flag in the text box's format.
        bool CaptionEditorState::*toggle;
        bool platform::TextFormat::*effect;
    };
    const Case cases[] = {
        {"bold", BoldClick, BoldImage, "bold_over.png", "bold.png", &CaptionEditorState::boldOn,
         &platform::TextFormat::bold},
        {"italic", ItalicClick, ItalicImage, "italic_over.png", "italic.png", &CaptionEditorState::italicOn,
         &platform::TextFormat::italic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // No caption is selected, so the toggle has to take the face from the list's chosen entry,
        // which is the first.
        const std::string first = platform::ListItem(FontList(), 0);
        platform::TextFormat whilePlaying;
        // The callback runs while the click sound plays and copies the format as it is at that
        // moment. Reading it after the press could not tell whether the format or the sound came
        // first.
        headless::WhilePlayingSound([&] { whilePlaying = platform::TextBoxFormat(TextBox()); });
        const std::size_t soundsBefore = headless::Sounds().size();

        headless::Press(Popup(), c.click.x, c.click.y);
        headless::RunUntilIdle();
        EXPECT_TRUE(editor().*c.toggle);
        EXPECT_EQ(headless::Sounds().size(), soundsBefore + 1);
        EXPECT_TRUE(whilePlaying.*c.effect) << "the text box took the look before the click was heard";
        EXPECT_EQ(whilePlaying.face, first);
        EXPECT_EQ(whilePlaying.sizeTwips, 300);
        EXPECT_EQ(PopupAt(c.image), ColourOf(c.on));
        headless::Release(Popup(), c.click.x, c.click.y);
        headless::RunUntilIdle();
        EXPECT_EQ(PopupAt(c.image), ColourOf(c.on));

        ClickPopup(c.click);
        EXPECT_FALSE(editor().*c.toggle);
        EXPECT_FALSE(platform::TextBoxFormat(TextBox()).*c.effect);
        EXPECT_EQ(PopupAt(c.image), ColourOf(c.off));
        ClickPopup(CancelClick);
        // The callback refers to whilePlaying, which ends with this pass of the loop, so it is
        // removed before then.
        headless::WhilePlayingSound(nullptr);
    }
}

TEST_F(CaptionEditorTest, OkColourAndCancelShowTheirPressedImageBeforeTheClickAndActOnlyOnTheirRelease) {
    struct Case {
        Point click, image;
        const char* pressed;
        const char* normal;
    };
    const Case cases[] = {
        {OkClick, OkImage, "ok_over.png", "ok.png"},
        {ColourClick, ColourImage, "color_over.png", "color.png"},
        {CancelClick, CancelImage, "cancel_over.png", "cancel.png"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        std::uint32_t presented = 0;
        // The pixel is taken from what has been presented to the screen, during the sound. The
        // pressed image must be visible by then, not merely drawn and waiting to be shown.
        headless::WhilePlayingSound([&] { presented = headless::PresentedPixel(Popup(), c.image.x, c.image.y); });
        headless::Press(Popup(), c.click.x, c.click.y);
        headless::RunUntilIdle();
        EXPECT_EQ(presented, ColourOf(c.pressed));
        // Released away from every button: the button comes back and nothing happens.
        headless::Release(Popup(), 10, 10);
        headless::RunUntilIdle();
        EXPECT_EQ(PopupAt(c.image), ColourOf(c.normal));
        EXPECT_TRUE(headless::IsShown(Popup()));
    }
    headless::WhilePlayingSound(nullptr);
    // After three presses released elsewhere there is no caption, no dialog and no closed pop-up,
    // so none of the three buttons acted on its press.
    EXPECT_EQ(composition().captionCount, 0);
    EXPECT_TRUE(headless::Dialogs().empty());
}

TEST_F(CaptionEditorTest, CancelAndACloseRequestHideThePopupAndChangeNothing) {
    PutCaption(0, "Winter", {"", 24});
    composition().selectedCaption = 0;
    platform::InvalidateWindow(Canvas(), platform::Erase::Yes);  // measured as every paint measures it
    headless::RunUntilIdle();
    // The copy is taken after the paint above, because painting writes the measured rectangle into
    // the caption. An earlier copy would differ for a reason that has nothing to do with the
    // editor.
    const std::array<model::TextObject, model::CaptionSlots> before = composition().captions;
    for (bool closeBox : {false, true}) {
        Open();
        // The text box holds something new each time, so an unchanged record shows that it was
        // thrown away.
        platform::SetControlText(TextBox(), "changed");
        if (closeBox) {
            headless::CloseBox(Popup());
            headless::RunUntilIdle();
        } else {
            ClickPopup(CancelClick);
        }
        EXPECT_FALSE(headless::IsShown(Popup()));
        EXPECT_EQ(headless::FindWindow("DRAW_TEXT"), Popup()) << "the pop-up must stay for the next opening";
        EXPECT_EQ(platform::FocusedWindow(), Canvas());
        EXPECT_EQ(std::memcmp(before.data(), composition().captions.data(), sizeof before), 0);
        EXPECT_EQ(composition().captionCount, 1);
    }
}

// The function works on sizes alone, so this needs no fixture or windows. The 20 pixels are added
// to the width before halving and not to the height.
TEST(CaptionPlacement, ANewCaptionIsCentredWithItsTwentyPixelsAndCutTowardZero) {
    struct Case {
        platform::SizeF measured;
        Point origin;
    };
    const Case cases[] = {
        {{101.5f, 30.25f}, {189, 150}},  // (500 - 121.5) / 2 = 189.25, (332 - 30.25) / 2 = 150.875
        {{0, 0}, {240, 166}},            // an empty text: its rectangle is the 20 pixels
        {{601.0f, 340.5f}, {-60, -4}},   // wider and taller than the canvas: -60.5 and -4.25 toward zero
    };
    // The negative case tells cutting toward zero from rounding down, which would give -61 and -5.
    for (const Case& c : cases) {
        EXPECT_EQ(CentredCaptionOrigin({500, 332}, c.measured), c.origin) << c.measured.width;
    }
}

TEST_F(CaptionEditorTest, ANewCaptionIsPlacedByTheMeasurementOfItsTextInItsFont) {
    if (platform::TrueTypeFaces().empty()) GTEST_SKIP() << "no outline face is installed";
    Open();
    headless::TypeIntoControl(TextBox(), "Happy Birthday");
    // Bold is switched on after typing, so the caption must be measured with weight 700; a
    // measurement in the regular weight would generally put it elsewhere.
    ClickPopup(BoldClick);
    ClickPopup(OkClick);
    const model::TextObject& caption = Caption(0);
    EXPECT_EQ(caption.captionFont.lfWeight, 700);

    // The image exists to give the graphics object something to work on. Its size does not limit
    // the measurement, which here is wider than 8 pixels.
    imaging::Image scratch = imaging::Image::Blank(8, 8);
    imaging::Graphics graphics(scratch);
    const platform::SizeF measured =
        graphics.MeasureString("Happy Birthday", imaging::Font::FromLogFont(caption.captionFont));
    // This makes sure a real text was measured; with a width of zero the comparisons below would
    // say little.
    ASSERT_GT(measured.width, 50.0f);
    const Point origin = CentredCaptionOrigin({500, 332}, measured);
    EXPECT_EQ(caption.captionBounds.left, origin.x);
    EXPECT_EQ(caption.captionBounds.top, origin.y);
    // The width is cut to whole pixels before the 20 are added, while the origin comes from the
    // uncut width. A width of 101.5 starts at 189 and ends at 189 + 101 + 20 = 310.
    EXPECT_EQ(caption.captionBounds.right, origin.x + static_cast<int>(measured.width) + 20);
    EXPECT_EQ(caption.captionBounds.bottom, origin.y + static_cast<int>(measured.height));
}

// Two limits apply, one in characters and one in bytes, and whichever is reached first cuts the
// text. A character that would cross the byte limit is dropped whole, so the stored text stays
// valid UTF-8.
TEST_F(CaptionEditorTest, TheTextIsCutAt511CharactersAndAtTheRecordsLastByteOnACharacterBoundary) {
    const auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    // In UTF-8 these take two, three and four bytes, so the cut is tried with each length of
    // multi-byte character.
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", picture = "\xF0\x9F\x96\xBC";
    struct Case {
        const char* what;
        std::string typed;
        std::string stored;
    };
    // 511 characters of two bytes take 1022 bytes and fit. With the euro signs 1 + 340 * 3 = 1021
    // bytes remain, and with the four-byte characters 255 * 4 = 1020.
    const Case cases[] = {
        {"512 characters", std::string(512, 'x'), std::string(511, 'x')},
        {"511 characters of two bytes fit", repeat(e, 511), repeat(e, 511)},
        {"512 characters of two bytes", repeat(e, 512), repeat(e, 511)},
        // 1024 bytes in 342 characters: the 1023rd byte is inside the last euro sign.
        {"three-byte characters at the byte limit", "a" + repeat(euro, 341), "a" + repeat(euro, 340)},
        {"four-byte characters at the byte limit", repeat(picture, 256), repeat(picture, 255)},
    };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The next free slot is filled with a marker before the caption is added, so the bytes
        // behind the closing zero can be recognised as untouched.
        std::memset(Caption(slot).captionText, 'Q', sizeof Caption(slot).captionText);
        // The previous pass left its caption selected; without this the OK would overwrite that
        // one and slot would no longer match.
        composition().selectedCaption = -1;
        Open();
        headless::TypeIntoControl(TextBox(), c.typed);
        ClickPopup(OkClick);
        const model::TextObject& caption = Caption(slot);
        // The search is bounded by the field, so a text without its closing zero gives the full
        // size and fails the assertion below instead of running on into the record.
        const std::size_t length = strnlen(caption.captionText, sizeof caption.captionText);
        EXPECT_EQ(std::string(caption.captionText, length), c.stored);
        ASSERT_LT(length, sizeof caption.captionText);
        // The text ends with its zero; the bytes after it are left as they were.
        if (length + 1 < sizeof caption.captionText) {
            EXPECT_EQ(caption.captionText[length + 1], 'Q');
        }
        ++slot;
    }
    EXPECT_EQ(CaptionTextToStore("short"), "short");
}

TEST_F(CaptionEditorTest, TheTwentySixthCaptionIsRefusedWithAMessageAndNothingChanges) {
    for (int slot = 0; slot < model::CaptionSlots; ++slot) {
        PutCaption(slot, "caption " + std::to_string(slot), {"", 20}, {10, 10 * slot});
    }
    composition().selectedCaption = -1;
    Open();
    headless::TypeIntoControl(TextBox(), "one more");
    // The records are copied with the pop-up open and the text typed, just before OK, so earlier
    // paints that measured the captions do not count as a difference.
    const std::array<model::TextObject, model::CaptionSlots> before = composition().captions;
    headless::ExpectMessageBox(platform::MessageAnswer::Ok);
    ClickPopup(OkClick);

    const std::vector<headless::DialogRecord> boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("25 captions"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].owner, Popup());
    EXPECT_EQ(std::memcmp(before.data(), composition().captions.data(), sizeof before), 0);
    EXPECT_EQ(composition().captionCount, 25);
    EXPECT_EQ(composition().selectedCaption, -1);
    // The pop-up stays open with its text, so what was typed is not lost with the refusal.
    EXPECT_TRUE(headless::IsShown(Popup()));
    EXPECT_EQ(platform::ControlText(TextBox()), "one more");

    // A selected caption can still be rewritten.
    composition().selectedCaption = 3;
    ClickPopup(OkClick);
    EXPECT_STREQ(Caption(3).captionText, "one more");
    EXPECT_FALSE(headless::IsShown(Popup()));
}

}  // namespace
}  // namespace screens

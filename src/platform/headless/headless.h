// The headless backend's test interface. Tests (and command-line tools) run the real window
// system with offscreen windows: they post input at window coordinates, run the queue until
// idle, read pixels back, answer dialogs from a script and look at what the program asked
// of the desktop (sounds, web pages, wallpapers, message boxes, cursors, print jobs).
//
//   headless::Reset();
//   headless::Click(optionsScreen, 350, 120);   // posts press and release; nothing runs yet
//   headless::RunUntilIdle();                    // dispatches them and the paints they cause
//   EXPECT_EQ(headless::ReadRgb(optionsScreen, 340, 115), 0x1F6F78);
//
// A dialog the script did not expect, a read outside a window or a message loop that would
// wait forever are failures: they are recorded and passed to the failure handler, which a
// GoogleTest fixture points at ADD_FAILURE (see headless_gtest.h). Nothing here depends on
// GoogleTest.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/geometry.h"
#include "platform/print.h"
#include "platform/window.h"

namespace platform::headless {

// ----- Session -----

// Destroys every window (without Destroy messages), empties the queue and forgets the
// classes, the focus, the scripts, the records, the scheduled input and the failures; the
// screen goes back to 1280 x 1024 at 96 dpi, the clock to real time, the printer to its
// defaults (with no output file).
void Reset();
void SetScreenSize(Size size);
void SetScreenDpi(double dpiX, double dpiY);  // what ScreenDpiX/Y answer

using FailureHandler = std::function<void(const std::string& failure)>;
// Called for every failure as it happens (besides recording it); empty: record only.
void SetFailureHandler(FailureHandler handler);
const std::vector<std::string>& Failures();

// ----- Time and input that arrives while the program waits -----

// Real (default): waits sleep. Virtual: waits return at once and move Milliseconds() on by
// the time waited, so a 4-second pump takes no time and a scheduled input arrives exactly
// when due.
void UseVirtualClock(bool on);
// Runs `action` (typically posting input) once the program waits for input at least
// `afterMilliseconds` after this call, e.g. the release that ends a hold-to-rotate loop.
void ScheduleInput(std::uint32_t afterMilliseconds, std::function<void()> action);
int PendingScheduledInput();

// ----- Input -----
// Posted at the window's client coordinates; a child window's point is posted on its
// top-level at the child's position, so it reaches whatever window lies there, like a
// user's click. Nothing is dispatched until RunUntilIdle (or the program's own loop).

enum class Button { Left, Right };
void Press(WindowId window, int x, int y, Button button = Button::Left);
void Release(WindowId window, int x, int y, Button button = Button::Left);
void Click(WindowId window, int x, int y, Button button = Button::Left);  // press and release
void Move(WindowId window, int x, int y);
void Wheel(WindowId window, int x, int y, int delta);  // 120 per notch, positive away from the user
// To the focused window, with the Modifier* bits of the keys held with it.
void KeyDown(int virtualKey, bool autoRepeat = false, unsigned modifiers = ModifierNone);
void KeyUp(int virtualKey, unsigned modifiers = ModifierNone);
void Key(int virtualKey, unsigned modifiers = ModifierNone);  // down and up
void CloseBox(WindowId topLevel);                             // the user asked to close the window
// Files dragged from a file manager and dropped at that point of the window.
void DropFiles(WindowId window, int x, int y, std::vector<std::string> files);
Rect Maximize(WindowId topLevel);  // the user asked to maximise; returns the window's rect after

// ----- Running -----

// Dispatches every queued message and every paint they cause until nothing is left. Stops
// early when the program's quit request comes up (then QuitCode() has it). Scheduled input
// is not waited for.
void RunUntilIdle();
std::optional<int> QuitCode();  // the exit code of the quit request RunUntilIdle took

// ----- Windows -----

WindowId FindWindow(const std::string& className);  // the first existing one, NoWindow if none
std::vector<WindowId> WindowsOfClass(const std::string& className);
bool IsShown(WindowId window);                      // visible, and every ancestor up to its top-level
std::vector<WindowId> ControlsOf(WindowId parent);  // in creation order

// ----- Pixels -----

// 0x00BBGGRR program colour as 0xRRGGBB, for comparing with the reads below.
constexpr std::uint32_t Rgb(Colour colour) {
    return (static_cast<std::uint32_t>(RedOf(colour)) << 16) | (static_cast<std::uint32_t>(GreenOf(colour)) << 8) |
           static_cast<std::uint32_t>(BlueOf(colour));
}
// From the window's own backing store: straight (not premultiplied) 0xAARRGGBB, or 0xRRGGBB.
std::uint32_t ReadPixel(WindowId window, int x, int y);
std::uint32_t ReadRgb(WindowId window, int x, int y);
// The top-level's picture as its backing store and those of its shown children make it
// now (0xRRGGBB), and as it was when last presented (what is surely on screen).
std::uint32_t ScreenPixel(WindowId topLevel, int x, int y);
// Every ScreenPixel of the top-level at once, row after row, for saving the whole picture.
std::vector<std::uint32_t> ScreenPicture(WindowId topLevel);
std::uint32_t PresentedPixel(WindowId topLevel, int x, int y);
int PresentCount(WindowId topLevel);

// ----- Controls, as a user works them -----

// Types at the end of the text; a number box drops everything but the digits 0-9.
void TypeIntoControl(WindowId control, const std::string& text);
// Selects the item and posts the list's Command to its parent, like a click on it.
void ChooseListItem(WindowId list, int index);

// ----- Dialogs -----
// Every dialog takes the next expected answer; the kinds must match in order. An unexpected
// dialog is a failure and is cancelled (a message box answers OK, or No for Yes/No).

inline constexpr std::nullopt_t Cancel = std::nullopt;
void ExpectOpenFile(std::optional<std::string> chosen);
void ExpectSaveFile(std::optional<std::string> chosen);
void ExpectFolder(std::optional<std::string> chosen);
// The user may also edit the custom colours, which the caller then keeps.
void ExpectColour(std::optional<Colour> chosen,
                  std::optional<std::array<Colour, 16>> editedCustomColours = std::nullopt);
// `whileShown` runs while the box is up, before it answers, e.g. to read PresentedPixel of
// what the program drew behind it.
void ExpectMessageBox(MessageAnswer answer, std::function<void()> whileShown = {});
void ExpectPrintDialog(bool confirm, std::string chosenSettings = "headless printer");
// The texts the user types into the measurement dialog, or Cancel; or what `typing` gives
// while the dialog is up (after the page it asks about has been printed).
void ExpectMeasurements(std::optional<PageMeasurements> typed);
void ExpectMeasurements(std::function<std::optional<PageMeasurements>()> typing);
int UnansweredDialogs();  // expected dialogs that were not shown (yet)

enum class DialogKind { OpenFile, SaveFile, Folder, Colour, MessageBox, Print, Measurements };
struct DialogRecord {
    DialogKind kind = DialogKind::MessageBox;
    WindowId owner = NoWindow;
    std::string title;  // file and folder dialogs; a message box's caption
    std::string text;   // message box
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    std::vector<FileFilter> filters;         // file dialogs
    std::string initialFolder;               // open-file dialog
    std::string defaultExtension;            // save-file dialog
    Colour initialColour = ColourBlack;      // colour dialog
    std::array<Colour, 16> customColours{};  // colour dialog, as handed in
    PrintSettings keptSettings;              // print dialog, as handed in
    std::string instructions;                // measurement dialog
    PageMeasurements initialMeasurements;    // measurement dialog, as it opened
    bool expected = true;                    // false: it failed the test
};
const std::vector<DialogRecord>& Dialogs();  // every dialog shown, in order
std::vector<DialogRecord> MessageBoxes();    // the message boxes among them

// ----- What the program asked of the desktop -----

struct SoundRecord {
    std::size_t bytes = 0;
    int presentsBefore = 0;  // presents of all windows before it started, to order it against drawing
};
const std::vector<SoundRecord>& Sounds();
// Runs while each sound "plays", e.g. to read PresentedPixel at that moment.
void WhilePlayingSound(std::function<void()> probe);

// How often BringToFront asked for this top-level to come to the front.
int RaiseCount(WindowId topLevel);

const std::vector<std::string>& PagesOpened();
void FailOpenWebPage(std::string reason);  // later OpenWebPage calls fail with it; "" succeeds again
const std::vector<std::string>& WallpapersSet();

// Cursors: ids from StockCursor and LoadAnimatedCursor.
CursorId OverrideCursor();                           // 0: none
const std::vector<CursorId>& CursorOverrides();      // every SetOverrideCursor argument, in order
CursorId CursorOver(WindowId window, int x, int y);  // the override, else the class cursor under that point
std::string AnimatedCursorFile(CursorId cursor);     // "" for stock cursors

// ----- The printer -----

struct PrinterSetup {
    std::string outputPath;  // the PDF written by PrintOnePage; empty: printing fails
    double dpiX = 600;
    double dpiY = 600;
    double paperWidthInches = 8.5;  // portrait; landscape turns the paper and its margins
    double paperHeightInches = 11;
    double marginLeftInches = 0.25;
    double marginTopInches = 0.25;
    double marginRightInches = 0.25;
    double marginBottomInches = 0.25;
    // A printer that misplaces what it prints, as real ones do: everything lands this much
    // further right and down and stretched by these factors about the paper's top-left
    // corner, while the page reports its measures as if it printed true.
    double shiftRightInches = 0;
    double shiftDownInches = 0;
    double stretchAcross = 1;
    double stretchDown = 1;
};
void SetPrinter(const PrinterSetup& setup);

struct PrintJob {
    std::string documentName;
    PageOrientation orientation = PageOrientation::Portrait;
    PrintSettings settings;  // as handed to PrintOnePage
    PrinterPage page;        // as handed to drawPage (its context is gone)
    std::string outputPath;
    bool written = false;
};
const std::vector<PrintJob>& PrintJobs();

}  // namespace platform::headless

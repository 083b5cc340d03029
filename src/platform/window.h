// Windows, messages and painting: the program's window system.
// Screens are windows of registered classes, each with one window procedure that receives
// typed messages from a single queue. Every window has a backing store of its client size;
// paint messages and device contexts draw into it, and a device context shows what was
// drawn on screen when it is presented or released. Paint messages are delivered only when
// no other message waits, one per window however often it was invalidated.
// Two backends implement this: the GTK one (the program) and the headless one (tests, tools).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform {

using WindowId = int;
constexpr WindowId NoWindow = 0;

enum class MessageKind {
    Create,  // sent once, from CreateWindow, before it returns
    Paint,   // the window needs painting; the procedure calls BeginPaint
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MouseMove,
    MouseWheel,
    KeyDown,
    KeyUp,
    Command,  // a control of this window changed (a list's selection); commandId says which
    Close,    // the user asked to close a top-level window; default handling destroys it
    Destroy,
    GetMinMaxInfo,  // a maximise was asked for; the procedure may fill minMax
    DropFiles,      // files were dropped at `point`; default handling passes it on to a child's parent
    OpenFiles,      // another start of the program handed these files over (none: it asked for the front)
    Quit,           // posted by PostQuitMessage; GetMessage returns false for it
};

// Virtual-key codes of the keys the program reacts to.
constexpr int KeyBackspace = 0x08;
constexpr int KeyReturn = 0x0D;
constexpr int KeyEscape = 0x1B;
constexpr int KeySpace = 0x20;
constexpr int KeyDelete = 0x2E;

// The modifier keys held with a key, as bits of Message::modifiers.
constexpr unsigned ModifierNone = 0;
constexpr unsigned ModifierShift = 1;
constexpr unsigned ModifierControl = 2;

// Sizes here are outer sizes, frame included, as a window procedure reckons them: an
// Overlapped window's outer size is its client size plus OverlappedFrameExtra (a one-pixel
// border on each side, a 26-pixel caption and a one-pixel border below it).
struct MinMaxInfo {
    Size maximizedSize;       // the outer size a maximised window takes
    Point maximizedPosition;  // where a maximised window's top-left corner goes, screen pixels
};
constexpr Size OverlappedFrameExtra{2, 27};

struct Message {
    WindowId window = NoWindow;
    MessageKind kind = MessageKind::Paint;
    Point point;                   // mouse messages: position in the window's client pixels
    int wheelDelta = 0;            // MouseWheel: signed, 120 per notch
    int key = 0;                   // KeyDown, KeyUp: virtual-key code
    bool autoRepeat = false;       // KeyDown: the key was already down (auto-repeat)
    unsigned modifiers = 0;        // KeyDown, KeyUp: Modifier* bits held with the key
    int commandId = 0;             // Command: the control id of the sender
    MinMaxInfo* minMax = nullptr;  // GetMinMaxInfo: to be filled by the procedure
    int exitCode = 0;              // Quit
    // DropFiles, OpenFiles: absolute paths, in the order given; a dropped address that names
    // no local file comes as it stands, so that its refusal names it.
    std::vector<std::string> files;
};

// What a window procedure did with a message. Default asks for the default handling:
// a Paint is then validated (erased when asked), a Close destroys the window.
enum class Handling { Handled, Default };

using WindowProcedure = std::function<Handling(const Message&)>;

enum class CursorKind { Arrow, Hand, Busy };

struct WindowClass {
    std::string name;  // e.g. "FRAME_MAIN"
    WindowProcedure procedure;
    CursorKind cursor = CursorKind::Arrow;
    Colour background = ColourBlack;  // erasing fills the backing store with this colour
};

enum class WindowStyle {
    Overlapped,  // a top-level window with a title bar and close box; not resizable
    FullScreen,  // a top-level window covering the screen; the 800 x 600 client is scaled to fit
    Popup,       // a top-level window without decoration (the text pop-up)
    Child,       // a child window inside its parent's client area
};

enum class StackOrder { Normal, TopMost };

struct WindowSpec {
    std::string className;
    std::string title;
    WindowStyle style = WindowStyle::Child;
    WindowId parent = NoWindow;  // Child: the parent; Popup: the owner (may be none)
    Rect rect;                   // Child: in the parent's client pixels; top-level: screen pixels of the client area
    bool visible = false;
    StackOrder order = StackOrder::Normal;
};

// A class must be registered before a window of it is created. Re-registering a name replaces it.
void RegisterWindowClass(WindowClass windowClass);

// Creates the window, sends it Create, and returns its id (NoWindow for an unknown class).
WindowId CreateWindow(const WindowSpec& request);
void DestroyWindow(WindowId window);  // sends Destroy; children go with it

void ShowWindow(WindowId window);
void HideWindow(WindowId window);
bool IsWindowVisible(WindowId window);  // its own flag, not its parents'

// Moves and sizes the window (child: parent client pixels; top-level: screen pixels) and
// invalidates it with erasing. The backing store takes the new size.
void MoveWindow(WindowId window, Rect rect);
Rect WindowRect(WindowId window);
Size ClientSize(WindowId window);
std::string WindowTitle(WindowId window);
std::string WindowClassName(WindowId window);
WindowId ParentWindow(WindowId window);

enum class Erase { No, Yes };
void InvalidateWindow(WindowId window, Erase erase);
// Paints the window now, as its Paint message would later, when it is owed a paint and is
// shown: for a picture that must be on screen before the handler at work goes on.
void UpdateWindow(WindowId window);

// Brings the window's top-level in front of the desktop's other windows and asks for the
// keyboard focus for it (the desktop may only draw attention to it instead).
void BringToFront(WindowId window);

// Keyboard messages go to the focused window.
void SetFocus(WindowId window);
WindowId FocusedWindow();

Size ScreenSize();

// Cursors: the class cursor shows over a window unless an override is set.
using CursorId = int;
CursorId StockCursor(CursorKind kind);
// An animated cursor file (RIFF ACON); the stock busy cursor when the file is missing or unreadable,
// or is not a regular file of at most MaximumCursorFileBytes.
constexpr std::uint64_t MaximumCursorFileBytes = std::uint64_t{16} << 20;
CursorId LoadAnimatedCursor(const std::string& path);
// Makes the cursor the override for every window of the program; returns the previous override
// (0 = none, so class cursors show). SetOverrideCursor(0) removes the override.
CursorId SetOverrideCursor(CursorId cursor);

// ----- Messages -----

// Waits for the next message of any window. Paint messages come only when nothing else waits.
// Returns false when the message is Quit.
bool GetMessage(Message& message);
// Takes the next message without waiting; false when there is none.
bool PeekMessage(Message& message);
// Calls the window's procedure and applies the default handling it asks for.
void DispatchMessage(const Message& message);
// Calls the window's procedure at once (like sending), with default handling.
void SendMessage(const Message& message);
void PostMessage(const Message& message);
void PostQuitMessage(int exitCode);

// Milliseconds from an arbitrary start; wraps around like a 32-bit counter.
std::uint32_t Milliseconds();

// For the given time, dispatches every message of every window as it arrives; returns once
// at least that many milliseconds have passed. Waits for input with a timeout in between,
// so it does not spin. Window procedures run nested inside it.
void PumpMessagesFor(std::uint32_t milliseconds);
// Pumps messages as PumpMessagesFor does until the display shows the window's top-level, then
// puts what was drawn into it on screen; returns after `longestMilliseconds` at most. A window
// shown for the first time is drawn into at once, but reaches the screen only once the
// display has mapped it, which needs the message loop.
void PumpMessagesUntilOnScreen(WindowId window, std::uint32_t longestMilliseconds);

// ----- Drawing -----

// Premultiplied 32-bit ARGB pixels in the machine's byte order, rows of `stride` bytes.
struct PixelBuffer {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A drawing target on a window's backing store. Made by BeginPaint inside a Paint message
// or by GetWindowContext at any time ("drawing straight onto the window"). What is drawn
// is on screen when Present() returns or the context is released; BeginPaint's context also
// marks the window painted when it is released. A context told which areas it draws in
// (ShowOnly) puts only those on screen, which spares copying the whole window for a small
// change; whatever it draws outside them waits for the window's next whole present.
class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(DeviceContext&& other) noexcept;
    DeviceContext& operator=(DeviceContext&& other) noexcept;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    ~DeviceContext();

    bool Valid() const { return window_ != NoWindow; }
    WindowId Window() const { return window_; }
    PixelBuffer Pixels() const;
    void Present();
    // Adds an area, in the window's client pixels, to those this context shows.
    void ShowOnly(Rect area);

private:
    friend DeviceContext BeginPaint(WindowId window);
    friend DeviceContext GetWindowContext(WindowId window);
    DeviceContext(WindowId window, bool paintSession) : window_(window), paintSession_(paintSession) {}
    void Release();

    WindowId window_ = NoWindow;
    bool paintSession_ = false;
    std::vector<Rect> shown_;  // empty: the whole window
};

// Starts painting: erases the backing store with the class background first when the
// invalidation asked for it. The window counts as painted once the context is released.
DeviceContext BeginPaint(WindowId window);
DeviceContext GetWindowContext(WindowId window);

}  // namespace platform

// Inside the platform layer: the seam between the shared window system (window_system.cpp,
// backend-neutral: classes, windows, the queue, paint coalescing, backing stores, input
// routing, focus) and a backend (GTK or headless) that puts top-level windows on a screen,
// turns real or injected input into messages, and hosts the native controls.
// Nothing outside src/platform includes this header.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/window.h"

namespace platform::core {

// What the window system knows of one window.
struct WindowInfo {
    WindowId id = NoWindow;
    std::string className;  // "" for controls
    std::string title;
    WindowStyle style = WindowStyle::Child;
    StackOrder order = StackOrder::Normal;
    WindowId parent = NoWindow;    // Child and controls: the parent; Popup: the owner
    WindowId topLevel = NoWindow;  // the top-level window it lies in (itself for a top-level)
    Rect rect;                     // as given to CreateWindow / MoveWindow
    Rect rectInTopLevel;           // its client area in its top-level's client pixels
    bool visible = false;          // its own flag
    bool shown = false;            // visible, and every ancestor up to the top-level visible
    bool isControl = false;
    ControlSpec control;                    // valid when isControl
    CursorKind cursor = CursorKind::Arrow;  // the class cursor
};

bool Exists(WindowId window);
WindowInfo Info(WindowId window);
std::vector<WindowId> TopLevelWindows();            // in creation order
std::vector<WindowId> ChildrenOf(WindowId window);  // in creation order (later ones lie on top)

// Input from the backend, in the top-level's client pixels. Mouse input goes to the
// deepest shown child window under the point (controls excluded: the backend handles
// those itself); keys go to the focused window. Each becomes a queued message.
void PostMouseInput(WindowId topLevel, MessageKind kind, Point point, int wheelDelta = 0);
// Files dropped on the top-level at that point: a DropFiles message for the window there.
void PostDropInput(WindowId topLevel, Point point, std::vector<std::string> files);
void PostKeyInput(MessageKind kind, int virtualKey, bool autoRepeat, unsigned modifiers = ModifierNone);
void PostCommand(WindowId parent, int controlId);
// The user asked to close a top-level window (close box, Alt+F4).
void PostCloseRequest(WindowId topLevel);
// The user asked to maximise: the procedure's GetMinMaxInfo answer decides the new rect.
Rect HandleMaximizeRequest(WindowId topLevel);

// The window under a point of a top-level (deepest shown non-control child), and its cursor.
WindowId WindowAt(WindowId topLevel, Point point);

// Draws the top-level's backing store and those of its shown children, in z-order, into
// `target`, which has the top-level's client size; only inside `clip` when one is given.
void Composite(WindowId topLevel, PixelBuffer target, std::optional<Rect> clip = std::nullopt);
// The window's own backing store (empty for an unknown window); valid until it is moved,
// sized or destroyed. Reading it presents nothing.
PixelBuffer BackingStore(WindowId window);

// For the headless backend's tests. Forgets every window without sending Destroy (the
// procedures of a finished test may capture what no longer exists), the queue, the quit
// request, the focus and the classes; each window is reported to host::WindowDestroyed.
void ResetWindowSystem();
// Moves Milliseconds() forward by that much (the headless backend's virtual clock).
void AdvanceClock(std::uint32_t milliseconds);

}  // namespace platform::core

namespace platform::host {

// Implemented by each backend; called by the window system.

// A window was created, shown, hidden, moved or retitled, or one of its ancestors was
// shown or hidden: the backend brings its own objects in line with core::Info.
void WindowChanged(WindowId window);
void WindowDestroyed(WindowId window);
// A control was created (core::Info(control).control says what kind).
void ControlCreated(WindowId control);
// What was drawn into a window of this top-level must be on screen when this returns: all of
// it, or only what lies in `areas` (in the top-level's client pixels) when some are named.
void Present(WindowId topLevel, const std::vector<Rect>& areas = {});
// Whether the display shows this top-level: it has been mapped there, so that Present puts
// what was drawn on screen. False for a moment after a first showing.
bool OnScreen(WindowId topLevel);
// Blocks until input may have been posted, or until timeoutMilliseconds passed (-1: no limit).
void WaitForInput(int timeoutMilliseconds);
// The focus moved to this window (NoWindow: none).
void FocusChanged(WindowId window);
// BringToFront of a window of this top-level.
void Raise(WindowId topLevel);
// While waiting for input, calls `onReadable` whenever the descriptor has data or a
// connection waiting (from inside WaitForInput, so it must post messages, not handle them),
// until StopWatching. One callback per descriptor.
void WatchReadable(int descriptor, std::function<void()> onReadable);
void StopWatching(int descriptor);
Size ScreenSize();

}  // namespace platform::host

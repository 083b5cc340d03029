// Inside the GTK backend: what its files share. One GtkWindow stands for each top-level
// window of the window system; it holds a drawing area that shows the composited backing
// stores and, laid over it, the native controls. Full-screen windows show their fixed-size
// client scaled to fit, so positions pass through a ViewTransform both ways.
// Nothing outside src/platform/gtk includes this header.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/window.h"

namespace platform::gtk {

// Opens the display on first use; without one the program cannot run, so it says so on
// standard error and exits with status 1.
void EnsureGtk();

// How a top-level's client pixels lie on its GtkWindow: screen = offset + client * scale.
struct ViewTransform {
    double scale = 1.0;
    double offsetX = 0;
    double offsetY = 0;
};

// The GtkWindow of the top-level the window lies in; nullptr when it has none (yet).
GtkWindow* TopLevelGtkWindow(WindowId window);
// The overlay of a top-level's GtkWindow, created on demand; controls are added to it.
GtkOverlay* TopLevelOverlay(WindowId topLevel);
ViewTransform TopLevelView(WindowId topLevel);
// The GdkWindow that shows a top-level's picture, for setting cursors on (nullptr: none).
GdkWindow* TopLevelCursorWindow(WindowId topLevel);
std::vector<WindowId> HostedTopLevels();

// Native controls (gtk_controls.cpp).
void EnsureNativeControl(WindowId control);
void SyncNativeControl(WindowId control);
void SyncNativeControlsOf(WindowId topLevel);  // after a window of that top-level changed
void DestroyNativeControl(WindowId control);
bool IsNativeControl(WindowId window);
void FocusNativeControl(WindowId control);
bool IsInsideNativeControl(GtkWidget* widget);
// Allocation of a control inside its top-level's overlay, in GtkWindow pixels.
bool NativeControlAllocation(GtkWidget* widget, GdkRectangle& allocation);

// The program's virtual-key code of a key event (0 for keys it has no code for).
int VirtualKeyOf(const GdkEventKey* event);

// Cursors (gtk_cursors.cpp): the cursor to show over a point of a top-level.
void UpdatePointerCursor(WindowId topLevel, Point clientPoint);
void ForgetCursorWindow(WindowId topLevel);

// GTK shows only valid UTF-8; stray bytes (from older files) become replacement characters.
std::string ValidUtf8(const std::string& text);

// Lets GTK finish what a closed dialog left behind (its window going, the program's
// windows redrawn under it). Safe here: the backend's handlers post messages and call no
// window procedure (but for a maximise request, which asks one synchronously).
void SettleAfterDialog();

// Dialogs' parent: the GtkWindow of the owner's top-level, or of a shown top-level when
// the owner is none.
GtkWindow* DialogParent(WindowId owner);

}  // namespace platform::gtk

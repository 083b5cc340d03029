// Printing one page through the system. The print dialog returns settings that the caller
// keeps between prints and hands back next time; PrintOnePage then prints with them in the
// given orientation, calling the caller back once to draw the page. The caller may record the
// orientation it forced in the kept settings, so that the next dialog opens showing it. The page's drawing
// context is in device pixels with (0, 0) at the printable area's top-left corner.
// The GTK backend prints through the system's print service (and to PDF); the headless
// backend writes a PDF at a configurable resolution, paper and margin.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/window.h"

namespace platform {

enum class PageOrientation { Portrait, Landscape };

// What the dialog chose: the printer and its settings, in the backend's own serialised form.
struct PrintSettings {
    bool present = false;
    std::string serialized;
    // The orientation the caller printed in, over the one in `serialized`: the next dialog
    // shows it. None until the caller sets it; a confirmed dialog clears it, since its
    // choice is then in `serialized`.
    std::optional<PageOrientation> orientation;
};

// The backend's drawing context for the page (a cairo context); only the imaging layer
// looks inside it.
struct NativeDrawingContext;

struct PrinterPage {
    NativeDrawingContext* context = nullptr;  // one unit = one device pixel
    double dpiX = 600;
    double dpiY = 600;
    int offsetX = 0;         // printable area's distance from the paper's left edge, device pixels
    int offsetY = 0;         // ... from the top edge
    int physicalWidth = 0;   // paper width, device pixels
    int physicalHeight = 0;  // paper height, device pixels
};

// Shows the dialog preloaded with `kept` (when present); on confirmation stores the choice
// in `kept` and returns true.
bool ShowPrintDialog(WindowId owner, PrintSettings& kept);

// Prints one page with `settings` forced to `orientation`. `drawPage` is called once.
Result<void> PrintOnePage(const PrintSettings& settings, PageOrientation orientation, const std::string& documentName,
                          const std::function<void(PrinterPage& page)>& drawPage);

// The screen's resolution in dots per inch, as printing scales screen-pixel offsets by it.
double ScreenDpiX();
double ScreenDpiY();

}  // namespace platform

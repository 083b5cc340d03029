// The options screen (window class OPTIONS): full-screen or windowed mode, the JPEG quality
// of saved creations, the grow and rotation steps, the default photo folder, the four print
// calibration boxes, and the maker's home, updates and support pages. Each choice is written
// to the settings at once and to the program-wide copy the rest of the program reads; the
// calibration boxes are stored when the user leaves by Back, or at once when the guided
// calibration of "Print a test page" works them out. A setting that cannot be stored
// is explained in a message box. The main menu fills the boxes and shows this screen.
#pragma once

#include "platform/window.h"
#include "ui/screen.h"

namespace screens {

platform::Handling OptionsProcedure(const platform::Message& message);

// The screen's background and button table, as the procedure paints and tests them (for
// the checks of the skin against the screens).
const ui::ScreenLayout& OptionsLayout();

// What Back does before it leaves: the four calibration boxes are stored as the numbers they
// begin with; a failure to store them is explained.
void StoreNumberBoxes();

}  // namespace screens

// The window procedures of the program's screens, for registering the window classes: the
// main menu, the frame and project browsers, the options screen, the workspace with its canvas
// and the caption editor's pop-up. The background window's procedure is the program's own
// (start-up sets it).
#pragma once

#include "ui/screen_windows.h"

namespace screens {

ui::ClassProcedures ScreenProcedures();

}  // namespace screens

/*
 * Gathers the screens' window procedures into one record, so that registering the window classes
 * needs this single call.
 */
#include "screens/screen_procedures.h"

#include "screens/canvas_interaction.h"
#include "screens/caption_editor.h"
#include "screens/frame_browser.h"
#include "screens/main_menu.h"
#include "screens/options_screen.h"
#include "screens/project_browser.h"
#include "screens/workspace.h"

namespace screens {

// Fields not assigned here keep what ui::ClassProcedures gives them by default, so a new screen's
// procedure needs its own line.
ui::ClassProcedures ScreenProcedures() {
    ui::ClassProcedures procedures;
    procedures.mainMenu = MainMenuProcedure;
    procedures.frameBrowser = FrameBrowserProcedure;
    procedures.options = OptionsProcedure;
    procedures.projectBrowser = ProjectBrowserProcedure;
    procedures.workspace = WorkspaceProcedure;
    procedures.canvas = CanvasProcedure;
    procedures.textPopup = CaptionEditorProcedure;
    return procedures;
}

}  // namespace screens

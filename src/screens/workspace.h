// The workspace screen (window class FRAME_WORK): where a creation is edited. Eight format
// buttons across the top; matte, caption, flip and rotate down the left; grow, shrink, load
// photo, load frame and the previous and next frame down the right; the five outputs under
// the canvas and Back. Clicks, the wheel and a few keys become operations on the
// composition; the photo and matte dialogs open from here; load frame and Back save the
// project first. Mouse work on the canvas itself is the canvas's (canvas_interaction.h).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "imaging/image.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "ui/screen.h"

namespace screens {

struct WorkspaceState {
    bool rotateHeld = false;                               // a rotate button is held: the turning loop runs
    std::array<platform::Colour, 16> matteCustomColors{};  // the matte dialog's own colours, kept between openings
    bool photoFolderPending = true;                        // the next photo dialog starts in "PhotoPath"
};
WorkspaceState& TheWorkspaceState();

// Paint, left and right button down and up, the wheel, key down and key up, and files
// dropped on it (the first is loaded as the load photo button would load it); everything
// else gets the default handling.
platform::Handling WorkspaceProcedure(const platform::Message& message);

// The screen's background and button table, as the procedure paints and tests them.
const ui::ScreenLayout& WorkspaceLayout();

struct ChosenPhoto {
    imaging::Image image;
    std::string path;
};
// The photo dialog ("Select a photo to frame"), then the chosen file decoded. The first
// opening starts in the "PhotoPath" folder (the user's pictures folder without one). Nothing
// when the user cancels; a file that does not decode is explained in a message naming it and
// gives nothing.
std::optional<ChosenPhoto> OpenPhotoDialog();

// A photo file chosen some other way (dropped, given on the command line, handed over by
// another start), refused as the dialog's choice would be: a path longer than a project keeps
// or a file that does not decode is explained in a message naming it and gives nothing.
std::optional<ChosenPhoto> LoadPhotoFile(const std::string& path);

// Makes the chosen photo the creation's, placed afresh, and repaints the canvas; a path longer
// than a project keeps is refused with a message and changes nothing. True when it was taken.
bool TakeChosenPhoto(ChosenPhoto photo);

}  // namespace screens

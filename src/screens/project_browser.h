// The project browser screen (window class PROJECT_BROWSE): the saved projects of the install
// folder's "MyFrames", shown by their pictures six to a page, with previous and next page
// buttons and Back. A left click on a picture reopens its project in the workspace; a right
// click deletes the project's two files after a Yes/No question. A project is known here only
// by its picture "frame_%.5d.jpg"; its project file is the same name with "qlp".
//
// A picture whose project cannot be opened is explained in a message and the browser stays,
// with the project numbers as they were: the workspace never shows the creation it held under
// another project's number, where its next save would overwrite that project.
#pragma once

#include <span>
#include <string>

#include "platform/window.h"

namespace screens {

// Lists the pictures of "MyFrames" afresh and shows the first page without a marker: every
// file ending in ".jpg" (letters in any case) whose name does not begin with "." and is at
// most 29 bytes long, in name order (letters compared without regard to case, so by project
// number), the first 10000 of them. No folder lists nothing. The main menu calls it when it
// opens the screen; a deletion calls it again.
void ListProjects();

// The picture names listed, in order.
std::span<const std::string> ListedProjects();

// Paint, left button down and up, right button down; everything else gets the default
// handling.
platform::Handling ProjectBrowserProcedure(const platform::Message& message);

}  // namespace screens

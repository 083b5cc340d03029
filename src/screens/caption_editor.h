// The caption editor: the "Text Object" pop-up (window class DRAW_TEXT) in which captions are
// written. A text box for the caption, the installed outline faces in a sorted list, bold and
// italic toggles, the text colour dialog, OK and cancel. The workspace's edit text button opens
// it; it is not modal, so the workspace and the canvas go on working while it shows, and OK
// acts on the selection of that moment: with no caption selected it adds one in the middle of
// the canvas, else it rewrites the selected one in place. A 26th caption is refused with a
// message and nothing changes. The text box always shows the text in black at 15 points in the
// chosen face; the caption's own size and colour show only on the canvas.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/font.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "ui/screen.h"

namespace screens {

// The editor's state, program-wide. The text colour and the dialog's custom colours last for
// the whole run; the toggles are switched off and the size is taken again at every opening.
struct CaptionEditorState {
    std::int32_t pendingFontSize = 0;                     // lfHeight for the next OK; 0: none taken (24 then)
    platform::Colour pendingTextColor = 0;                // 0x00BBGGRR; changed only by the colour dialog
    bool boldOn = false;                                  // the bold toggle
    bool italicOn = false;                                // the italic toggle
    imaging::LogFontA stagingFont;                        // built at OK and copied into the caption
    std::array<platform::Colour, 16> textCustomColors{};  // the colour dialog's own colours
};
CaptionEditorState& TheCaptionEditorState();

// The edit text button: takes the selected caption's size, face and text (none selected: no
// size and an empty text), shows the pop-up with both toggles off and the face list filled
// afresh, its entry for the caption's face chosen (or the first). The text box is given the
// caption's face, with the toggles as the last opening left them, only when the caption has
// one; choosing the list's entry here does not change the text box.
void OpenCaptionEditor();

// OK: builds the caption's font from the toggles, the size taken at opening and the list's
// entry; creates the caption in slot captionCount (centred on the canvas and selected) or
// rewrites the selected one (which keeps its place); stores the text box's text, cut to what
// a caption holds, in the colour pendingTextColor; hides the pop-up and repaints the canvas.
// With no selection and all 25 slots used, a message says so and nothing changes.
void CommitCaption();

// Paint, command notifications (any of them makes the text box take the list's current face),
// left button down and up; a close request hides the pop-up like cancel. Everything else gets
// the default handling.
platform::Handling CaptionEditorProcedure(const platform::Message& message);

// The pop-up's background and button table, as the procedure paints and tests them.
const ui::ScreenLayout& CaptionEditorLayout();

// Where a new caption goes so that its rectangle (the measured text and 20 pixels) is centred
// on a canvas of that size: each coordinate computed in float and cut toward zero.
platform::Point CentredCaptionOrigin(platform::Size canvas, platform::SizeF measured);

// What a caption record keeps of an edited text: at most 511 characters, and no more bytes
// than fit before the record's terminating zero, never ending inside a character.
std::string CaptionTextToStore(std::string_view edited);

}  // namespace screens

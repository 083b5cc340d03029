// Standard controls placed at pixel positions inside the program's own windows: number
// boxes (digits only, centred text), a sorted list (the font list) and a multi-line text box
// (the caption editor). Controls are windows too: they move, show and hide with their parent.
// A user's change of a list's selection posts a Command message to the parent with the
// list's control id; selecting from the program sends nothing.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "platform/window.h"

namespace platform {

enum class ControlKind {
    NumberBox,   // one line, centred, accepts only the digits 0-9 from the keyboard
    SortedList,  // a list that keeps its items sorted and reports selection changes
    TextBox,     // multi-line plain text with one character format for all of it
};

struct ControlSpec {
    ControlKind kind = ControlKind::NumberBox;
    WindowId parent = NoWindow;
    Rect rect;          // in the parent's client pixels
    int controlId = 0;  // carried by the Command messages the control sends
};

WindowId CreateControl(const ControlSpec& request);

// Number boxes and text boxes.
void SetControlText(WindowId control, const std::string& text);
std::string ControlText(WindowId control);

// Sorted lists. Items are kept in the order a person reads a list of names: the 26 ASCII
// letters compare without case ("arial" before "Bitstream"), other bytes by value; items
// equal but for case keep their byte order.
void ClearList(WindowId list);
void AddListItem(WindowId list, const std::string& item);
int ListItemCount(WindowId list);
std::string ListItem(WindowId list, int index);
// The first item that begins with the prefix (ASCII case ignored), or -1.
int FindListItem(WindowId list, const std::string& prefix);
void SelectListItem(WindowId list, int index);  // -1 selects none; sends no Command
int SelectedListItem(WindowId list);            // -1 when none

// Text boxes: the look of all the text.
struct TextFormat {
    std::string face;  // font family; empty keeps the current one
    bool bold = false;
    bool italic = false;
    int sizeTwips = 300;  // 1/20 point
};
void SetTextBoxFormat(WindowId textBox, const TextFormat& format);
TextFormat TextBoxFormat(WindowId textBox);

}  // namespace platform

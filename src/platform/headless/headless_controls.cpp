// Headless controls: number boxes, sorted lists and text boxes whose state lives in memory,
// worked by tests as a user would (typing, choosing a list item).
#include <algorithm>

#include "platform/headless/headless_state.h"
#include "platform/host.h"
#include "platform/text.h"

namespace platform {

using headless::detail::ControlState;
using headless::detail::GetState;

namespace {

// The pointer leads into the session's control map, so use it only while that entry exists.
// ControlCreated adds the entry and WindowDestroyed erases it; an id without one gives null.
ControlState* FindControl(WindowId control) {
    auto& controls = GetState().controls;
    auto found = controls.find(control);
    return found == controls.end() ? nullptr : &found->second;
}

// Checks the kind as well as the id, so that a list function called on a text box gets null and
// gives its neutral answer (nothing done, 0, -1 or an empty string).
ControlState* FindOfKind(WindowId control, ControlKind kind) {
    ControlState* state = FindControl(control);
    return state && state->kind == kind ? state : nullptr;
}

bool HoldsText(const ControlState& state) { return state.kind != ControlKind::SortedList; }

}  // namespace

// Replaces the text as it stands, even in a number box: the digit filter belongs to
// TypeIntoControl, so "12a" set here stays "12a".
void SetControlText(WindowId control, const std::string& text) {
    if (ControlState* state = FindControl(control); state && HoldsText(*state)) state->text = text;
}

std::string ControlText(WindowId control) {
    ControlState* state = FindControl(control);
    return state && HoldsText(*state) ? state->text : std::string();
}

void ClearList(WindowId list) {
    if (ControlState* state = FindOfKind(list, ControlKind::SortedList)) {
        state->items.clear();
        // The old index would point at an item that is gone; -1 means no selection.
        state->selected = -1;
    }
}

// The binary search needs items already sorted by the same comparison, so insert only through
// here. Adding "beta" to "Alpha", "Beta", "gamma" finds the place after "Beta", index 2.
void AddListItem(WindowId list, const std::string& item) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    if (!state) return;
    // Equal items go after the ones already there.
    auto at = std::upper_bound(state->items.begin(), state->items.end(), item,
                               [](const std::string& a, const std::string& b) { return LessIgnoringAsciiCase(a, b); });
    int index = static_cast<int>(at - state->items.begin());
    state->items.insert(at, item);
    // Keeps the same item selected as it moves down: with item 2 selected, an insertion at 1 or 2
    // makes it 3, and one at 3 leaves it. No selection (-1) is below every index and stays.
    if (state->selected >= index) ++state->selected;
}

int ListItemCount(WindowId list) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    return state ? static_cast<int>(state->items.size()) : 0;
}

std::string ListItem(WindowId list, int index) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    if (!state || index < 0 || index >= static_cast<int>(state->items.size())) return std::string();
    return state->items[static_cast<std::size_t>(index)];
}

// Searches from the top, so of several matches the first in sort order wins.
int FindListItem(WindowId list, const std::string& prefix) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    if (!state) return -1;
    for (std::size_t i = 0; i < state->items.size(); ++i) {
        if (StartsWithIgnoringAsciiCase(state->items[i], prefix)) return static_cast<int>(i);
    }
    return -1;
}

// An index outside the list clears the selection instead of being ignored. Unlike ChooseListItem,
// this posts no Command to the parent.
void SelectListItem(WindowId list, int index) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    if (!state) return;
    state->selected = (index >= 0 && index < static_cast<int>(state->items.size())) ? index : -1;
}

int SelectedListItem(WindowId list) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    return state ? state->selected : -1;
}

void SetTextBoxFormat(WindowId textBox, const TextFormat& format) {
    ControlState* state = FindOfKind(textBox, ControlKind::TextBox);
    if (!state) return;
    // An empty face keeps the current one. It has to be copied out first, because the next
    // assignment overwrites the whole format.
    std::string face = format.face.empty() ? state->format.face : format.face;
    state->format = format;
    state->format.face = face;
}

TextFormat TextBoxFormat(WindowId textBox) {
    ControlState* state = FindOfKind(textBox, ControlKind::TextBox);
    return state ? state->format : TextFormat{};
}

namespace headless {

void TypeIntoControl(WindowId control, const std::string& text) {
    ControlState* state = FindControl(control);
    if (!state || !HoldsText(*state)) {
        detail::Fail("Typing into window " + std::to_string(control) + ", which is no number box or text box");
        return;
    }
    if (state->kind == ControlKind::NumberBox) {
        // Typing "a1b2" into a number box that holds "3" leaves "312".
        for (char c : text) {
            if (c >= '0' && c <= '9') state->text += c;
        }
    } else {
        state->text += text;
    }
}

void ChooseListItem(WindowId list, int index) {
    ControlState* state = FindOfKind(list, ControlKind::SortedList);
    if (!state) {
        detail::Fail("Choosing an item of window " + std::to_string(list) + ", which is no list");
        return;
    }
    if (index < 0 || index >= static_cast<int>(state->items.size())) {
        detail::Fail("Choosing item " + std::to_string(index) + " of a list of " + std::to_string(state->items.size()));
        return;
    }
    // The selection changes before the Command is posted, so that the parent's handler, which runs
    // once the queue is worked, reads the new index.
    state->selected = index;
    core::WindowInfo info = core::Info(list);
    core::PostCommand(info.parent, info.control.controlId);
}

}  // namespace headless

}  // namespace platform

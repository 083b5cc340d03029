// Undo and redo of the creation on the workspace and the canvas: Ctrl+Z undoes the last
// change, Ctrl+Shift+Z and Ctrl+Y redo it. Every change the user makes there, and in the
// caption editor, is made inside a CreationStep, which records it as one step of
// model::TheCompositionHistory(). A new creation or an opened project starts the history
// afresh. Undo and redo change the composition only; the next save writes what is shown.
#pragma once

#include <optional>

#include "model/composition_history.h"
#include "platform/window.h"

namespace screens {

// The one entry point for a change of the creation: construct it before the change, and it
// records the change as one undo step when it goes (nothing when nothing changed), then
// brings the canvas's place and the resolution notice up to date. A step begun while
// another lives (a click dispatched inside the hold-to-rotate loop) is part of that one; a
// step during which the history started afresh (Back clicked inside that loop) is dropped.
//     const CreationStep step;
//     model::StepScale(model::TheComposition(), 0.01);
class CreationStep {
public:
    explicit CreationStep(model::StepMerge merge = model::StepMerge::Never);
    ~CreationStep();
    CreationStep(const CreationStep&) = delete;
    CreationStep& operator=(const CreationStep&) = delete;

private:
    std::optional<model::CompositionSnapshot> before_;  // none: part of an outer step
    model::StepMerge merge_;
    int freshStart_;  // the history's fresh starts when the step began: none since, or it is dropped
};

// The frame browser entered from the workspace changes the creation across screens: the
// workspace opens the step as it leaves, the browser closes it when it returns to the
// workspace, with a frame chosen or not. Closing without an open step does nothing.
void OpenFrameBrowserStep();
void CloseFrameBrowserStep();

// Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y: undoes or redoes and repaints. True when the key was one
// of them (also when there was nothing to undo or redo, or while a drag or a turn runs, when
// the key does nothing).
bool HandleHistoryKey(const platform::Message& message);

// Undo and redo as the keys do them; false when nothing changed.
bool UndoCreationStep();
bool RedoCreationStep();

// A new creation, an opened project or leaving the workspace: every step is forgotten.
void StartHistoryAfresh();

}  // namespace screens

#include "screens/creation_history.h"

#include <string>
#include <utility>

#include "catalogue/frame_groups.h"
#include "model/composition.h"
#include "program/browser_state.h"
#include "program/windows.h"
#include "screens/canvas_interaction.h"
#include "screens/resolution_notice.h"
#include "screens/workspace.h"
#include "ui/screen.h"

namespace screens {

namespace {

constexpr int KeyY = 'Y';
constexpr int KeyZ = 'Z';

// Steps living now; only the outermost records.
int& OpenSteps() {
    static int open = 0;
    return open;
}

// Counts the fresh starts, so that a step open across one (Back released inside the
// hold-to-rotate loop) does not carry the old creation into the new history.
int& FreshStarts() {
    static int starts = 0;
    return starts;
}

// The state the workspace left for the frame browser in.
std::optional<model::CompositionSnapshot>& FrameBrowserBefore() {
    static std::optional<model::CompositionSnapshot> before;
    return before;
}

void Record(model::CompositionSnapshot before, model::StepMerge merge) {
    model::TheCompositionHistory().Record(std::move(before), model::TheComposition(), merge, platform::Milliseconds());
    RefreshResolutionNotice();
}

// After an undo or redo: the canvas placed for the format it brought back and repainted,
// the workspace's format buttons and notice drawn again. When the frame came from another
// group, that group's frames become the open ones, so that the previous and next frame
// buttons step through the group the frame belongs to, and the browser starts at its groups.
void ShowRestoredState(const std::string& groupBefore) {
    const model::Composition& composition = model::TheComposition();
    if (composition.groupName != groupBefore) {
        if (!composition.groupName.empty()) catalogue::OpenFrameGroup("4X6", composition.groupName);
        program::ResetBrowserToGroups(program::TheBrowserState());
    }
    TheCanvasInteraction().feedbackShown = {0, 0};
    ui::PlaceCanvasWindow();
    platform::InvalidateWindow(program::Windows().canvas, platform::Erase::Yes);
    ui::InvalidateScreen(ui::ScreenId::Workspace);
}

template <typename Move>
bool MoveThroughHistory(Move move) {
    // A drag or a turn in progress would go on from the state it started in.
    if (OpenSteps() > 0 || TheCanvasInteraction().dragActive || TheWorkspaceState().rotateHeld) return false;
    const std::string groupBefore = model::TheComposition().groupName;
    if (!move(model::TheCompositionHistory(), model::TheComposition())) return false;
    ShowRestoredState(groupBefore);
    return true;
}

}  // namespace

CreationStep::CreationStep(model::StepMerge merge) : merge_(merge), freshStart_(FreshStarts()) {
    if (OpenSteps()++ == 0) before_ = model::TheCompositionHistory().Snapshot(model::TheComposition());
}

CreationStep::~CreationStep() {
    --OpenSteps();
    if (before_ && freshStart_ == FreshStarts()) Record(std::move(*before_), merge_);
}

void OpenFrameBrowserStep() { FrameBrowserBefore() = model::TheCompositionHistory().Snapshot(model::TheComposition()); }

void CloseFrameBrowserStep() {
    std::optional<model::CompositionSnapshot>& before = FrameBrowserBefore();
    if (!before) return;
    model::CompositionSnapshot taken = std::move(*before);
    before.reset();
    Record(std::move(taken), model::StepMerge::Never);
}

bool UndoCreationStep() {
    return MoveThroughHistory(
        [](model::CompositionHistory& history, model::Composition& composition) { return history.Undo(composition); });
}

bool RedoCreationStep() {
    return MoveThroughHistory(
        [](model::CompositionHistory& history, model::Composition& composition) { return history.Redo(composition); });
}

bool HandleHistoryKey(const platform::Message& message) {
    if (message.kind != platform::MessageKind::KeyDown || (message.modifiers & platform::ModifierControl) == 0) {
        return false;
    }
    const bool shift = (message.modifiers & platform::ModifierShift) != 0;
    if (message.key == KeyZ && !shift) {
        UndoCreationStep();
    } else if ((message.key == KeyZ && shift) || message.key == KeyY) {
        RedoCreationStep();
    } else {
        return false;
    }
    return true;
}

void StartHistoryAfresh() {
    ++FreshStarts();
    model::TheCompositionHistory().StartAfresh();
    FrameBrowserBefore().reset();
}

}  // namespace screens

// The creation's undo history: snapshots of the composition's state taken around each change
// the user makes, kept so that the change can be undone and redone. A snapshot holds every
// field that shows, renders or is saved (format, frame, photo and its placement, matte, the
// eight frame images, captions, selection); its images are shares of the composition's, so
// a step copies no pixels, and its captions are shared with the previous snapshot while they
// are the same. Undo and redo write the composition only: no file is read or written.
// The history keeps at most Depth steps back, and drops its oldest steps when the pictures
// only it still holds (photos and frames replaced since) pass PixelBudgetBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "imaging/image.h"
#include "model/composition.h"
#include "model/print_format.h"

namespace model {

using CaptionRecords = std::array<TextObject, CaptionSlots>;

// The composition's state, as Composition's fields of the same names.
struct CompositionSnapshot {
    PrintFormat printFormat = PrintFormat::Format6x4;
    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
    bool isLandscape = false;
    std::string groupName;
    std::string frameName;
    std::int32_t frameIndex = 0;
    std::string photoFile;
    imaging::Image photoImage;
    std::int32_t photoOffsetX = 0;
    std::int32_t photoOffsetY = 0;
    double photoScale = 1.0;
    float photoAngle = 0.0f;
    bool flipHorizontal = false;
    bool flipVertical = false;
    platform::Colour matteColor = 0;
    std::array<imaging::Image, PrintFormatCount> frameImages;
    imaging::Image canvasFrame;
    std::array<imaging::Image, PrintFormatCount> canvasFrames;
    std::shared_ptr<const CaptionRecords> captions;  // never null in a snapshot that was taken
    std::int32_t captionCount = 0;
    std::int32_t selectedCaption = -1;
};

// Whether the composition is in the snapshot's state: every field equal, the captions byte
// for byte, each image the very same pixels (a share of them, not merely equal ones).
bool InSnapshotState(const Composition& composition, const CompositionSnapshot& snapshot);

// Puts the composition in the snapshot's state; each image that is not already the
// snapshot's pixels becomes a share of them (photoGeneration moves on when the photo does).
void RestoreSnapshot(Composition& composition, const CompositionSnapshot& snapshot);

// Which changes merge into the step before them: a burst of wheel turns is one step.
enum class StepMerge {
    Never,
    WheelBurst,  // with the step before when that was a wheel burst too, at most MergeGapMilliseconds before
};

class CompositionHistory {
public:
    static constexpr std::size_t Depth = 100;
    static constexpr std::int64_t PixelBudgetBytes = std::int64_t{1} << 30;
    static constexpr std::uint32_t MergeGapMilliseconds = 600;

    // A smaller budget serves tests.
    explicit CompositionHistory(std::int64_t pixelBudgetBytes = PixelBudgetBytes) : budget_(pixelBudgetBytes) {}

    // The composition's state now, for a later Record.
    CompositionSnapshot Snapshot(const Composition& composition);

    // One change is done: `before` was taken just before it, `composition` is the state after.
    // First, pictures that came back with the change (a mirror done twice, a frame stepped
    // back to) are replaced in `composition` by the history's share of the same pixels, so
    // each is held once. Then nothing is recorded when nothing changed; otherwise `before`
    // becomes the newest undo step (or, for a merging change, the step before it stays the
    // newest) and the redo steps are forgotten. `now` is a millisecond clock for merging.
    void Record(CompositionSnapshot before, Composition& composition, StepMerge merge = StepMerge::Never,
                std::uint32_t now = 0);

    // The state before the newest step, the newest becoming the first redo step; false with
    // nothing to undo, when the composition stays as it is.
    bool Undo(Composition& composition);
    // The state the newest undone step led to; false with nothing to redo.
    bool Redo(Composition& composition);

    // Forgets every step (a new creation, an opened project).
    void StartAfresh();

    std::size_t UndoSteps() const { return undo_.size(); }
    std::size_t RedoSteps() const { return redo_.size(); }

    // Bytes of the pictures the steps hold that `composition` does not, each counted once:
    // what the history costs beyond the creation itself.
    std::int64_t HeldPixelBytes(const Composition& composition) const;

private:
    void ShareReturningPictures(const CompositionSnapshot& before, Composition& composition) const;
    void KeepWithinBudget(const Composition& composition);

    std::int64_t budget_;
    std::deque<CompositionSnapshot> undo_;  // newest last
    std::deque<CompositionSnapshot> redo_;  // next to redo last
    std::shared_ptr<const CaptionRecords> lastCaptions_;
    StepMerge lastMerge_ = StepMerge::Never;
    std::uint32_t lastTime_ = 0;
};

// The one history of the program's creation.
CompositionHistory& TheCompositionHistory();

}  // namespace model

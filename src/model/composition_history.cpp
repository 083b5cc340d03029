#include "model/composition_history.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace model {

namespace {

// Calls visit(image) for every image of a composition or a snapshot: the fields are named alike.
template <typename State, typename Visit>
void ForEachImage(State& state, Visit visit) {
    visit(state.photoImage);
    for (auto& image : state.frameImages) visit(image);
    visit(state.canvasFrame);
    for (auto& image : state.canvasFrames) visit(image);
}

// The same with what each image was made from: the photo file for the photo, the group and
// frame for the frame art and its canvas copies. Only images of one source can be equal but
// for a chance.
template <typename State, typename Visit>
void ForEachImageWithSource(State& state, Visit visit) {
    const std::string frame = state.groupName + '/' + state.frameName;
    visit(state.photoImage, state.photoFile);
    for (auto& image : state.frameImages) visit(image, frame);
    visit(state.canvasFrame, frame);
    for (auto& image : state.canvasFrames) visit(image, frame);
}

const std::uint8_t* PixelsOf(const imaging::Image& image) { return image.Empty() ? nullptr : image.ReadPixels().data; }

// The very same pixels: both empty, or one buffer of one size.
bool SamePixelBuffer(const imaging::Image& a, const imaging::Image& b) {
    return PixelsOf(a) == PixelsOf(b) && a.Width() == b.Width() && a.Height() == b.Height();
}

// Equal pixels, wherever they are held: known when both have one origin (a frame's art decoded
// again from the same pack), else compared. A photo or frame that differs usually does so in
// its first rows, so a comparison that fails is cheap.
bool EqualPixels(const imaging::Image& a, const imaging::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    if (a.Origin() != 0 && a.Origin() == b.Origin()) return true;  // a frame's art decoded again
    const imaging::Image::PixelView left = a.ReadPixels();
    const imaging::Image::PixelView right = b.ReadPixels();
    if (left.data == nullptr || right.data == nullptr) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(left.width) * 4;
    for (int y = 0; y < left.height; ++y) {
        if (std::memcmp(left.data + static_cast<std::ptrdiff_t>(y) * left.stride,
                        right.data + static_cast<std::ptrdiff_t>(y) * right.stride, rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

std::int64_t BytesOf(const imaging::Image& image) {
    const imaging::Image::PixelView pixels = image.ReadPixels();
    return std::int64_t{pixels.stride} * pixels.height;
}

}  // namespace

CompositionHistory& TheCompositionHistory() {
    static CompositionHistory history;
    return history;
}

bool InSnapshotState(const Composition& composition, const CompositionSnapshot& snapshot) {
    const Composition& c = composition;
    const CompositionSnapshot& s = snapshot;
    if (c.printFormat != s.printFormat || c.canvasWidth != s.canvasWidth || c.canvasHeight != s.canvasHeight ||
        c.isLandscape != s.isLandscape || c.groupName != s.groupName || c.frameName != s.frameName ||
        c.frameIndex != s.frameIndex || c.photoFile != s.photoFile || c.photoOffsetX != s.photoOffsetX ||
        c.photoOffsetY != s.photoOffsetY || c.photoScale != s.photoScale || c.photoAngle != s.photoAngle ||
        c.flipHorizontal != s.flipHorizontal || c.flipVertical != s.flipVertical || c.matteColor != s.matteColor ||
        c.captionCount != s.captionCount || c.selectedCaption != s.selectedCaption) {
        return false;
    }
    if (s.captions == nullptr || std::memcmp(c.captions.data(), s.captions->data(), sizeof(CaptionRecords)) != 0) {
        return false;
    }
    if (!SamePixelBuffer(c.photoImage, s.photoImage) || !SamePixelBuffer(c.canvasFrame, s.canvasFrame)) return false;
    for (std::size_t slot = 0; slot < PrintFormatCount; ++slot) {
        if (!SamePixelBuffer(c.frameImages[slot], s.frameImages[slot]) ||
            !SamePixelBuffer(c.canvasFrames[slot], s.canvasFrames[slot])) {
            return false;
        }
    }
    return true;
}

void RestoreSnapshot(Composition& composition, const CompositionSnapshot& snapshot) {
    Composition& c = composition;
    const CompositionSnapshot& s = snapshot;
    c.printFormat = s.printFormat;
    c.canvasWidth = s.canvasWidth;
    c.canvasHeight = s.canvasHeight;
    c.isLandscape = s.isLandscape;
    c.groupName = s.groupName;
    c.frameName = s.frameName;
    c.frameIndex = s.frameIndex;
    c.photoFile = s.photoFile;
    // Pictures the step left alone are kept as they are, so that what is made from them (the
    // canvas's copy of the photo) stays good.
    if (!SamePixelBuffer(c.photoImage, s.photoImage)) {
        c.photoImage = s.photoImage.Share();
        ++c.photoGeneration;
    }
    c.photoOffsetX = s.photoOffsetX;
    c.photoOffsetY = s.photoOffsetY;
    c.photoScale = s.photoScale;
    c.photoAngle = s.photoAngle;
    c.flipHorizontal = s.flipHorizontal;
    c.flipVertical = s.flipVertical;
    c.matteColor = s.matteColor;
    const auto restore = [](imaging::Image& image, const imaging::Image& kept) {
        if (!SamePixelBuffer(image, kept)) image = kept.Share();
    };
    for (std::size_t slot = 0; slot < PrintFormatCount; ++slot) {
        restore(c.frameImages[slot], s.frameImages[slot]);
        restore(c.canvasFrames[slot], s.canvasFrames[slot]);
    }
    restore(c.canvasFrame, s.canvasFrame);
    if (s.captions != nullptr) c.captions = *s.captions;
    c.captionCount = s.captionCount;
    c.selectedCaption = s.selectedCaption;
}

CompositionSnapshot CompositionHistory::Snapshot(const Composition& composition) {
    const Composition& c = composition;
    CompositionSnapshot s;
    s.printFormat = c.printFormat;
    s.canvasWidth = c.canvasWidth;
    s.canvasHeight = c.canvasHeight;
    s.isLandscape = c.isLandscape;
    s.groupName = c.groupName;
    s.frameName = c.frameName;
    s.frameIndex = c.frameIndex;
    s.photoFile = c.photoFile;
    s.photoImage = c.photoImage.Share();
    s.photoOffsetX = c.photoOffsetX;
    s.photoOffsetY = c.photoOffsetY;
    s.photoScale = c.photoScale;
    s.photoAngle = c.photoAngle;
    s.flipHorizontal = c.flipHorizontal;
    s.flipVertical = c.flipVertical;
    s.matteColor = c.matteColor;
    for (std::size_t slot = 0; slot < PrintFormatCount; ++slot) {
        s.frameImages[slot] = c.frameImages[slot].Share();
        s.canvasFrames[slot] = c.canvasFrames[slot].Share();
    }
    s.canvasFrame = c.canvasFrame.Share();
    // The 28 KB of caption records are kept once for a run of steps that leave them alone.
    if (lastCaptions_ == nullptr ||
        std::memcmp(lastCaptions_->data(), c.captions.data(), sizeof(CaptionRecords)) != 0) {
        lastCaptions_ = std::make_shared<const CaptionRecords>(c.captions);
    }
    s.captions = lastCaptions_;
    s.captionCount = c.captionCount;
    s.selectedCaption = c.selectedCaption;
    return s;
}

void CompositionHistory::Record(CompositionSnapshot before, Composition& composition, StepMerge merge,
                                std::uint32_t now) {
    ShareReturningPictures(before, composition);
    if (InSnapshotState(composition, before)) return;
    const bool merges =
        merge != StepMerge::Never && merge == lastMerge_ && !undo_.empty() && now - lastTime_ <= MergeGapMilliseconds;
    if (!merges) {
        undo_.push_back(std::move(before));
        if (undo_.size() > Depth) undo_.pop_front();
    }
    redo_.clear();
    lastMerge_ = merge;
    lastTime_ = now;
    KeepWithinBudget(composition);
}

bool CompositionHistory::Undo(Composition& composition) {
    lastMerge_ = StepMerge::Never;
    if (undo_.empty()) return false;
    redo_.push_back(Snapshot(composition));
    RestoreSnapshot(composition, undo_.back());
    undo_.pop_back();
    return true;
}

bool CompositionHistory::Redo(Composition& composition) {
    lastMerge_ = StepMerge::Never;
    if (redo_.empty()) return false;
    undo_.push_back(Snapshot(composition));
    RestoreSnapshot(composition, redo_.back());
    redo_.pop_back();
    return true;
}

void CompositionHistory::StartAfresh() {
    undo_.clear();
    redo_.clear();
    lastCaptions_.reset();
    lastMerge_ = StepMerge::Never;
}

std::int64_t CompositionHistory::HeldPixelBytes(const Composition& composition) const {
    std::set<const std::uint8_t*> counted;
    ForEachImage(composition, [&](const imaging::Image& image) { counted.insert(PixelsOf(image)); });
    std::int64_t bytes = 0;
    const auto count = [&](const imaging::Image& image) {
        if (counted.insert(PixelsOf(image)).second) bytes += BytesOf(image);
    };
    for (const CompositionSnapshot& step : undo_) ForEachImage(step, count);
    for (const CompositionSnapshot& step : redo_) ForEachImage(step, count);
    return bytes;
}

// A mirror undone by mirroring again, a frame stepped away from and back to, gives a fresh
// copy of pixels the history already holds; the composition takes the held ones instead.
// Pixels are compared only with held images of the same source: a frame never seen before
// is not compared with every frame the history holds.
void CompositionHistory::ShareReturningPictures(const CompositionSnapshot& before, Composition& composition) const {
    std::vector<std::pair<const imaging::Image*, std::string>> held;
    std::set<const std::uint8_t*> heldPixels;
    const auto hold = [&](const imaging::Image& image, const std::string& source) {
        if (!image.Empty() && heldPixels.insert(PixelsOf(image)).second) held.emplace_back(&image, source);
    };
    ForEachImageWithSource(before, hold);
    for (const CompositionSnapshot& step : undo_) ForEachImageWithSource(step, hold);
    ForEachImageWithSource(composition, [&](imaging::Image& image, const std::string& source) {
        if (image.Empty() || heldPixels.count(PixelsOf(image)) != 0) return;
        for (const auto& [candidate, candidateSource] : held) {
            if (candidateSource == source && EqualPixels(image, *candidate)) {
                image = candidate->Share();
                return;
            }
        }
    });
}

// The oldest steps go first; the step limit alone keeps the rest of a step's cost small.
void CompositionHistory::KeepWithinBudget(const Composition& composition) {
    while (!undo_.empty() && HeldPixelBytes(composition) > budget_) undo_.pop_front();
}

}  // namespace model

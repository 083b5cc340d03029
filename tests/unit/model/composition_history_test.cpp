// The creation's undo history on compositions of the tests' own: every kind of change undone
// to the exact state before it and redone to the state after it (fields, caption bytes and
// the pixels of the photo and all eight frames), unchanged states recording nothing, the
// 100-step depth, redo forgotten by a new change, a fresh start, wheel bursts merged, a
// mirror done twice holding its pixels once, and the pixel budget dropping the oldest steps.
#include "model/composition_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "unit/imaging/imaging_fixtures.h"

namespace model {
namespace {

// Everything that shows, renders or is saved, copied out so that later changes cannot
// reach it: the images as independent copies.
struct State {
    PrintFormat printFormat = PrintFormat::Format6x4;
    int canvasWidth = 0, canvasHeight = 0;
    std::string groupName, frameName, photoFile;
    int frameIndex = 0, offsetX = 0, offsetY = 0, captionCount = 0, selectedCaption = 0;
    double scale = 0;
    float angle = 0;
    bool flipHorizontal = false, flipVertical = false;
    platform::Colour matte = 0;
    imaging::Image photo, canvasFrame;
    std::vector<imaging::Image> frames;
    // The records are held as raw bytes, so a comparison also covers reserved bytes and text left
    // after a terminator, which a check field by field would miss.
    std::vector<std::uint8_t> captions;
};

// Takes every caption slot, not just the first captionCount, and clones each image, so the result
// stays as it was while the history rewrites the composition.
State Capture(const Composition& c) {
    State s;
    s.printFormat = c.printFormat;
    s.canvasWidth = c.canvasWidth;
    s.canvasHeight = c.canvasHeight;
    s.groupName = c.groupName;
    s.frameName = c.frameName;
    s.photoFile = c.photoFile;
    s.frameIndex = c.frameIndex;
    s.offsetX = c.photoOffsetX;
    s.offsetY = c.photoOffsetY;
    s.captionCount = c.captionCount;
    s.selectedCaption = c.selectedCaption;
    s.scale = c.photoScale;
    s.angle = c.photoAngle;
    s.flipHorizontal = c.flipHorizontal;
    s.flipVertical = c.flipVertical;
    s.matte = c.matteColor;
    s.photo = c.photoImage.Clone();
    s.canvasFrame = c.canvasFrame.Clone();
    for (const imaging::Image& frame : c.frameImages) s.frames.push_back(frame.Clone());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.captions.data());
    s.captions.assign(bytes, bytes + sizeof(CaptionRecords));
    return s;
}

// An empty list when the composition is in the captured state, else what differs.
std::vector<std::string> Differences(const State& s, const Composition& c) {
    std::vector<std::string> found;
    // Collects a label for each part that differs instead of stopping at the first, so one failing
    // case names everything that was not restored.
    const auto check = [&](bool same, const char* what) {
        if (!same) found.push_back(what);
    };
    check(s.printFormat == c.printFormat && s.canvasWidth == c.canvasWidth && s.canvasHeight == c.canvasHeight,
          "format");
    check(s.groupName == c.groupName && s.frameName == c.frameName && s.frameIndex == c.frameIndex, "frame name");
    check(s.photoFile == c.photoFile, "photo file");
    // Exact comparison of the scale and the angle is intended: undo has to bring back the stored
    // values. Working them out backwards, such as adding 0.03 and taking it away again, may leave
    // a rounding error in a double.
    check(s.offsetX == c.photoOffsetX && s.offsetY == c.photoOffsetY && s.scale == c.photoScale &&
              s.angle == c.photoAngle,
          "placement");
    check(s.flipHorizontal == c.flipHorizontal && s.flipVertical == c.flipVertical, "mirror flags");
    check(s.matte == c.matteColor, "matte");
    check(s.captionCount == c.captionCount && s.selectedCaption == c.selectedCaption, "caption count or selection");
    // The length comes from the captured bytes, and the loop below indexes the captured frames by
    // slot, so the State has to come from Capture. A default State has no frames to index.
    check(std::memcmp(s.captions.data(), c.captions.data(), s.captions.size()) == 0, "caption records");
    check(fixtures::SameBytes(s.photo, c.photoImage), "photo pixels");
    check(fixtures::SameBytes(s.canvasFrame, c.canvasFrame), "canvas frame");
    for (std::size_t slot = 0; slot < PrintFormatCount; ++slot) {
        check(fixtures::SameBytes(s.frames[slot], c.frameImages[slot]), "a format's frame image");
    }
    return found;
}

// Frame art with an opening, in a colour per format so that swapped formats would show.
imaging::Image Art(std::uint32_t argb, int width = 60, int height = 40) {
    // Pixels with x from 11 to 49 and y from 11 to 29 are fully transparent at the default 60 x
    // 40. Around them x is added to the colour, so neighbouring columns differ; with at most 59
    // added to a colour ending in 00, only the lowest byte changes.
    return fixtures::MakeImage(width, height, [=](int x, int y) {
        return x > 10 && x < width - 10 && y > 10 && y < height - 10 ? 0u : argb + static_cast<std::uint32_t>(x);
    });
}

// Fills the slot and raises the count only when the slot lies at or past it: slot 2 makes the
// count 3, while rewriting slot 0 leaves it alone. The slot is not checked here, so the caller
// must stay within the records.
void PutCaption(Composition& c, int slot, const char* text) {
    TextObject& caption = c.captions[static_cast<std::size_t>(slot)];
    caption.captionKind = CaptionText;
    std::snprintf(caption.captionText, sizeof caption.captionText, "%s", text);
    caption.captionBounds = {40, 50, 120, 80};
    caption.captionFont.lfHeight = 24;
    caption.captionColor = 0x00102030;
    c.captionCount = std::max(c.captionCount, slot + 1);
}

// Starts each test from a creation with a photo, art for every format, two captions and an offset,
// so that a field wrongly reset to its default shows up as a difference.
class CompositionHistoryTest : public ::testing::Test {
protected:
    // None of these changes goes through Change, so the history is still empty when a test begins.
    void SetUp() override {
        ApplyFormat(composition, PrintFormat::Format6x4);
        ASSERT_EQ(SetPhoto(composition, fixtures::MakeImage(90, 60), "/photos/one.png"), SetPhotoResult::Taken);
        composition.groupName = "Oak";
        composition.frameName = "Oak.png";
        composition.frameIndex = 1;
        for (std::size_t slot = 0; slot < PrintFormatCount; ++slot) {
            SetFrameImage(composition, ButtonOrder[slot], Art(0xFF400000u + 0x1000u * static_cast<unsigned>(slot)));
        }
        // Has to come after SetPhoto, which puts the offset back to 0, 0.
        MovePhoto(composition, 7, -3);
        PutCaption(composition, 0, "First");
        PutCaption(composition, 1, "Second");
        // The caption cases act on the selected caption and would change nothing without a
        // selection.
        composition.selectedCaption = 1;
    }

    // One change recorded as the workspace records it.
    void Change(const std::function<void(Composition&)>& change, StepMerge merge = StepMerge::Never,
                std::uint32_t now = 0) {
        // The snapshot must be taken before the change runs. Record then sets it against the
        // composition as it is afterwards, and adds no step when the two are alike.
        CompositionSnapshot before = history.Snapshot(composition);
        change(composition);
        history.Record(std::move(before), composition, merge, now);
    }

    Composition composition;
    CompositionHistory history;
};

// Each case is captured on both sides of its change, then undone, redone and undone again. The
// captures are independent of the history's own snapshots, so a part that the history forgot to
// keep is caught here.
TEST_F(CompositionHistoryTest, EveryKindOfChangeIsUndoneToTheStateBeforeAndRedoneToTheStateAfter) {
    struct Case {
        const char* name;
        std::function<void(Composition&)> change;
    };
    const Case cases[] = {
        {"format", [](Composition& c) { ApplyFormat(c, PrintFormat::Format8x10); }},
        {"matte", [](Composition& c) { SetMatte(c, 0x00AA5500); }},
        {"photo move", [](Composition& c) { MovePhoto(c, 37, -13); }},
        {"scale", [](Composition& c) { StepScale(c, 0.03); }},
        {"rotation", [](Composition& c) { StepAngle(c, -9); }},
        {"mirror left to right", [](Composition& c) { FlipPhoto(c, FlipDirection::Horizontal); }},
        {"mirror top to bottom", [](Composition& c) { FlipPhoto(c, FlipDirection::Vertical); }},
        {"frame choice",
         [](Composition& c) {
             c.frameName = "Ash.png";
             c.frameIndex = 0;
             for (PrintFormat format : FrameLoadingOrder) SetFrameImage(c, format, Art(0xFF008000u));
         }},
        {"frame removed", [](Composition& c) { ClearFrame(c); }},
        {"photo loaded", [](Composition& c) { SetPhoto(c, fixtures::MakeImage(50, 80), "/photos/two.png"); }},
        {"caption added",
         [](Composition& c) {
             // Selects the slot about to be filled, and so runs before PutCaption raises the
             // count: with two captions the selection becomes 2 and the count 3.
             c.selectedCaption = c.captionCount;
             PutCaption(c, c.captionCount, "Third");
         }},
        {"caption edited",
         [](Composition& c) { std::snprintf(c.captions[1].captionText, CaptionTextBytes, "%s", "Edited"); }},
        {"caption moved", [](Composition& c) { MoveCaption(c, 5, 6); }},
        {"caption resized", [](Composition& c) { StepCaptionSize(c, 2); }},
        {"caption deleted", [](Composition& c) { DeleteCaption(c); }},
        {"fit to the opening",
         [](Composition& c) {
             // Changes the offset and the scale inside one Change, so that a single undo has to
             // bring back both.
             MovePhoto(c, -20, -10);
             c.photoScale = 1.37;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the redo step that the previous case's last undo left behind, so each case sees
        // only its own step.
        history.StartAfresh();
        const State before = Capture(composition);
        Change(c.change);
        const State after = Capture(composition);
        // Guards the case itself: if the change did nothing, the comparison after the undo would
        // pass without proving anything.
        ASSERT_FALSE(Differences(before, composition).empty()) << "the change changed nothing";
        ASSERT_EQ(history.UndoSteps(), 1u);

        ASSERT_TRUE(history.Undo(composition));
        EXPECT_EQ(Differences(before, composition), std::vector<std::string>{});
        ASSERT_TRUE(history.Redo(composition));
        EXPECT_EQ(Differences(after, composition), std::vector<std::string>{});
        // Back to the start for the next case, which builds on the same creation.
        ASSERT_TRUE(history.Undo(composition));
    }
}

// One real step is undone first, so there is a redo to lose. The two changes after it end where
// they began and must leave that redo in place.
TEST_F(CompositionHistoryTest, AChangeThatChangesNothingIsNoStepAndKeepsTheRedo) {
    Change([](Composition& c) { StepScale(c, 0.01); });
    ASSERT_TRUE(history.Undo(composition));
    Change([](Composition& c) { MovePhoto(c, c.photoOffsetX, c.photoOffsetY); });  // a click without a drag
    // Two mirrors bring the flag and the pixels back, although the pixels may have been rewritten
    // on the way. The comparison therefore has to go by content.
    Change([](Composition& c) {
        FlipPhoto(c, FlipDirection::Horizontal);
        FlipPhoto(c, FlipDirection::Horizontal);
    });
    EXPECT_EQ(history.UndoSteps(), 0u);
    EXPECT_EQ(history.RedoSteps(), 1u);
    EXPECT_FALSE(history.Undo(composition));
}

TEST_F(CompositionHistoryTest, KeepsTheLatestHundredStepsAndANewChangeForgetsTheRedo) {
    // The first step moves the photo from the offset 7 of the set-up to 1, and each later one adds
    // 1. With 101 steps and room for 100, the step that led back to 7 is dropped, so undoing
    // everything stops at 1.
    for (int step = 1; step <= 101; ++step) Change([step](Composition& c) { MovePhoto(c, step, 0); });
    EXPECT_EQ(history.UndoSteps(), CompositionHistory::Depth);
    EXPECT_EQ(CompositionHistory::Depth, 100u);
    int undone = 0;
    while (history.Undo(composition)) ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(composition.photoOffsetX, 1);  // the state before the first step is gone

    // Two redos go from offset 1 to 2 and then 3, leaving 98 more steps to redo. The matte change
    // is made in the middle of them, and undoing it returns to offset 3.
    ASSERT_TRUE(history.Redo(composition));
    ASSERT_TRUE(history.Redo(composition));
    EXPECT_EQ(composition.photoOffsetX, 3);
    Change([](Composition& c) { SetMatte(c, 0x00FFFFFF); });
    EXPECT_EQ(history.RedoSteps(), 0u);
    EXPECT_FALSE(history.Redo(composition));
    ASSERT_TRUE(history.Undo(composition));
    EXPECT_EQ(composition.matteColor, 0u);
    EXPECT_EQ(composition.photoOffsetX, 3);
}

TEST_F(CompositionHistoryTest, StartingAfreshForgetsEveryStep) {
    Change([](Composition& c) { StepAngle(c, 3); });
    Change([](Composition& c) { StepAngle(c, 3); });
    ASSERT_TRUE(history.Undo(composition));
    history.StartAfresh();
    EXPECT_EQ(history.UndoSteps(), 0u);
    EXPECT_EQ(history.RedoSteps(), 0u);
    EXPECT_FALSE(history.Undo(composition));
    EXPECT_FALSE(history.Redo(composition));
    // Two turns of 3 made 6 and the undo brought it to 3. Starting afresh forgets the steps but
    // leaves the composition as it stands.
    EXPECT_EQ(composition.photoAngle, 3.0f);
    // The composition still has its photo and frames here, so the figure counts only pixels that
    // the history holds beyond those of the composition.
    EXPECT_EQ(history.HeldPixelBytes(composition), 0);
}

TEST_F(CompositionHistoryTest, WheelTurnsCloseTogetherAreOneStep) {
    const double start = composition.photoScale;
    const std::uint32_t gap = CompositionHistory::MergeGapMilliseconds;
    // Each turn comes exactly one gap after the previous one, which still merges. The third is two
    // gaps after the first, so the pause is measured from the latest turn and not from the start
    // of the burst.
    for (std::uint32_t now : {1000u, 1000u + gap, 1000u + 2 * gap}) {
        Change([](Composition& c) { StepScale(c, 0.01); }, StepMerge::WheelBurst, now);
    }
    EXPECT_EQ(history.UndoSteps(), 1u);
    // A pause, or another kind of change in between, begins a new step.
    Change([](Composition& c) { StepScale(c, 0.01); }, StepMerge::WheelBurst, 1000u + 3 * gap + 1);
    Change([](Composition& c) { StepAngle(c, 3); });
    // Only 1 ms after the previous wheel turn, so the time alone would let it merge; the rotation
    // in between is what prevents it.
    Change([](Composition& c) { StepScale(c, 0.01); }, StepMerge::WheelBurst, 1000u + 3 * gap + 2);
    // The four are the burst of three turns, the turn that came 1 ms past the gap, the rotation
    // and the last turn.
    EXPECT_EQ(history.UndoSteps(), 4u);
    while (history.Undo(composition)) {
    }
    EXPECT_EQ(composition.photoScale, start);
    EXPECT_EQ(composition.photoAngle, 0.0f);
}

TEST_F(CompositionHistoryTest, MirroringBackAndForthHoldsEachPictureOnce) {
    ASSERT_EQ(SetPhoto(composition, fixtures::MakeImage(400, 300), "/photos/big.png"), SetPhotoResult::Taken);
    // 480,000 bytes at four bytes a pixel. The bound below is one picture, as the one on show
    // belongs to the composition and is not counted.
    const std::int64_t photoBytes = 400 * 300 * 4;
    for (int step = 0; step < 100; ++step) Change([](Composition& c) { FlipPhoto(c, FlipDirection::Horizontal); });
    EXPECT_EQ(history.UndoSteps(), 100u);
    // The current picture and the one mirrored, not a hundred copies.
    EXPECT_LE(history.HeldPixelBytes(composition), photoBytes);
    const State now = Capture(composition);
    // Two undos take back two mirrors, so the flag and the pixels must match the captured state
    // again.
    ASSERT_TRUE(history.Undo(composition));
    ASSERT_TRUE(history.Undo(composition));
    EXPECT_EQ(Differences(now, composition), std::vector<std::string>{});
}

// Two frames stepped between, each visit decoding its art afresh: each frame's pixels are
// held once. Equal pixels of another frame are its own, not shared with the first.
TEST_F(CompositionHistoryTest, AFrameSteppedBackToIsHeldOnceThoughDecodedAgain) {
    const imaging::Image oak = fixtures::MakeImage(300, 200);
    const imaging::Image elm = fixtures::MakeImage(300, 200, [](int x, int y) { return 0xFF000000u | (x * y); });
    const std::int64_t frameBytes = 300 * 200 * 4;
    // Each visit stores fresh clones for every format, so equal art arrives in new memory. Holding
    // it once means recognising the same frame by its names and pixels, not by its buffer.
    const auto visit = [&](const char* name, const imaging::Image& art) {
        Change([&](Composition& c) {
            c.groupName = "Woods";
            c.frameName = name;
            for (PrintFormat format : FrameLoadingOrder) SetFrameImage(c, format, art.Clone());
        });
    };
    // Even steps show oak and odd ones elm. Both calls use an even number of visits, so the
    // composition ends on elm each time and the held bytes are measured from the same state.
    const auto alternate = [&](int visits) {
        for (int step = 0; step < visits; ++step) {
            visit(step % 2 == 0 ? "Oak.png" : "Elm.png", step % 2 == 0 ? oak : elm);
        }
    };
    alternate(4);
    const std::int64_t bothHeld = history.HeldPixelBytes(composition);
    alternate(10);
    EXPECT_EQ(history.HeldPixelBytes(composition), bothHeld);
    // The same pixels as oak under another name. Going back to elm afterwards leaves the
    // composition as it was for the first measurement, so the growth comes from the copy: at least
    // 8 x 240,000 = 1,920,000 bytes.
    visit("Oak copy.png", oak);
    visit("Elm.png", elm);
    EXPECT_GE(history.HeldPixelBytes(composition), bothHeld + 8 * frameBytes);
}

TEST_F(CompositionHistoryTest, PicturesBeyondTheBudgetDropTheOldestSteps) {
    const std::int64_t photoBytes = 100 * 100 * 4;
    // The budget is 120,000 bytes, exactly three of these photos. That leaves nothing for the
    // frame images, which do not count because the composition still shows the same ones.
    CompositionHistory small(3 * photoBytes);
    for (int step = 0; step < 6; ++step) {
        CompositionSnapshot before = small.Snapshot(composition);
        // Every photo has its own colour, so no two can share pixels. The six snapshots hold the
        // set-up's photo and p0 to p4 while p5 is on show; only p2, p3 and p4 fit, so undoing
        // everything ends at p2.
        SetPhoto(composition, fixtures::SolidImage(100, 100, 0xFF000000u + static_cast<std::uint32_t>(step)),
                 "/photos/p" + std::to_string(step) + ".png");
        small.Record(std::move(before), composition);
    }
    EXPECT_LE(small.HeldPixelBytes(composition), 3 * photoBytes);
    EXPECT_EQ(small.UndoSteps(), 3u);
    while (small.Undo(composition)) {
    }
    EXPECT_EQ(composition.photoFile, "/photos/p2.png");
}

}  // namespace
}  // namespace model

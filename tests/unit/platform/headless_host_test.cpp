// The headless host: a message loop with nothing left to wait for fails and ends instead
// of hanging; scheduled input arrives in a waiting loop; cursors and reads outside windows.
#include <string>
#include <vector>

#include "platform/headless/headless_gtest.h"
#include "platform/window.h"

namespace platform {
namespace {

// Runs message loops, cursor lookups and pixel reads against two windows, a parent and a white
// child inside it. The parent's handler logs the message kinds it gets and ends the loop when the
// left button is released, which lets a scheduled click finish a GetMessage loop. Misuse of the
// host reaches the failure handler, which the tests replace so that they can count the reports.
class HeadlessHostTest : public headless::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        RegisterWindowClass(WindowClass{"BACK",
                                        [this](const Message& message) {
                                            // The 7 is an arbitrary mark that must reappear as
                                            // exitCode in the message that ends the loop.
                                            if (message.kind == MessageKind::LeftButtonUp) PostQuitMessage(7);
                                            // Paint messages are left out so that repainting
                                            // cannot disturb the exact list of input kinds.
                                            if (message.kind != MessageKind::Paint) kinds.push_back(message.kind);
                                            return Handling::Default;
                                        },
                                        CursorKind::Arrow});
        RegisterWindowClass(
            WindowClass{"CANVAS", [](const Message&) { return Handling::Default; }, CursorKind::Hand, ColourWhite});
        back =
            CreateWindow(WindowSpec{"BACK", "Quillory", WindowStyle::Overlapped, NoWindow, {10, 10, 800, 600}, true});
        canvas = CreateWindow(WindowSpec{"CANVAS", "", WindowStyle::Child, back, {219, 50, 400, 500}, true});
        // Creating the windows may already have logged messages; a test should see just those it
        // causes.
        kinds.clear();
    }
    std::vector<MessageKind> kinds;
    WindowId back = NoWindow, canvas = NoWindow;
};

TEST_F(HeadlessHostTest, AMessageLoopEndsWithScheduledInputAndFailsWhenNothingCanCome) {
    headless::UseVirtualClock(true);
    // The click is scheduled, not queued, so GetMessage has to wait for it instead of finding it
    // ready.
    headless::ScheduleInput(500, [&] { headless::Click(back, 5, 5); });
    Message message;
    while (GetMessage(message)) DispatchMessage(message);
    EXPECT_EQ(message.exitCode, 7);
    EXPECT_EQ(kinds, (std::vector<MessageKind>{MessageKind::LeftButtonDown, MessageKind::LeftButtonUp}));

    std::vector<std::string> failures;
    headless::SetFailureHandler([&](const std::string& failure) { failures.push_back(failure); });
    EXPECT_FALSE(GetMessage(message));  // nothing queued or scheduled: it would wait forever
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(HeadlessHostTest, CursorsShowTheClassCursorUnlessOverridden) {
    headless::RunUntilIdle();
    EXPECT_EQ(headless::CursorOver(back, 5, 5), StockCursor(CursorKind::Arrow));
    EXPECT_EQ(headless::CursorOver(canvas, 5, 5), StockCursor(CursorKind::Hand));

    // The file does not exist, so loading falls back to the stock busy cursor.
    CursorId busy = LoadAnimatedCursor(TestFolder() + "/missing.ani");
    EXPECT_EQ(busy, StockCursor(CursorKind::Busy));
    // The call returns the override it replaces, with 0 for none; passing 0 gives the cursor back
    // to the window class.
    EXPECT_EQ(SetOverrideCursor(busy), 0);
    EXPECT_EQ(headless::CursorOver(canvas, 5, 5), busy);
    EXPECT_EQ(SetOverrideCursor(0), busy);
    EXPECT_EQ(headless::CursorOverrides(), (std::vector<CursorId>{busy, 0}));
}

TEST_F(HeadlessHostTest, ReadingOutsideAWindowIsAFailure) {
    headless::RunUntilIdle();
    std::vector<std::string> failures;
    headless::SetFailureHandler([&](const std::string& failure) { failures.push_back(failure); });
    // The canvas is 400 by 500, so (399, 499) is its last pixel, and it shows the white class
    // background.
    EXPECT_EQ(headless::ReadRgb(canvas, 399, 499), 0xFFFFFFu);
    EXPECT_TRUE(failures.empty());
    // Both reads miss by one: x = 400 is the first column past the canvas, y = 600 the first row
    // below the 600 high parent.
    headless::ReadRgb(canvas, 400, 0);
    headless::ScreenPixel(back, 0, 600);
    EXPECT_EQ(failures.size(), 2u);
}

}  // namespace
}  // namespace platform

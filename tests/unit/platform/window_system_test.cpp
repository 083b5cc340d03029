// The shared window system on the headless backend: paint coalescing, erasing, the timed
// pump, input routing, default handling, maximising and focus.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/headless/headless_gtest.h"
#include "platform/host.h"
#include "platform/window.h"

namespace platform {
namespace {

using headless::HeadlessTest;

// Differs from every colour the tests draw with, so a pixel of it shows an erase or an untouched
// background. Pixels are written with alpha in the top byte and read back without it: 0xFF0000FF
// is compared as 0x0000FF.
constexpr Colour ClassBackground = MakeColour(200, 0, 0);
constexpr std::uint32_t BackgroundRgb = headless::Rgb(ClassBackground);

// The part of a message that is kept after its delivery. Dropped files and the size limits are not
// kept, so tests that need those read them in their own handler.
struct Delivered {
    WindowId window;
    MessageKind kind;
    Point point;
    int key;
    bool autoRepeat;
};

// Registers one window class whose procedure logs each message and then lets the test's handler
// decide, if there is one. Tests create windows, bring them to rest with Settle, cause something
// and compare the log.
class WindowSystemTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        RegisterWindowClass(WindowClass{
            "TEST",
            [this](const Message& message) {
                // Logged before the handler runs, so messages that a nested pump delivers come
                // after the one that started it, and a window that destroys itself is still on
                // record.
                log.push_back({message.window, message.kind, message.point, message.key, message.autoRepeat});
                // A set handler replaces the rest entirely, painting included, so one that answers
                // Handled to a paint calls BeginPaint itself.
                if (handler) return handler(message);
                if (message.kind == MessageKind::Paint) BeginPaint(message.window);
                return message.kind == MessageKind::Paint ? Handling::Handled : Handling::Default;
            },
            CursorKind::Arrow, ClassBackground});
    }

    // The rectangle is the client area in screen coordinates; the frame comes on top of it. A
    // child's rectangle is relative to its parent's client area.
    WindowId TopLevel(Rect rect = {100, 100, 320, 240}, bool visible = true) {
        return CreateWindow(WindowSpec{"TEST", "top", WindowStyle::Overlapped, NoWindow, rect, visible});
    }
    WindowId Child(WindowId parent, Rect rect, bool visible = true) {
        return CreateWindow(WindowSpec{"TEST", "", WindowStyle::Child, parent, rect, visible});
    }
    // Messages since the last Settle(), as (window, kind).
    std::vector<std::pair<WindowId, MessageKind>> Kinds() const {
        std::vector<std::pair<WindowId, MessageKind>> kinds;
        for (const Delivered& d : log) kinds.emplace_back(d.window, d.kind);
        return kinds;
    }
    int Count(WindowId window, MessageKind kind) const {
        int count = 0;
        for (const Delivered& d : log) count += (d.window == window && d.kind == kind);
        return count;
    }
    // Also swallows the creation messages and first paints, so a test that counts those runs the
    // queue without it.
    void Settle() {
        headless::RunUntilIdle();
        log.clear();
    }

    std::vector<Delivered> log;
    std::function<Handling(const Message&)> handler;  // replaces the default test behaviour
};

// Writes straight into the window's store and asks for no paint. The context is released at the
// end, which also puts the pixels on screen.
void Fill(WindowId window, std::uint32_t argb) {
    DeviceContext context = GetWindowContext(window);
    PixelBuffer pixels = context.Pixels();
    for (int y = 0; y < pixels.height; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before it is cast to
        // pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.data + y * pixels.stride);
        std::fill(row, row + pixels.width, argb);
    }
}

TEST_F(WindowSystemTest, PaintsComeAfterInputOncePerWindowParentFirst) {
    WindowId top = TopLevel();
    WindowId child = Child(top, {10, 10, 50, 50});
    ASSERT_NE(child, NoWindow);
    headless::RunUntilIdle();
    EXPECT_EQ(Count(top, MessageKind::Create), 1);
    EXPECT_EQ(Count(top, MessageKind::Paint), 1);
    EXPECT_EQ(Count(child, MessageKind::Paint), 1);
    log.clear();

    // The requests come in the opposite order to the expected one: child before parent, the parent
    // twice, and the click last. The result must still be input first, then one paint each from
    // the top down. The click at 200, 200 lies outside the child, which ends at 60.
    InvalidateWindow(child, Erase::No);
    InvalidateWindow(top, Erase::No);
    InvalidateWindow(top, Erase::Yes);
    headless::Click(top, 200, 200);
    headless::RunUntilIdle();
    std::vector<std::pair<WindowId, MessageKind>> expected{{top, MessageKind::LeftButtonDown},
                                                           {top, MessageKind::LeftButtonUp},
                                                           {top, MessageKind::Paint},
                                                           {child, MessageKind::Paint}};
    EXPECT_EQ(Kinds(), expected);
}

TEST_F(WindowSystemTest, HiddenWindowsArePaintedWhenShown) {
    WindowId top = TopLevel();
    WindowId child = Child(top, {10, 10, 50, 50}, false);
    Settle();
    // The request must be kept while the window is hidden and not answered with a paint that
    // nobody would see.
    InvalidateWindow(child, Erase::Yes);
    headless::RunUntilIdle();
    EXPECT_EQ(Count(child, MessageKind::Paint), 0);

    ShowWindow(child);
    headless::RunUntilIdle();
    EXPECT_EQ(Count(child, MessageKind::Paint), 1);
    // Showing the child costs its parent no repaint.
    EXPECT_EQ(Count(top, MessageKind::Paint), 0);

    // A grandchild shown while its parent is hidden waits for the parent.
    HideWindow(child);
    // Created as shown inside a hidden parent, so showing the parent alone must be enough to bring
    // its paint.
    WindowId grandchild = Child(child, {0, 0, 10, 10});
    Settle();
    EXPECT_EQ(Count(grandchild, MessageKind::Paint), 0);
    ShowWindow(child);
    headless::RunUntilIdle();
    EXPECT_EQ(Count(grandchild, MessageKind::Paint), 1);
}

TEST_F(WindowSystemTest, EraseFillsWithTheClassBackgroundOnlyWhenAsked) {
    WindowId top = TopLevel();
    Settle();
    const std::uint32_t blue = 0xFF0000FF;
    struct Case {
        Handling paintHandling;
        std::vector<Erase> invalidations;
        std::uint32_t expected;
    };
    const std::vector<Case> cases{
        // clang-format off
        {Handling::Handled, {Erase::No}, 0x0000FF},
        {Handling::Handled, {Erase::Yes}, BackgroundRgb},
        {Handling::Handled, {Erase::Yes, Erase::No}, BackgroundRgb},  // a later request does not cancel erasing
        {Handling::Default, {Erase::No}, 0x0000FF},
        {Handling::Default, {Erase::Yes}, BackgroundRgb},
        // clang-format on
    };
    for (const Case& c : cases) {
        // Refers to the loop's current case, so it is set anew in each round before anything is
        // invalidated.
        handler = [&](const Message& message) {
            if (message.kind != MessageKind::Paint) return Handling::Default;
            if (c.paintHandling == Handling::Handled) BeginPaint(message.window);
            return c.paintHandling;
        };
        // Blue stands for what was drawn before. It survives when nothing erases, since neither
        // way of answering the paint draws anything.
        Fill(top, blue);
        for (Erase erase : c.invalidations) InvalidateWindow(top, erase);
        headless::RunUntilIdle();
        EXPECT_EQ(headless::ReadRgb(top, 5, 5), c.expected);
        // Painted once, then valid: a default answer validates too.
        EXPECT_EQ(Count(top, MessageKind::Paint), 1);
        log.clear();
    }
}

TEST_F(WindowSystemTest, InvalidatingDuringAPaintAsksForAnother) {
    WindowId top = TopLevel();
    Settle();
    int paints = 0;
    handler = [&](const Message& message) {
        if (message.kind != MessageKind::Paint) return Handling::Default;
        // BeginPaint settles the request being answered, so the one made after it counts as new.
        // The other way round, it would be settled together with the old one.
        DeviceContext context = BeginPaint(message.window);
        // Just the first paint asks again; if each did, the queue would not become idle.
        if (++paints == 1) InvalidateWindow(message.window, Erase::No);
        return Handling::Handled;
    };
    InvalidateWindow(top, Erase::No);
    headless::RunUntilIdle();
    EXPECT_EQ(paints, 2);
}

// UpdateWindow paints a shown window owed a paint at once, which then needs no other; a
// window owed none, or hidden, is not painted.
TEST_F(WindowSystemTest, UpdateWindowPaintsAnInvalidShownWindowAtOnce) {
    struct Case {
        const char* what;
        bool invalid;
        bool shown;
        int paintsNow;
    } cases[] = {{"owed a paint", true, true, 1}, {"owed none", false, true, 0}, {"hidden", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowId top = TopLevel();
        WindowId child = Child(top, {10, 10, 50, 50}, c.shown);
        Settle();
        int paints = 0;
        handler = [&](const Message& message) {
            // The parent's messages take the default way, so the counter holds the child's paints
            // alone.
            if (message.kind != MessageKind::Paint || message.window != child) return Handling::Default;
            DeviceContext context = BeginPaint(message.window);
            // The child's first pixel lies at 10, 10 of the top-level, where it is looked for
            // below.
            reinterpret_cast<std::uint32_t*>(context.Pixels().data)[0] = 0xFF00FF00;
            ++paints;
            return Handling::Handled;
        };
        if (c.invalid) InvalidateWindow(child, Erase::No);
        UpdateWindow(child);
        EXPECT_EQ(paints, c.paintsNow);
        // Checked before the queue runs, so the pixel must have reached the screen within
        // UpdateWindow itself.
        if (c.paintsNow > 0) {
            EXPECT_EQ(headless::PresentedPixel(top, 10, 10), 0x00FF00u);
        }
        headless::RunUntilIdle();
        // The count must not grow: a window painted at once owes nothing more, and the hidden one
        // is still owed its paint.
        EXPECT_EQ(paints, c.paintsNow);
        // The handler refers to locals of this round, so it goes before they do; the destruction
        // below then meets the default behaviour.
        handler = nullptr;
        DestroyWindow(top);
    }
}

TEST_F(WindowSystemTest, DrawingIsOnScreenOncePresentedOrReleased) {
    WindowId top = TopLevel();
    WindowId child = Child(top, {10, 10, 50, 50});
    Settle();
    ASSERT_EQ(headless::PresentedPixel(top, 20, 20), BackgroundRgb);
    {
        DeviceContext context = GetWindowContext(child);
        PixelBuffer pixels = context.Pixels();
        ASSERT_EQ(pixels.width, 50);
        ASSERT_EQ(pixels.height, 50);
        // Pixel 10, 10 of the child is 20, 20 of the top-level, as the child sits at 10, 10.
        reinterpret_cast<std::uint32_t*>(pixels.data + 10 * pixels.stride)[10] = 0xFF00FF00;
        // Writing to the store alone changes nothing on screen.
        EXPECT_EQ(headless::PresentedPixel(top, 20, 20), BackgroundRgb);
        context.Present();
        EXPECT_EQ(headless::PresentedPixel(top, 20, 20), 0x00FF00u);
        // Written after the present, so it is the release at the end of the block that must show
        // it, at 21, 21 of the top-level.
        reinterpret_cast<std::uint32_t*>(pixels.data + 11 * pixels.stride)[11] = 0xFF0000FF;
    }
    EXPECT_EQ(headless::PresentedPixel(top, 21, 21), 0x0000FFu);
}

// A context told the areas it draws in shows just them, at the window's place in its
// top-level; what it drew elsewhere shows with the window's next whole present.
TEST_F(WindowSystemTest, AContextShowingOnlyItsAreasPresentsThemAlone) {
    WindowId top = TopLevel();
    WindowId child = Child(top, {10, 10, 50, 50});
    Settle();
    auto set = [](PixelBuffer pixels, int x, int y, std::uint32_t argb) {
        reinterpret_cast<std::uint32_t*>(pixels.data + y * pixels.stride)[x] = argb;
    };
    {
        DeviceContext context = GetWindowContext(child);
        // The two areas add up; the second does not replace the first. This one covers 5 to 14
        // both ways, so 14, 14 is its last pixel and appears at 24, 24 of the top-level.
        context.ShowOnly({5, 5, 10, 10});
        context.ShowOnly({40, 0, 30, 30});  // reaches past the child's right edge
        set(context.Pixels(), 5, 5, 0xFF00FF00);
        set(context.Pixels(), 14, 14, 0xFF00FF00);
        set(context.Pixels(), 45, 20, 0xFF0000FF);
        set(context.Pixels(), 30, 30, 0xFFFF0000);  // in neither area
    }
    EXPECT_EQ(headless::PresentedPixel(top, 15, 15), 0x00FF00u);
    EXPECT_EQ(headless::PresentedPixel(top, 24, 24), 0x00FF00u);
    EXPECT_EQ(headless::PresentedPixel(top, 55, 30), 0x0000FFu);
    EXPECT_EQ(headless::PresentedPixel(top, 40, 40), BackgroundRgb);
    // The pixel outside both areas stayed in the store, so a context without areas brings it out
    // with no new drawing.
    GetWindowContext(child).Present();
    EXPECT_EQ(headless::PresentedPixel(top, 40, 40), 0xFF0000u);
}

TEST_F(WindowSystemTest, CompositeStacksShownChildrenInCreationOrderClippedToParents) {
    WindowId top = TopLevel({0, 0, 320, 240});
    // Covers 10 to 109 of the top-level both ways. inA begins at 90 there and would reach 129, so
    // 105, 100 shows it and 115, 115 lies beyond the cut. b begins at 100 across and covers a at
    // 105, 20.
    WindowId a = Child(top, {10, 10, 100, 100});
    WindowId inA = Child(a, {80, 80, 40, 40});   // reaches past a's right and bottom edges
    WindowId b = Child(top, {100, 10, 50, 50});  // created later: lies over a
    WindowId hidden = Child(top, {0, 0, 20, 20}, false);
    headless::RunUntilIdle();
    // Filled after the queue has run, as the first paints erase and would wipe the colours out.
    Fill(a, 0xFF00FF00);
    Fill(inA, 0xFF0000FF);
    Fill(b, 0xFFFFFFFF);
    Fill(hidden, 0xFF000000);

    // The point lies within the hidden child's 0 to 19, so the black it was filled with would show
    // here if it took part.
    EXPECT_EQ(headless::ScreenPixel(top, 5, 5), BackgroundRgb);  // the hidden child does not show
    EXPECT_EQ(headless::ScreenPixel(top, 50, 50), 0x00FF00u);
    EXPECT_EQ(headless::ScreenPixel(top, 105, 100), 0x0000FFu);      // inA inside a
    EXPECT_EQ(headless::ScreenPixel(top, 115, 115), BackgroundRgb);  // inA beyond a is cut off
    EXPECT_EQ(headless::ScreenPixel(top, 105, 20), 0xFFFFFFu);       // b over a
}

// A screen covers the background window whole, as every screen of the program does: what
// lies under it is not shown, what lies over it is, and hiding it shows what it covered.
TEST_F(WindowSystemTest, ACoveringChildHidesWhatIsUnderItUntilItIsHidden) {
    WindowId top = TopLevel({0, 0, 320, 240});
    WindowId under = Child(top, {10, 10, 50, 50});
    WindowId cover = Child(top, {0, 0, 320, 240});
    // Would reach from 100 to 419 across; the cover cuts it at 320, so 319 is the last column that
    // shows it.
    WindowId inCover = Child(cover, {100, 100, 320, 50});  // reaches past cover's right edge
    WindowId over = Child(top, {200, 10, 20, 20});
    headless::RunUntilIdle();
    Fill(under, 0xFF00FF00);
    Fill(cover, 0xFF0000FF);
    Fill(inCover, 0xFFFFFF00);
    Fill(over, 0xFFFFFFFF);
    {
        // Stores are copied, not blended: a clear pixel of the cover shows clear, not what is under it.
        DeviceContext context = GetWindowContext(cover);
        PixelBuffer pixels = context.Pixels();
        reinterpret_cast<std::uint32_t*>(pixels.data + 20 * pixels.stride)[20] = 0;
    }
    // In order: the cover over `under`, the cover's clear pixel, two points of the child inside
    // the cover with its last column, and the later sibling above the cover.
    const std::tuple<int, int, std::uint32_t> covered[] = {
        {30, 30, 0x0000FFu}, {20, 20, 0u}, {150, 120, 0xFFFF00u}, {319, 120, 0xFFFF00u}, {205, 15, 0xFFFFFFu}};
    for (const auto& [x, y, rgb] : covered) {
        EXPECT_EQ(headless::ScreenPixel(top, x, y), rgb) << x << ", " << y;
        // The picture put together from the stores and the one already presented must agree.
        EXPECT_EQ(headless::PresentedPixel(top, x, y), rgb) << x << ", " << y;
    }
    HideWindow(cover);
    headless::RunUntilIdle();
    // The green is back although nobody filled `under` again, so a covered window keeps its store.
    // The cover's child disappears along with it and leaves the background at 150, 120.
    const std::tuple<int, int, std::uint32_t> uncovered[] = {
        {30, 30, 0x00FF00u}, {20, 20, 0x00FF00u}, {150, 120, BackgroundRgb}, {205, 15, 0xFFFFFFu}};
    for (const auto& [x, y, rgb] : uncovered) {
        EXPECT_EQ(headless::ScreenPixel(top, x, y), rgb) << x << ", " << y;
    }
}

TEST_F(WindowSystemTest, MovingResizesTheStoreAndRepaintsWithErasing) {
    WindowId top = TopLevel();
    WindowId child = Child(top, {10, 10, 50, 50});
    Settle();
    // A colour the erase must remove; without it, an unerased store could not be told from an
    // erased one.
    Fill(child, 0xFF0000FF);
    MoveWindow(child, {20, 30, 80, 60});
    EXPECT_EQ(ClientSize(child), (Size{80, 60}));
    headless::RunUntilIdle();
    EXPECT_EQ(Count(child, MessageKind::Paint), 1);
    // The far corner exists just in the enlarged store, and 0, 0 held blue before the move, so
    // both the new and the old part must have been erased.
    EXPECT_EQ(headless::ReadRgb(child, 79, 59), BackgroundRgb);
    EXPECT_EQ(headless::ReadRgb(child, 0, 0), BackgroundRgb);
    EXPECT_EQ(core::Info(child).rectInTopLevel, (Rect{20, 30, 80, 60}));
}

TEST_F(WindowSystemTest, MouseInputGoesToTheDeepestShownWindowInItsClientCoordinates) {
    WindowId top = TopLevel({100, 100, 800, 600});
    WindowId canvas = Child(top, {219, 50, 400, 500});
    WindowId inner = Child(canvas, {10, 10, 50, 50}, false);
    // Starts at 600 while the canvas reaches to 618, so the press at 610, 60 hits both and belongs
    // to the later one.
    WindowId over = Child(top, {600, 50, 100, 100});  // later, so on top of the canvas's right edge
    // Shares the canvas's top left corner, so the first press lies on both. The hit test must pass
    // over the box and give the canvas 229 - 219 = 10 and 70 - 50 = 20.
    WindowId box = CreateControl(ControlSpec{ControlKind::NumberBox, top, {219, 50, 100, 30}, 5});
    ASSERT_NE(box, NoWindow);
    Settle();

    // Reads the end of the log, so it fits where the input is the last message; after a window is
    // shown, its paint follows the press.
    auto lastDelivery = [&] { return std::make_tuple(log.back().window, log.back().point); };
    headless::Press(top, 229, 70);  // on the number box, which the backend handles itself
    headless::RunUntilIdle();
    EXPECT_EQ(lastDelivery(), std::make_tuple(canvas, Point{10, 20}));

    headless::Press(top, 610, 60);
    headless::RunUntilIdle();
    EXPECT_EQ(lastDelivery(), std::make_tuple(over, Point{10, 10}));

    headless::Press(canvas, 15, 15);  // inner is hidden
    headless::RunUntilIdle();
    EXPECT_EQ(lastDelivery(), std::make_tuple(canvas, Point{15, 15}));

    ShowWindow(inner);
    headless::Press(canvas, 15, 15);
    headless::RunUntilIdle();
    // Canvas point 15, 15 less inner's origin at 10, 10 is 5, 5.
    EXPECT_EQ(std::make_tuple(log[log.size() - 2].window, log[log.size() - 2].point),
              std::make_tuple(inner, Point{5, 5}));  // the press comes before inner's first paint

    // The wheel follows the pointer in the same way: 300 - 219 = 81 and 300 - 50 = 250 in the
    // canvas.
    headless::Wheel(top, 300, 300, -120);
    headless::RunUntilIdle();
    EXPECT_EQ(lastDelivery(), std::make_tuple(canvas, Point{81, 250}));
    EXPECT_EQ(log.back().kind, MessageKind::MouseWheel);
}

// A canvas that takes no drops leaves them to its screen, and the screen's top-level ignores
// what reaches it unhandled.
TEST_F(WindowSystemTest, DroppedFilesGoToTheWindowThereAndByDefaultToItsParent) {
    WindowId top = TopLevel({100, 100, 800, 600});
    WindowId screen = Child(top, {0, 0, 800, 600});
    WindowId canvas = Child(screen, {219, 50, 400, 500});
    std::vector<std::tuple<WindowId, Point, std::vector<std::string>>> drops;
    // Captured by reference, so changing it later redirects the same handler.
    WindowId taker = screen;
    handler = [&](const Message& message) {
        if (message.kind == MessageKind::Paint) BeginPaint(message.window);
        if (message.kind != MessageKind::DropFiles) return Handling::Handled;
        drops.emplace_back(message.window, message.point, message.files);
        return message.window == taker ? Handling::Handled : Handling::Default;
    };
    Settle();

    headless::DropFiles(canvas, 30, 40, {"/photos/a b.jpg", "/photos/c.png"});
    headless::RunUntilIdle();
    using Drop = std::tuple<WindowId, Point, std::vector<std::string>>;
    const std::vector<std::string> files{"/photos/a b.jpg", "/photos/c.png"};
    // The point is converted on the way up: 30 + 219 = 249 and 40 + 50 = 90. The top-level gets
    // nothing because the screen took the drop.
    EXPECT_EQ(drops, (std::vector<Drop>{{canvas, {30, 40}, files}, {screen, {249, 90}, files}}));

    drops.clear();
    taker = NoWindow;  // nothing takes it: it ends at the top-level, which ignores it
    headless::DropFiles(canvas, 1, 2, {"/photos/d.png"});
    headless::RunUntilIdle();
    // Canvas, screen and top-level are asked in turn. The screen starts at 0, 0, so the point
    // stays 220, 52 over the last step.
    EXPECT_EQ(drops.size(), 3u);
    EXPECT_EQ(std::get<0>(drops.back()), top);
    EXPECT_EQ(std::get<1>(drops.back()), (Point{220, 52}));
    EXPECT_TRUE(core::Exists(top));

    drops.clear();
    headless::DropFiles(canvas, 1, 2, {});  // a drop of no file is no message
    headless::RunUntilIdle();
    EXPECT_TRUE(drops.empty());
}

TEST_F(WindowSystemTest, CloseDestroysByDefaultParentFirst) {
    WindowId top = TopLevel();
    WindowId child = Child(top, {10, 10, 50, 50});
    Settle();

    // Answering Handled to Close keeps the window open, as the default handling is what destroys
    // it.
    handler = [](const Message& message) {
        return message.kind == MessageKind::Close ? Handling::Handled : Handling::Default;
    };
    headless::CloseBox(top);
    headless::RunUntilIdle();
    EXPECT_TRUE(core::Exists(top));

    handler = nullptr;
    // Drops the refused close, so the comparison below holds the second one alone.
    log.clear();
    headless::CloseBox(top);
    headless::RunUntilIdle();
    EXPECT_FALSE(core::Exists(top));
    EXPECT_FALSE(core::Exists(child));
    std::vector<std::pair<WindowId, MessageKind>> expected{
        {top, MessageKind::Close}, {top, MessageKind::Destroy}, {child, MessageKind::Destroy}};
    // The parent hears of its destruction before the child does, so a parent's Destroy handling
    // runs ahead of its children's.
    EXPECT_EQ(Kinds(), expected);
}

TEST_F(WindowSystemTest, AWindowMayDestroyItselfWhileHandlingAMessage) {
    WindowId top = TopLevel();
    Settle();
    handler = [](const Message& message) {
        // The window is gone when the handler returns Default, so the default handling that
        // follows must cope with a window that no longer exists.
        if (message.kind == MessageKind::LeftButtonDown) DestroyWindow(message.window);
        return Handling::Default;
    };
    headless::Click(top, 5, 5);
    headless::RunUntilIdle();
    EXPECT_FALSE(core::Exists(top));
    EXPECT_EQ(Count(top, MessageKind::LeftButtonUp), 0);  // the release finds no window
}

TEST_F(WindowSystemTest, MaximizingAsksGetMinMaxInfo) {
    WindowId top = TopLevel({102, 34, 800, 600});
    Settle();
    // The background window's answer: its own outer size where it already is.
    handler = [](const Message& message) {
        if (message.kind != MessageKind::GetMinMaxInfo) return Handling::Default;
        Rect rect = WindowRect(message.window);
        // The answer is an outer size, while WindowRect gives the client area, so the frame is
        // added here and comes off again when the window is placed. The result is the rectangle it
        // started with.
        message.minMax->maximizedSize =
            Size{rect.width + OverlappedFrameExtra.width, rect.height + OverlappedFrameExtra.height};
        message.minMax->maximizedPosition = Point{rect.x, rect.y};
        return Handling::Handled;
    };
    EXPECT_EQ(headless::Maximize(top), (Rect{102, 34, 800, 600}));
    EXPECT_EQ(WindowRect(top), (Rect{102, 34, 800, 600}));
    headless::RunUntilIdle();
    // Nothing moved or grew, so no repaint is owed.
    EXPECT_EQ(Count(top, MessageKind::Paint), 0);

    handler = nullptr;  // default: the whole screen, frame included
    // The screen of this backend is 1280 by 1024. The outer window fills it, which leaves the
    // client area smaller by the frame.
    const Rect screenClient{0, 0, 1280 - OverlappedFrameExtra.width, 1024 - OverlappedFrameExtra.height};
    EXPECT_EQ(headless::Maximize(top), screenClient);
    EXPECT_EQ(WindowRect(top), screenClient);
}

TEST_F(WindowSystemTest, KeysGoToTheFocusedWindowWhileItIsShown) {
    WindowId top = TopLevel();
    WindowId canvas = Child(top, {10, 10, 50, 50});
    Settle();
    SetFocus(canvas);
    EXPECT_EQ(FocusedWindow(), canvas);
    headless::KeyDown(KeySpace);
    headless::KeyDown(KeySpace, true);
    headless::KeyUp(KeySpace);
    headless::RunUntilIdle();
    // Stops the test on a wrong count, because the log is indexed up to 2 below.
    ASSERT_EQ(log.size(), 3u);
    for (const Delivered& d : log) {
        EXPECT_EQ(d.window, canvas);
        EXPECT_EQ(d.key, KeySpace);
    }
    EXPECT_FALSE(log[0].autoRepeat);
    EXPECT_TRUE(log[1].autoRepeat);
    EXPECT_EQ(log[2].kind, MessageKind::KeyUp);

    // Hides the top-level and not the focused canvas: the focus must go as soon as an ancestor is
    // hidden.
    HideWindow(top);
    EXPECT_EQ(FocusedWindow(), NoWindow);
    log.clear();
    headless::Key(KeyDelete);
    headless::RunUntilIdle();
    // With no focused window the key is dropped, and it does not fall to some other window.
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowSystemTest, PumpDispatchesWhatArrivesAndReturnsAfterItsTime) {
    WindowId top = TopLevel();
    Settle();
    handler = [&](const Message& message) {
        if (message.kind == MessageKind::LeftButtonDown) {
            Message follow;
            follow.window = message.window;
            follow.kind = MessageKind::Command;
            PostMessage(follow);  // posted during the pump, dispatched by it
        }
        return Handling::Default;
    };
    // Arrives in the middle of the pump, so it must be picked up while waiting and not just from
    // what was queued at the start.
    headless::ScheduleInput(30, [&] { headless::Press(top, 5, 5); });
    const std::uint32_t start = Milliseconds();
    PumpMessagesFor(200);
    const std::uint32_t elapsed = Milliseconds() - start;

    EXPECT_GE(elapsed, 200u);
    // This test runs on the real clock. The lower bound is exact; the upper one is wide, since a
    // busy machine may be slow, and proves no more than that the pump returns.
    EXPECT_LT(elapsed, 20000u);
    std::vector<std::pair<WindowId, MessageKind>> expected{{top, MessageKind::LeftButtonDown},
                                                           {top, MessageKind::Command}};
    EXPECT_EQ(Kinds(), expected);
}

TEST_F(WindowSystemTest, NestedPumpDeliversTheReleaseThatEndsAHold) {
    // Waiting moves the virtual clock forward instead of taking real time, so the step count does
    // not depend on the machine's speed.
    headless::UseVirtualClock(true);
    // Hold-to-rotate as the workspace does it: a step at once, then one after each 100 ms
    // pump, until the release (dispatched inside the pump) ends the loop.
    WindowId top = TopLevel();
    Settle();
    bool held = false;
    int steps = 0;
    // Entered a second time while the first call is still in its loop: the release arrives through
    // the inner pump and clears the flag that the outer call is testing.
    handler = [&](const Message& message) {
        if (message.kind == MessageKind::LeftButtonDown) {
            held = true;
            while (held) {
                ++steps;
                PumpMessagesFor(100);
            }
        } else if (message.kind == MessageKind::LeftButtonUp) {
            held = false;
        }
        return Handling::Default;
    };
    headless::Press(top, 5, 5);
    headless::ScheduleInput(250, [&] { headless::Release(top, 5, 5); });
    headless::RunUntilIdle();
    // Steps fall at 0, 100 and 200 ms. The third pump runs from 200 to 300 and delivers the
    // release of 250, so no fourth step follows.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(held);
}

TEST_F(WindowSystemTest, PumpMeasuresTimeAcrossTheClockWrapping) {
    headless::UseVirtualClock(true);
    // Leaves the clock at 0xFFFFFFE1, so it reaches 0 after 31 ms. The press at 60 ms and the end
    // of the pump both lie past the wrap.
    core::AdvanceClock(0xFFFFFFFFu - Milliseconds() - 30);  // wraps 30 ms from now
    WindowId top = TopLevel();
    Settle();
    headless::ScheduleInput(60, [&] { headless::Press(top, 5, 5); });
    const std::uint32_t start = Milliseconds();
    PumpMessagesFor(100);
    // Unsigned subtraction gives the right distance across the wrap. Start plus 100 is 69, so a
    // pump that compared the clock with that sum directly would see its end as already passed and
    // return at once.
    EXPECT_GE(Milliseconds() - start, 100u);
    EXPECT_LT(Milliseconds(), start);  // it did wrap
    EXPECT_EQ(Count(top, MessageKind::LeftButtonDown), 1);
}

TEST_F(WindowSystemTest, AQuitRequestOutlivesANestedPump) {
    headless::UseVirtualClock(true);
    WindowId top = TopLevel();
    Settle();
    handler = [](const Message& message) {
        if (message.kind == MessageKind::LeftButtonDown) PostQuitMessage(3);
        return Handling::Default;
    };
    headless::Press(top, 5, 5);
    // The quit request is met inside this pump, which must leave it in place for the outer loop
    // and not use it up.
    PumpMessagesFor(50);
    EXPECT_EQ(Count(top, MessageKind::LeftButtonDown), 1);
    Message message;
    // The main loop's next call must still report the end by returning false, with the exit code
    // handed to PostQuitMessage.
    EXPECT_FALSE(GetMessage(message));
    EXPECT_EQ(message.exitCode, 3);
}

}  // namespace
}  // namespace platform

// The headless backend's side of the window system: a virtual screen, presents that keep a
// copy of the picture, waits that sleep or move a virtual clock and deliver scheduled input,
// and the session, input, running and pixel parts of the test interface.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/headless/headless_state.h"
#include "platform/host.h"

namespace platform::headless {

namespace detail {

// One state for the whole backend, created at first use, so it is ready whichever function asks
// for it first.
State& GetState() {
    static State state;
    return state;
}

void Fail(const std::string& failure) {
    State& state = GetState();
    // Recorded before the handler runs, so a handler that looks at Failures() finds this one
    // there.
    state.failures.push_back(failure);
    if (state.onFailure) {
        FailureHandler handler = state.onFailure;  // the handler may reset the session
        handler(failure);
    }
}

}  // namespace detail

using detail::Fail;
using detail::GetState;
using detail::Picture;

namespace {

// The signed difference keeps the order right when the millisecond counter wraps. With due 0x10
// and now 0xFFFFFFF0 it is 32, so not yet due; the other way round it is -32, so due. Times must
// lie less than 2^31 ms apart.
bool IsDue(std::uint32_t due, std::uint32_t now) { return static_cast<std::int32_t>(due - now) <= 0; }

// Runs every scheduled input that is due; true when any ran.
bool RunDueInput() {
    bool ran = false;
    for (;;) {
        auto& scheduled = GetState().scheduled;
        // Looking at the front is enough, because ScheduleInput keeps the list in order of due
        // time.
        if (scheduled.empty() || !IsDue(scheduled.front().due, Milliseconds())) return ran;
        std::function<void()> action = std::move(scheduled.front().action);
        // Taken off the list before it runs, since the action may schedule more input or reset the
        // session. What it adds is seen by the next round, so an action scheduled with delay 0
        // still runs in this call.
        scheduled.erase(scheduled.begin());
        ran = true;
        if (action) action();
    }
}

// Calls the callback of every watched descriptor that is readable within the timeout; true
// when any was.
bool ServeWatchedDescriptors(int timeoutMilliseconds) {
    const auto& watched = GetState().watchedDescriptors;
    if (watched.empty()) return false;
    std::vector<pollfd> polled;
    for (const auto& [descriptor, callback] : watched) polled.push_back({descriptor, POLLIN, 0});
    // Zero means the time ran out and a negative result an error, such as a signal that
    // interrupted the wait; either way nothing was served.
    if (poll(polled.data(), polled.size(), timeoutMilliseconds) <= 0) return false;
    bool served = false;
    for (const pollfd& entry : polled) {
        // A hang-up or error counts as readable too, so that the callback gets to notice the
        // closed end.
        if ((entry.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        auto found = GetState().watchedDescriptors.find(entry.fd);  // a callback may stop a watch
        if (found == GetState().watchedDescriptors.end()) continue;
        // A copy, because a callback that calls StopWatching on its own descriptor erases the
        // stored function while it runs.
        std::function<void()> callback = found->second;
        if (callback) callback();
        served = true;
    }
    return served;
}

// With watched descriptors a real wait polls them and ends when one was served, so that the
// backend serves them as the program waits, like the GTK one.
void Pass(std::uint32_t milliseconds) {
    if (milliseconds == 0) return;
    // The virtual clock comes first, so under it no time is spent in poll here; watched
    // descriptors are then served only by the zero-timeout check in WaitForInput.
    if (GetState().virtualClock) {
        core::AdvanceClock(milliseconds);
    } else if (!GetState().watchedDescriptors.empty()) {
        // poll takes a signed timeout and waits forever on a negative one, so an endless
        // 0xFFFFFFFF is cut to the largest positive value.
        ServeWatchedDescriptors(static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF)));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

// Composites the window tree into `picture`, reusing its pixel memory: a present is made
// on every paint, and fresh memory of a whole window each time costs more than the copying.
// The top-level's store covers the picture but while it lags behind a change of size; only
// then is the picture cleared first. With `areas`, only they are composited, unless the
// picture has just been cleared, when all of it is.
void CompositeInto(WindowId topLevel, Picture& picture, const std::vector<Rect>& areas) {
    core::WindowInfo info = core::Info(topLevel);
    const Size size{info.rect.width, info.rect.height};
    const PixelBuffer store = core::BackingStore(topLevel);
    // Negative sizes count as zero; otherwise the conversion to an unsigned type would ask for an
    // enormous buffer.
    const std::size_t count = static_cast<std::size_t>(std::max(size.width, 0)) * std::max(size.height, 0);
    bool whole = areas.empty();
    if (picture.size != size || store.width != size.width || store.height != size.height) {
        picture.pixels.assign(count, 0);
        whole = true;
    }
    picture.size = size;
    // The target only borrows the picture's memory, so it must be built after any resizing above.
    // Rows are packed, four bytes per pixel.
    const PixelBuffer target{reinterpret_cast<std::uint8_t*>(picture.pixels.data()), picture.size.width,
                             picture.size.height, picture.size.width * 4};
    if (whole) {
        core::Composite(topLevel, target);
        return;
    }
    for (const Rect& area : areas) core::Composite(topLevel, target, area);
}

// Builds a separate picture from the backing stores as they are now and leaves the copy kept by
// Present alone.
Picture Composited(WindowId topLevel) {
    Picture picture;
    CompositeInto(topLevel, picture, {});
    return picture;
}

// Undoes the premultiplication of each colour channel. For 0x80400000 alpha is 128 and red 64: (64
// * 255 + 64) / 128 = 128, giving 0x80800000. Alpha 0 returns early, as there is no colour to
// recover and the division would be by zero.
std::uint32_t Straight(std::uint32_t premultiplied) {
    std::uint32_t alpha = premultiplied >> 24;
    if (alpha == 0) return 0;
    if (alpha == 255) return premultiplied;
    auto channel = [&](int shift) {
        std::uint32_t value = (premultiplied >> shift) & 0xFF;
        // Half of alpha is added to round to the nearest value. The cap matters when a channel
        // exceeds its alpha: 200 at alpha 100 would give 510 and spill into the neighbouring
        // channel.
        return std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha) << shift;
    };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

std::uint32_t PixelOf(const Picture& picture, WindowId window, int x, int y, const char* what) {
    if (x < 0 || y < 0 || x >= picture.size.width || y >= picture.size.height) {
        Fail("Reading " + std::string(what) + " pixel (" + std::to_string(x) + ", " + std::to_string(y) +
             ") outside window " + std::to_string(window) + " of " + std::to_string(picture.size.width) + " x " +
             std::to_string(picture.size.height));
        return 0;
    }
    // Still premultiplied; the callers pass it through Straight.
    return picture.pixels[static_cast<std::size_t>(y) * picture.size.width + x];
}

// Posts mouse input at a window's client point, on its top-level at the window's position.
void PostMouse(WindowId window, int x, int y, MessageKind kind, int wheelDelta = 0) {
    if (!core::Exists(window)) {
        Fail("Mouse input for window " + std::to_string(window) + ", which does not exist");
        return;
    }
    core::WindowInfo info = core::Info(window);
    core::PostMouseInput(info.topLevel, kind, Point{info.rectInTopLevel.x + x, info.rectInTopLevel.y + y}, wheelDelta);
}

}  // namespace

// ----- Session -----

void Reset() {
    core::ResetWindowSystem();
    // Replaces everything, the failure handler, virtual clock and printer included, so a test sets
    // these after Reset and not before.
    GetState() = detail::State{};
}

void SetScreenSize(Size size) { GetState().screen = size; }

void SetScreenDpi(double dpiX, double dpiY) {
    GetState().dpiX = dpiX;
    GetState().dpiY = dpiY;
}

void SetFailureHandler(FailureHandler handler) { GetState().onFailure = std::move(handler); }

const std::vector<std::string>& Failures() { return GetState().failures; }

// ----- Time and scheduled input -----

void UseVirtualClock(bool on) { GetState().virtualClock = on; }

void ScheduleInput(std::uint32_t afterMilliseconds, std::function<void()> action) {
    auto& scheduled = GetState().scheduled;
    std::uint32_t now = Milliseconds();
    std::uint32_t due = now + afterMilliseconds;
    // Finds the first input due later than the new one, so inputs due at the same time run in the
    // order they were scheduled. At 1000, with inputs due at 1100 and 1300, a delay of 200
    // compares with 100 and 300 and goes between them. Measuring from `now` survives a wrap of the
    // counter, provided delays stay below 2^31 ms.
    auto later = std::find_if(scheduled.begin(), scheduled.end(), [&](const detail::ScheduledInput& input) {
        return static_cast<std::int32_t>(input.due - now) > static_cast<std::int32_t>(afterMilliseconds);
    });
    scheduled.insert(later, detail::ScheduledInput{due, std::move(action)});
}

int PendingScheduledInput() { return static_cast<int>(GetState().scheduled.size()); }

// ----- Input -----

void Press(WindowId window, int x, int y, Button button) {
    PostMouse(window, x, y, button == Button::Left ? MessageKind::LeftButtonDown : MessageKind::RightButtonDown);
}

void Release(WindowId window, int x, int y, Button button) {
    PostMouse(window, x, y, button == Button::Left ? MessageKind::LeftButtonUp : MessageKind::RightButtonUp);
}

void Click(WindowId window, int x, int y, Button button) {
    Press(window, x, y, button);
    Release(window, x, y, button);
}

void Move(WindowId window, int x, int y) { PostMouse(window, x, y, MessageKind::MouseMove); }

void Wheel(WindowId window, int x, int y, int delta) { PostMouse(window, x, y, MessageKind::MouseWheel, delta); }

void KeyDown(int virtualKey, bool autoRepeat, unsigned modifiers) {
    core::PostKeyInput(MessageKind::KeyDown, virtualKey, autoRepeat, modifiers);
}

void KeyUp(int virtualKey, unsigned modifiers) { core::PostKeyInput(MessageKind::KeyUp, virtualKey, false, modifiers); }

void Key(int virtualKey, unsigned modifiers) {
    KeyDown(virtualKey, false, modifiers);
    KeyUp(virtualKey, modifiers);
}

void DropFiles(WindowId window, int x, int y, std::vector<std::string> files) {
    if (!core::Exists(window)) {
        Fail("Drop on window " + std::to_string(window) + ", which does not exist");
        return;
    }
    core::WindowInfo info = core::Info(window);
    core::PostDropInput(info.topLevel, Point{info.rectInTopLevel.x + x, info.rectInTopLevel.y + y}, std::move(files));
}

// Looks up the top-level first, so the id of a child window works as well.
void CloseBox(WindowId topLevel) { core::PostCloseRequest(core::Info(topLevel).topLevel); }

Rect Maximize(WindowId topLevel) { return core::HandleMaximizeRequest(core::Info(topLevel).topLevel); }

// ----- Running -----

void RunUntilIdle() {
    // Bounds the run so that a window which keeps causing its own paints ends in a recorded
    // failure instead of a test that hangs.
    constexpr int MessageLimit = 100000;
    for (int count = 0; count < MessageLimit; ++count) {
        Message message;
        if (!PeekMessage(message)) return;
        if (message.kind == MessageKind::Quit) {
            // The quit request is kept for QuitCode and not dispatched, and nothing after it is
            // dispatched by this call. The code stays until another quit request is taken or Reset
            // is called.
            GetState().quitCode = message.exitCode;
            return;
        }
        DispatchMessage(message);
    }
    Fail("The queue did not become idle within " + std::to_string(MessageLimit) +
         " messages (a window that invalidates itself while painting?)");
}

std::optional<int> QuitCode() { return GetState().quitCode; }

// ----- Windows -----

std::vector<WindowId> WindowsOfClass(const std::string& className) {
    std::vector<WindowId> found;
    std::vector<WindowId> pending = core::TopLevelWindows();
    // The list is used as a stack, taken from the back, so top-levels and, below, children go in
    // reversed to come out in their own order. With top-levels A and B and children a1 and a2 of
    // A, the walk visits A, a1, a2, B.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        WindowId id = pending.back();
        pending.pop_back();
        core::WindowInfo info = core::Info(id);
        // Controls are never reported, whatever their class name, but the walk still goes on into
        // their children.
        if (!info.isControl && info.className == className) found.push_back(id);
        std::vector<WindowId> children = core::ChildrenOf(id);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

WindowId FindWindow(const std::string& className) {
    std::vector<WindowId> found = WindowsOfClass(className);
    return found.empty() ? NoWindow : found.front();
}

bool IsShown(WindowId window) { return core::Info(window).shown; }

std::vector<WindowId> ControlsOf(WindowId parent) {
    std::vector<WindowId> controls;
    for (WindowId child : core::ChildrenOf(parent)) {
        if (core::Info(child).isControl) controls.push_back(child);
    }
    return controls;
}

// ----- Pixels -----

std::uint32_t ReadPixel(WindowId window, int x, int y) {
    // This is the window's own store only: what child windows show on top of it is not in here,
    // and ScreenPixel is the one to use for that.
    PixelBuffer store = core::BackingStore(window);
    if (x < 0 || y < 0 || x >= store.width || y >= store.height) {
        Fail("Reading pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside window " +
             std::to_string(window) + " of " + std::to_string(store.width) + " x " + std::to_string(store.height));
        return 0;
    }
    // The stride counts bytes, so the row is found from the byte pointer before it is read as
    // 32-bit pixels.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(store.data + static_cast<std::ptrdiff_t>(y) * store.stride);
    return Straight(row[x]);
}

// The alpha is dropped after the colour has been made straight, so a half-transparent
// premultiplied 0x80400000 reads as 0x800000.
std::uint32_t ReadRgb(WindowId window, int x, int y) { return ReadPixel(window, x, y) & 0xFFFFFF; }

std::uint32_t ScreenPixel(WindowId topLevel, int x, int y) {
    // Composites the whole window tree for this one pixel; to look at many, take ScreenPicture
    // once.
    return Straight(PixelOf(Composited(topLevel), topLevel, x, y, "screen")) & 0xFFFFFF;
}

std::vector<std::uint32_t> ScreenPicture(WindowId topLevel) {
    std::vector<std::uint32_t> pixels = Composited(topLevel).pixels;
    for (std::uint32_t& pixel : pixels) pixel = Straight(pixel) & 0xFFFFFF;
    return pixels;
}

std::uint32_t PresentedPixel(WindowId topLevel, int x, int y) {
    // Reads the copy made by the last Present and composites nothing, so drawing done since then
    // does not show here.
    auto found = GetState().presented.find(topLevel);
    if (found == GetState().presented.end()) {
        Fail("Window " + std::to_string(topLevel) + " was never presented");
        return 0;
    }
    return Straight(PixelOf(found->second, topLevel, x, y, "presented")) & 0xFFFFFF;
}

int RaiseCount(WindowId topLevel) {
    // Uses find instead of the index operator, so that asking about a window adds no entry for it.
    auto found = GetState().raises.find(topLevel);
    return found == GetState().raises.end() ? 0 : found->second;
}

int PresentCount(WindowId topLevel) {
    auto found = GetState().presentCount.find(topLevel);
    return found == GetState().presentCount.end() ? 0 : found->second;
}

}  // namespace platform::headless

namespace platform::host {

using headless::detail::GetState;

void WindowChanged(WindowId) {}

// After this, PresentedPixel reports the window as never presented and control functions no longer
// find it. The total of presents stays, as sounds are ordered against it.
void WindowDestroyed(WindowId window) {
    GetState().controls.erase(window);
    GetState().presented.erase(window);
    GetState().presentCount.erase(window);
}

void ControlCreated(WindowId control) {
    headless::detail::ControlState state;
    state.kind = core::Info(control).control.kind;
    // Until this entry exists the control functions treat the window as no control at all.
    // Assigning a fresh state also clears whatever an earlier entry under the same id held.
    GetState().controls[control] = state;
}

// There is no screen to bring up to date: the picture is kept so that tests can see what
// was surely on screen at a given moment.
void Present(WindowId topLevel, const std::vector<Rect>& areas) {
    if (!core::Exists(topLevel)) return;
    auto& state = GetState();
    ++state.presentCount[topLevel];
    ++state.presentsTotal;
    // The kept picture is updated in place: with `areas` only those parts are redrawn, and the
    // rest is right only because it survives from the previous present.
    headless::CompositeInto(topLevel, state.presented[topLevel], areas);
}

bool OnScreen(WindowId topLevel) { return core::Exists(topLevel); }

void WaitForInput(int timeoutMilliseconds) {
    using headless::RunDueInput;
    // Input already due, then descriptors already readable, end the wait at once without sleeping
    // or moving the clock.
    if (RunDueInput()) return;
    if (headless::ServeWatchedDescriptors(0)) return;
    auto& scheduled = GetState().scheduled;
    // With no timeout and nothing scheduled, there is no moment to wait for.
    if (scheduled.empty() && timeoutMilliseconds < 0) {
        headless::detail::Fail(
            "The program waits for input, but none is queued or scheduled: its message loop would never end. "
            "It is asked to quit instead.");
        // Gives the program's loop a quit request to end on, so the test can go on and report the
        // failure.
        PostQuitMessage(-1);
        return;
    }
    // 0xFFFFFFFF stands for no timeout. It never reaches Pass as such, because the case without
    // scheduled input has returned above and the due time cuts it down below.
    std::uint32_t wait = timeoutMilliseconds < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(timeoutMilliseconds);
    if (!scheduled.empty()) {
        std::uint32_t untilDue = scheduled.front().due - Milliseconds();
        // The input may have come due since the check above; the unsigned difference would then
        // wrap to a huge wait, so it becomes zero.
        if (static_cast<std::int32_t>(untilDue) < 0) untilDue = 0;
        // Sleeps no further than the next input: with a timeout of 1000, now 1200 and input due at
        // 1500, the wait is 300.
        wait = std::min(wait, untilDue);
    }
    headless::Pass(wait);
    // Delivers the input whose time the wait has just reached. If a served descriptor ended the
    // wait early, nothing may be due yet and this does nothing.
    RunDueInput();
}

void FocusChanged(WindowId) {}

void Raise(WindowId topLevel) { ++GetState().raises[topLevel]; }

void WatchReadable(int descriptor, std::function<void()> onReadable) {
    // One callback per descriptor: watching the same one again replaces the earlier callback.
    GetState().watchedDescriptors[descriptor] = std::move(onReadable);
}

// May be called from inside a callback, for any descriptor: ServeWatchedDescriptors looks each one
// up again before serving it.
void StopWatching(int descriptor) { GetState().watchedDescriptors.erase(descriptor); }

Size ScreenSize() { return GetState().screen; }

}  // namespace platform::host

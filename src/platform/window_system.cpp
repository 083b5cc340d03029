// The window system shared by both backends: window classes, the window tree, one backing
// store per window, the message queue with paint coalescing, input routing and focus.
// Window procedures may re-enter any of this from nested pumps (PumpMessagesFor, modal
// dialogs), so nothing here keeps an iterator or a reference into the window table across
// a call of a procedure or of the backend: windows are looked up again by id afterwards.
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/host.h"

namespace platform {

namespace {

constexpr Colour ControlBackground = ColourWhite;

struct WindowRecord {
    core::WindowInfo info;
    std::shared_ptr<const WindowProcedure> procedure;  // null for controls
    Colour background = ColourBlack;
    std::vector<WindowId> children;    // child windows and controls, in creation order
    std::vector<std::uint32_t> store;  // premultiplied ARGB32, info.rect's size, stride = width * 4
    Size storeSize;
    bool invalid = false;             // a Paint is owed
    bool erase = false;               // the next BeginPaint or default paint erases first
    std::uint64_t invalidations = 0;  // counts InvalidateWindow calls, to see new ones during a paint
    std::uint64_t invalidationsAtPaintStart = 0;
    int paintSessions = 0;  // BeginPaint contexts not yet released
    bool destroying = false;
    bool destroySent = false;
};

struct WindowSystem {
    std::unordered_map<WindowId, WindowRecord> windows;
    std::vector<WindowId> topLevels;  // creation order
    std::map<std::string, WindowClass> classes;
    std::deque<Message> queue;
    bool quitPending = false;
    int quitCode = 0;
    WindowId focus = NoWindow;
    WindowId nextId = 1;
    std::uint32_t clockOffset = 0;
};

WindowSystem& System() {
    static WindowSystem system;
    return system;
}

WindowRecord* Find(WindowId window) {
    auto& windows = System().windows;
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

bool IsTopLevelStyle(WindowStyle style) { return style != WindowStyle::Child; }

std::uint32_t PremultipliedOpaque(Colour colour) {
    return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(colour)) << 16) |
           (static_cast<std::uint32_t>(GreenOf(colour)) << 8) | static_cast<std::uint32_t>(BlueOf(colour));
}

Rect ClampedSize(Rect rect) {
    rect.width = std::max(rect.width, 0);
    rect.height = std::max(rect.height, 0);
    return rect;
}

// Gives the store the window's client size, keeping what overlaps and filling the rest
// with the background.
void ResizeStore(WindowRecord& record) {
    Size wanted{record.info.rect.width, record.info.rect.height};
    if (wanted == record.storeSize) return;
    std::vector<std::uint32_t> store(static_cast<std::size_t>(wanted.width) * wanted.height,
                                     PremultipliedOpaque(record.background));
    int rows = std::min(wanted.height, record.storeSize.height);
    int columns = std::min(wanted.width, record.storeSize.width);
    for (int y = 0; y < rows; ++y) {
        std::copy_n(record.store.begin() + static_cast<std::ptrdiff_t>(y) * record.storeSize.width, columns,
                    store.begin() + static_cast<std::ptrdiff_t>(y) * wanted.width);
    }
    record.store = std::move(store);
    record.storeSize = wanted;
}

void EraseStore(WindowRecord& record) {
    std::fill(record.store.begin(), record.store.end(), PremultipliedOpaque(record.background));
}

// Recomputes the top-level position and the shown flag of a window and its descendants
// from its parent; returns the ids of the subtree, the window first.
std::vector<WindowId> RefreshSubtree(WindowId window) {
    std::vector<WindowId> subtree;
    std::vector<WindowId> pending{window};
    while (!pending.empty()) {
        WindowId id = pending.back();
        pending.pop_back();
        WindowRecord* record = Find(id);
        if (!record) continue;
        core::WindowInfo& info = record->info;
        if (IsTopLevelStyle(info.style)) {
            info.rectInTopLevel = Rect{0, 0, info.rect.width, info.rect.height};
            info.shown = info.visible;
        } else if (WindowRecord* parent = Find(info.parent)) {
            info.rectInTopLevel = Rect{parent->info.rectInTopLevel.x + info.rect.x,
                                       parent->info.rectInTopLevel.y + info.rect.y, info.rect.width, info.rect.height};
            info.shown = info.visible && parent->info.shown;
        }
        subtree.push_back(id);
        for (auto child = record->children.rbegin(); child != record->children.rend(); ++child) {
            pending.push_back(*child);
        }
    }
    return subtree;
}

Rect Intersection(Rect a, Rect b) {
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width);
    int bottom = std::min(a.y + a.height, b.y + b.height);
    return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void Invalidate(WindowRecord& record, bool erase) {
    if (record.info.isControl) return;
    record.invalid = true;
    record.erase = record.erase || erase;
    ++record.invalidations;
}

void Present(WindowId window) {
    if (WindowRecord* record = Find(window)) host::Present(record->info.topLevel);
}

// Only the named areas of the window, inside it, in its top-level's pixels; none left (all
// outside the window) presents nothing.
void PresentAreas(WindowId window, const std::vector<Rect>& areas) {
    WindowRecord* record = Find(window);
    if (!record) return;
    const Rect& at = record->info.rectInTopLevel;
    const Rect inside{at.x, at.y, record->storeSize.width, record->storeSize.height};
    std::vector<Rect> shown;
    for (const Rect& area : areas) {
        const Rect part = Intersection(inside, Rect{at.x + area.x, at.y + area.y, area.width, area.height});
        if (part.width > 0 && part.height > 0) shown.push_back(part);
    }
    if (!shown.empty()) host::Present(record->info.topLevel, shown);
}

// The first window owed a paint, searching the top-levels in creation order and each
// tree parent before children, so a parent's picture is made before those laid over it.
WindowId NextWindowToPaint() {
    std::vector<WindowId> pending(System().topLevels.rbegin(), System().topLevels.rend());
    while (!pending.empty()) {
        WindowId id = pending.back();
        pending.pop_back();
        WindowRecord* record = Find(id);
        if (!record || !record->info.shown) continue;
        if (record->invalid && record->paintSessions == 0 && !record->destroying) return id;
        for (auto child = record->children.rbegin(); child != record->children.rend(); ++child) {
            pending.push_back(*child);
        }
    }
    return NoWindow;
}

bool AnyPaintOwed() {
    for (const auto& [id, record] : System().windows) {
        if (record.invalid) return NextWindowToPaint() != NoWindow;
    }
    return false;
}

bool TakeQueued(Message& message, bool includeQuit) {
    WindowSystem& system = System();
    if (!system.queue.empty()) {
        message = system.queue.front();
        system.queue.pop_front();
        return true;
    }
    if (includeQuit && system.quitPending) {
        system.quitPending = false;
        message = Message{};
        message.kind = MessageKind::Quit;
        message.exitCode = system.quitCode;
        return true;
    }
    return false;
}

// Posted messages first, then the quit request, then paints: a paint always shows the state
// left by every message queued before it, and many invalidations cost one paint. Before a
// paint is handed out the backend may deliver input it holds, so that input waiting at the
// same moment comes first.
bool TakeMessage(Message& message, bool includeQuit) {
    if (TakeQueued(message, includeQuit)) return true;
    if (!AnyPaintOwed()) return false;
    host::WaitForInput(0);
    if (TakeQueued(message, includeQuit)) return true;
    WindowId window = NextWindowToPaint();
    if (window == NoWindow) return false;
    message = Message{};
    message.window = window;
    message.kind = MessageKind::Paint;
    return true;
}

Handling CallProcedure(const Message& message) {
    WindowRecord* record = Find(message.window);
    if (!record || !record->procedure) return Handling::Default;
    std::shared_ptr<const WindowProcedure> procedure = record->procedure;  // outlives a DestroyWindow inside
    if (!*procedure) return Handling::Default;
    return (*procedure)(message);
}

void DefaultPaint(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || record->paintSessions > 0) return;
    bool erased = record->erase;
    if (erased) EraseStore(*record);
    record->invalid = false;
    record->erase = false;
    if (erased) Present(window);
}

void Deliver(const Message& message);

// A child that takes no drops leaves them to the window it lies in, as a canvas does to its
// screen; a top-level's default is to ignore them.
void PassDropToParent(const Message& message) {
    WindowRecord* record = Find(message.window);
    if (!record || IsTopLevelStyle(record->info.style)) return;
    Message passed = message;
    passed.window = record->info.parent;
    passed.point = Point{message.point.x + record->info.rect.x, message.point.y + record->info.rect.y};
    Deliver(passed);
}

void Deliver(const Message& message) {
    if (message.kind == MessageKind::Quit || !Find(message.window)) return;
    std::uint64_t invalidationsBefore = Find(message.window)->invalidations;
    Handling handling = CallProcedure(message);
    WindowRecord* record = Find(message.window);
    if (handling == Handling::Default) {
        switch (message.kind) {
        case MessageKind::Paint: DefaultPaint(message.window); break;
        case MessageKind::Close: DestroyWindow(message.window); break;
        case MessageKind::DropFiles: PassDropToParent(message); break;
        default: break;
        }
    } else if (message.kind == MessageKind::Paint && record && record->paintSessions == 0 &&
               record->invalidations == invalidationsBefore) {
        // Handled without painting: counted as painted all the same, so that a procedure
        // that ignores Paint does not get it again and again.
        record->invalid = false;
        record->erase = false;
    }
}

void PostToQueue(Message message) { System().queue.push_back(std::move(message)); }

void RemoveFromParent(const WindowRecord& record) {
    WindowSystem& system = System();
    auto remove = [](std::vector<WindowId>& list, WindowId id) {
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    };
    if (IsTopLevelStyle(record.info.style)) {
        remove(system.topLevels, record.info.id);
    } else if (WindowRecord* parent = Find(record.info.parent)) {
        remove(parent->children, record.info.id);
    }
}

// The window, its descendants and the top-levels it owns (and theirs), parents first.
std::vector<WindowId> DestructionSet(WindowId window) {
    std::vector<WindowId> result;
    std::vector<WindowId> pending{window};
    while (!pending.empty()) {
        WindowId id = pending.back();
        pending.pop_back();
        WindowRecord* record = Find(id);
        if (!record || std::find(result.begin(), result.end(), id) != result.end()) continue;
        result.push_back(id);
        for (auto child = record->children.rbegin(); child != record->children.rend(); ++child) {
            pending.push_back(*child);
        }
        if (IsTopLevelStyle(record->info.style)) {
            for (WindowId top : System().topLevels) {
                WindowRecord* owned = Find(top);
                if (owned && top != id && owned->info.parent == id) pending.push_back(top);
            }
        }
    }
    return result;
}

void ForgetWindow(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record) return;
    RemoveFromParent(*record);
    System().windows.erase(window);
    host::WindowDestroyed(window);
    if (System().focus == window) {
        System().focus = NoWindow;
        host::FocusChanged(NoWindow);
    }
}

WindowId AddWindow(WindowRecord record) {
    WindowSystem& system = System();
    WindowId id = system.nextId++;
    record.info.id = id;
    record.info.rect = ClampedSize(record.info.rect);
    const bool topLevel = IsTopLevelStyle(record.info.style);
    record.info.topLevel = topLevel ? id : Find(record.info.parent)->info.topLevel;
    WindowId parent = record.info.parent;
    system.windows.emplace(id, std::move(record));
    if (topLevel) {
        system.topLevels.push_back(id);
    } else {
        Find(parent)->children.push_back(id);
    }
    WindowRecord& added = *Find(id);
    ResizeStore(added);
    RefreshSubtree(id);
    return id;
}

}  // namespace

// ----- Classes and windows -----

void RegisterWindowClass(WindowClass windowClass) {
    std::string name = windowClass.name;
    System().classes[name] = std::move(windowClass);
}

WindowId CreateWindow(const WindowSpec& request) {
    auto found = System().classes.find(request.className);
    if (found == System().classes.end()) return NoWindow;
    const WindowClass& windowClass = found->second;
    bool topLevel = IsTopLevelStyle(request.style);
    if (!topLevel && !Find(request.parent)) return NoWindow;

    WindowRecord record;
    record.info.className = request.className;
    record.info.title = request.title;
    record.info.style = request.style;
    record.info.order = request.order;
    record.info.parent = (topLevel && !Find(request.parent)) ? NoWindow : request.parent;
    record.info.rect = request.rect;
    record.info.cursor = windowClass.cursor;
    record.procedure = std::make_shared<const WindowProcedure>(windowClass.procedure);
    record.background = windowClass.background;
    // A new window owes its first paint; it is made visible only after Create, so that its
    // procedure has set up whatever the first paint draws before it can be shown.
    record.invalid = true;
    record.erase = true;
    WindowId id = AddWindow(std::move(record));

    host::WindowChanged(id);
    Message create;
    create.window = id;
    create.kind = MessageKind::Create;
    SendMessage(create);
    if (!Find(id)) return NoWindow;
    if (request.visible) ShowWindow(id);
    return Find(id) ? id : NoWindow;
}

WindowId CreateControl(const ControlSpec& request) {
    if (!Find(request.parent)) return NoWindow;
    WindowRecord record;
    record.info.style = WindowStyle::Child;
    record.info.parent = request.parent;
    record.info.rect = request.rect;
    record.info.visible = true;  // controls show with their parent
    record.info.isControl = true;
    record.info.control = request;
    record.background = ControlBackground;
    WindowId id = AddWindow(std::move(record));
    host::ControlCreated(id);
    return Find(id) ? id : NoWindow;
}

void DestroyWindow(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || record->destroying) return;
    // Destroy goes to the window first, then to what goes with it; a procedure may create
    // or destroy windows meanwhile, so the set is gathered again until nothing is new.
    for (;;) {
        std::vector<WindowId> targets = DestructionSet(window);
        bool sentAny = false;
        for (WindowId id : targets) {
            WindowRecord* target = Find(id);
            if (!target || target->destroySent) continue;
            target->destroying = true;
            target->destroySent = true;
            sentAny = true;
            Message destroy;
            destroy.window = id;
            destroy.kind = MessageKind::Destroy;
            SendMessage(destroy);
        }
        if (!sentAny) break;
    }
    std::vector<WindowId> targets = DestructionSet(window);
    for (auto id = targets.rbegin(); id != targets.rend(); ++id) ForgetWindow(*id);
}

void ShowWindow(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || record->info.visible) return;
    record->info.visible = true;
    std::vector<WindowId> subtree = RefreshSubtree(window);
    for (WindowId id : subtree) {
        if (WindowRecord* shown = Find(id); shown && shown->info.shown) Invalidate(*shown, true);
    }
    for (WindowId id : subtree) {
        if (Find(id)) host::WindowChanged(id);
    }
}

void HideWindow(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || !record->info.visible) return;
    record->info.visible = false;
    std::vector<WindowId> subtree = RefreshSubtree(window);
    // Keys must not keep reaching a window the user cannot see.
    if (std::find(subtree.begin(), subtree.end(), System().focus) != subtree.end()) {
        System().focus = NoWindow;
        host::FocusChanged(NoWindow);
    }
    for (WindowId id : subtree) {
        if (Find(id)) host::WindowChanged(id);
    }
}

bool IsWindowVisible(WindowId window) {
    WindowRecord* record = Find(window);
    return record && record->info.visible;
}

void MoveWindow(WindowId window, Rect rect) {
    WindowRecord* record = Find(window);
    if (!record) return;
    record->info.rect = ClampedSize(rect);
    ResizeStore(*record);
    Invalidate(*record, true);
    std::vector<WindowId> subtree = RefreshSubtree(window);
    for (WindowId id : subtree) {
        if (Find(id)) host::WindowChanged(id);
    }
}

Rect WindowRect(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? record->info.rect : Rect{};
}

Size ClientSize(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? Size{record->info.rect.width, record->info.rect.height} : Size{};
}

std::string WindowTitle(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? record->info.title : std::string();
}

std::string WindowClassName(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? record->info.className : std::string();
}

WindowId ParentWindow(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? record->info.parent : NoWindow;
}

void InvalidateWindow(WindowId window, Erase erase) {
    if (WindowRecord* record = Find(window)) Invalidate(*record, erase == Erase::Yes);
}

void UpdateWindow(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || !record->invalid || record->info.isControl || !record->info.shown || record->paintSessions > 0 ||
        record->destroying) {
        return;
    }
    Message paint;
    paint.window = window;
    paint.kind = MessageKind::Paint;
    Deliver(paint);
}

void SetFocus(WindowId window) {
    if (window != NoWindow && !Find(window)) return;
    System().focus = window;
    host::FocusChanged(window);
}

WindowId FocusedWindow() { return System().focus; }

void BringToFront(WindowId window) {
    if (WindowRecord* record = Find(window)) host::Raise(record->info.topLevel);
}

Size ScreenSize() { return host::ScreenSize(); }

// ----- Messages -----

bool GetMessage(Message& message) {
    while (!TakeMessage(message, true)) host::WaitForInput(-1);
    return message.kind != MessageKind::Quit;
}

bool PeekMessage(Message& message) { return TakeMessage(message, true); }

void DispatchMessage(const Message& message) { Deliver(message); }

void SendMessage(const Message& message) { Deliver(message); }

void PostMessage(const Message& message) { PostToQueue(message); }

void PostQuitMessage(int exitCode) {
    System().quitPending = true;
    System().quitCode = exitCode;
}

std::uint32_t Milliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<std::uint32_t>(elapsed.count()) + System().clockOffset;
}

// A quit request is left for the message loop: taken here, it would be lost, and the
// program would go on running after it was asked to end.
void PumpMessagesUntilOnScreen(WindowId window, std::uint32_t longestMilliseconds) {
    const std::uint32_t start = Milliseconds();
    for (;;) {
        WindowRecord* record = Find(window);
        if (record == nullptr) return;
        const WindowId topLevel = record->info.topLevel;
        if (host::OnScreen(topLevel)) {
            host::Present(topLevel);
            return;
        }
        const std::uint32_t elapsed = Milliseconds() - start;
        if (elapsed >= longestMilliseconds) return;
        Message message;
        if (TakeMessage(message, false)) {
            DispatchMessage(message);
            continue;
        }
        host::WaitForInput(1);
    }
}

void PumpMessagesFor(std::uint32_t milliseconds) {
    const std::uint32_t start = Milliseconds();
    for (;;) {
        std::uint32_t elapsed = Milliseconds() - start;
        if (elapsed >= milliseconds) return;
        Message message;
        if (TakeMessage(message, false)) {
            DispatchMessage(message);
            continue;
        }
        host::WaitForInput(static_cast<int>(std::min<std::uint32_t>(milliseconds - elapsed, 0x7FFFFFFF)));
    }
}

// ----- Drawing -----

DeviceContext::DeviceContext(DeviceContext&& other) noexcept
    : window_(std::exchange(other.window_, NoWindow)),
      paintSession_(std::exchange(other.paintSession_, false)),
      shown_(std::exchange(other.shown_, {})) {}

DeviceContext& DeviceContext::operator=(DeviceContext&& other) noexcept {
    if (this != &other) {
        Release();
        window_ = std::exchange(other.window_, NoWindow);
        paintSession_ = std::exchange(other.paintSession_, false);
        shown_ = std::exchange(other.shown_, {});
    }
    return *this;
}

DeviceContext::~DeviceContext() { Release(); }

PixelBuffer DeviceContext::Pixels() const { return core::BackingStore(window_); }

void DeviceContext::Present() {
    if (window_ == NoWindow) return;
    if (shown_.empty()) {
        platform::Present(window_);
    } else {
        PresentAreas(window_, shown_);
    }
}

void DeviceContext::ShowOnly(Rect area) { shown_.push_back(area); }

void DeviceContext::Release() {
    if (window_ == NoWindow) return;
    WindowId window = std::exchange(window_, NoWindow);
    bool paintSession = std::exchange(paintSession_, false);
    WindowRecord* record = Find(window);
    if (!record) return;
    if (paintSession && record->paintSessions > 0) {
        --record->paintSessions;
        // Painted, unless it was invalidated again while being painted.
        if (record->paintSessions == 0 && record->invalidations == record->invalidationsAtPaintStart) {
            record->invalid = false;
        }
    }
    if (shown_.empty()) {
        platform::Present(window);
    } else {
        PresentAreas(window, std::exchange(shown_, {}));
    }
}

DeviceContext BeginPaint(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || record->info.isControl) return DeviceContext();
    if (record->erase) {
        EraseStore(*record);
        record->erase = false;
    }
    ++record->paintSessions;
    record->invalidationsAtPaintStart = record->invalidations;
    return DeviceContext(window, true);
}

DeviceContext GetWindowContext(WindowId window) {
    if (!Find(window)) return DeviceContext();
    return DeviceContext(window, false);
}

// ----- The backend's side -----

namespace core {

bool Exists(WindowId window) { return Find(window) != nullptr; }

WindowInfo Info(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? record->info : WindowInfo{};
}

std::vector<WindowId> TopLevelWindows() { return System().topLevels; }

std::vector<WindowId> ChildrenOf(WindowId window) {
    WindowRecord* record = Find(window);
    return record ? record->children : std::vector<WindowId>{};
}

void PostMouseInput(WindowId topLevel, MessageKind kind, Point point, int wheelDelta) {
    if (!Find(topLevel)) return;
    WindowId target = WindowAt(topLevel, point);
    const Rect& where = Find(target)->info.rectInTopLevel;
    Message message;
    message.window = target;
    message.kind = kind;
    message.point = Point{point.x - where.x, point.y - where.y};
    message.wheelDelta = wheelDelta;
    PostToQueue(message);
}

void PostDropInput(WindowId topLevel, Point point, std::vector<std::string> files) {
    if (!Find(topLevel) || files.empty()) return;
    WindowId target = WindowAt(topLevel, point);
    const Rect& where = Find(target)->info.rectInTopLevel;
    Message message;
    message.window = target;
    message.kind = MessageKind::DropFiles;
    message.point = Point{point.x - where.x, point.y - where.y};
    message.files = std::move(files);
    PostToQueue(std::move(message));
}

void PostKeyInput(MessageKind kind, int virtualKey, bool autoRepeat, unsigned modifiers) {
    if (!Find(System().focus)) return;
    Message message;
    message.window = System().focus;
    message.kind = kind;
    message.key = virtualKey;
    message.autoRepeat = autoRepeat;
    message.modifiers = modifiers;
    PostToQueue(message);
}

void PostCommand(WindowId parent, int controlId) {
    Message message;
    message.window = parent;
    message.kind = MessageKind::Command;
    message.commandId = controlId;
    PostToQueue(message);
}

void PostCloseRequest(WindowId topLevel) {
    Message message;
    message.window = topLevel;
    message.kind = MessageKind::Close;
    PostToQueue(message);
}

// The procedure answers with an outer size and the corner in the terms of WindowRect.
Rect HandleMaximizeRequest(WindowId topLevel) {
    if (!Find(topLevel)) return Rect{};
    // The procedure answers in outer sizes; the window's rect is its client area.
    const Size frame = Find(topLevel)->info.style == WindowStyle::Overlapped ? OverlappedFrameExtra : Size{};
    MinMaxInfo minMax;
    minMax.maximizedSize = ScreenSize();
    minMax.maximizedPosition = Point{0, 0};
    Message message;
    message.window = topLevel;
    message.kind = MessageKind::GetMinMaxInfo;
    message.minMax = &minMax;
    SendMessage(message);
    Rect rect{minMax.maximizedPosition.x, minMax.maximizedPosition.y, minMax.maximizedSize.width - frame.width,
              minMax.maximizedSize.height - frame.height};
    if (Find(topLevel) && WindowRect(topLevel) != rect) MoveWindow(topLevel, rect);
    return Find(topLevel) ? WindowRect(topLevel) : Rect{};
}

WindowId WindowAt(WindowId topLevel, Point point) {
    WindowRecord* record = Find(topLevel);
    if (!record) return NoWindow;
    WindowId deepest = topLevel;
    for (;;) {
        WindowId next = NoWindow;
        for (auto child = record->children.rbegin(); child != record->children.rend(); ++child) {
            WindowRecord* candidate = Find(*child);
            if (!candidate || !candidate->info.visible || candidate->info.isControl) continue;
            const Rect& r = candidate->info.rectInTopLevel;
            if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height) {
                next = *child;
                break;
            }
        }
        if (next == NoWindow) return deepest;
        deepest = next;
        record = Find(next);
    }
}

namespace {

// Copies a window's store into the target at its top-level position, inside `clip`.
void Blit(const WindowRecord& record, PixelBuffer target, Rect clip) {
    const Rect& at = record.info.rectInTopLevel;
    int left = std::max({clip.x, at.x, 0});
    int top = std::max({clip.y, at.y, 0});
    int right = std::min({clip.x + clip.width, at.x + record.storeSize.width, target.width});
    int bottom = std::min({clip.y + clip.height, at.y + record.storeSize.height, target.height});
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* source =
            record.store.data() + static_cast<std::ptrdiff_t>(y - at.y) * record.storeSize.width + (left - at.x);
        auto* destination =
            reinterpret_cast<std::uint32_t*>(target.data + static_cast<std::ptrdiff_t>(y) * target.stride) + left;
        std::copy_n(source, right - left, destination);
    }
}

// Whether the window's blit writes every pixel of `clip` (blits copy, they do not blend).
bool Covers(const WindowRecord& record, Rect clip) {
    const Rect& at = record.info.rectInTopLevel;
    return record.info.visible && at.x <= clip.x && at.y <= clip.y &&
           at.x + record.storeSize.width >= clip.x + clip.width &&
           at.y + record.storeSize.height >= clip.y + clip.height;
}

// The window's store and then its shown children's, in z-order, inside `clip`. Whatever lies
// under the topmost child that covers the whole clip (a screen over the background window)
// would only be copied to be overwritten, so it is left out: one copy of the picture's
// pixels instead of one per layer.
void CompositeWindow(const WindowRecord& record, PixelBuffer target, Rect clip) {
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = record.children.size(); i-- > 0;) {
        const WindowRecord* child = Find(record.children[i]);
        if (child != nullptr && Covers(*child, clip)) {
            first = i;
            covered = true;
            break;
        }
    }
    if (!covered) Blit(record, target, clip);
    for (std::size_t i = first; i < record.children.size(); ++i) {
        const WindowRecord* child = Find(record.children[i]);
        if (!child || !child->info.visible) continue;
        Rect childClip = Intersection(clip, child->info.rectInTopLevel);
        if (childClip.width == 0 || childClip.height == 0) continue;
        CompositeWindow(*child, target, childClip);
    }
}

}  // namespace

void Composite(WindowId topLevel, PixelBuffer target, std::optional<Rect> clip) {
    WindowRecord* record = Find(topLevel);
    if (!record || !target.data) return;
    Rect whole{0, 0, std::min(target.width, record->storeSize.width),
               std::min(target.height, record->storeSize.height)};
    const Rect inside = clip ? Intersection(whole, *clip) : whole;
    if (inside.width <= 0 || inside.height <= 0) return;
    CompositeWindow(*record, target, inside);
}

PixelBuffer BackingStore(WindowId window) {
    WindowRecord* record = Find(window);
    if (!record || record->store.empty()) return PixelBuffer{};
    return PixelBuffer{reinterpret_cast<std::uint8_t*>(record->store.data()), record->storeSize.width,
                       record->storeSize.height, record->storeSize.width * 4};
}

void ResetWindowSystem() {
    WindowSystem& system = System();
    std::vector<WindowId> topLevels = system.topLevels;
    for (auto top = topLevels.rbegin(); top != topLevels.rend(); ++top) {
        std::vector<WindowId> doomed = DestructionSet(*top);
        for (auto id = doomed.rbegin(); id != doomed.rend(); ++id) ForgetWindow(*id);
    }
    system.windows.clear();
    system.topLevels.clear();
    system.classes.clear();
    system.queue.clear();
    system.quitPending = false;
    system.quitCode = 0;
    if (system.focus != NoWindow) {
        system.focus = NoWindow;
        host::FocusChanged(NoWindow);
    }
}

void AdvanceClock(std::uint32_t milliseconds) { System().clockOffset += milliseconds; }

}  // namespace core

}  // namespace platform

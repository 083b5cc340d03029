// The GTK side of the window system's seam: one GtkWindow per top-level window, showing
// the top-level's composited backing stores in a drawing area and turning GTK's input into
// the window system's messages. Drawing straight onto a window must be on screen when the
// drawing call returns (the program blocks right after it, in the click sound or a long
// job), so Present forces the redraw through instead of waiting for the frame clock.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glib-unix.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/host.h"

namespace platform::gtk {
namespace {

struct TopLevelHost {
    WindowId id = NoWindow;
    WindowStyle style = WindowStyle::Overlapped;
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    GtkWidget* drawingArea = nullptr;
    cairo_surface_t* picture = nullptr;  // the composited client, one pixel per client pixel
    Rect appliedRect{-1, -1, -1, -1};
    std::string appliedTitle;
    bool mapped = false;
    bool drawn = false;          // GTK has drawn it once: laid out, mapped by the display
    double scrollRemainder = 0;  // smooth scrolling not yet summed to a whole notch
    std::set<int> keysDown;      // for telling auto-repeat from a fresh press

    ~TopLevelHost() {
        if (window != nullptr) {
            gtk_widget_destroy(window);
            g_object_unref(window);
        }
        if (picture != nullptr) cairo_surface_destroy(picture);
    }
};

std::map<WindowId, std::unique_ptr<TopLevelHost>> hosts;

TopLevelHost* FindHost(WindowId topLevel) {
    auto found = hosts.find(topLevel);
    return found == hosts.end() ? nullptr : found->second.get();
}

WindowId IdOf(gpointer data) { return GPOINTER_TO_INT(data); }

GdkRectangle MonitorGeometry() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle geometry{0, 0, 800, 600};
    if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &geometry);
    return geometry;
}

ViewTransform ViewOf(const TopLevelHost& host) {
    ViewTransform view;
    if (host.style != WindowStyle::FullScreen || !core::Exists(host.id)) return view;
    Rect client = core::Info(host.id).rect;
    int width = gtk_widget_get_allocated_width(host.drawingArea);
    int height = gtk_widget_get_allocated_height(host.drawingArea);
    if (client.width <= 0 || client.height <= 0 || width <= 1 || height <= 1) return view;
    view.scale = std::min(double(width) / client.width, double(height) / client.height);
    view.offsetX = std::floor((width - client.width * view.scale) / 2);
    view.offsetY = std::floor((height - client.height * view.scale) / 2);
    return view;
}

Point ClientPoint(const TopLevelHost& host, double x, double y) {
    ViewTransform view = ViewOf(host);
    return Point{int(std::floor((x - view.offsetX) / view.scale)), int(std::floor((y - view.offsetY) / view.scale))};
}

// Brings the picture up to date with the backing stores, inside `clip` only when one is
// given and the picture already has the client's size, which it follows.
void CompositePicture(TopLevelHost& host, std::optional<Rect> clip) {
    if (!core::Exists(host.id)) return;
    Rect rect = core::Info(host.id).rect;
    int width = std::max(rect.width, 1);
    int height = std::max(rect.height, 1);
    if (host.picture == nullptr || cairo_image_surface_get_width(host.picture) != width ||
        cairo_image_surface_get_height(host.picture) != height) {
        if (host.picture != nullptr) cairo_surface_destroy(host.picture);
        host.picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        clip.reset();
    }
    cairo_surface_flush(host.picture);
    PixelBuffer target{cairo_image_surface_get_data(host.picture), width, height,
                       cairo_image_surface_get_stride(host.picture)};
    core::Composite(host.id, target, clip);
    cairo_surface_mark_dirty(host.picture);
}

// The client pixels that a draw's clip reaches, rounded outwards.
Rect ClipInClient(cairo_t* cr, const ViewTransform& view) {
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    const int x0 = static_cast<int>(std::floor((left - view.offsetX) / view.scale));
    const int y0 = static_cast<int>(std::floor((top - view.offsetY) / view.scale));
    const int x1 = static_cast<int>(std::ceil((right - view.offsetX) / view.scale));
    const int y1 = static_cast<int>(std::ceil((bottom - view.offsetY) / view.scale));
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

gboolean OnDraw(GtkWidget* /*widget*/, cairo_t* cr, gpointer data) {
    TopLevelHost* host = FindHost(IdOf(data));
    if (host == nullptr) return FALSE;
    host->drawn = true;
    ViewTransform view = ViewOf(*host);
    // Only what this draw shows is composited: a present of a few buttons draws only them.
    CompositePicture(*host, ClipInClient(cr, view));
    if (host->style == WindowStyle::FullScreen) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_translate(cr, view.offsetX, view.offsetY);
    cairo_scale(cr, view.scale, view.scale);
    cairo_set_source_surface(cr, host->picture, 0, 0);
    if (view.scale != 1.0) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(host->picture),
                    cairo_image_surface_get_height(host->picture));
    cairo_fill(cr);
    return TRUE;
}

gboolean OnButton(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
    TopLevelHost* host = FindHost(IdOf(data));
    // GTK reports a double click as a second press followed by a 2BUTTON_PRESS; the
    // program sees presses and releases only.
    if (host == nullptr || (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)) return TRUE;
    bool down = event->type == GDK_BUTTON_PRESS;
    MessageKind kind;
    if (event->button == GDK_BUTTON_PRIMARY)
        kind = down ? MessageKind::LeftButtonDown : MessageKind::LeftButtonUp;
    else if (event->button == GDK_BUTTON_SECONDARY)
        kind = down ? MessageKind::RightButtonDown : MessageKind::RightButtonUp;
    else
        return TRUE;
    core::PostMouseInput(host->id, kind, ClientPoint(*host, event->x, event->y));
    return TRUE;
}

gboolean OnMotion(GtkWidget* /*widget*/, GdkEventMotion* event, gpointer data) {
    TopLevelHost* host = FindHost(IdOf(data));
    if (host == nullptr) return TRUE;
    Point point = ClientPoint(*host, event->x, event->y);
    core::PostMouseInput(host->id, MessageKind::MouseMove, point);
    UpdatePointerCursor(host->id, point);
    return TRUE;
}

gboolean OnEnter(GtkWidget* /*widget*/, GdkEventCrossing* event, gpointer data) {
    TopLevelHost* host = FindHost(IdOf(data));
    if (host != nullptr) UpdatePointerCursor(host->id, ClientPoint(*host, event->x, event->y));
    return FALSE;
}

// 120 per notch, positive away from the user, as the program expects; smooth scrolling
// (touchpads, some mice) is summed until it makes whole notches.
gboolean OnScroll(GtkWidget* /*widget*/, GdkEventScroll* event, gpointer data) {
    TopLevelHost* host = FindHost(IdOf(data));
    if (host == nullptr) return TRUE;
    Point point = ClientPoint(*host, event->x, event->y);
    int notches = 0;
    if (event->direction == GDK_SCROLL_UP) {
        notches = 1;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        notches = -1;
    } else if (event->direction == GDK_SCROLL_SMOOTH) {
        host->scrollRemainder -= event->delta_y;
        notches = int(std::trunc(host->scrollRemainder));
        host->scrollRemainder -= notches;
    }
    for (; notches > 0; --notches) core::PostMouseInput(host->id, MessageKind::MouseWheel, point, 120);
    for (; notches < 0; ++notches) core::PostMouseInput(host->id, MessageKind::MouseWheel, point, -120);
    return TRUE;
}

// Keys reach the program only when no native control has the focus: a number box or the
// text box takes its own typing.
gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    TopLevelHost* host = FindHost(IdOf(data));
    if (host == nullptr) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (focus != nullptr && IsInsideNativeControl(focus)) return FALSE;
    int key = VirtualKeyOf(event);
    if (key == 0) return FALSE;
    unsigned modifiers = ModifierNone;
    if (event->state & GDK_SHIFT_MASK) modifiers |= ModifierShift;
    if (event->state & GDK_CONTROL_MASK) modifiers |= ModifierControl;
    if (event->type == GDK_KEY_PRESS) {
        bool repeat = !host->keysDown.insert(key).second;
        core::PostKeyInput(MessageKind::KeyDown, key, repeat, modifiers);
    } else {
        host->keysDown.erase(key);
        core::PostKeyInput(MessageKind::KeyUp, key, false, modifiers);
    }
    return TRUE;
}

gboolean OnFocusOut(GtkWidget* /*widget*/, GdkEventFocus* /*event*/, gpointer data) {
    if (TopLevelHost* host = FindHost(IdOf(data))) host->keysDown.clear();
    return FALSE;
}

gboolean OnDelete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
    WindowId id = IdOf(data);
    if (core::Exists(id)) core::PostCloseRequest(id);
    return TRUE;  // the window system decides whether the window goes
}

// A file:// address as a path of this machine's; nothing for any other address, or for a
// file of another host (whose path here would name some other file).
std::optional<std::string> LocalPath(const gchar* uri) {
    gchar* host = nullptr;
    gchar* file = g_filename_from_uri(uri, &host, nullptr);
    std::optional<std::string> path;
    if (file != nullptr && (host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0 ||
                            g_ascii_strcasecmp(host, g_get_host_name()) == 0)) {
        path = file;
    }
    g_free(file);
    g_free(host);
    return path;
}

// A drop from a file manager: its files, in the order given, go to the window under the
// point. An address that names no local file is passed on as it stands, so that its refusal
// names it. Only copying is offered to the source, so a drop never has it delete the user's
// file (a move would).
void OnDragDataReceived(GtkWidget* /*widget*/, GdkDragContext* /*context*/, gint x, gint y, GtkSelectionData* data,
                        guint /*info*/, guint /*time*/, gpointer user) {
    TopLevelHost* host = FindHost(IdOf(user));
    if (host == nullptr) return;
    std::vector<std::string> files;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) files.push_back(LocalPath(*uri).value_or(*uri));
    g_strfreev(uris);
    core::PostDropInput(host->id, ClientPoint(*host, x, y), std::move(files));
}

void AcceptFileDrops(TopLevelHost& host, gpointer data) {
    static GtkTargetEntry uriList{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(host.drawingArea, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(host.drawingArea, "drag-data-received", G_CALLBACK(OnDragDataReceived), data);
}

void ApplyGeometry(TopLevelHost& host, const core::WindowInfo& info);

// The program's windows do not grow: a maximise asks the window procedure, as the
// program expects, and the window is then put back where and as large as it was.
gboolean OnWindowState(GtkWidget* /*widget*/, GdkEventWindowState* event, gpointer data) {
    WindowId id = IdOf(data);
    TopLevelHost* host = FindHost(id);
    if (host == nullptr || host->style == WindowStyle::FullScreen) return FALSE;
    if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED)) {
        core::HandleMaximizeRequest(id);
        if ((host = FindHost(id)) == nullptr || !core::Exists(id)) return FALSE;
        gtk_window_unmaximize(GTK_WINDOW(host->window));
        host->appliedRect = Rect{-1, -1, -1, -1};
        ApplyGeometry(*host, core::Info(id));
    }
    return FALSE;
}

void OnMap(GtkWidget* /*widget*/, gpointer data) {
    if (TopLevelHost* host = FindHost(IdOf(data))) host->mapped = true;
}

void OnUnmap(GtkWidget* /*widget*/, gpointer data) {
    if (TopLevelHost* host = FindHost(IdOf(data))) host->mapped = false;
}

gboolean OnChildPosition(GtkOverlay* /*overlay*/, GtkWidget* child, GdkRectangle* allocation, gpointer /*data*/) {
    return NativeControlAllocation(child, *allocation) ? TRUE : FALSE;
}

std::unique_ptr<TopLevelHost> CreateHost(const core::WindowInfo& info) {
    auto host = std::make_unique<TopLevelHost>();
    host->id = info.id;
    host->style = info.style;
    gpointer data = GINT_TO_POINTER(info.id);

    host->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(host->window);
    GtkWindow* window = GTK_WINDOW(host->window);
    // Static gravity makes a move place the client area itself, so a window's client lies
    // at the screen position the program gave, whatever the decoration.
    gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);
    gtk_window_set_resizable(window, info.style == WindowStyle::FullScreen);
    if (info.style == WindowStyle::Popup) {
        gtk_window_set_decorated(window, FALSE);
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
    }

    host->overlay = gtk_overlay_new();
    host->drawingArea = gtk_drawing_area_new();
    gtk_widget_set_can_focus(host->drawingArea, TRUE);
    gtk_widget_add_events(host->drawingArea, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                                 GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                                 GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(host->overlay), host->drawingArea);
    gtk_container_add(GTK_CONTAINER(host->window), host->overlay);
    gtk_widget_show(host->drawingArea);
    gtk_widget_show(host->overlay);

    g_signal_connect(host->drawingArea, "draw", G_CALLBACK(OnDraw), data);
    g_signal_connect(host->drawingArea, "button-press-event", G_CALLBACK(OnButton), data);
    g_signal_connect(host->drawingArea, "button-release-event", G_CALLBACK(OnButton), data);
    g_signal_connect(host->drawingArea, "motion-notify-event", G_CALLBACK(OnMotion), data);
    g_signal_connect(host->drawingArea, "enter-notify-event", G_CALLBACK(OnEnter), data);
    g_signal_connect(host->drawingArea, "scroll-event", G_CALLBACK(OnScroll), data);
    g_signal_connect(host->overlay, "get-child-position", G_CALLBACK(OnChildPosition), data);
    g_signal_connect(host->window, "key-press-event", G_CALLBACK(OnKey), data);
    g_signal_connect(host->window, "key-release-event", G_CALLBACK(OnKey), data);
    g_signal_connect(host->window, "focus-out-event", G_CALLBACK(OnFocusOut), data);
    g_signal_connect(host->window, "delete-event", G_CALLBACK(OnDelete), data);
    g_signal_connect(host->window, "window-state-event", G_CALLBACK(OnWindowState), data);
    g_signal_connect(host->window, "map", G_CALLBACK(OnMap), data);
    g_signal_connect(host->window, "unmap", G_CALLBACK(OnUnmap), data);
    AcceptFileDrops(*host, data);
    gtk_widget_grab_focus(host->drawingArea);
    return host;
}

void ApplyGeometry(TopLevelHost& host, const core::WindowInfo& info) {
    if (info.rect == host.appliedRect) return;
    host.appliedRect = info.rect;
    GtkWindow* window = GTK_WINDOW(host.window);
    if (host.style == WindowStyle::FullScreen) {
        // Without a window manager nothing honours the full-screen request, so the window
        // is also placed over the whole monitor by hand.
        GdkRectangle monitor = MonitorGeometry();
        gtk_widget_set_size_request(host.drawingArea, 1, 1);
        gtk_window_move(window, monitor.x, monitor.y);
        gtk_window_resize(window, monitor.width, monitor.height);
        gtk_window_fullscreen(window);
    } else {
        gtk_widget_set_size_request(host.drawingArea, std::max(info.rect.width, 1), std::max(info.rect.height, 1));
        gtk_window_move(window, info.rect.x, info.rect.y);
    }
}

TopLevelHost& EnsureHost(WindowId topLevel) {
    if (TopLevelHost* host = FindHost(topLevel)) return *host;
    auto created = CreateHost(core::Info(topLevel));
    TopLevelHost& host = *created;
    hosts[topLevel] = std::move(created);
    return host;
}

void SyncTopLevel(WindowId id) {
    core::WindowInfo info = core::Info(id);
    TopLevelHost& host = EnsureHost(id);
    if (info.title != host.appliedTitle) {
        host.appliedTitle = info.title;
        gtk_window_set_title(GTK_WINDOW(host.window), info.title.c_str());
    }
    if (info.style == WindowStyle::Popup) {
        // A pop-up stays over its owner's top-level (and over everything when top-most).
        gtk_window_set_keep_above(GTK_WINDOW(host.window), info.order == StackOrder::TopMost);
        WindowId owner =
            info.parent != NoWindow && core::Exists(info.parent) ? core::Info(info.parent).topLevel : NoWindow;
        if (owner != NoWindow && owner != id) {
            GtkWindow* ownerWindow = GTK_WINDOW(EnsureHost(owner).window);
            if (gtk_window_get_transient_for(GTK_WINDOW(host.window)) != ownerWindow)
                gtk_window_set_transient_for(GTK_WINDOW(host.window), ownerWindow);
        }
    }
    ApplyGeometry(host, info);
    if (info.visible && !gtk_widget_get_visible(host.window)) {
        gtk_widget_show(host.window);
    } else if (!info.visible && gtk_widget_get_visible(host.window)) {
        gtk_widget_hide(host.window);
    }
    gtk_widget_queue_draw(host.drawingArea);
}

}  // namespace

void EnsureGtk() {
    static bool ready = false;
    if (ready) return;
    // The application id names the program to the desktop: the window class (X11) or the
    // application id (Wayland) is what ties the windows to the desktop entry of that name.
    constexpr const char* ApplicationId = "com.morvanta.Quillory";
    g_set_prgname(ApplicationId);
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        std::fprintf(stderr,
                     "quillory: cannot open the display %s; Quillory needs a graphical desktop "
                     "(set DISPLAY to an X display)\n",
                     display != nullptr ? display : "(DISPLAY is not set)");
        std::exit(1);
    }
    // Set once GTK has read its arguments, which would name the class after the program.
    gdk_set_program_class(ApplicationId);
    g_set_application_name("Quillory");
    ready = true;
}

GtkWindow* TopLevelGtkWindow(WindowId window) {
    if (window == NoWindow || !core::Exists(window)) return nullptr;
    TopLevelHost* host = FindHost(core::Info(window).topLevel);
    return host == nullptr ? nullptr : GTK_WINDOW(host->window);
}

GtkOverlay* TopLevelOverlay(WindowId topLevel) {
    if (!core::Exists(topLevel)) return nullptr;
    return GTK_OVERLAY(EnsureHost(topLevel).overlay);
}

ViewTransform TopLevelView(WindowId topLevel) {
    TopLevelHost* host = FindHost(topLevel);
    return host == nullptr ? ViewTransform{} : ViewOf(*host);
}

GdkWindow* TopLevelCursorWindow(WindowId topLevel) {
    TopLevelHost* host = FindHost(topLevel);
    return host == nullptr ? nullptr : gtk_widget_get_window(host->drawingArea);
}

std::vector<WindowId> HostedTopLevels() {
    std::vector<WindowId> ids;
    for (const auto& [id, host] : hosts) ids.push_back(id);
    return ids;
}

std::string ValidUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string shown = valid;
    g_free(valid);
    return shown;
}

void SettleAfterDialog() {
    gdk_display_sync(gdk_display_get_default());
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    for (const auto& [id, entry] : hosts) {
        if (entry->mapped) platform::host::Present(id);
    }
}

GtkWindow* DialogParent(WindowId owner) {
    EnsureGtk();
    if (GtkWindow* window = TopLevelGtkWindow(owner)) return window;
    for (const auto& [id, host] : hosts) {
        if (gtk_widget_get_visible(host->window)) return GTK_WINDOW(host->window);
    }
    return nullptr;
}

}  // namespace platform::gtk

namespace platform::host {

using namespace platform::gtk;

void WindowChanged(WindowId window) {
    EnsureGtk();
    if (!core::Exists(window)) return;
    core::WindowInfo info = core::Info(window);
    if (info.id == info.topLevel) {
        SyncTopLevel(window);
        SyncNativeControlsOf(window);
        return;
    }
    if (info.isControl) {
        SyncNativeControl(window);
    } else {
        // A child shown, hidden or moved changes what its top-level shows, and may show or
        // hide the controls inside it.
        SyncNativeControlsOf(info.topLevel);
    }
    if (TopLevelHost* host = FindHost(info.topLevel)) gtk_widget_queue_draw(host->drawingArea);
}

void WindowDestroyed(WindowId window) {
    EnsureGtk();
    DestroyNativeControl(window);
    auto found = hosts.find(window);
    if (found != hosts.end()) {
        ForgetCursorWindow(window);
        std::unique_ptr<TopLevelHost> host = std::move(found->second);
        hosts.erase(found);
    }
    for (const auto& [id, host] : hosts) gtk_widget_queue_draw(host->drawingArea);
}

void ControlCreated(WindowId control) {
    EnsureGtk();
    EnsureNativeControl(control);
    SyncNativeControl(control);
}

void Present(WindowId topLevel, const std::vector<Rect>& areas) {
    EnsureGtk();
    TopLevelHost* host = FindHost(topLevel);
    if (host == nullptr || !host->mapped) return;
    GdkWindow* window = gtk_widget_get_window(host->window);
    if (window == nullptr) return;
    const ViewTransform view = ViewOf(*host);
    if (areas.empty() || view.scale != 1.0) {
        gtk_widget_queue_draw(host->drawingArea);
    } else {
        for (const Rect& area : areas) {
            gtk_widget_queue_draw_area(host->drawingArea, static_cast<int>(view.offsetX) + area.x,
                                       static_cast<int>(view.offsetY) + area.y, area.width, area.height);
        }
    }
    // Deprecated but the one call that paints now, without running the main loop (which
    // would dispatch other input and re-enter the program's handlers).
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gdk_window_get_display(window));
}

bool OnScreen(WindowId topLevel) {
    TopLevelHost* host = FindHost(topLevel);
    // The first drawing comes from the main loop once the display has mapped the window and
    // GTK has laid it out; from then on Present draws at once.
    if (host == nullptr || !host->mapped || !host->drawn) return false;
    GdkWindow* window = gtk_widget_get_window(host->window);
    return window != nullptr && gdk_window_is_viewable(window);
}

void WaitForInput(int timeoutMilliseconds) {
    EnsureGtk();
    if (timeoutMilliseconds < 0) {
        g_main_context_iteration(nullptr, TRUE);
        return;
    }
    if (timeoutMilliseconds == 0) {
        g_main_context_iteration(nullptr, FALSE);
        return;
    }
    bool expired = false;
    guint timer = g_timeout_add(
        guint(timeoutMilliseconds),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
}

void FocusChanged(WindowId window) {
    EnsureGtk();
    if (window == NoWindow || !core::Exists(window)) return;
    if (IsNativeControl(window)) {
        FocusNativeControl(window);
        return;
    }
    if (TopLevelHost* host = FindHost(core::Info(window).topLevel)) gtk_widget_grab_focus(host->drawingArea);
}

void Raise(WindowId topLevel) {
    EnsureGtk();
    TopLevelHost* host = FindHost(topLevel);
    if (host == nullptr || !gtk_widget_get_visible(host->window)) return;
    gtk_window_present(GTK_WINDOW(host->window));
}

namespace {

struct Watch {
    guint source = 0;
    std::function<void()> onReadable;
};
std::map<int, std::unique_ptr<Watch>> watches;

gboolean OnReadable(gint /*descriptor*/, GIOCondition, gpointer data) {
    // The callback may stop this watch, which frees the record: call a copy.
    std::function<void()> callback = static_cast<Watch*>(data)->onReadable;
    if (callback) callback();
    return G_SOURCE_CONTINUE;
}

}  // namespace

void WatchReadable(int descriptor, std::function<void()> onReadable) {
    StopWatching(descriptor);
    auto watch = std::make_unique<Watch>();
    watch->onReadable = std::move(onReadable);
    watch->source = g_unix_fd_add(descriptor, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnReadable, watch.get());
    watches[descriptor] = std::move(watch);
}

void StopWatching(int descriptor) {
    auto found = watches.find(descriptor);
    if (found == watches.end()) return;
    g_source_remove(found->second->source);
    watches.erase(found);
}

Size ScreenSize() {
    EnsureGtk();
    GdkRectangle geometry = MonitorGeometry();
    return Size{geometry.width, geometry.height};
}

}  // namespace platform::host

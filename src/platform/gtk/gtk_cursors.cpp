// Cursors: the theme's arrow, hand and busy cursors, animated cursors from .ani files (one
// GdkCursor per frame, changed on a timer), the class cursor of the window under the
// pointer, and the program-wide override that hides the class cursors while it is set.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/files.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/host.h"
#include "platform/window.h"

namespace platform::gtk {
namespace {

struct CursorFrames {
    std::vector<GdkCursor*> frames;
    std::vector<int> delays;  // milliseconds each frame shows
};

std::vector<CursorFrames> cursors;  // CursorId n is cursors[n - 1]
CursorId stockIds[3] = {0, 0, 0};
CursorId overrideCursor = 0;
std::map<WindowId, CursorId> classCursors;  // per top-level: the class cursor under the pointer
std::size_t animationFrame = 0;
guint animationTimer = 0;

CursorId AddCursor(CursorFrames frames) {
    cursors.push_back(std::move(frames));
    return CursorId(cursors.size());
}

const CursorFrames* FramesOf(CursorId id) {
    if (id <= 0 || id > CursorId(cursors.size())) return nullptr;
    return &cursors[std::size_t(id - 1)];
}

GdkCursor* CurrentFrame(CursorId id) {
    const CursorFrames* frames = FramesOf(id);
    if (frames == nullptr || frames->frames.empty()) return nullptr;
    return frames->frames[id == overrideCursor ? animationFrame % frames->frames.size() : 0];
}

void ApplyCursor(WindowId topLevel) {
    GdkWindow* window = TopLevelCursorWindow(topLevel);
    if (window == nullptr) return;
    CursorId id = overrideCursor;
    if (id == 0) {
        auto found = classCursors.find(topLevel);
        id = found != classCursors.end() ? found->second : StockCursor(CursorKind::Arrow);
    }
    GdkCursor* cursor = CurrentFrame(id);
    if (gdk_window_get_cursor(window) != cursor) gdk_window_set_cursor(window, cursor);
}

void ApplyToAll() {
    for (WindowId topLevel : HostedTopLevels()) ApplyCursor(topLevel);
    // Shown at once: the busy cursor is set just before work that blocks the main loop.
    gdk_display_flush(gdk_display_get_default());
}

gboolean OnAnimationTick(gpointer) {
    animationTimer = 0;
    const CursorFrames* frames = FramesOf(overrideCursor);
    if (frames == nullptr || frames->frames.size() < 2) return G_SOURCE_REMOVE;
    animationFrame = (animationFrame + 1) % frames->frames.size();
    ApplyToAll();
    animationTimer = g_timeout_add(guint(frames->delays[animationFrame]), OnAnimationTick, nullptr);
    return G_SOURCE_REMOVE;
}

void RestartAnimation() {
    if (animationTimer != 0) g_source_remove(animationTimer);
    animationTimer = 0;
    animationFrame = 0;
    const CursorFrames* frames = FramesOf(overrideCursor);
    if (frames != nullptr && frames->frames.size() > 1)
        animationTimer = g_timeout_add(guint(frames->delays[0]), OnAnimationTick, nullptr);
}

GdkCursor* ThemeCursor(const char* name, GdkCursorType fallback) {
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* cursor = gdk_cursor_new_from_name(display, name);
    return cursor != nullptr ? cursor : gdk_cursor_new_for_display(display, fallback);
}

int OptionNumber(GdkPixbuf* pixbuf, const char* key, int fallback) {
    const gchar* value = gdk_pixbuf_get_option(pixbuf, key);
    return value != nullptr ? int(g_ascii_strtoll(value, nullptr, 10)) : fallback;
}

// Walks the animation's frames by asking for the frame shown at each frame's end time,
// until the first frame comes round again.
CursorFrames FramesOfAnimation(GdkPixbufAnimation* animation) {
    constexpr int kMaxFrames = 128;
    CursorFrames result;
    GdkDisplay* display = gdk_display_get_default();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal time{0, 0};
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
    GdkPixbuf* first = nullptr;
    for (int i = 0; i < kMaxFrames; ++i) {
        GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter);
        if (pixbuf == nullptr || (i > 0 && pixbuf == first)) break;
        if (i == 0) first = pixbuf;
        int width = gdk_pixbuf_get_width(pixbuf);
        int height = gdk_pixbuf_get_height(pixbuf);
        int hotX = std::clamp(OptionNumber(pixbuf, "x_hot", width / 2), 0, width - 1);
        int hotY = std::clamp(OptionNumber(pixbuf, "y_hot", height / 2), 0, height - 1);
        GdkPixbuf* copy = gdk_pixbuf_copy(pixbuf);
        result.frames.push_back(gdk_cursor_new_from_pixbuf(display, copy, hotX, hotY));
        g_object_unref(copy);
        int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
        result.delays.push_back(delay > 0 ? delay : 100);
        if (delay < 0) break;  // a still image
        g_time_val_add(&time, glong(delay) * 1000);
        gdk_pixbuf_animation_iter_advance(iter, &time);
    }
    g_object_unref(iter);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return result;
}

}  // namespace

void UpdatePointerCursor(WindowId topLevel, Point clientPoint) {
    if (!core::Exists(topLevel)) return;
    WindowId under = core::WindowAt(topLevel, clientPoint);
    if (under == NoWindow || !core::Exists(under)) under = topLevel;
    classCursors[topLevel] = StockCursor(core::Info(under).cursor);
    if (overrideCursor == 0) ApplyCursor(topLevel);
}

void ForgetCursorWindow(WindowId topLevel) { classCursors.erase(topLevel); }

}  // namespace platform::gtk

namespace platform {

using namespace platform::gtk;

CursorId StockCursor(CursorKind kind) {
    EnsureGtk();
    int slot = int(kind);
    if (slot < 0 || slot > 2) slot = 0;
    if (stockIds[slot] == 0) {
        static constexpr const char* kNames[] = {"default", "pointer", "wait"};
        static constexpr GdkCursorType kFallbacks[] = {GDK_LEFT_PTR, GDK_HAND2, GDK_WATCH};
        CursorFrames frames;
        frames.frames.push_back(ThemeCursor(kNames[slot], kFallbacks[slot]));
        frames.delays.push_back(0);
        stockIds[slot] = AddCursor(std::move(frames));
    }
    return stockIds[slot];
}

CursorId LoadAnimatedCursor(const std::string& path) {
    EnsureGtk();
    // Read as any content is, a regular file of bounded size only, and given to the loader of
    // animated cursors alone: whatever else stands at the path never blocks or reaches other
    // loaders.
    Result<Bytes> bytes = ReadWholeFile(path, MaximumCursorFileBytes);
    if (!bytes) return StockCursor(CursorKind::Busy);
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ani", nullptr);
    if (loader == nullptr) return StockCursor(CursorKind::Busy);
    const bool read = gdk_pixbuf_loader_write(loader, bytes.Value().data(), bytes.Value().size(), nullptr) &&
                      gdk_pixbuf_loader_close(loader, nullptr);
    if (!read) gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbufAnimation* animation = read ? gdk_pixbuf_loader_get_animation(loader) : nullptr;
    if (animation == nullptr) {
        g_object_unref(loader);
        return StockCursor(CursorKind::Busy);
    }
    CursorFrames frames = FramesOfAnimation(animation);
    g_object_unref(loader);
    if (frames.frames.empty()) return StockCursor(CursorKind::Busy);
    return AddCursor(std::move(frames));
}

CursorId SetOverrideCursor(CursorId cursor) {
    EnsureGtk();
    CursorId previous = overrideCursor;
    overrideCursor = FramesOf(cursor) != nullptr ? cursor : 0;
    if (overrideCursor != previous) RestartAnimation();
    ApplyToAll();
    return previous;
}

}  // namespace platform

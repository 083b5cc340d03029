// The headless desktop: web pages, wallpapers and sounds are recorded instead of reaching
// a desktop, and cursors are ids whose override is recorded.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/headless/headless_state.h"
#include "platform/host.h"

namespace platform {

using headless::detail::GetState;

Result<void> OpenWebPage(const std::string& address) {
    auto& state = GetState();
    // Recorded before the failure check, so PagesOpened also lists the attempts that
    // FailOpenWebPage made fail.
    state.pagesOpened.push_back(address);
    if (!state.openWebPageFailure.empty()) {
        return Fail("Could not open \"" + address + "\": " + state.openWebPageFailure + ".");
    }
    return Result<void>::Success();
}

Result<void> SetDesktopWallpaper(const std::string& path) {
    GetState().wallpapers.push_back(path);
    return Result<void>::Success();
}

void PlayWave(const std::vector<std::uint8_t>& wave) {
    auto& state = GetState();
    // The record goes in before the probe runs, so the probe finds this sound in Sounds(), with
    // the count of presents made up to now.
    state.sounds.push_back(headless::SoundRecord{wave.size(), state.presentsTotal});
    if (state.soundProbe) {
        // Runs a copy, since the probe may call WhilePlayingSound or Reset, which would replace
        // the stored function while it runs.
        std::function<void()> probe = state.soundProbe;
        probe();
    }
}

// ----- Cursors -----

CursorId StockCursor(CursorKind kind) { return 1 + static_cast<int>(kind); }

CursorId LoadAnimatedCursor(const std::string& path) {
    // As the real backend reads it: a regular file of bounded size only.
    Result<Bytes> bytes = ReadWholeFile(path, MaximumCursorFileBytes);
    // A RIFF file starts with its four-letter tag, a four-byte size and then the form type, "ACON"
    // for an animated cursor. Both comparisons together read bytes 0 to 11, hence the length check
    // first.
    const bool animated = bytes && bytes.Value().size() >= 12 && std::memcmp(bytes.Value().data(), "RIFF", 4) == 0 &&
                          std::memcmp(bytes.Value().data() + 8, "ACON", 4) == 0;
    // An unreadable file or one of another format gives the stock busy cursor and uses up no new
    // id.
    if (!animated) return StockCursor(CursorKind::Busy);
    auto& state = GetState();
    CursorId id = state.nextCursor++;
    state.animatedCursors[id] = headless::detail::CursorRecord{CursorKind::Busy, path};
    return id;
}

CursorId SetOverrideCursor(CursorId cursor) {
    auto& state = GetState();
    state.cursorOverrides.push_back(cursor);
    // Returns the override it replaces, so that a caller can put it back later; the call that
    // restores it is recorded too.
    return std::exchange(state.overrideCursor, cursor);
}

namespace headless {

const std::vector<SoundRecord>& Sounds() { return GetState().sounds; }

void WhilePlayingSound(std::function<void()> probe) { GetState().soundProbe = std::move(probe); }

const std::vector<std::string>& PagesOpened() { return GetState().pagesOpened; }

void FailOpenWebPage(std::string reason) { GetState().openWebPageFailure = std::move(reason); }

const std::vector<std::string>& WallpapersSet() { return GetState().wallpapers; }

CursorId OverrideCursor() { return GetState().overrideCursor; }

const std::vector<CursorId>& CursorOverrides() { return GetState().cursorOverrides; }

CursorId CursorOver(WindowId window, int x, int y) {
    if (GetState().overrideCursor != 0) return GetState().overrideCursor;
    core::WindowInfo info = core::Info(window);
    // The point is moved into the top-level's coordinates before the hit test: (5, 5) in a child
    // at (100, 50) looks at (105, 55). The cursor is therefore that of whatever window lies there,
    // which need not be `window`.
    WindowId under = core::WindowAt(info.topLevel, Point{info.rectInTopLevel.x + x, info.rectInTopLevel.y + y});
    return StockCursor(core::Info(under).cursor);
}

std::string AnimatedCursorFile(CursorId cursor) {
    auto found = GetState().animatedCursors.find(cursor);
    return found == GetState().animatedCursors.end() ? std::string() : found->second.file;
}

}  // namespace headless

}  // namespace platform

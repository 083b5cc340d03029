// Where the frame browser opens: which level, which page, and whether it returns to the
// workspace. Program-wide and kept while the browser is hidden; the frame browser reads and
// changes it, and the main menu, the project browser and the workspace set it when a creation
// begins or its frame is removed.
#pragma once

#include <cstdint>

namespace program {

enum class BrowseLevel : std::int32_t {
    GroupLevel = 0,  // the installed frame groups
    FrameLevel = 1,  // the frames of the open group
};

struct BrowserState {
    BrowseLevel browseLevel = BrowseLevel::GroupLevel;
    std::int32_t firstShown = 0;        // row of the current level's table shown in the first cell
    bool enteredFromWorkspace = false;  // Back at the group level returns to the workspace
};

// At the group level, first page, not returning to the workspace: where the browser starts
// again whenever the frames it showed no longer belong to the creation.
inline void ResetBrowserToGroups(BrowserState& state) { state = BrowserState{}; }

// The one browser state of the program.
inline BrowserState& TheBrowserState() {
    static BrowserState state;
    return state;
}

}  // namespace program

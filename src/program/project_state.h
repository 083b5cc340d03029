// The current project as the whole program sees it: its number, the number the next new
// creation takes, and its picture shown on the main menu. The skin loading fills them at
// start-up; the project files and the project browser change them; the main menu reads them.
// Plain program-wide values: whoever replaces the picture releases the old one first.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace program {

struct ProjectState {
    std::int32_t currentProjectNumber = 0;  // mirrored in "KVCurrentProject"
    std::int32_t nextProjectNumber = 0;     // mirrored in "KVNextProject"
    imaging::Image projectPreview;          // the current project's picture; empty when absent
};

ProjectState& TheProjectState();

}  // namespace program

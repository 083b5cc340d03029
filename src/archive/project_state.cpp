/*
 * Gives every caller the same ProjectState, built on first use.
 */
#include "archive/project_state.h"

namespace archive {

ProjectState& TheProjectState() {
    static ProjectState state;
    return state;
}

}  // namespace archive

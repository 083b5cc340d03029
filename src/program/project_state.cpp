/*
 * Holds the one project state, built on the first call and shared by reference, so a change made
 * by one caller is seen by the next.
 */
#include "program/project_state.h"

namespace program {

ProjectState& TheProjectState() {
    static ProjectState state;
    return state;
}

}  // namespace program

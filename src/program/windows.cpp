/*
 * Holds the one set of window ids, built on the first call; callers fill and read it through the
 * same reference.
 */
#include "program/windows.h"

namespace program {

ProgramWindows& Windows() {
    static ProgramWindows windows;
    return windows;
}

}  // namespace program

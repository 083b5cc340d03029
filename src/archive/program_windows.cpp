/*
 * Holds the one shared ProgramWindows record, created on first call.
 */
#include "archive/program_windows.h"

namespace archive {

ProgramWindows& Windows() {
    static ProgramWindows windows;
    return windows;
}

}  // namespace archive

// The program's entry and exit: reads the settings (with their clamps), finds the install
// folder, registers the eight window classes, creates every window the program will use,
// prepares the splash (which the main menu's first paint shows), runs the one message loop and
// returns the quit message's exit code.
#pragma once

#include <string>

namespace app {

// Starts the program, runs its message loop and returns the exit code.
int RunProgram(const std::string& executablePath);

}  // namespace app

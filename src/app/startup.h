// The program's entry and exit: reads the settings (with their clamps), finds the install
// folder, registers the eight window classes, creates every window the program will use,
// prepares the splash (which the main menu's first paint shows), runs the one message loop and
// returns the quit message's exit code. While it runs it is the one program of its settings
// file and install folder: a start that finds another running hands that one its photo and
// returns 0 at once.
#pragma once

#include <string>

namespace app {

// Starts the program, runs its message loop and returns the exit code. A photo (an absolute
// path; empty: none) begins a new creation once the splash is over.
int RunProgram(const std::string& executablePath, const std::string& photo = {});

// Registers the window classes and creates the program's windows as a start does, the
// settings read and the install folder known: the main menu is shown with its splash to
// come, and the windows no one sees before the splash goes are made while it shows.
void CreateProgramWindows();

}  // namespace app

// What the program is asked on its command line: `quillory [PHOTO]`, `--help`, `--version`.
// Read before anything else starts (no window, no display), so that the answers to --help and
// --version, and the refusal of an option it does not know, never open a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class CommandAction {
    Run,          // start (photo: begin a new creation from it after the splash)
    ShowHelp,     // print Usage on standard output, exit 0
    ShowVersion,  // print Version on standard output, exit 0
    Refuse,       // print `problem` and a hint on standard error, exit 2
};

struct CommandLine {
    CommandAction action = CommandAction::Run;
    std::string photo;    // Run: absolute, as given from the current folder; empty: none
    std::string problem;  // Refuse: what was wrong, in a sentence
};

// The arguments after the program's name. "--" ends the options, so that a photo whose name
// begins with "-" can be given.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

constexpr int UsageErrorStatus = 2;

extern const std::string_view Usage;
extern const std::string_view Version;

}  // namespace app

// quillory [PHOTO]: the program.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    // Starts at argv + 1 because ReadCommandLine would take the program's own name for a photo.
    const app::CommandLine command = app::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
    // fputs needs a terminating zero, which a string_view does not promise; Usage and Version have
    // one because each views a whole string literal.
    case app::CommandAction::ShowHelp: std::fputs(app::Usage.data(), stdout); return 0;
    case app::CommandAction::ShowVersion: std::fputs(app::Version.data(), stdout); return 0;
    case app::CommandAction::Refuse:
        std::fprintf(stderr, "quillory: %s\nTry 'quillory --help' for more information.\n", command.problem.c_str());
        return app::UsageErrorStatus;
    case app::CommandAction::Run: break;
    }
    return app::RunProgram(platform::ExecutablePath(), command.photo);
}

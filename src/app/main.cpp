// quillory [PHOTO]: the program.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// The last word when a failure reached the top: said on standard error and, where the window
// system still answers, in a message box, instead of an abort with no reason.
int Stopped(const std::string& reason) {
    try {
        platform::ReportFailure("Quillory", "Quillory has to stop: " + reason + ".");
    } catch (...) {
    }
    return 1;
}

int Run(int argc, char** argv) {
    const app::CommandLine command = app::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
    case app::CommandAction::ShowHelp: std::fputs(app::Usage.data(), stdout); return 0;
    case app::CommandAction::ShowVersion: std::fputs(app::Version.data(), stdout); return 0;
    case app::CommandAction::Refuse:
        std::fprintf(stderr, "quillory: %s\nTry 'quillory --help' for more information.\n", command.problem.c_str());
        return app::UsageErrorStatus;
    case app::CommandAction::Run: break;
    }
    return app::RunProgram(platform::ExecutablePath(), command.photo);
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails (and is reported) instead of ending the process
    // with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Stopped("there is not enough memory");
    } catch (const std::exception& error) {
        return Stopped(error.what());
    } catch (...) {
        return Stopped("an unknown failure");
    }
}

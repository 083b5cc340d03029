// quillory: the program.
#include <csignal>
#include <exception>
#include <new>
#include <string>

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

}  // namespace

int main() {
    // Past a file size limit a write fails (and is reported) instead of ending the process
    // with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return app::RunProgram(platform::ExecutablePath());
    } catch (const std::bad_alloc&) {
        return Stopped("there is not enough memory");
    } catch (const std::exception& error) {
        return Stopped(error.what());
    } catch (...) {
        return Stopped("an unknown failure");
    }
}

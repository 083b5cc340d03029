// quillory: the program.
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

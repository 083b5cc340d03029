#include "platform/threads.h"

#include <unistd.h>

#include <cerrno>
#include <sys/resource.h>

namespace platform {

void RunThisThreadInBackground() {
    // On Linux a thread's niceness is its own: PRIO_PROCESS with the thread's id sets it.
    const id_t thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0) ::setpriority(PRIO_PROCESS, thread, now + 10 > 19 ? 19 : now + 10);
}

int ThisProcessId() { return static_cast<int>(::getpid()); }

}  // namespace platform

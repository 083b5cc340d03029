// Threads that work while the person waits for nothing: they run at a lower priority than the
// program's own, so that what the person is doing gets the cores first.
#pragma once

namespace platform {

// Lowers the calling thread's scheduling priority (a niceness of 10 above the program's);
// nothing happens where the system does not allow it.
void RunThisThreadInBackground();

}  // namespace platform

// Threads of the program's own: those that work while the person waits for nothing run at a
// lower priority than the program's, and objects that own threads are made once per process.
#pragma once

#include <memory>

namespace platform {

// Lowers the calling thread's scheduling priority (a niceness of 10 above the program's);
// nothing happens where the system does not allow it.
void RunThisThreadInBackground();

int ThisProcessId();

// The process's one T, made on first use, from one thread at a time. A forked child has none of
// its parent's threads (nor a sure state of their locks): it makes a T of its own and leaves its
// parent's alone, never destroying it.
template <typename T>
T& OnePerProcess() {
    struct Owned {
        std::unique_ptr<T> object;
        int owner = 0;
        ~Owned() {
            if (owner != ThisProcessId()) (void)object.release();
        }
    };
    static Owned owned;
    if (owned.object == nullptr || owned.owner != ThisProcessId()) {
        (void)owned.object.release();
        owned.object = std::make_unique<T>();
        owned.owner = ThisProcessId();
    }
    return *owned.object;
}

}  // namespace platform

// One running program per settings file and install folder. The first start takes a lock and
// serves a Unix-domain socket in the user's private runtime folder; a later start hands it a
// photo (or only asks it to come to the front) and ends, so that two programs never take the
// same project numbers. Only processes of the same user are heard, and a request is a short
// message of bounded size that is checked before anything of it is used. A socket left behind
// by a program that was killed is taken over; a start that finds the folder unusable runs on
// its own and says so on standard error.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/result.h"

namespace platform {

struct InstanceRequest {
    std::string photoPath;  // absolute; empty: only come to the front
};

// The longest photo path a request carries, in bytes (the system's own path limit).
constexpr std::size_t InstanceMaxPathBytes = 4096;

// A short name, safe in a file name, for the instance of this settings file and install
// folder: starts that share both meet, others never do (each test has its own).
std::string InstanceKey(const std::string& settingsFile, const std::string& installFolder);

// Where the locks and sockets live: $XDG_RUNTIME_DIR when it is a folder of the user's that
// no one else may enter, else /tmp/quillory-UID, made so when missing. An error when the
// folder there belongs to someone else or is open to others.
Result<std::string> InstanceFolder();

enum class InstanceRole {
    First,       // no other start holds the key: this one serves it
    HandedOver,  // the running program confirmed the request: this start ends
    NoAnswer,    // a running program holds the key but did not confirm in time (Failure(): "it ...")
    Alone,       // no instance could be claimed (Failure() says why): this start runs on its own
};

class SingleInstance {
public:
    // Takes the key, or hands `request` to the start that holds it. While that one is still
    // starting (not serving yet) or ending (it let the lock go), it is asked again, for up
    // to `patienceMilliseconds` in all. A photo path longer than InstanceMaxPathBytes is not
    // handed over (NoAnswer).
    static SingleInstance Claim(const std::string& key, const InstanceRequest& request,
                                int patienceMilliseconds = 10000);

    SingleInstance(SingleInstance&& other) noexcept;
    SingleInstance& operator=(SingleInstance&& other) noexcept;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Stops serving, removes the socket, then lets the lock go.
    ~SingleInstance();

    InstanceRole Role() const { return role_; }
    const std::string& Failure() const { return failure_; }
    const std::string& SocketPath() const { return socketPath_; }

    // First only: serves later starts while the program waits for input. Each valid request
    // is confirmed to its sender and then passed to `onRequest`, which runs inside the wait
    // and so should post a message rather than act.
    void Serve(std::function<void(const InstanceRequest&)> onRequest);
    // Takes every connection waiting now (what the backend does when the socket is readable).
    void ServeWaiting();

private:
    SingleInstance() = default;
    void Close();

    InstanceRole role_ = InstanceRole::Alone;
    std::string failure_;
    std::string socketPath_;
    int lockDescriptor_ = -1;
    int listenDescriptor_ = -1;
    bool watched_ = false;
    std::function<void(const InstanceRequest&)> onRequest_;
};

}  // namespace platform

// The lock and the socket of the one running program. The lock (flock on a file that is never
// removed) says who serves: the kernel lets it go when its holder ends in any way, so a
// socket file found by the next holder is stale and is replaced. A request is
//
//   "QLYOPEN1", the path's length (4 bytes, little-endian, at most InstanceMaxPathBytes),
//   the path (no zero byte; empty, or absolute)
//
// and is confirmed with "OK" before the program acts on it. Anything else is refused
// unanswered. Both ends check that the other is a process of the same user.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <utility>

#include "platform/host.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr char RequestMagic[8] = {'Q', 'L', 'Y', 'O', 'P', 'E', 'N', '1'};
constexpr std::size_t HeaderBytes = sizeof RequestMagic + 4;
constexpr char Confirmation[2] = {'O', 'K'};
// How long the serving program waits for a connected sender's bytes: the interface stops for
// that long at most when a sender connects and says nothing.
constexpr int ServerTimeoutMilliseconds = 1000;
constexpr int RetryMilliseconds = 50;

std::string SystemReason() { return std::strerror(errno); }

Result<void> PrivateFolderOfTheUser(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return Fail(path + ": " + SystemReason());
    if (!S_ISDIR(status.st_mode)) return Fail(path + " is not a folder");
    if (status.st_uid != geteuid()) return Fail(path + " belongs to another user");
    if ((status.st_mode & 077) != 0) return Fail(path + " may be entered by other users");
    return Result<void>::Success();
}

bool SameUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

std::optional<sockaddr_un> SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

void SetTimeouts(int connection, int milliseconds) {
    timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool ReadExactly(int connection, void* buffer, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = recv(connection, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int connection, const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t sent = send(connection, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::string EncodeRequest(const InstanceRequest& request) {
    std::string message(RequestMagic, sizeof RequestMagic);
    const auto length = static_cast<std::uint32_t>(request.photoPath.size());
    for (int shift = 0; shift < 32; shift += 8) message.push_back(static_cast<char>((length >> shift) & 0xFF));
    return message + request.photoPath;
}

// Reads and checks one request; the reason it was refused otherwise.
Result<InstanceRequest> ReadRequest(int connection) {
    std::array<std::uint8_t, HeaderBytes> header{};
    if (!ReadExactly(connection, header.data(), header.size())) return Fail("it ended before its header");
    if (std::memcmp(header.data(), RequestMagic, sizeof RequestMagic) != 0)
        return Fail("it is no request of Quillory's");
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= std::uint32_t{header[sizeof RequestMagic + i]} << (8 * i);
    if (length > InstanceMaxPathBytes)
        return Fail("its path is longer than " + std::to_string(InstanceMaxPathBytes) + " bytes");
    InstanceRequest request;
    request.photoPath.resize(length);
    if (!ReadExactly(connection, request.photoPath.data(), length)) return Fail("it ended inside its path");
    if (request.photoPath.find('\0') != std::string::npos) return Fail("its path holds a zero byte");
    if (!request.photoPath.empty() && request.photoPath.front() != '/') return Fail("its path is not absolute");
    return request;
}

enum class HandOverOutcome { Confirmed, TryAgain, Unconfirmed };

// One attempt to give the request to the program serving `socketPath`.
HandOverOutcome HandOver(const sockaddr_un& address, const std::string& message, int waitMilliseconds) {
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return HandOverOutcome::TryAgain;
    struct Closer {
        int descriptor;
        ~Closer() { close(descriptor); }
    } closer{connection};
    // Not there yet (still starting) or no longer served (ending): the lock tells next time.
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return HandOverOutcome::TryAgain;
    }
    if (!SameUser(connection)) return HandOverOutcome::Unconfirmed;
    if (!WriteAll(connection, message.data(), message.size())) return HandOverOutcome::TryAgain;
    pollfd answer{connection, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&answer, 1, waitMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return HandOverOutcome::Unconfirmed;
    char reply[sizeof Confirmation] = {};
    if (!ReadExactly(connection, reply, sizeof reply)) return HandOverOutcome::TryAgain;
    return std::memcmp(reply, Confirmation, sizeof reply) == 0 ? HandOverOutcome::Confirmed
                                                               : HandOverOutcome::Unconfirmed;
}

int ElapsedSince(std::chrono::steady_clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

std::string InstanceKey(const std::string& settingsFile, const std::string& installFolder) {
    // FNV-1a over both paths as the file system names them: a stable name for the same pair
    // in every build and every process.
    auto canonical = [](const std::string& path) {
        std::error_code ignored;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
        return resolved.empty() ? path : resolved.string();
    };
    const std::string both = canonical(settingsFile) + '\n' + canonical(installFolder);
    const std::uint64_t hash = StableHash(both.data(), both.size());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

Result<std::string> InstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && PrivateFolderOfTheUser(runtime)) return std::string(runtime);
    const std::string folder = "/tmp/quillory-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Fail(folder + ": " + SystemReason());
    Result<void> usable = PrivateFolderOfTheUser(folder);
    if (!usable) return Fail(usable.ErrorMessage());
    return folder;
}

SingleInstance SingleInstance::Claim(const std::string& key, const InstanceRequest& request, int patienceMilliseconds) {
    SingleInstance instance;
    Result<std::string> folder = InstanceFolder();
    if (!folder) {
        instance.failure_ = folder.ErrorMessage();
        return instance;
    }
    const std::string lockPath = folder.Value() + "/quillory-" + key + ".lock";
    const std::string socketPath = folder.Value() + "/quillory-" + key + ".socket";
    const std::optional<sockaddr_un> address = SocketAddress(socketPath);
    if (!address) {
        instance.failure_ = "the path " + socketPath + " is too long for a socket";
        return instance;
    }
    if (request.photoPath.size() > InstanceMaxPathBytes) {
        instance.role_ = InstanceRole::NoAnswer;
        instance.failure_ = "the photo's path is too long to hand over";
        return instance;
    }
    const std::string message = EncodeRequest(request);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            instance.failure_ = lockPath + ": " + SystemReason();
            return instance;
        }
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            // The lock is kept from here on, whatever happens to the socket: a start that
            // could not serve still keeps a second program from running beside it.
            instance.lockDescriptor_ = lock;
            unlink(socketPath.c_str());
            const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
                chmod(socketPath.c_str(), 0600) != 0 || listen(listener, 16) != 0) {
                instance.failure_ = socketPath + ": " + SystemReason();
                if (listener >= 0) close(listener);
                return instance;
            }
            instance.role_ = InstanceRole::First;
            instance.listenDescriptor_ = listener;
            instance.socketPath_ = socketPath;
            return instance;
        }
        close(lock);
        const int left = std::max(patienceMilliseconds - ElapsedSince(start), 0);
        switch (HandOver(*address, message, left)) {
        case HandOverOutcome::Confirmed: instance.role_ = InstanceRole::HandedOver; return instance;
        case HandOverOutcome::Unconfirmed:
            instance.role_ = InstanceRole::NoAnswer;
            instance.failure_ = "it did not answer in time";
            return instance;
        case HandOverOutcome::TryAgain: break;
        }
        if (ElapsedSince(start) >= patienceMilliseconds) {
            instance.role_ = InstanceRole::NoAnswer;
            instance.failure_ = "it does not take requests";
            return instance;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryMilliseconds));
    }
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept { *this = std::move(other); }

SingleInstance& SingleInstance::operator=(SingleInstance&& other) noexcept {
    if (this == &other) return *this;
    Close();
    role_ = other.role_;
    failure_ = std::move(other.failure_);
    socketPath_ = std::move(other.socketPath_);
    lockDescriptor_ = std::exchange(other.lockDescriptor_, -1);
    listenDescriptor_ = std::exchange(other.listenDescriptor_, -1);
    onRequest_ = std::move(other.onRequest_);
    // The watch calls the object that serves: it moves with it.
    const bool watched = std::exchange(other.watched_, false);
    if (watched) Serve(onRequest_);
    other.role_ = InstanceRole::Alone;
    return *this;
}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
    if (listenDescriptor_ >= 0) {
        if (watched_) host::StopWatching(listenDescriptor_);
        watched_ = false;
        // Closed first, so that a start connecting now is refused and tries the lock again,
        // which it gets once this process lets it go.
        close(std::exchange(listenDescriptor_, -1));
        unlink(socketPath_.c_str());
    }
    if (lockDescriptor_ >= 0) close(std::exchange(lockDescriptor_, -1));
}

void SingleInstance::Serve(std::function<void(const InstanceRequest&)> onRequest) {
    onRequest_ = std::move(onRequest);
    if (listenDescriptor_ < 0) return;
    host::WatchReadable(listenDescriptor_, [this] { ServeWaiting(); });
    watched_ = true;
}

void SingleInstance::ServeWaiting() {
    if (listenDescriptor_ < 0) return;
    for (;;) {
        const int connection = accept4(listenDescriptor_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left (the listener does not block)
        }
        struct Closer {
            int descriptor;
            ~Closer() { close(descriptor); }
        } closer{connection};
        if (!SameUser(connection)) {
            std::fprintf(stderr, "quillory: a request from a process of another user was refused\n");
            continue;
        }
        SetTimeouts(connection, ServerTimeoutMilliseconds);
        Result<InstanceRequest> request = ReadRequest(connection);
        if (!request) {
            std::fprintf(stderr, "quillory: a request from another start was refused: %s\n",
                         request.ErrorMessage().c_str());
            continue;
        }
        // Confirmed before it is acted on, and acted on only when the sender took the
        // confirmation: one that gave up waiting has told its user the photo was not opened.
        if (!WriteAll(connection, Confirmation, sizeof Confirmation)) {
            std::fprintf(stderr, "quillory: a request from another start came after it had given up waiting\n");
            continue;
        }
        if (onRequest_) onRequest_(request.Value());
    }
}

}  // namespace platform

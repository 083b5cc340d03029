// Files and folders through POSIX calls. Replacing writes go to a hidden temporary file in
// the same folder (so the rename stays on one file system), are flushed to disk and then
// renamed over the real name; on any failure the temporary file is removed and the old
// file is untouched. Error messages name the file and the system's reason.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

std::string Reason() { return std::strerror(errno); }

Error FileError(const std::string& what, const std::string& path) {
    return Fail("Could not " + what + " \"" + path + "\": " + Reason() + ".");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename durable: the folder's entry is flushed too. Failure here is not reported,
// since the file itself is complete either way.
void SyncFolder(const std::string& path) {
    FileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid()) ::fsync(folder.Get());
}

// What a path names when it is not a plain file, for the refusal.
std::string KindOfSpecialFile(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

}  // namespace

ContentFile::~ContentFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

ContentFile::ContentFile(ContentFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      size_(other.size_),
      maximumSize_(other.maximumSize_),
      consumed_(other.consumed_) {}

ContentFile& ContentFile::operator=(ContentFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        size_ = other.size_;
        maximumSize_ = other.maximumSize_;
        consumed_ = other.consumed_;
    }
    return *this;
}

int ContentFile::Release() { return std::exchange(descriptor_, -1); }

Result<std::size_t> ContentFile::Read(void* destination, std::size_t count) {
    if (descriptor_ < 0) return Fail("Could not read \"" + path_ + "\": it is not open.");
    // One byte past the bound is asked for, so that a file grown beyond it is seen, never kept.
    const std::uint64_t room = maximumSize_ - consumed_ + 1;
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
    auto* bytes = static_cast<std::uint8_t*>(destination);
    std::size_t filled = 0;
    while (filled < wanted) {
        ssize_t got = ::read(descriptor_, bytes + filled, wanted - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return FileError("read", path_);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    consumed_ += filled;
    if (consumed_ > maximumSize_) {
        return Fail("Could not read \"" + path_ + "\": it has grown beyond " + std::to_string(maximumSize_) +
                    " bytes while it was read.");
    }
    return filled;
}

Result<ContentFile> OpenContentFile(const std::string& path, std::uint64_t maximumSize, std::string* reason) {
    auto refuse = [&](const std::string& what, const std::string& why) -> Error {
        if (reason != nullptr) *reason = why;
        return Fail("Could not " + what + " \"" + path + "\": " + why + ".");
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; once the
    // file is known to be a regular one, reads are made to wait as usual again.
    ContentFile file;
    file.path_ = path;
    file.descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Only a file another program holds a lease on refuses a non-blocking open (a FIFO never
    // does): that file is waited for, as any program's open waits for it.
    if (file.descriptor_ < 0 && errno == EWOULDBLOCK)
        file.descriptor_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (file.descriptor_ < 0) return refuse("open", Reason());
    struct stat status {};
    if (::fstat(file.descriptor_, &status) != 0) return refuse("read", Reason());
    if (!S_ISREG(status.st_mode)) return refuse("read", KindOfSpecialFile(status.st_mode));
    const int flags = ::fcntl(file.descriptor_, F_GETFL);
    if (flags < 0 || ::fcntl(file.descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse("read", Reason());
    file.size_ = static_cast<std::uint64_t>(status.st_size);
    file.maximumSize_ = maximumSize;
    if (file.size_ > maximumSize) {
        return refuse("read", "it is " + std::to_string(file.size_) + " bytes long, more than the " +
                                  std::to_string(maximumSize) + " bytes Quillory reads from such a file");
    }
    return file;
}

Result<Bytes> ReadWholeFile(const std::string& path, std::uint64_t maximumSize) {
    Result<ContentFile> opened = OpenContentFile(path, maximumSize);
    if (!opened) return Fail(opened.ErrorMessage());
    ContentFile& file = opened.Value();
    Bytes bytes(static_cast<std::size_t>(file.Size()));
    Result<std::size_t> got = file.Read(bytes.data(), bytes.size());
    if (!got) return Fail(got.ErrorMessage());
    bytes.resize(got.Value());
    // A file that grew since it was measured is read on, as far as the bound allows.
    std::uint8_t buffer[65536];
    for (;;) {
        Result<std::size_t> more = file.Read(buffer, sizeof buffer);
        if (!more) return Fail(more.ErrorMessage());
        if (more.Value() == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + more.Value());
    }
    return bytes;
}

// ----- Where a write lands -----

namespace {

// What stands at an output path, once symbolic links are followed to the file they name.
enum class OutputKind {
    Replace,        // a regular file, or nothing yet: written beside it and renamed over it
    WriteDirectly,  // a character device or a pipe: written into, never replaced or removed
    Refused,        // a folder, a block device, a socket, a loop of links
};

struct OutputTarget {
    OutputKind kind = OutputKind::Replace;
    std::string path;     // the file that is written: the link's target for a link
    std::string refusal;  // why, for Refused
};

constexpr int MostLinksFollowed = 40;  // as the system's own limit for a path

OutputTarget ResolveOutput(const std::string& path) {
    OutputTarget target;
    target.path = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        // Nothing there yet, or a path that cannot be looked at: the write itself says why.
        if (::lstat(target.path.c_str(), &status) != 0) return target;
        if (S_ISLNK(status.st_mode)) {
            if (links == MostLinksFollowed) {
                target.kind = OutputKind::Refused;
                target.refusal = "it is a symbolic link that leads through too many others";
                return target;
            }
            std::string link(4096, '\0');
            ssize_t length = ::readlink(target.path.c_str(), link.data(), link.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
                target.kind = OutputKind::Refused;
                target.refusal = "its symbolic link cannot be read";
                return target;
            }
            link.resize(static_cast<std::size_t>(length));
            // A relative link names a file beside the link itself.
            target.path = link.front() == '/' ? link : FolderOf(target.path) + "/" + link;
            continue;
        }
        if (S_ISREG(status.st_mode)) return target;
        if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
            target.kind = OutputKind::WriteDirectly;
            return target;
        }
        target.kind = OutputKind::Refused;
        target.refusal = S_ISDIR(status.st_mode)   ? "it is a folder"
                         : S_ISBLK(status.st_mode) ? "it is a disk device"
                                                   : "it is not a file that can be written";
        return target;
    }
}

Error Refusal(const std::string& path, const std::string& reason) {
    return Fail("Could not write \"" + path + "\": " + reason + ".");
}

// Opens a device or a pipe as it stands, to write into it. The open does not wait: a pipe
// that nothing reads is refused at once instead of holding the program until something does.
// The writes then wait for a slow reader as any writer does.
Result<int> OpenDirectly(const std::string& path, const std::string& device) {
    int fd = ::open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) return Refusal(path, "it is a pipe that nothing reads from");
        return FileError("write", path);
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

Result<void> WriteDirectly(const std::string& path, const std::string& device, const std::uint8_t* data,
                           std::size_t size) {
    Result<int> opened = OpenDirectly(path, device);
    if (!opened) return Fail(opened.ErrorMessage());
    FileDescriptor file(opened.Value());
    if (!WriteAll(file.Get(), data, size)) return FileError("write", path);
    if (!file.Close()) return FileError("write", path);
    return Result<void>::Success();
}

// Copies a finished temporary file into a device or a pipe, then removes it.
Result<void> CopyDirectly(const std::string& temporaryPath, const std::string& path, const std::string& device) {
    FileDescriptor source(::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC));
    ::unlink(temporaryPath.c_str());  // the open descriptor keeps its content readable
    if (!source.Valid()) return FileError("write", path);
    Result<int> opened = OpenDirectly(path, device);
    if (!opened) return Fail(opened.ErrorMessage());
    FileDescriptor file(opened.Value());
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(source.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FileError("write", path);
        if (got == 0) break;
        if (!WriteAll(file.Get(), buffer, static_cast<std::size_t>(got))) return FileError("write", path);
    }
    if (!file.Close()) return FileError("write", path);
    return Result<void>::Success();
}

// Temporary files of `name` left in `folder` by writers that were killed: ".NAME.PID-N.tmp"
// whose process is gone. Removed before the next replacement of the same file.
void RemoveLeftoverTemporaries(const std::string& folder, const std::string& prefix, const std::string& name) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return;
    const std::string start = "." + name + ".";
    while (dirent* entry = ::readdir(listing.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate.size() <= start.size() + 4 || candidate.substr(0, start.size()) != start ||
            candidate.substr(candidate.size() - 4) != ".tmp") {
            continue;
        }
        const std::string_view rest = candidate.substr(start.size(), candidate.size() - start.size() - 4);
        const std::size_t dash = rest.find('-');
        const std::string_view process = rest.substr(0, dash);
        if (dash == std::string_view::npos || process.empty() ||
            process.find_first_not_of("0123456789") != std::string_view::npos ||
            rest.substr(dash + 1).find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        const long id = std::strtol(std::string(process).c_str(), nullptr, 10);
        if (id == ::getpid() || ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM) continue;
        ::unlink((prefix + std::string(candidate)).c_str());
    }
}

// A temporary name beside `path` (hidden, unique to this process and call).
std::string TemporaryBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    std::string folder = FolderOf(path);
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string prefix = slash == std::string::npos ? std::string() : folder + (folder == "/" ? "" : "/");
    RemoveLeftoverTemporaries(folder, prefix, name);
    return prefix + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

}  // namespace

std::string ReplacementPath(const std::string& path) {
    OutputTarget target = ResolveOutput(path);
    // A device's folder is no place for files: its content is made among the temporary files.
    if (target.kind == OutputKind::WriteDirectly) {
        std::size_t slash = target.path.rfind('/');
        return TemporaryBeside(TemporaryFolder() + "/" + target.path.substr(slash + 1));
    }
    return TemporaryBeside(target.path);
}

Result<void> WriteFileReplacing(const std::string& path, const Bytes& bytes) {
    OutputTarget target = ResolveOutput(path);
    if (target.kind == OutputKind::Refused) return Refusal(path, target.refusal);
    if (target.kind == OutputKind::WriteDirectly) return WriteDirectly(path, target.path, bytes.data(), bytes.size());
    std::string temporary = TemporaryBeside(target.path);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) return FileError("write", path);
    auto abandon = [&](Error error) -> Result<void> {
        ::unlink(temporary.c_str());
        return error;
    };
    // A replaced file keeps its permissions.
    struct stat previous {};
    if (::stat(target.path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::fchmod(file.Get(), previous.st_mode & 07777);
    if (!WriteAll(file.Get(), bytes.data(), bytes.size())) return abandon(FileError("write", path));
    if (::fsync(file.Get()) != 0) return abandon(FileError("write", path));
    if (!file.Close()) return abandon(FileError("write", path));
    if (::rename(temporary.c_str(), target.path.c_str()) != 0) return abandon(FileError("replace", path));
    SyncFolder(target.path);
    return Result<void>::Success();
}

Result<void> WriteNewFile(const std::string& path, const Bytes& bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) return errno == EEXIST ? WriteFileReplacing(path, bytes) : FileError("write", path);
    auto abandon = [&](Error error) -> Result<void> {
        ::unlink(path.c_str());
        return error;
    };
    if (!WriteAll(file.Get(), bytes.data(), bytes.size()) || ::fsync(file.Get()) != 0 || !file.Close()) {
        return abandon(FileError("write", path));
    }
    return Result<void>::Success();
}

Result<void> CommitReplacement(const std::string& temporaryPath, const std::string& path) {
    OutputTarget target = ResolveOutput(path);
    auto abandon = [&](Error error) -> Result<void> {
        ::unlink(temporaryPath.c_str());
        return error;
    };
    if (target.kind == OutputKind::Refused) return abandon(Refusal(path, target.refusal));
    if (target.kind == OutputKind::WriteDirectly) return CopyDirectly(temporaryPath, path, target.path);
    {
        FileDescriptor file(::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.Valid() || ::fsync(file.Get()) != 0) return abandon(FileError("write", path));
        if (!file.Close()) return abandon(FileError("write", path));
    }
    if (::rename(temporaryPath.c_str(), target.path.c_str()) != 0) return abandon(FileError("replace", path));
    SyncFolder(target.path);
    return Result<void>::Success();
}

void DiscardReplacement(const std::string& temporaryPath) { ::unlink(temporaryPath.c_str()); }

FolderCreation CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return FolderCreation::Created;
    if (errno == EEXIST) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return FolderCreation::AlreadyExists;
    }
    return FolderCreation::Failed;
}

std::optional<std::vector<std::string>> ListFolder(const std::string& path) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::vector<std::string> entries;
    errno = 0;
    while (dirent* entry = ::readdir(folder.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") entries.push_back(std::move(name));
    }
    if (errno != 0) return std::nullopt;
    return entries;
}

bool FileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

namespace {

FileStamp StampOfStatus(const struct stat& status) {
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {true,
            S_ISREG(status.st_mode),
            static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

}  // namespace

FileStamp StampOfFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? StampOfStatus(status) : FileStamp{};
}

FileStamp StampOfOpenFile(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? StampOfStatus(status) : FileStamp{};
}

bool CanOpenForReading(const std::string& path) { return OpenContentFile(path, UINT64_MAX).Ok(); }

Result<void> DeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return FileError("delete", path);
    return Result<void>::Success();
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

std::string ExecutablePath() {
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::string();
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

std::string ShownPath(const std::string& path) {
    std::string shown = !path.empty() && path.front() == '/' ? "/" : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (!shown.empty() && shown.back() != '/') shown += '/';
        shown += part;
    }
    if (shown.empty()) return path.empty() ? path : ".";
    return shown;
}

}  // namespace platform

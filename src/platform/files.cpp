// Files and folders through POSIX calls. Replacing writes go to a hidden temporary file in
// the same folder (so the rename stays on one file system), are flushed to disk and then
// renamed over the real name; on any failure the temporary file is removed and the old
// file is untouched. Error messages name the file and the system's reason.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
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

std::string ReplacementPath(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    std::string folder = FolderOf(path);
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string prefix = slash == std::string::npos ? std::string() : folder + (folder == "/" ? "" : "/");
    return prefix + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

Result<void> WriteFileReplacing(const std::string& path, const Bytes& bytes) {
    std::string temporary = ReplacementPath(path);
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) return FileError("write", path);
    auto abandon = [&](Error error) -> Result<void> {
        ::unlink(temporary.c_str());
        return error;
    };
    // A replaced file keeps its permissions.
    struct stat previous {};
    if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode))
        ::fchmod(file.Get(), previous.st_mode & 07777);
    if (!WriteAll(file.Get(), bytes.data(), bytes.size())) return abandon(FileError("write", path));
    if (::fsync(file.Get()) != 0) return abandon(FileError("write", path));
    if (!file.Close()) return abandon(FileError("write", path));
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(FileError("replace", path));
    SyncFolder(path);
    return Result<void>::Success();
}

Result<void> CommitReplacement(const std::string& temporaryPath, const std::string& path) {
    {
        FileDescriptor file(::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.Valid() || ::fsync(file.Get()) != 0) {
            Error error = FileError("write", path);
            ::unlink(temporaryPath.c_str());
            return error;
        }
    }
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        Error error = FileError("replace", path);
        ::unlink(temporaryPath.c_str());
        return error;
    }
    SyncFolder(path);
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

}  // namespace platform

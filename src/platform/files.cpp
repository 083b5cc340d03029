// Files and folders through POSIX calls. Replacing writes go to a hidden temporary file in
// the same folder (so the rename stays on one file system), are flushed to disk and then
// renamed over the real name; on any failure the temporary file is removed and the old
// file is untouched. Error messages name the file and the system's reason.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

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

}  // namespace

Result<Bytes> ReadWholeFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return FileError("open", path);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) return FileError("read", path);
    if (S_ISDIR(status.st_mode)) return Fail("Could not read \"" + path + "\": it is a folder.");
    Bytes bytes;
    if (status.st_size > 0) bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return FileError("read", path);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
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

bool CanOpenForReading(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return false;
    struct stat status {};
    return ::fstat(file.Get(), &status) == 0 && !S_ISDIR(status.st_mode);
}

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

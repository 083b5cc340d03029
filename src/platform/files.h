// Files and folders, as the program uses them: content reads that open regular files alone,
// whole-file reads, replacing writes that never leave a half-written file under the real
// name, folder creation that tells whether the folder was made, and folder listings in the
// order the system yields them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

// A regular file opened for reading its content (a photo, a pack, a project, a wave). The
// opening never blocks and never reads from anything but a plain file: a folder, a FIFO, a
// device or a socket is refused with the reason, and so is a file larger than the caller's
// bound, before a byte is read. The descriptor is closed with the object.
class ContentFile {
public:
    ContentFile() = default;
    ~ContentFile();
    ContentFile(ContentFile&& other) noexcept;
    ContentFile& operator=(ContentFile&& other) noexcept;
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }  // bytes, when it was opened
    int Descriptor() const { return descriptor_; }
    // Gives the descriptor to the caller (for stdio), which closes it from then on.
    int Release();
    // Up to `count` bytes from the current position, fewer only at the end of the file;
    // never more than the bound given at opening in all (a file that has grown since is
    // refused rather than read on).
    Result<std::size_t> Read(void* destination, std::size_t count);

private:
    friend Result<ContentFile> OpenContentFile(const std::string& path, std::uint64_t maximumSize, std::string* reason);
    int descriptor_ = -1;
    std::string path_;
    std::uint64_t size_ = 0;
    std::uint64_t maximumSize_ = 0;
    std::uint64_t consumed_ = 0;
};

// The error names the file and the reason in a sentence; `reason`, when given, receives the
// reason alone ("it is a folder, not a file"), for callers that word the sentence themselves.
Result<ContentFile> OpenContentFile(const std::string& path, std::uint64_t maximumSize, std::string* reason = nullptr);

// The bound of ReadWholeFile when the caller names none: far above any file the program
// reads whole (projects, waves), far below what would strain memory.
constexpr std::uint64_t DefaultWholeFileLimit = std::uint64_t{64} << 20;

// The whole of a regular file of at most `maximumSize` bytes (OpenContentFile's refusals).
Result<Bytes> ReadWholeFile(const std::string& path, std::uint64_t maximumSize = DefaultWholeFileLimit);

// Writes to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so a crash or a full disk leaves any previous file whole. On failure nothing is
// left behind under `path` or under the temporary name. What stands at `path` is respected:
// a symbolic link keeps itself and has its target replaced (the temporary file beside the
// target); a character device or a pipe is written into as it stands, never replaced (a pipe
// that nothing reads is refused at once rather than waited on); a folder, a disk device or a
// socket is refused.
Result<void> WriteFileReplacing(const std::string& path, const Bytes& bytes);

// Creates `path` with `bytes` and flushes it to disk, without WriteFileReplacing's temporary
// file and rename: for files written into a folder not yet in use, whose entries are flushed
// by whoever puts the folder in place. On failure nothing is left under `path`. A file that
// already stands there is replaced as WriteFileReplacing replaces it.
Result<void> WriteNewFile(const std::string& path, const Bytes& bytes);

// A temporary name beside `path` (beside a link's target; among the system's temporary files
// for a device or a pipe) for writers that produce the file themselves, then call
// CommitReplacement (rename over `path`, or copy into the device) or DiscardReplacement.
std::string ReplacementPath(const std::string& path);
Result<void> CommitReplacement(const std::string& temporaryPath, const std::string& path);
void DiscardReplacement(const std::string& temporaryPath);

enum class FolderCreation { Created, AlreadyExists, Failed };
FolderCreation CreateFolder(const std::string& path);

// Every entry of the folder (files and folders, "." and ".." excluded), in listing order;
// nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> ListFolder(const std::string& path);

bool FileExists(const std::string& path);  // a file or folder of that name
// Whether two paths name one file (the same device and inode, links followed): a file
// under another name, through a link or a hard link, is the same file. False when either
// is missing.
bool IsSameFile(const std::string& first, const std::string& second);
// What tells one version of a file from another: the file it is (device and inode, links
// followed), its size and its times of last change, to the nanosecond. Two equal stamps of one
// path: the same file, unchanged as far as the system can tell. A missing file's stamp is the
// empty one.
struct FileStamp {
    bool exists = false;
    bool regularFile = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;  // status changes too: a rename over it, a rewrite keeping the time
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOfFile(const std::string& path);
FileStamp StampOfOpenFile(int descriptor);        // of the very file read through it
bool CanOpenForReading(const std::string& path);  // a regular file that opens
Result<void> DeleteFile(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);

// `path` as it is best shown in a message: repeated and trailing separators and "." parts
// gone ("a//b/./c/" is "a/b/c"); ".." is kept (through a link it can lead elsewhere).
std::string ShownPath(const std::string& path);

// The running program's own file, absolute.
std::string ExecutablePath();

}  // namespace platform

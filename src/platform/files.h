// Files and folders, as the program uses them: whole-file reads, replacing writes that
// never leave a half-written file under the real name, folder creation that tells whether
// the folder was made, and folder listings in the order the system yields them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

using Bytes = std::vector<std::uint8_t>;

Result<Bytes> ReadWholeFile(const std::string& path);

// Writes to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so a crash or a full disk leaves any previous file whole. On failure nothing is
// left behind under `path` or under the temporary name. What stands at `path` is respected:
// a symbolic link keeps itself and has its target replaced (the temporary file beside the
// target); a character device or a pipe is written into as it stands, never replaced (a pipe
// that nothing reads is refused at once rather than waited on); a folder, a disk device or a
// socket is refused.
Result<void> WriteFileReplacing(const std::string& path, const Bytes& bytes);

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
bool CanOpenForReading(const std::string& path);
Result<void> DeleteFile(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);

// The running program's own file, absolute.
std::string ExecutablePath();

}  // namespace platform

// Pack archives: the reader for the ZIP-layout files the skin ("GameArt/qy_00.qy8") and the
// frame groups ("frame.pak") ship in. Opening an archive loads its central directory and puts
// it at the head of the program-wide ArchiveChain; an entry is found by name across the chain
// (newest archive first, ASCII case ignored, the first 128 characters compared) and streamed
// through one of seven read slots, stored bytes copied and raw deflate inflated with zlib.
//
// Use it as: OpenPackArchive, OpenPackEntry (a PackStream, which frees its slot when it goes),
// its Read (all of it), and CloseAllPackArchives at the end of the operation. It never writes
// archives.
//
// Refused, as a whole archive: a file that does not begin with a local file header, has no
// end record in its last 4095 bytes, lists more entries than its size can hold, an entry with
// a method other than 0 (stored) or 8 (deflated) or a name over 511 bytes, or fails a read
// while its directory loads. Refused, as an entry: an uncompressed size over 256 MiB or over
// 1032 times the archive's size (more than deflate can expand to). A damaged deflate stream
// ends the read at its first error. No CRC is checked. Failures are silent to the user; the
// reason of the last one is kept (LastArchiveError) and, for damaged or refused archives,
// written as one line on standard error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace archive {

constexpr int PackStreamCount = 7;                       // streams 1 to 7; 0 stands for none
constexpr std::size_t PackInputBufferSize = 1024;        // compressed bytes read at a time
constexpr std::size_t PackEntryNameLength = 128;         // names are compared on this many bytes
constexpr std::size_t MaximumStoredNameLength = 511;     // a longer name refuses the archive
constexpr std::uint64_t MaximumEntrySize = 256u << 20;   // uncompressed bytes of one entry
constexpr std::uint64_t MaximumDeflateExpansion = 1032;  // deflate's best ratio, about 1032 : 1
constexpr std::size_t CentralEntrySize = 46;             // fixed part of a directory entry

// One central directory entry, as much of it as the reader uses.
struct PackEntry {
    std::uint32_t localHeaderOffset = 0;  // from the start of the file
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t method = 0;    // 0 or 8; kept, not consulted when reading
    std::uint32_t nameHash = 0;  // PackNameHash of `name`
    std::string name;            // as stored, folder part and all, cut to 128 bytes
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// An archive's open file and where its read position stands. A read that goes on where the
// last one ended needs no seek; this matters because every stdio seek costs a system call,
// and a deflated entry is read 1024 bytes at a time.
struct ArchiveFile {
    static constexpr std::uint64_t Unknown = UINT64_MAX;
    std::unique_ptr<char[]> buffer;                 // stdio's buffer; outlives the handle
    std::unique_ptr<std::FILE, FileCloser> handle;  // read-only, binary
    std::uint64_t position = Unknown;

    // Reads up to `count` bytes at `offset`; returns how many were read.
    std::size_t ReadAt(std::uint64_t offset, void* destination, std::size_t count);
};

struct PackArchive {
    ArchiveFile file;  // shared with its streams
    std::string path;
    std::uint64_t fileSize = 0;  // bytes
    std::uint32_t entryCount = 0;
    std::vector<PackEntry> directory;   // sorted by name hash, ascending
    std::unique_ptr<PackArchive> next;  // the next older archive
};

// The open archives, newest first.
struct ArchiveChain {
    std::unique_ptr<PackArchive> newest;
    int Count() const;
};
const ArchiveChain& OpenArchiveChain();

// Whether read slot `number` (1 to 7) holds an open entry; false for any other number. For
// inspection by tests and tools.
bool PackStreamSlotInUse(int number);

// Entry names of the newest archive, sorted without regard to ASCII case (ListArchiveNames).
// A pack of more than 1000 entries keeps the first 1000 names in that order.
struct EntryNameTable {
    static constexpr int Rows = 1000;
    static constexpr std::size_t RowBytes = 256;
    std::array<std::array<char, RowBytes>, Rows> rows{};  // zero-terminated names
    int count = 0;
    const char* Row(int index) const { return rows[static_cast<std::size_t>(index)].data(); }
};
EntryNameTable& EntryNameList();

// Opens the file formed with "%s//%s//%s" from the install folder, `folder` and `fileName`,
// loads its directory and pushes it at the head of the chain. False (chain unchanged, reason
// in LastArchiveError) when the file cannot be opened or is refused.
bool OpenPackArchive(const std::string& folder, const std::string& fileName);
// The file OpenPackArchive(folder, fileName) opens.
std::string PackArchivePath(const std::string& folder, const std::string& fileName);
// The same for a path of the caller's own (the pack tool).
bool OpenPackArchiveFile(const std::string& path);

// Closes every archive, newest first. A stream still open is closed first, so none is left
// pointing at a closed file.
void CloseAllPackArchives();

// An entry opened on one of the seven read slots. It owns its slot: destroying it, closing it
// or assigning another stream to it frees the slot (ending the inflater if one was started),
// so a slot cannot be left taken by mistake. It moves and does not copy; a moved-from stream is
// empty. An empty stream (the opening failed, or it was closed or moved from) reads nothing.
// CloseAllPackArchives frees every slot; a stream whose slot it freed reads nothing from then
// on and never frees a slot that a later opening took.
class PackStream {
public:
    PackStream() = default;
    ~PackStream();
    PackStream(PackStream&& other) noexcept;
    PackStream& operator=(PackStream&& other) noexcept;
    PackStream(const PackStream&) = delete;
    PackStream& operator=(const PackStream&) = delete;

    bool IsOpen() const;                          // its slot is still its own
    int Number() const { return number_; }        // its slot, 1 to 7; 0 when empty
    std::uint32_t Size() const { return size_; }  // the entry's uncompressed size; 0 when empty

    // Copies the next `count` uncompressed bytes of the entry to `destination` and returns how
    // many were delivered; nothing for a count of 0 or a stream not open. A stored entry read
    // that would pass its end reads nothing; a deflated read stops early at the end of the
    // deflate data or at its first error, leaving the rest of `destination` as it was.
    std::size_t Read(void* destination, std::size_t count);

    // Frees the slot now and leaves the stream empty.
    void Close();

private:
    friend PackStream OpenPackEntry(std::string_view entryName);
    PackStream(int number, std::uint64_t opening, std::uint32_t size)
        : number_(number), opening_(opening), size_(size) {}

    int number_ = 0;
    std::uint64_t opening_ = 0;  // which opening of the slot this is, so a later one is not freed
    std::uint32_t size_ = 0;
};

// Finds `entryName` and opens it on the lowest free slot; an empty stream when no open archive
// holds it, it is refused, or all seven slots are taken.
PackStream OpenPackEntry(std::string_view entryName);

// The whole pattern for one entry: open it, read all of it in one read, close it. Nothing when
// no open archive holds it; a damaged entry comes back at full size with the bytes the read
// could not give left zero. The reader is for one thread; the bytes may go to others.
std::optional<std::vector<std::uint8_t>> ReadWholePackEntry(std::string_view entryName);

// An entry found on the reader's thread and read on any other. LocatePackEntry finds it in
// the open archives as OpenPackEntry does (no read slot is taken) and keeps a file descriptor
// of its own on the archive's file, a duplicate that outlives CloseAllPackArchives. Read then
// reads the whole entry through it with positioned reads, on whichever thread calls it, so
// that the entries of one or several archives are read and inflated on as many threads at
// once (a deflated entry in one piece, through libdeflate). Its bytes are those
// ReadWholePackEntry gives, and failures are noted alike.
class LocatedEntry {
public:
    LocatedEntry() = default;
    ~LocatedEntry();
    LocatedEntry(LocatedEntry&& other) noexcept;
    LocatedEntry& operator=(LocatedEntry&& other) noexcept;
    LocatedEntry(const LocatedEntry&) = delete;
    LocatedEntry& operator=(const LocatedEntry&) = delete;

    std::uint32_t Size() const { return uncompressedSize_; }  // uncompressed bytes
    // All of the entry; a damaged one at full size with the bytes that could not be had left
    // zero. An empty (moved-from) entry reads nothing. Once per entry, from any one thread.
    std::vector<std::uint8_t> Read() const;
    // As Read, into `bytes`, whose memory is reused where it is large enough (fresh memory
    // costs more than the read).
    void ReadInto(std::vector<std::uint8_t>& bytes) const;
    // The stamp of the archive file it is read from (not exists when moved-from).
    platform::FileStamp ArchiveStamp() const;

private:
    friend std::optional<LocatedEntry> LocatePackEntry(std::string_view entryName);

    int file_ = -1;                     // the duplicate descriptor, closed with the entry
    std::uint64_t dataStart_ = 0;       // file position of the entry's first data byte
    bool deflated_ = false;             // the two sizes differ (equal sizes are copied)
    std::uint32_t compressedSize_ = 0;  // as many as the file holds of what the directory claims
    std::uint32_t uncompressedSize_ = 0;
    std::string name_;  // the requested name, cut to 128 bytes, for failure notes
};

// Nothing when no open archive holds the entry, it is refused, or no descriptor can be had
// (the reason noted as OpenPackEntry notes it).
std::optional<LocatedEntry> LocatePackEntry(std::string_view entryName);

// Fills the EntryNameList from the newest archive; with none open the list is empty.
void ListArchiveNames();

// Over the bytes as signed 8-bit values: h = first; h = (h * 256 + c) mod 997, unsigned 32-bit.
std::uint32_t PackNameHash(std::string_view name);

// `name` cut to 128 bytes, and further back to a character boundary when the cut would split a
// UTF-8 character (platform::Utf8CutPointByLeadByte). Stored and requested names are cut alike,
// so lookups agree.
std::string CutEntryName(std::string_view name);

// Why the last failed call of this module (or of the asset loader) failed; empty after a
// successful OpenPackArchive. Safe to call from any thread, as is NoteArchiveFailure.
std::string LastArchiveError();

enum class ArchiveErrorReporting { StandardError, Silent };
// StandardError (the default) writes damaged-archive reasons as a line on standard error;
// Silent keeps them in LastArchiveError only (the fuzzer, the pack tool).
void SetArchiveErrorReporting(ArchiveErrorReporting reporting);

// Records `reason` as the last failure. An Expected one (an entry no archive holds, a read
// past the end) is only recorded; a Fault (a damaged or refused archive or entry) is also
// written to standard error while reporting is on. The asset loader reports through it too.
enum class FailureKind { Expected, Fault };
void NoteArchiveFailure(std::string reason, FailureKind kind);

}  // namespace archive

#include "archive/pack_archive.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "archive/byte_reader.h"
#include "platform/files.h"
#include "platform/result.h"
#include "platform/text.h"
#include "program/install_folder.h"
#include "program/settings.h"

namespace archive {

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t EndRecordSignature = 0x06054B50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t EndRecordSize = 22;
// The end record must begin within the last 4095 bytes: a comment of at most 4073 bytes.
constexpr std::uint64_t EndRecordSearchSpan = 4095;
// stdio's buffer: a deflated entry is read 1024 bytes at a time, the file 64 KiB at a time.
constexpr std::size_t FileBufferSize = 64 * 1024;
// A pack's 32-bit offsets and sizes reach no further into a file than about 8 GiB.
constexpr std::uint64_t MaximumPackFileSize = std::uint64_t{8} << 30;

// One read slot. The file position is the stream's own (data start + consumed), sought before
// every read, so several streams may be read in turns on one archive.
struct StreamSlot {
    std::uint64_t opening = 0;    // 0 free; otherwise the opening that holds it
    std::uint64_t dataStart = 0;  // file position of the entry's first data byte
    std::uint32_t consumed = 0;   // compressed bytes taken from the file so far
    std::uint32_t compressedSize = 0;
    ArchiveFile* file = nullptr;  // the archive's; a stream never closes it
    std::uint32_t uncompressedSize = 0;
    bool deflated = false;                                  // the two sizes differ (equal sizes are copied)
    z_stream inflater{};                                    // valid while open and deflated
    std::array<std::uint8_t, PackInputBufferSize> input{};  // compressed bytes for the inflater
    std::string name;                                       // the requested name, cut to 128 bytes
};

ArchiveChain chain;
// Slots 0 to 7; slot 0 is never handed out, so a stream's number is its index.
std::array<StreamSlot, PackStreamCount + 1> slots;
// Openings so far: each open slot holds a different one, and a stream names the one it got.
std::uint64_t openings = 0;
EntryNameTable entryNames;
// Entry images may be decoded on several threads, and report through here.
std::mutex lastErrorLock;
std::string lastError;
std::atomic<ArchiveErrorReporting> reporting = ArchiveErrorReporting::StandardError;

// Reads exactly buffer.size() bytes at `position`.
bool ReadExactly(ArchiveFile& file, std::uint64_t position, std::span<std::uint8_t> buffer) {
    return file.ReadAt(position, buffer.data(), buffer.size()) == buffer.size();
}

platform::Error Refusal(const std::string& path, const std::string& why) {
    return platform::Fail("pack archive " + path + " is refused: " + why);
}

// Finds the end of central directory record in the last 4095 bytes and returns the
// entry count and the central directory's offset.
struct EndRecord {
    std::uint16_t entryCount = 0;
    std::uint32_t directoryOffset = 0;
};
platform::Result<EndRecord> FindEndRecord(ArchiveFile& file, std::uint64_t fileSize, const std::string& path) {
    if (fileSize < EndRecordSize) return Refusal(path, "it is too short to hold an end record");
    // The searched positions run from S - 22 down to S - 4095 (and not below 0); their
    // records end inside the tail read here.
    std::uint64_t tailStart = fileSize > EndRecordSearchSpan ? fileSize - EndRecordSearchSpan : 0;
    std::vector<std::uint8_t> tail(fileSize - tailStart);
    if (!ReadExactly(file, tailStart, tail)) return Refusal(path, "its end could not be read");
    for (std::size_t at = tail.size() - EndRecordSize + 1; at-- > 0;) {
        ByteReader record(tail.data() + at, tail.size() - at);
        if (record.U32() != EndRecordSignature) continue;
        record.Skip(6);
        EndRecord end;
        end.entryCount = record.U16();
        record.Skip(4);
        end.directoryOffset = record.U32();
        return end;
    }
    return Refusal(path, "no end of central directory record in its last 4095 bytes");
}

// `missing` is set when the file is simply not there: an ordinary outcome (a group without
// this art folder), unlike a file that is there and damaged.
platform::Result<std::unique_ptr<PackArchive>> LoadArchive(const std::string& path, bool* missing) {
    auto archive = std::make_unique<PackArchive>();
    archive->path = path;
    // Only a regular file is ever read as a pack: a FIFO, a device or a folder of that name is
    // refused at once instead of blocking or reading without end.
    platform::Result<platform::ContentFile> opened = platform::OpenContentFile(path, MaximumPackFileSize);
    if (!opened) {
        *missing = !platform::FileExists(path);
        return platform::Fail("pack archive " + path + " cannot be opened: " + opened.ErrorMessage());
    }
    archive->file.handle.reset(fdopen(opened.Value().Descriptor(), "rb"));
    std::FILE* handle = archive->file.handle.get();
    if (handle == nullptr) {
        return platform::Fail("pack archive " + path + " cannot be opened: " + std::strerror(errno));
    }
    (void)opened.Value().Release();                                                 // the stream closes it now
    archive->file.buffer = std::make_unique_for_overwrite<char[]>(FileBufferSize);  // filled by reading
    std::setvbuf(handle, archive->file.buffer.get(), _IOFBF, FileBufferSize);
    if (fseeko(handle, 0, SEEK_END) != 0) return Refusal(path, "it cannot be sought");
    off_t size = ftello(handle);
    if (size < 0) return Refusal(path, "its size cannot be read");
    archive->fileSize = static_cast<std::uint64_t>(size);
    archive->file.position = archive->fileSize;
    ArchiveFile& file = archive->file;

    std::array<std::uint8_t, 4> signature{};
    if (!ReadExactly(file, 0, signature) || ByteReader(signature).U32() != LocalHeaderSignature) {
        return Refusal(path, "it does not begin with a local file header");
    }
    auto end = FindEndRecord(file, archive->fileSize, path);
    if (!end) return platform::Error{end.ErrorMessage()};

    // Each directory entry takes at least 46 bytes of the file, so a count the file cannot
    // hold is a damaged record; it is refused before any memory is set aside for it.
    archive->entryCount = end.Value().entryCount;
    if (std::uint64_t{archive->entryCount} * CentralEntrySize > archive->fileSize) {
        return Refusal(path, "its end record claims " + std::to_string(archive->entryCount) +
                                 " entries, more than its " + std::to_string(archive->fileSize) + " bytes can hold");
    }
    archive->directory.resize(archive->entryCount);

    std::uint64_t position = end.Value().directoryOffset;
    std::array<std::uint8_t, CentralEntrySize> fixed{};
    std::array<char, MaximumStoredNameLength + 1> name{};
    for (std::uint32_t i = 0; i < archive->entryCount; ++i) {
        if (!ReadExactly(file, position, fixed)) {
            return Refusal(path, "directory entry " + std::to_string(i) + " could not be read");
        }
        ByteReader record(fixed);
        record.Skip(10);
        std::uint16_t method = record.U16();
        record.Skip(8);
        std::uint32_t compressedSize = record.U32();
        std::uint32_t uncompressedSize = record.U32();
        std::uint16_t nameLength = record.U16();
        std::uint16_t extraLength = record.U16();
        std::uint16_t commentLength = record.U16();
        record.Skip(8);
        std::uint32_t localHeaderOffset = record.U32();
        if (method != 0 && method != 8) {
            return Refusal(
                path, "directory entry " + std::to_string(i) + " uses compression method " + std::to_string(method));
        }
        if (nameLength > MaximumStoredNameLength) {
            return Refusal(path, "directory entry " + std::to_string(i) + " has a name of " +
                                     std::to_string(nameLength) + " bytes");
        }
        name.fill(0);
        if (file.ReadAt(position + CentralEntrySize, name.data(), nameLength) != nameLength) {
            return Refusal(path, "the name of directory entry " + std::to_string(i) + " could not be read");
        }
        PackEntry& entry = archive->directory[i];
        entry.localHeaderOffset = localHeaderOffset;
        entry.compressedSize = compressedSize;
        entry.uncompressedSize = uncompressedSize;
        entry.method = method;
        // The name is a zero-terminated text: a zero byte inside it ends it.
        entry.name = CutEntryName(std::string_view(name.data()));
        entry.nameHash = PackNameHash(entry.name);
        position += CentralEntrySize + nameLength + extraLength + commentLength;
    }
    std::stable_sort(archive->directory.begin(), archive->directory.end(),
                     [](const PackEntry& a, const PackEntry& b) { return a.nameHash < b.nameHash; });
    return archive;
}

const PackEntry* FindEntry(std::string_view name, PackArchive** holder) {
    for (PackArchive* archive = chain.newest.get(); archive != nullptr; archive = archive->next.get()) {
        for (const PackEntry& entry : archive->directory) {
            if (platform::EqualIgnoringAsciiCase(entry.name, name)) {
                *holder = archive;
                return &entry;
            }
        }
    }
    return nullptr;
}

// Where an entry's data lie, found in the open archives.
struct EntryData {
    PackArchive* archive = nullptr;
    std::uint64_t dataStart = 0;  // file position of the first data byte
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
};

// Finds `name` (cut already) and its data; nothing, with the reason noted, when no open
// archive holds it, its size is refused or its local header cannot be read.
std::optional<EntryData> FindEntryData(const std::string& name) {
    PackArchive* archive = nullptr;
    const PackEntry* entry = FindEntry(name, &archive);
    if (entry == nullptr) {
        NoteArchiveFailure("no open pack archive holds " + name, FailureKind::Expected);
        return std::nullopt;
    }
    // The size is believed only as far as it could be true: the caller allocates it.
    std::uint64_t limit = std::min(MaximumEntrySize, archive->fileSize * MaximumDeflateExpansion);
    if (entry->uncompressedSize > limit) {
        NoteArchiveFailure("entry " + name + " of " + archive->path + " is refused: it claims " +
                               std::to_string(entry->uncompressedSize) + " bytes, more than the " +
                               std::to_string(limit) + " it could hold",
                           FailureKind::Fault);
        return std::nullopt;
    }
    std::array<std::uint8_t, LocalHeaderSize> header{};
    if (!ReadExactly(archive->file, entry->localHeaderOffset, header)) {
        NoteArchiveFailure("entry " + name + " of " + archive->path + ": its local header cannot be read",
                           FailureKind::Fault);
        return std::nullopt;
    }
    ByteReader local(header);
    local.Skip(26);
    std::uint16_t nameLength = local.U16();
    std::uint16_t extraLength = local.U16();
    return EntryData{archive, std::uint64_t{entry->localHeaderOffset} + LocalHeaderSize + nameLength + extraLength,
                     entry->compressedSize, entry->uncompressedSize};
}

// The slot a stream opened, while that opening still holds it.
StreamSlot* SlotOf(int number, std::uint64_t opening) {
    if (number < 1 || number > PackStreamCount || opening == 0) return nullptr;
    StreamSlot& slot = slots[static_cast<std::size_t>(number)];
    return slot.opening == opening ? &slot : nullptr;
}

// Ends the inflater if one was started and frees the slot.
void FreeSlot(StreamSlot& slot) {
    if (slot.opening != 0 && slot.deflated) inflateEnd(&slot.inflater);
    slot = StreamSlot{};
}

// Hands the inflater the next compressed bytes, at most 1024 of them; returns how many.
std::size_t FillInput(StreamSlot& stream) {
    std::size_t wanted = std::min<std::size_t>(PackInputBufferSize, stream.compressedSize - stream.consumed);
    std::size_t got =
        wanted > 0 ? stream.file->ReadAt(stream.dataStart + stream.consumed, stream.input.data(), wanted) : 0;
    stream.consumed += static_cast<std::uint32_t>(got);
    stream.inflater.next_in = stream.input.data();
    stream.inflater.avail_in = static_cast<uInt>(got);
    return got;
}

std::size_t ReadStored(StreamSlot& stream, std::uint8_t* destination, std::size_t count) {
    if (std::uint64_t{stream.consumed} + count > stream.compressedSize) {
        NoteArchiveFailure("a read of " + std::to_string(count) + " bytes would pass the end of entry " + stream.name +
                               "; nothing was read",
                           FailureKind::Expected);
        return 0;
    }
    std::size_t got = stream.file->ReadAt(stream.dataStart + stream.consumed, destination, count);
    stream.consumed += static_cast<std::uint32_t>(got);
    if (got < count) {
        NoteArchiveFailure("entry " + stream.name + " ends early in its archive: " + std::to_string(got) + " of " +
                               std::to_string(count) + " bytes read",
                           FailureKind::Fault);
    }
    return got;
}

// Notes how an inflation that was to deliver `count` bytes ended, when it ended early.
void NoteInflateEnd(const std::string& name, const z_stream& z, int status, std::size_t delivered, std::size_t count) {
    if (status == Z_STREAM_END && delivered < count) {
        NoteArchiveFailure("the deflate data of entry " + name + " ended after " + std::to_string(delivered) +
                               " of the " + std::to_string(count) + " bytes asked",
                           FailureKind::Fault);
    } else if (status != Z_OK && status != Z_STREAM_END) {
        NoteArchiveFailure("entry " + name + " has damaged deflate data: " + std::to_string(delivered) + " of " +
                               std::to_string(count) + " bytes inflated" +
                               (z.msg != nullptr ? std::string(" (") + z.msg + ")" : std::string()),
                           FailureKind::Fault);
    }
}

std::size_t ReadDeflated(StreamSlot& stream, std::uint8_t* destination, std::size_t count) {
    z_stream& z = stream.inflater;
    std::size_t delivered = 0;
    int status = Z_OK;
    while (delivered < count) {
        std::size_t room = std::min<std::size_t>(count - delivered, 1u << 30);
        z.next_out = destination + delivered;
        z.avail_out = static_cast<uInt>(room);
        // The inflater has used all it was given: give it the next piece first, rather than
        // letting it report that it needs more.
        if (z.avail_in == 0) FillInput(stream);
        status = inflate(&z, Z_NO_FLUSH);
        delivered += room - z.avail_out;
        // A buffer error here means no progress is possible with all the input there is: the
        // compressed bytes ran out early. The read ends; it must not wait for input that will
        // never come.
        if (status != Z_OK) break;
    }
    NoteInflateEnd(stream.name, z, status, delivered, count);
    return delivered;
}

}  // namespace

std::size_t ArchiveFile::ReadAt(std::uint64_t offset, void* destination, std::size_t count) {
    std::FILE* file = handle.get();
    if (offset != position) {
        if (offset > static_cast<std::uint64_t>(INT64_MAX) || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
            position = Unknown;
            return 0;
        }
        position = offset;
    }
    std::size_t got = std::fread(destination, 1, count, file);
    // After a short read the stream's end-of-file or error flag is set; the next read seeks
    // again, which clears it.
    position = got == count ? position + got : Unknown;
    return got;
}

int ArchiveChain::Count() const {
    int count = 0;
    for (const PackArchive* archive = newest.get(); archive != nullptr; archive = archive->next.get()) ++count;
    return count;
}

const ArchiveChain& OpenArchiveChain() { return chain; }

bool PackStreamSlotInUse(int number) {
    return number >= 1 && number <= PackStreamCount && slots[static_cast<std::size_t>(number)].opening != 0;
}

EntryNameTable& EntryNameList() { return entryNames; }

std::string PackArchivePath(const std::string& folder, const std::string& fileName) {
    return program::Settings().installFolder + "//" + folder + "//" + fileName;
}

bool OpenPackArchive(const std::string& folder, const std::string& fileName) {
    return OpenPackArchiveFile(PackArchivePath(folder, fileName));
}

bool OpenPackArchiveFile(const std::string& path) {
    bool missing = false;
    auto archive = LoadArchive(path, &missing);
    if (!archive) {
        NoteArchiveFailure(archive.ErrorMessage(), missing ? FailureKind::Expected : FailureKind::Fault);
        return false;
    }
    archive.Value()->next = std::move(chain.newest);
    chain.newest = archive.TakeValue();
    std::lock_guard<std::mutex> guard(lastErrorLock);
    lastError.clear();
    return true;
}

void CloseAllPackArchives() {
    for (int number = 1; number <= PackStreamCount; ++number) FreeSlot(slots[static_cast<std::size_t>(number)]);
    while (chain.newest) chain.newest = std::move(chain.newest->next);
}

PackStream OpenPackEntry(std::string_view entryName) {
    int number = 1;
    while (number <= PackStreamCount && slots[static_cast<std::size_t>(number)].opening != 0) ++number;
    std::string name = CutEntryName(entryName.substr(0, std::min(entryName.find('\0'), entryName.size())));
    if (number > PackStreamCount) {
        NoteArchiveFailure("entry " + name + " cannot be opened: all seven pack streams are in use",
                           FailureKind::Fault);
        return {};
    }
    StreamSlot& stream = slots[static_cast<std::size_t>(number)];
    stream = StreamSlot{};
    stream.name = name;

    std::optional<EntryData> data = FindEntryData(stream.name);
    if (!data) return {};
    stream.dataStart = data->dataStart;
    stream.compressedSize = data->compressedSize;
    stream.uncompressedSize = data->uncompressedSize;
    stream.file = &data->archive->file;
    stream.consumed = 0;
    stream.deflated = data->compressedSize != data->uncompressedSize;
    if (stream.deflated) {
        FillInput(stream);
        if (inflateInit2(&stream.inflater, -MAX_WBITS) != Z_OK) {
            NoteArchiveFailure("entry " + stream.name + ": the inflater cannot be started", FailureKind::Fault);
            stream = StreamSlot{};
            return {};
        }
    }
    stream.opening = ++openings;
    return PackStream(number, stream.opening, data->uncompressedSize);
}

PackStream::~PackStream() { Close(); }

PackStream::PackStream(PackStream&& other) noexcept
    : number_(std::exchange(other.number_, 0)),
      opening_(std::exchange(other.opening_, 0)),
      size_(std::exchange(other.size_, 0)) {}

PackStream& PackStream::operator=(PackStream&& other) noexcept {
    if (this != &other) {
        Close();
        number_ = std::exchange(other.number_, 0);
        opening_ = std::exchange(other.opening_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool PackStream::IsOpen() const { return SlotOf(number_, opening_) != nullptr; }

std::size_t PackStream::Read(void* destination, std::size_t count) {
    StreamSlot* stream = SlotOf(number_, opening_);
    if (count == 0 || stream == nullptr) return 0;
    auto* bytes = static_cast<std::uint8_t*>(destination);
    return stream->deflated ? ReadDeflated(*stream, bytes, count) : ReadStored(*stream, bytes, count);
}

void PackStream::Close() {
    if (StreamSlot* stream = SlotOf(number_, opening_)) FreeSlot(*stream);
    number_ = 0;
    opening_ = 0;
    size_ = 0;
}

namespace {

// A deflated entry's compressed bytes read in one piece and inflated by libdeflate, about three
// times zlib's speed, when its stream fills the entry exactly; false for anything else (the
// stream then reads it as before, and notes what failed). The stream's own position is left
// alone. No more is read than a stream of that size can take, whatever the directory claims.
bool InflateInOnePiece(const StreamSlot& stream, std::vector<std::uint8_t>& bytes) {
    const std::uint64_t mostCompressed = std::uint64_t{stream.uncompressedSize} + stream.uncompressedSize / 256 + 1024;
    if (!stream.deflated || stream.compressedSize > mostCompressed) return false;
    std::vector<std::uint8_t> compressed(stream.compressedSize);
    if (stream.file->ReadAt(stream.dataStart, compressed.data(), compressed.size()) != compressed.size()) return false;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (inflater == nullptr) return false;
    const libdeflate_result result = libdeflate_deflate_decompress(inflater, compressed.data(), compressed.size(),
                                                                   bytes.data(), bytes.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (result == LIBDEFLATE_SUCCESS) return true;
    std::fill(bytes.begin(), bytes.end(), 0);  // what a failed inflation wrote is not the entry's
    return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholePackEntry(std::string_view entryName) {
    PackStream stream = OpenPackEntry(entryName);
    if (!stream.IsOpen()) return std::nullopt;
    // The size was bounded when the entry was opened.
    std::vector<std::uint8_t> bytes(stream.Size());
    // An open stream's number is its slot.
    if (InflateInOnePiece(slots[static_cast<std::size_t>(stream.Number())], bytes)) return bytes;
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

void ListArchiveNames() {
    // Only the rows a listing wrote can hold a name: the table's 256 KB are not all cleared
    // (and, in a fresh process, not all brought into memory) for a list of a few frames.
    static std::size_t rowsWritten = 0;
    const std::size_t used = std::max(rowsWritten, static_cast<std::size_t>(std::max(entryNames.count, 0)));
    for (std::size_t i = 0; i < std::min<std::size_t>(used, EntryNameTable::Rows); ++i) entryNames.rows[i].fill(0);
    entryNames.count = 0;
    const PackArchive* archive = chain.newest.get();
    if (archive == nullptr) return;
    std::vector<std::string_view> names;
    names.reserve(archive->directory.size());
    for (const PackEntry& entry : archive->directory) names.push_back(entry.name);
    // Names equal but for case fall back to byte order, so the list is the same on every run.
    std::sort(names.begin(), names.end(), platform::LessIgnoringAsciiCase);
    std::size_t kept = std::min<std::size_t>(names.size(), EntryNameTable::Rows);
    for (std::size_t i = 0; i < kept; ++i) {
        // Names are at most 128 bytes; the rows have room for them and their terminator.
        std::copy_n(names[i].data(), std::min(names[i].size(), EntryNameTable::RowBytes - 1),
                    entryNames.rows[i].data());
    }
    entryNames.count = static_cast<int>(kept);
    rowsWritten = kept;
}

std::optional<LocatedEntry> LocatePackEntry(std::string_view entryName) {
    const std::string name = CutEntryName(entryName.substr(0, std::min(entryName.find('\0'), entryName.size())));
    std::optional<EntryData> data = FindEntryData(name);
    if (!data) return std::nullopt;
    LocatedEntry located;
    located.file_ = ::fcntl(fileno(data->archive->file.handle.get()), F_DUPFD_CLOEXEC, 0);
    if (located.file_ < 0) {
        NoteArchiveFailure("entry " + name + " of " + data->archive->path +
                               " cannot be read on another thread: " + std::strerror(errno),
                           FailureKind::Fault);
        return std::nullopt;
    }
    located.dataStart_ = data->dataStart;
    located.deflated_ = data->compressedSize != data->uncompressedSize;
    // No more compressed bytes are read than the file holds after the data's start, whatever
    // the directory claims.
    const std::uint64_t held =
        data->archive->fileSize > data->dataStart ? data->archive->fileSize - data->dataStart : 0;
    located.compressedSize_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(data->compressedSize, held));
    located.uncompressedSize_ = data->uncompressedSize;
    located.name_ = name;
    return located;
}

LocatedEntry::~LocatedEntry() {
    if (file_ >= 0) ::close(file_);
}

LocatedEntry::LocatedEntry(LocatedEntry&& other) noexcept
    : file_(std::exchange(other.file_, -1)),
      dataStart_(other.dataStart_),
      deflated_(other.deflated_),
      compressedSize_(other.compressedSize_),
      uncompressedSize_(std::exchange(other.uncompressedSize_, 0)),
      name_(std::move(other.name_)) {}

LocatedEntry& LocatedEntry::operator=(LocatedEntry&& other) noexcept {
    if (this != &other) {
        if (file_ >= 0) ::close(file_);
        file_ = std::exchange(other.file_, -1);
        dataStart_ = other.dataStart_;
        deflated_ = other.deflated_;
        compressedSize_ = other.compressedSize_;
        uncompressedSize_ = std::exchange(other.uncompressedSize_, 0);
        name_ = std::move(other.name_);
    }
    return *this;
}

platform::FileStamp LocatedEntry::ArchiveStamp() const {
    return file_ >= 0 ? platform::StampOfOpenFile(file_) : platform::FileStamp{};
}

std::vector<std::uint8_t> LocatedEntry::Read() const {
    std::vector<std::uint8_t> bytes;
    ReadInto(bytes);
    return bytes;
}

void LocatedEntry::ReadInto(std::vector<std::uint8_t>& bytes) const {
    if (file_ < 0) {
        bytes.clear();
        return;
    }
    // The compressed bytes in one positioned read (or as few as the system makes of it).
    auto readAt = [this](std::uint64_t offset, std::uint8_t* destination, std::size_t count) {
        std::size_t got = 0;
        while (got < count) {
            const ssize_t part = ::pread(file_, destination + got, count - got, static_cast<off_t>(offset + got));
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) break;
            got += static_cast<std::size_t>(part);
        }
        return got;
    };
    // The memory `bytes` has is reused as it is: whatever is not written below is cleared.
    bytes.resize(uncompressedSize_);
    if (!deflated_) {
        const std::size_t got = readAt(dataStart_, bytes.data(), bytes.size());
        if (got < bytes.size()) {
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
            NoteArchiveFailure("entry " + name_ + " ends early in its archive: " + std::to_string(got) + " of " +
                                   std::to_string(bytes.size()) + " bytes read",
                               FailureKind::Fault);
        }
        return;
    }
    std::vector<std::uint8_t> compressed(compressedSize_);
    compressed.resize(readAt(dataStart_, compressed.data(), compressed.size()));
    // Whole buffers in and out are libdeflate's case, about three times zlib's speed. Only a
    // stream that fills the entry exactly is taken from it; any other goes again through zlib,
    // which gives a damaged or short stream's bytes up to its first error as the stream
    // reader does.
    if (libdeflate_decompressor* inflater = libdeflate_alloc_decompressor()) {
        const libdeflate_result result = libdeflate_deflate_decompress(inflater, compressed.data(), compressed.size(),
                                                                       bytes.data(), bytes.size(), nullptr);
        libdeflate_free_decompressor(inflater);
        if (result == LIBDEFLATE_SUCCESS) return;
    }
    std::fill(bytes.begin(), bytes.end(), 0);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        NoteArchiveFailure("entry " + name_ + ": the inflater cannot be started", FailureKind::Fault);
        return;
    }
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(compressed.size());
    std::size_t delivered = 0;
    int status = Z_OK;
    while (delivered < bytes.size()) {
        const std::size_t room = std::min<std::size_t>(bytes.size() - delivered, 1u << 30);
        z.next_out = bytes.data() + delivered;
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        delivered += room - z.avail_out;
        // A buffer error: all the input there is has been used, and the data end early.
        if (status != Z_OK) break;
    }
    NoteInflateEnd(name_, z, status, delivered, bytes.size());
    inflateEnd(&z);
}

std::uint32_t PackNameHash(std::string_view name) {
    if (name.empty()) return 0;
    auto value = [](char c) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    };
    std::uint32_t hash = value(name[0]);
    for (std::size_t i = 1; i < name.size(); ++i) hash = (hash * 256 + value(name[i])) % 997;
    return hash;
}

std::string CutEntryName(std::string_view name) {
    return std::string(name.substr(0, platform::Utf8CutPointByLeadByte(name, PackEntryNameLength)));
}

std::string LastArchiveError() {
    std::lock_guard<std::mutex> guard(lastErrorLock);
    return lastError;
}

void SetArchiveErrorReporting(ArchiveErrorReporting newReporting) { reporting = newReporting; }

void NoteArchiveFailure(std::string reason, FailureKind kind) {
    if (kind == FailureKind::Fault && reporting == ArchiveErrorReporting::StandardError) {
        std::fprintf(stderr, "quillory: %s\n", reason.c_str());
    }
    std::lock_guard<std::mutex> guard(lastErrorLock);
    lastError = std::move(reason);
}

}  // namespace archive

#include "catalogue/frame_groups.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "archive/asset_image.h"
#include "archive/pack_archive.h"
#include "catalogue/thumbnail_readahead.h"
#include "imaging/encoder.h"
#include "imaging/parallel_bands.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "program/install_folder.h"
#include "program/settings.h"

namespace catalogue {

namespace {

// ----- Names and paths -----

// A group name names one folder of each art folder. Project files carry group names too, so
// a name that would reach outside the art folder opens nothing.
bool IsPlainFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::string PackFileOf(const std::string& groupName) { return groupName + "//frame.pak"; }

// ----- The busy cursor -----

// "GameArt/wait3d.ani", wherever its case puts it; the stock busy cursor stands in without it.
std::string BusyCursorFile() {
    const std::string found = program::FindArtFile("wait3d.ani");
    return found.empty() ? program::InstallPath("GameArt/wait3d.ani") : found;
}

// Loaded once per file: every opening of a group shows it.
platform::CursorId BusyCursor() {
    static std::string loadedFile;
    static platform::CursorId cursor = 0;
    const std::string file = BusyCursorFile();
    if (cursor == 0 || file != loadedFile) {
        cursor = platform::LoadAnimatedCursor(file);
        loadedFile = file;
    }
    return cursor;
}

class BusyCursorShown {
public:
    BusyCursorShown() : previous_(platform::SetOverrideCursor(BusyCursor())) {}
    ~BusyCursorShown() { platform::SetOverrideCursor(previous_); }
    BusyCursorShown(const BusyCursorShown&) = delete;
    BusyCursorShown& operator=(const BusyCursorShown&) = delete;

private:
    platform::CursorId previous_;
};

// ----- Index building and loading -----

// Memory shared out among decodes on several threads: each takes what it will hold before it
// holds it, waiting while the others hold too much, and gives it back when done. A claim
// larger than the whole is cut to the whole, so it waits until it runs alone. A finished
// decode's scratch memory is kept for the next one while it fits beside the claims, counted
// as held, and let go as soon as a claim needs the room.
class DecodeMemoryBudget {
public:
    explicit DecodeMemoryBudget(std::uint64_t total) : total_(std::max<std::uint64_t>(total, 1)) {}

    std::uint64_t Total() const { return total_; }

    // Returns what was taken, for Finished.
    std::uint64_t Take(std::uint64_t amount) {
        amount = std::min(amount, total_);
        std::vector<std::unique_ptr<imaging::DecodeScratch>> dropped;  // freed once unlocked
        std::unique_lock lock(mutex_);
        given_.wait(lock, [&] {
            while (inUse_ + amount > total_ && !kept_.empty()) {
                inUse_ -= kept_.back()->Capacity();
                dropped.push_back(std::move(kept_.back()));
                kept_.pop_back();
            }
            return inUse_ + amount <= total_;
        });
        inUse_ += amount;
        return amount;
    }

    // Scratch memory for a decode whose claim has been taken: a kept one (its room now the
    // claim's) or a new one.
    std::unique_ptr<imaging::DecodeScratch> TakeScratch() {
        std::lock_guard lock(mutex_);
        if (kept_.empty()) return std::make_unique<imaging::DecodeScratch>();
        std::unique_ptr<imaging::DecodeScratch> scratch = std::move(kept_.back());
        kept_.pop_back();
        inUse_ -= scratch->Capacity();
        return scratch;
    }

    // Gives back a decode's claim, keeping its scratch when it fits.
    void Finished(std::uint64_t taken, std::unique_ptr<imaging::DecodeScratch> scratch) {
        {
            std::lock_guard lock(mutex_);
            inUse_ -= taken;
            if (scratch != nullptr && inUse_ + scratch->Capacity() <= total_) {
                inUse_ += scratch->Capacity();
                kept_.push_back(std::move(scratch));
            }
        }
        given_.notify_all();
    }

private:
    const std::uint64_t total_;
    std::uint64_t inUse_ = 0;
    std::vector<std::unique_ptr<imaging::DecodeScratch>> kept_;
    std::mutex mutex_;
    std::condition_variable given_;
};

struct FrameJob {
    bool found = false;                               // the entry is in the open archives
    std::optional<archive::LocatedEntry> entry;       // found on the calling thread, read by the worker
    platform::Bytes art;                              // its bytes
    std::uint64_t held = 0;                           // taken from the budget for the bytes and their decoding
    std::unique_ptr<imaging::DecodeScratch> scratch;  // the decode's memory, kept for the next
    imaging::Image thumbnail;                         // 192 x 128; empty when the art gave none
    platform::Bytes png;                              // the thumbnail encoded; empty when encoding failed
    std::string failure;                              // why the art did not decode
    std::string entryName;                            // the frame's, when its thumbnail is stored
    std::string indexFile;                            // where; empty: nowhere
    std::optional<platform::Result<void>> stored;     // how storing it went, once tried
};

// The first bytes of an entry, enough for any picture's header but the rarest.
constexpr std::size_t ArtHeadBytes = 64 * 1024;

// The entry found, and its share of the budget taken: what its bytes and their decoding will
// need, from the picture's header. The bytes themselves are read by the worker (ReadArt),
// unless the entry could only be opened as a stream: then they are read here.
FrameJob FindFrameArt(const char* entryName, DecodeMemoryBudget& budget) {
    FrameJob job;
    archive::PackStream stream = archive::OpenPackEntry(entryName);
    if (!stream.IsOpen()) return job;
    job.found = true;
    const std::uint64_t size = stream.Size();
    platform::Bytes head(static_cast<std::size_t>(std::min<std::uint64_t>(size, ArtHeadBytes)));
    head.resize(stream.Read(head.data(), head.size()));
    // What the head says beside its own bytes: a header past it counts as the largest picture.
    // Held to the whole budget: a frame that needs more waits to run alone, not for ever.
    const std::uint64_t needed =
        std::min(size + (imaging::DecodeMemoryEstimate(head.data(), head.size()) - head.size()), budget.Total());
    job.held = budget.Take(needed);
    job.entry = archive::LocatePackEntry(entryName);
    if (!job.entry) {
        // As the asset loader reads it: all of its uncompressed size, a short read leaving
        // zeros (which then fail to decode, as they would from a file).
        job.art.assign(head.begin(), head.end());
        job.art.resize(static_cast<std::size_t>(size));
        stream.Read(job.art.data() + head.size(), job.art.size() - head.size());
    }
    return job;
}

// The entry's bytes, on the worker: a damaged entry, too, at its full size with what could
// not be had left zero.
void ReadArt(FrameJob& job) {
    if (job.entry) job.art = std::exchange(job.entry, std::nullopt)->Read();
}

// Decodes as the asset loader does and shrinks the one-column-narrower area the asset loader
// would copy (the same pixels, without the copy or the whole picture), then encodes.
void MakeThumbnail(FrameJob& job, int pngEncoder, DecodeMemoryBudget& budget) {
    if (!job.found) return;
    const imaging::PictureHeader header = imaging::ReadPictureHeader(job.art.data(), job.art.size());
    platform::Result<imaging::Image> thumbnail = imaging::Image();
    if (header.UprightWidth() > 0 && header.UprightHeight() > 0) {
        job.scratch = budget.TakeScratch();
        thumbnail =
            imaging::DecodeThumbnailOfArea(job.art.data(), job.art.size(), 0, 0, header.UprightWidth() - 1,
                                           header.UprightHeight(), ThumbnailWidth, ThumbnailHeight, *job.scratch);
    } else if (platform::Result<imaging::Image> decoded =
                   imaging::Image::DecodeMemory(job.art.data(), job.art.size())) {
        const imaging::Image& picture = decoded.Value();
        thumbnail =
            picture.ThumbnailOfArea(0, 0, picture.Width() - 1, picture.Height(), ThumbnailWidth, ThumbnailHeight);
    } else {
        thumbnail = std::move(decoded);
    }
    job.art = {};
    if (!thumbnail) {
        job.failure = thumbnail.ErrorMessage();
        return;
    }
    job.thumbnail = thumbnail.TakeValue();
    if (job.thumbnail.Empty()) return;
    platform::Result<platform::Bytes> png =
        imaging::EncodeImage(job.thumbnail, pngEncoder, std::nullopt, imaging::PngEffort::Quick);
    if (png) job.png = png.TakeValue();
}

// Thumbnails are small: a thread of their own for each one would cost more to start (and to
// give its first memory) than its decode, so a few threads share them.
constexpr int ThumbnailLoadThreads = 3;

struct LoadJob {
    int row = 0;
    std::string path;
    imaging::Image thumbnail;
};

void DecodeIndexFile(LoadJob& job) {
    if (!platform::FileExists(job.path)) return;
    platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(job.path);
    if (decoded) job.thumbnail = decoded.TakeValue();
}

// The thread the rows past an opening's first page are decoded on, one task at a time. It is
// made while the groups page is shown (PrepareGroupOpening), so that no opening waits for a
// thread to start; a task handed to it while it runs one waits its turn.
class LaterRowsThread {
public:
    LaterRowsThread() : thread_([this] { Serve(); }) {}
    LaterRowsThread(const LaterRowsThread&) = delete;
    LaterRowsThread& operator=(const LaterRowsThread&) = delete;
    // A task handed over is still run before the thread ends.
    ~LaterRowsThread() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Run(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_all();
    }

private:
    void Serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.erase(tasks_.begin());
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::function<void()>> tasks_;  // under mutex_
    bool quit_ = false;                         // under mutex_
    std::thread thread_;
};

LaterRowsThread& TheLaterRowsThread() { return platform::OnePerProcess<LaterRowsThread>(); }

// The rows of an opening past its first page, decoded on the LaterRowsThread while the first
// page is shown; the table gets each one when it is asked for (or all, when it is).
struct LaterRows {
    std::vector<LoadJob> jobs;  // in row order; each written by the thread until it is finished
    std::mutex mutex;
    std::condition_variable decodedOne;
    std::size_t finished = 0;   // jobs [0, finished) are decoded; under mutex
    bool done = false;          // the task has ended and holds nothing of this any more; under mutex
    std::size_t collected = 0;  // jobs [0, collected) are in the table; the opening's thread only
    std::atomic<bool> stop = false;
    pid_t owner = ::getpid();

    ~LaterRows() {
        stop = true;
        std::unique_lock lock(mutex);
        decodedOne.wait(lock, [&] { return done; });
    }
};

// A forked child has not the thread (nor a sure state of the lock): it leaves its parent's
// rows alone, and the rows they were for stay empty there.
std::unique_ptr<LaterRows>& PendingRows() {
    static std::unique_ptr<LaterRows> pending;
    if (pending != nullptr && pending->owner != ::getpid()) (void)pending.release();
    return pending;
}

void StartLaterRows(std::vector<LoadJob> jobs) {
    PendingRows().reset();
    if (jobs.empty()) return;
    auto later = std::make_unique<LaterRows>();
    later->jobs = std::move(jobs);
    LaterRows& rows = *later;
    TheLaterRowsThread().Run([&rows] {
        imaging::InRowOrder<LoadJob*>(
            static_cast<int>(rows.jobs.size()), ThumbnailLoadThreads,
            [&](int job) { return &rows.jobs[static_cast<std::size_t>(job)]; },
            [&](LoadJob* job) {
                if (!rows.stop) DecodeIndexFile(*job);
            },
            [&](int, LoadJob*) {
                {
                    std::lock_guard lock(rows.mutex);
                    ++rows.finished;
                }
                rows.decodedOne.notify_all();
            });
        std::lock_guard lock(rows.mutex);
        rows.done = true;
        // Notified under the lock: once `done` is seen, `rows` may be gone.
        rows.decodedOne.notify_all();
    });
    PendingRows() = std::move(later);
}

void CancelLaterRows() { PendingRows().reset(); }

// Moves the later rows up to `row` into the table once decoded, waiting for them; all of them
// for a negative row.
void CollectLaterRows(int row, FrameThumbnailTable& table) {
    std::unique_ptr<LaterRows>& pending = PendingRows();
    if (pending == nullptr) return;
    LaterRows& rows = *pending;
    const std::size_t needed =
        row < 0 ? rows.jobs.size()
                : static_cast<std::size_t>(
                      std::upper_bound(rows.jobs.begin(), rows.jobs.end(), row,
                                       [](int wanted, const LoadJob& job) { return wanted < job.row; }) -
                      rows.jobs.begin());
    if (needed <= rows.collected) return;
    {
        std::unique_lock lock(rows.mutex);
        rows.decodedOne.wait(lock, [&] { return rows.finished >= needed; });
    }
    for (; rows.collected < needed; ++rows.collected) {
        LoadJob& job = rows.jobs[rows.collected];
        table.rows[static_cast<std::size_t>(job.row)] = std::move(job.thumbnail);
    }
    if (rows.collected == rows.jobs.size()) pending.reset();
}

FrameThumbnailTable& ThumbnailTable() {
    static FrameThumbnailTable table;
    return table;
}

// The rows of the first page are in the table when this returns, those past it follow.
void LoadFrameIndex(const std::string& indexFolder) {
    // The reading ahead would only compete with this opening; what it has read is taken below.
    StopReadingAhead();
    const archive::EntryNameTable& names = archive::EntryNameList();
    FrameThumbnailTable& thumbnails = ThumbnailTable();
    std::vector<LoadJob> firstPage, later;
    for (int row = 0; row < names.count; ++row) {
        std::optional<std::string> file = IndexFileName(names.Row(row));
        if (!file) continue;  // the frame has no index file
        std::string path = indexFolder + "/" + *file;
        if (std::optional<imaging::Image> ready = TakeThumbnailReadAhead(path)) {
            thumbnails.rows[static_cast<std::size_t>(row)] = std::move(*ready);
        } else {
            (row < FramesOnFirstPage ? firstPage : later).push_back({row, std::move(path), {}});
        }
    }
    imaging::InRowOrder<LoadJob*>(
        static_cast<int>(firstPage.size()), ThumbnailLoadThreads,
        [&](int job) { return &firstPage[static_cast<std::size_t>(job)]; }, [](LoadJob* job) { DecodeIndexFile(*job); },
        [&](int, LoadJob* job) { thumbnails.rows[static_cast<std::size_t>(job->row)] = std::move(job->thumbnail); });
    StartLaterRows(std::move(later));
}

// QUILLORY_INDEX_THREADS=N builds the index on N threads (1: one frame after the other), for
// machines where the interface should leave cores free, and for tests that watch the
// progress; unset or not a positive number: one thread per core.
int ThreadsFromEnvironment() {
    const char* text = std::getenv("QUILLORY_INDEX_THREADS");
    if (text == nullptr) return 0;
    char* end = nullptr;
    const long threads = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && threads > 0 && threads <= 1024 ? static_cast<int>(threads) : 0;
}

void ReleaseThumbnails() {
    CancelLaterRows();
    for (imaging::Image& thumbnail : ThumbnailTable().rows) thumbnail = imaging::Image();
}

platform::Result<void> StoreThumbnail(const std::string& path, std::string_view entryName, const platform::Bytes& png) {
    if (png.empty()) return platform::Fail("The thumbnail of " + std::string(entryName) + " could not be encoded.");
    // Into the building folder, whose entries the completion marker's write flushes.
    return platform::WriteNewFile(path, png);
}

void CountStored(const platform::Result<void>& stored, IndexSummary& summary) {
    if (stored) {
        ++summary.filesWritten;
    } else if (summary.storeFailure.empty()) {
        summary.storeFailure = stored.ErrorMessage();
    }
}

// ----- The index folder on disk -----

namespace fs = std::filesystem;

constexpr std::string_view BuildingPrefix = "-building-";  // after "." and the index folder's name
constexpr std::string_view AsidePrefix = "-old-";
constexpr std::string_view MarkerText = "Quillory frame index\n";

bool IndexIsComplete(const fs::path& indexFolder) {
    struct stat status {};
    return ::stat((indexFolder / IndexCompleteMarker).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

fs::path WorkFolder(const fs::path& indexFolder, std::string_view kind) {
    std::string name(1, '.');  // appended piece by piece: GCC 12 warns wrongly on "." + string
    name += IndexFolderName;
    name += kind;
    name += std::to_string(::getpid());
    return indexFolder.parent_path() / name;
}

// Folders left beside TAGS by builds that were killed: any building or set-aside folder whose
// process is gone (or is this one, which builds one index at a time).
void RemoveLeftoverFolders(const fs::path& indexFolder) {
    std::optional<std::vector<std::string>> entries = platform::ListFolder(indexFolder.parent_path().string());
    if (!entries) return;
    std::string start(1, '.');
    start += IndexFolderName;
    for (const std::string& name : *entries) {
        if (name.rfind(start, 0) != 0) continue;
        std::string_view rest = std::string_view(name).substr(start.size());
        std::string_view process;
        for (std::string_view kind : {BuildingPrefix, AsidePrefix}) {
            if (rest.substr(0, kind.size()) == kind) process = rest.substr(kind.size());
        }
        if (process.empty() || process.find_first_not_of("0123456789") != std::string_view::npos) continue;
        const long id = std::strtol(std::string(process).c_str(), nullptr, 10);
        const bool running = id != ::getpid() && (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM);
        if (running) continue;
        std::error_code ignored;
        fs::remove_all(indexFolder.parent_path() / name, ignored);
    }
}

// Removes a finished-with folder beside TAGS. One failed attempt (a passing read error) is
// tried again; what still stands is said on standard error and removed by the next build.
void RemoveWorkFolder(const fs::path& folder) {
    std::error_code error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        error.clear();
        fs::remove_all(folder, error);
        if (!error) return;
    }
    std::fprintf(stderr, "quillory: the folder \"%s\" could not be removed (%s); the next index build removes it\n",
                 folder.c_str(), error.message().c_str());
}

void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts the complete `building` folder in the place of TAGS in one step: the two are exchanged
// and the old index, now under the building name, is removed. Where the file system cannot
// exchange, the old index is renamed aside first; a kill between the two renames then leaves
// no TAGS, which the next opening builds again.
platform::Result<void> SwapIn(const fs::path& building, const fs::path& indexFolder) {
    auto failed = [&](const std::string& reason) -> platform::Result<void> {
        RemoveWorkFolder(building);
        return platform::Fail("Could not replace \"" + indexFolder.string() + "\": " + reason + ".");
    };
    std::error_code ignored;
    if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, indexFolder.c_str(), RENAME_EXCHANGE) == 0) {
        SyncFolder(indexFolder.parent_path());
        RemoveWorkFolder(building);
        return platform::Result<void>::Success();
    }
    if (errno == ENOENT) {
        if (::rename(building.c_str(), indexFolder.c_str()) != 0) return failed(std::strerror(errno));
        SyncFolder(indexFolder.parent_path());
        return platform::Result<void>::Success();
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failed(std::strerror(errno));
    const fs::path aside = WorkFolder(indexFolder, AsidePrefix);
    fs::remove_all(aside, ignored);
    if (::rename(indexFolder.c_str(), aside.c_str()) != 0) return failed(std::strerror(errno));
    if (::rename(building.c_str(), indexFolder.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::rename(aside.c_str(), indexFolder.c_str());
        return failed(reason);
    }
    SyncFolder(indexFolder.parent_path());
    RemoveWorkFolder(aside);
    return platform::Result<void>::Success();
}

// A fresh folder beside TAGS for a new index, once what killed builds left there is removed;
// none when it cannot be made (an install folder that cannot be written).
platform::Result<fs::path> StartIndexBuild(const fs::path& indexFolder) {
    RemoveLeftoverFolders(indexFolder);
    const fs::path building = WorkFolder(indexFolder, BuildingPrefix);
    if (platform::CreateFolder(building.string()) != platform::FolderCreation::Created) {
        return platform::Fail("Could not create the folder \"" + building.string() + "\": " + std::strerror(errno) +
                              ".");
    }
    return building;
}

// Builds the index of the open archives' frame list into `building`, marks it complete and
// swaps it in for TAGS; on any failure `building` is removed and TAGS stays as it was. The
// FrameThumbnails get the new thumbnails whether or not the index could be stored.
platform::Result<IndexSummary> FinishIndexBuild(const fs::path& building, const fs::path& indexFolder,
                                                const IndexBuild& build) {
    IndexSummary summary = BuildFrameIndex(building.string(), build);
    platform::Result<void> finished =
        summary.storeFailure.empty()
            ? platform::WriteFileReplacing((building / IndexCompleteMarker).string(),
                                           platform::Bytes(MarkerText.begin(), MarkerText.end()))
            : platform::Fail(summary.storeFailure);
    if (!finished) {
        RemoveWorkFolder(building);
        return platform::Fail("The frame index \"" + indexFolder.string() + "\" was not stored. " +
                              finished.ErrorMessage());
    }
    platform::Result<void> swapped = SwapIn(building, indexFolder);
    if (!swapped) return platform::Fail(swapped.ErrorMessage());
    return summary;
}

}  // namespace

FrameGroupTable& FrameGroupList() {
    static FrameGroupTable table;
    return table;
}

FrameThumbnailTable& FrameThumbnails() {
    CollectLaterRows(-1, ThumbnailTable());
    return ThumbnailTable();
}

const imaging::Image& FrameThumbnail(int row) {
    CollectLaterRows(row, ThumbnailTable());
    return ThumbnailTable().rows[static_cast<std::size_t>(row)];
}

void ListFrameGroups(const std::string& folder) {
    FrameGroupTable& groups = FrameGroupList();
    for (FrameGroup& group : groups.rows) group = FrameGroup();
    groups.count = 0;
    std::optional<std::vector<std::string>> entries = platform::ListFolder(program::InstallPath(folder));
    if (!entries) return;
    // The folder's own order means nothing here; name order shows the same groups on the same
    // pages on every run, and the 512 kept are the first 512 of it.
    std::erase_if(*entries, [](const std::string& entry) { return entry.empty() || entry.front() == '.'; });
    std::sort(entries->begin(), entries->end(), platform::LessIgnoringAsciiCase);
    for (std::string& entry : *entries) {
        if (groups.count == FrameGroupTable::Rows) break;
        groups.rows[static_cast<std::size_t>(groups.count++)].name = std::move(entry);
    }
    struct TagJob {
        std::string path;
        imaging::Image tag;
    };
    imaging::InRowOrder<TagJob>(
        groups.count, 0,
        [&](int row) {
            return TagJob{
                program::InstallPath(folder + "/" + groups.rows[static_cast<std::size_t>(row)].name + "/tag.bmp"), {}};
        },
        [](TagJob& job) {
            if (!platform::FileExists(job.path)) return;
            platform::Result<imaging::Image> picture = imaging::Image::DecodeFile(job.path);
            if (picture) job.tag = picture.Value().Thumbnail(ThumbnailWidth, ThumbnailHeight);
        },
        [&](int row, TagJob& job) { groups.rows[static_cast<std::size_t>(row)].tag = std::move(job.tag); });
}

std::string IndexFolderPath(const std::string& groupName) {
    return program::InstallPath(std::string(CatalogueFolder) + "/" + groupName + "/" + std::string(IndexFolderName));
}

std::string FrameCaption(std::string_view entryName) {
    return std::string(entryName.substr(0, platform::StartOfLastCharacters(entryName, 4)));
}

std::optional<std::string> IndexFileName(std::string_view entryName) {
    if (entryName.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
    const std::size_t extension = platform::StartOfLastCharacters(entryName, 3);
    // Four characters at least: something before the three that are replaced.
    if (extension == 0) return std::nullopt;
    return std::string(entryName.substr(0, extension)) + "qy0";
}

IndexSummary BuildFrameIndex(const std::string& indexFolder, const IndexBuild& build) {
    const archive::EntryNameTable& names = archive::EntryNameList();
    const int pngEncoder = imaging::FindEncoder("image/png");
    IndexSummary summary;
    summary.frames = names.count;
    DecodeMemoryBudget budget(build.decodeMemory);
    imaging::InRowOrder<FrameJob>(
        names.count, build.threads,
        [&](int row) {
            FrameJob job = FindFrameArt(names.Row(row), budget);
            if (std::optional<std::string> file = IndexFileName(names.Row(row))) {
                job.entryName = names.Row(row);
                job.indexFile = indexFolder + "/" + *file;
            }
            return job;
        },
        [&](FrameJob& job) {
            ReadArt(job);
            MakeThumbnail(job, pngEncoder, budget);
            // The art and its decoded pixels are gone; the thumbnail and its file are small.
            budget.Finished(std::exchange(job.held, 0), std::move(job.scratch));
            // Stored here, so that the files are written and made durable side by side.
            if (!job.thumbnail.Empty() && !job.indexFile.empty()) {
                job.stored = StoreThumbnail(job.indexFile, job.entryName, job.png);
            }
        },
        [&](int row, FrameJob& job) {
            const char* name = names.Row(row);
            if (!job.failure.empty()) {
                archive::NoteArchiveFailure("entry " + std::string(name) + " does not decode: " + job.failure,
                                            archive::FailureKind::Fault);
            }
            if (!job.thumbnail.Empty()) ++summary.thumbnails;
            if (job.stored) CountStored(*job.stored, summary);
            FrameThumbnails().rows[static_cast<std::size_t>(row)] = std::move(job.thumbnail);
            if (build.progress) build.progress(row + 1, names.count);
        });
    return summary;
}

void PrepareBusyCursor() { (void)BusyCursor(); }

void PrepareGroupOpening() { (void)TheLaterRowsThread(); }

void OpenFrameGroup(const std::string& artFolder, const std::string& groupName, const IndexBuildReport& report) {
    // The list must come from this group's pack alone.
    archive::CloseAllPackArchives();
    if (IsPlainFolderName(groupName)) archive::OpenPackArchive(artFolder, PackFileOf(groupName));
    archive::ListArchiveNames();
    ReleaseThumbnails();

    if (IsPlainFolderName(groupName)) {
        BusyCursorShown busy;
        const std::string indexFolder = IndexFolderPath(groupName);
        platform::Result<fs::path> building = platform::Fail("");
        if (IndexIsComplete(indexFolder)) {
            LoadFrameIndex(indexFolder);
        } else if (building = StartIndexBuild(indexFolder); !building) {
            LoadFrameIndex(indexFolder);  // a folder that cannot be written: what there is
        } else {
            if (report.started) report.started(archive::EntryNameList().count);
            IndexBuild build;
            build.threads = ThreadsFromEnvironment();
            build.progress = report.progress;
            platform::Result<IndexSummary> built = FinishIndexBuild(building.Value(), indexFolder, build);
            // The thumbnails show this time all the same; the next opening tries again.
            if (!built) std::fprintf(stderr, "quillory: %s\n", built.ErrorMessage().c_str());
        }
    }
    archive::CloseAllPackArchives();
}

imaging::Image LoadFrameImage(const std::string& artFolder, const std::string& groupName,
                              const std::string& entryName) {
    if (!IsPlainFolderName(groupName)) return imaging::Image();
    archive::OpenPackArchive(artFolder, PackFileOf(groupName));
    archive::ExtractedImage extracted = archive::ExtractEntryImage(entryName);
    archive::CloseAllPackArchives();
    return std::move(extracted.image);
}

namespace {

// The art folders in the order in which `order` first names them.
std::vector<std::string> ArtFoldersOf(const model::FormatOrder& order) {
    std::vector<std::string> folders;
    for (model::PrintFormat format : order) {
        const std::string folder(model::FormatRow(format).artFolder);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

// The folders' pictures in the formats' slots; the formats of one folder share its pixels.
FrameArt ArtFromFolders(const std::vector<std::string>& folders, const std::vector<imaging::Image>& images,
                        const model::FormatOrder& order) {
    FrameArt art;
    for (model::PrintFormat format : order) {
        const model::PrintFormatInfo& row = model::FormatRow(format);
        const auto folder = std::find(folders.begin(), folders.end(), row.artFolder) - folders.begin();
        art[row.slot] = images[static_cast<std::size_t>(folder)].Share();
    }
    return art;
}

// The entry in the group's pack of one art folder. The pack reader's directory belongs to the
// interface thread: this is called there, and the entry is read on any thread.
std::optional<archive::LocatedEntry> LocateArtEntry(const std::string& folder, const std::string& groupName,
                                                    const std::string& entryName) {
    archive::OpenPackArchive(folder, PackFileOf(groupName));
    std::optional<archive::LocatedEntry> entry = archive::LocatePackEntry(entryName);
    archive::CloseAllPackArchives();
    return entry;
}

}  // namespace

namespace {

// The origin of an entry's art decoded from an archive file of this stamp: equal for every
// decode of it, other for another file, entry or version of the file.
std::uint64_t ArtOrigin(const platform::FileStamp& stamp, std::string_view entryName) {
    std::uint64_t hash = platform::StableHashStart;
    for (const std::uint64_t field :
         {stamp.device, stamp.inode, stamp.size, static_cast<std::uint64_t>(stamp.modifiedNs),
          static_cast<std::uint64_t>(stamp.changedNs)}) {
        hash = platform::StableHash(&field, sizeof field, hash);
    }
    hash = platform::StableHash(entryName.data(), entryName.size(), hash);
    return hash != 0 ? hash : 1;
}

// The memory art entries were read into, kept for the next frame's: a frame's entries are
// about the size of the last one's, and reading into fresh memory costs the kernel a cleared
// page for every 4 KB, several times the read itself.
class KeptReadMemory {
public:
    // Kept memory of at least `size` bytes (the least of those there are), else none.
    std::vector<std::uint8_t> Take(std::size_t size) {
        std::lock_guard<std::mutex> guard(lock_);
        auto best = kept_.end();
        for (auto at = kept_.begin(); at != kept_.end(); ++at) {
            if (at->capacity() >= size && (best == kept_.end() || at->capacity() < best->capacity())) best = at;
        }
        if (best == kept_.end()) return {};
        std::vector<std::uint8_t> bytes = std::move(*best);
        kept_.erase(best);
        return bytes;
    }
    // Keeps the memory for a frame to come; beyond one frame's worth, the longest-kept goes.
    void Keep(std::vector<std::uint8_t> bytes) {
        std::vector<std::vector<std::uint8_t>> gone;  // freed once the lock is let go
        std::lock_guard<std::mutex> guard(lock_);
        kept_.push_back(std::move(bytes));
        auto total = [this] {
            std::size_t bytes = 0;
            for (const std::vector<std::uint8_t>& kept : kept_) bytes += kept.capacity();
            return bytes;
        };
        while (kept_.size() > KeptEntries || total() > KeptBytes) {
            gone.push_back(std::move(kept_.front()));
            kept_.erase(kept_.begin());
        }
    }

private:
    static constexpr std::size_t KeptEntries = 4;                    // a frame's four art folders
    static constexpr std::size_t KeptBytes = std::size_t{64} << 20;  // four entries of 16 MB

    std::mutex lock_;
    std::vector<std::vector<std::uint8_t>> kept_;  // the longest-kept first
};

KeptReadMemory& TheKeptReadMemory() { return platform::OnePerProcess<KeptReadMemory>(); }

// The entry's art with its origin: none when the archive file changed while it was read.
// `keptMemory` is had on the thread that starts the readers (one per process is made there).
// Nothing is decoded once `wanted` (when given) has become false while the entry was read.
imaging::Image DecodeArtEntry(const archive::LocatedEntry& entry, const std::string& entryName,
                              KeptReadMemory& keptMemory, const std::atomic<bool>* wanted = nullptr) {
    const platform::FileStamp before = entry.ArchiveStamp();
    std::vector<std::uint8_t> bytes = keptMemory.Take(entry.Size());
    entry.ReadInto(bytes);
    if (wanted != nullptr && !wanted->load()) {
        keptMemory.Keep(std::move(bytes));
        return {};
    }
    const bool unchanged = before.exists && entry.ArchiveStamp() == before;
    imaging::Image image = archive::DecodeEntryImage(bytes, entryName);
    if (unchanged) image.SetOrigin(ArtOrigin(before, entryName));
    keptMemory.Keep(std::move(bytes));
    return image;
}

// A format's canvas picture made beside the decoding of its art: which format, and from which
// of the art folders.
struct CanvasWanted {
    std::optional<model::PrintFormat> format;
    std::size_t folder = 0;  // the index of the format's art folder among the folders read

    static CanvasWanted For(std::optional<model::PrintFormat> format, const std::vector<std::string>& folders) {
        if (!format) return {};
        const auto at = std::find(folders.begin(), folders.end(), model::FormatRow(*format).artFolder);
        if (at == folders.end()) return {};
        return {format, static_cast<std::size_t>(at - folders.begin())};
    }
    // The art shrunk to the format's canvas, as the composition would shrink it, when the art
    // is that of the format's folder; else nothing.
    imaging::Image MadeFrom(std::size_t artFolder, const imaging::Image& art) const {
        if (!format || artFolder != folder || art.Empty()) return {};
        const platform::Rect canvas = model::FormatRow(*format).canvasRect;
        return art.Thumbnail(canvas.width, canvas.height);
    }
};

// Each art folder's entry of the frame, read and decoded once, the folders on several threads;
// an empty picture where a folder has none. The canvas picture asked for is made on its art's
// thread while the other folders are still being decoded; that folder goes first, and
// `canvasFolderRead` hears of it on the calling thread as soon as it is done.
std::vector<imaging::Image> DecodeFolderArt(const std::vector<std::string>& folders, const std::string& groupName,
                                            const std::string& entryName, const CanvasWanted& canvas = {},
                                            imaging::Image* canvasFrame = nullptr,
                                            const std::function<void(const imaging::Image&)>& canvasFolderRead = {}) {
    struct FolderJob {
        std::optional<archive::LocatedEntry> entry;  // found on the calling thread; none when missing
        std::size_t folder = 0;
        imaging::Image image;
        imaging::Image canvasFrame;
    };
    const bool canvasFirst = canvas.format.has_value() && canvasFrame != nullptr;
    // Row r decodes folder FolderOfRow(r): the canvas's folder in row 0, the others in order.
    auto folderOfRow = [&](int row) {
        const auto at = static_cast<std::size_t>(row);
        if (!canvasFirst) return at;
        if (at == 0) return canvas.folder;
        return at <= canvas.folder ? at - 1 : at;
    };
    std::vector<imaging::Image> images(folders.size());
    KeptReadMemory& keptMemory = TheKeptReadMemory();
    imaging::InRowOrder<FolderJob>(
        static_cast<int>(folders.size()), 0,
        [&](int row) {
            // Reading the entry, inflating and decoding it go to the workers, one folder each.
            const std::size_t folder = folderOfRow(row);
            return FolderJob{LocateArtEntry(folders[folder], groupName, entryName), folder, {}, {}};
        },
        [&](FolderJob& job) {
            if (job.entry) job.image = DecodeArtEntry(*job.entry, entryName, keptMemory);
            job.entry.reset();
            if (canvasFrame != nullptr) job.canvasFrame = canvas.MadeFrom(job.folder, job.image);
        },
        [&](int, FolderJob& job) {
            images[job.folder] = std::move(job.image);
            if (!job.canvasFrame.Empty()) *canvasFrame = std::move(job.canvasFrame);
            if (canvasFirst && job.folder == canvas.folder && canvasFolderRead) canvasFolderRead(images[job.folder]);
        });
    return images;
}

}  // namespace

FrameArt LoadFrameArt(const std::string& groupName, const std::string& entryName, const model::FormatOrder& order) {
    if (!IsPlainFolderName(groupName)) return {};
    // Each art folder's entry is read and decoded once, in the order in which `order` first
    // needs it; the formats that share the folder then share its pixels.
    const std::vector<std::string> folders = ArtFoldersOf(order);
    return ArtFromFolders(folders, DecodeFolderArt(folders, groupName, entryName), order);
}

// ----- Art read ahead and kept -----

namespace {

// One frame's art, read ahead or kept, with what its packs were when they were read.
struct KeptArt {
    std::string groupName;
    std::string entryName;
    std::vector<std::string> folders;
    std::vector<platform::FileStamp> packStamps;  // taken before the entries were located
    std::vector<imaging::Image> images;           // a folder's picture; empty where it did not load
    CanvasWanted canvas;                          // the canvas picture made beside them
    imaging::Image canvasFrame;                   // empty where it was not made

    std::mutex lock;
    std::condition_variable settled;
    int reading = 0;               // folders still being read; under `lock`
    std::vector<bool> folderRead;  // each folder's reading has ended; under `lock`
    bool complete = true;          // false when a folder's reader could not be started
    // False once the art is given up: readers that have not begun decoding then leave it.
    std::atomic<bool> wanted{true};
    // Last, so that the threads are joined before anything they use goes.
    std::vector<std::jthread> readers;

    bool Names(const std::string& group, const std::string& entry) const {
        return groupName == group && entryName == entry;
    }
    void WaitUntilRead() {
        std::unique_lock<std::mutex> guard(lock);
        settled.wait(guard, [this] { return reading == 0; });
    }
    void WaitUntilFolderRead(std::size_t folder) {
        std::unique_lock<std::mutex> guard(lock);
        settled.wait(guard, [&] { return reading == 0 || (folder < folderRead.size() && folderRead[folder]); });
    }
    bool Read() {
        std::lock_guard<std::mutex> guard(lock);
        return reading == 0;
    }
    // Whether the group's pack in every art folder is still the file that was read (the install
    // folder may have changed meanwhile).
    bool PacksUnchanged() const {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (platform::StampOfFile(archive::PackArchivePath(folders[i], PackFileOf(groupName))) != packStamps[i]) {
                return false;
            }
        }
        return true;
    }
};

constexpr std::size_t KeptFrames = 2;  // the frame shown and the one before it

// The art being read ahead; the art of the last frames shown, newest first; and art given up
// while it was still being read, whose threads are joined once they have ended.
struct ArtAhead {
    std::unique_ptr<KeptArt> ahead;
    std::vector<std::unique_ptr<KeptArt>> kept;
    std::vector<std::unique_ptr<KeptArt>> givenUp;

    // Art being read that will not be used: the decodes not yet begun are left, so that they
    // do not slow the ones the person waits for.
    void GiveUp(std::unique_ptr<KeptArt> art) {
        if (art) {
            art->wanted = false;
            givenUp.push_back(std::move(art));
        }
        std::erase_if(givenUp, [](const std::unique_ptr<KeptArt>& old) { return old->Read(); });
    }
    void Keep(std::unique_ptr<KeptArt> art) {
        std::erase_if(kept,
                      [&](const std::unique_ptr<KeptArt>& old) { return old->Names(art->groupName, art->entryName); });
        kept.insert(kept.begin(), std::move(art));
        if (kept.size() > KeptFrames) kept.pop_back();
    }
    // What was read ahead or kept of the frame, once it is all read; nothing when there is none
    // or its packs have changed since. Before that, `canvasFolderRead` hears of the canvas
    // picture's folder as soon as its reading ahead has ended, while the others are still read.
    std::unique_ptr<KeptArt> Take(const std::string& groupName, const std::string& entryName,
                                  const std::function<void(KeptArt&)>& canvasFolderRead = {}) {
        std::unique_ptr<KeptArt> found;
        if (ahead && ahead->Names(groupName, entryName)) {
            found = std::move(ahead);
            if (canvasFolderRead && found->canvas.format && found->complete && found->PacksUnchanged()) {
                found->WaitUntilFolderRead(found->canvas.folder);
                canvasFolderRead(*found);
            }
            found->WaitUntilRead();
        } else {
            const auto at = std::find_if(kept.begin(), kept.end(), [&](const std::unique_ptr<KeptArt>& art) {
                return art->Names(groupName, entryName);
            });
            if (at == kept.end()) return nullptr;
            found = std::move(*at);
            kept.erase(at);
        }
        if (!found->complete || !found->PacksUnchanged()) return nullptr;
        return found;
    }
};

ArtAhead& TheArtAhead() {
    // Made first, so that it goes last, after the readers ahead have been joined.
    TheKeptReadMemory();
    return platform::OnePerProcess<ArtAhead>();
}

// A frame's record with its packs' stamps, taken before anything is located or
// read, so that a pack replaced after this does not match.
std::unique_ptr<KeptArt> StampedArt(const std::string& groupName, const std::string& entryName,
                                    const model::FormatOrder& order) {
    auto art = std::make_unique<KeptArt>();
    art->groupName = groupName;
    art->entryName = entryName;
    art->folders = ArtFoldersOf(order);
    for (const std::string& folder : art->folders) {
        art->packStamps.push_back(platform::StampOfFile(archive::PackArchivePath(folder, PackFileOf(groupName))));
    }
    art->images.resize(art->folders.size());
    return art;
}

}  // namespace

FrameArt FrameArtForStep(const std::string& groupName, const std::string& entryName, const model::FormatOrder& order,
                         CanvasFrame* canvas, const CanvasArtRead& canvasArtRead) {
    if (canvas != nullptr) canvas->image = imaging::Image();
    if (!IsPlainFolderName(groupName)) return {};
    // The art that went to `canvasArtRead` early: the formats holding its pixels are not given
    // again.
    imaging::Image givenArt;
    auto giveEarly = [&](const KeptArt& art, const imaging::Image& image, const imaging::Image& canvasPicture) {
        if (!canvasArtRead || image.Empty()) return;
        std::vector<imaging::Image> canvasFolderOnly(art.folders.size());
        canvasFolderOnly[art.canvas.folder] = image.Share();
        FrameArt shown = ArtFromFolders(art.folders, canvasFolderOnly, order);
        givenArt = image.Share();
        canvas->image = canvasPicture.Share();
        canvasArtRead(shown);
    };
    ArtAhead& artAhead = TheArtAhead();
    std::unique_ptr<KeptArt> art;
    if (canvas != nullptr && canvasArtRead) {
        art = artAhead.Take(groupName, entryName, [&](KeptArt& reading) {
            if (reading.canvas.format != canvas->format) return;
            // Shares taken under the lock, and handed on after it: the other folders' readers
            // need it to finish while the step shows this one.
            imaging::Image image, canvasPicture;
            {
                std::lock_guard<std::mutex> guard(reading.lock);
                image = reading.images[reading.canvas.folder].Share();
                canvasPicture = reading.canvasFrame.Share();
            }
            giveEarly(reading, image, canvasPicture);
        });
    } else {
        art = artAhead.Take(groupName, entryName);
    }
    if (!art) {
        artAhead.GiveUp(std::move(artAhead.ahead));  // read ahead for another frame
        art = StampedArt(groupName, entryName, order);
        if (canvas != nullptr) art->canvas = CanvasWanted::For(canvas->format, art->folders);
        KeptArt& loading = *art;
        art->images = DecodeFolderArt(art->folders, groupName, entryName, art->canvas, &art->canvasFrame,
                                      [&](const imaging::Image& image) {
                                          if (givenArt.Empty()) giveEarly(loading, image, loading.canvasFrame);
                                      });
    }
    if (canvas != nullptr && art->canvas.format == canvas->format) canvas->image = art->canvasFrame.Share();
    FrameArt result = ArtFromFolders(art->folders, art->images, order);
    for (imaging::Image& image : result) {
        if (image.SharesPixelsWith(givenArt)) image = imaging::Image();
    }
    artAhead.Keep(std::move(art));
    return result;
}

void ReadFrameArtAhead(const std::string& groupName, const std::string& entryName, const model::FormatOrder& order,
                       std::optional<model::PrintFormat> canvasFormat) {
    ArtAhead& artAhead = TheArtAhead();
    if (artAhead.ahead && artAhead.ahead->Names(groupName, entryName)) return;
    artAhead.GiveUp(std::move(artAhead.ahead));
    if (!IsPlainFolderName(groupName)) return;
    for (const std::unique_ptr<KeptArt>& art : artAhead.kept) {
        if (art->Names(groupName, entryName) && art->PacksUnchanged()) return;  // at hand already
    }
    std::unique_ptr<KeptArt> art = StampedArt(groupName, entryName, order);
    art->canvas = CanvasWanted::For(canvasFormat, art->folders);
    art->folderRead.assign(art->folders.size(), false);
    KeptArt* const reading = art.get();
    for (std::size_t i = 0; i < art->folders.size(); ++i) {
        std::optional<archive::LocatedEntry> entry = LocateArtEntry(art->folders[i], groupName, entryName);
        std::lock_guard<std::mutex> guard(art->lock);
        if (!entry) {
            art->folderRead[i] = true;  // nothing to read there
            continue;
        }
        try {
            art->readers.emplace_back([reading, i, located = std::move(*entry), &keptMemory = TheKeptReadMemory()] {
                platform::RunThisThreadInBackground();
                imaging::Image image = DecodeArtEntry(located, reading->entryName, keptMemory, &reading->wanted);
                imaging::Image canvasFrame = reading->canvas.MadeFrom(i, image);
                std::lock_guard<std::mutex> done(reading->lock);
                reading->images[i] = std::move(image);
                if (!canvasFrame.Empty()) reading->canvasFrame = std::move(canvasFrame);
                reading->folderRead[i] = true;
                --reading->reading;
                reading->settled.notify_all();
            });
            ++art->reading;  // the reader waits for the lock held here
        } catch (const std::system_error&) {
            art->complete = false;  // the frame is loaded when it is stepped to
            break;
        }
    }
    artAhead.ahead = std::move(art);
}

void ForgetFrameArtAhead() {
    ArtAhead& artAhead = TheArtAhead();
    artAhead.GiveUp(std::move(artAhead.ahead));
    artAhead.kept.clear();
}

platform::Result<IndexSummary> RebuildFrameIndex(const std::string& groupName, const IndexBuild& build) {
    if (!IsPlainFolderName(groupName))
        return platform::Fail("\"" + groupName + "\" is not a frame group's folder name.");
    archive::CloseAllPackArchives();
    if (!archive::OpenPackArchive(std::string(CatalogueFolder), PackFileOf(groupName))) {
        return platform::Fail("The group's pack does not open: " + archive::LastArchiveError());
    }
    archive::ListArchiveNames();
    ReleaseThumbnails();

    // Built beside the old index, which is replaced only once the new one is complete.
    const fs::path indexFolder = IndexFolderPath(groupName);
    platform::Result<fs::path> building = StartIndexBuild(indexFolder);
    platform::Result<IndexSummary> built =
        building ? FinishIndexBuild(building.Value(), indexFolder, build) : platform::Fail(building.ErrorMessage());
    archive::CloseAllPackArchives();
    return built;
}

}  // namespace catalogue

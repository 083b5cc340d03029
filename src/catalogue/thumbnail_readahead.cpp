#include "catalogue/thumbnail_readahead.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "catalogue/frame_groups.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace catalogue {

namespace {

// What tells one file at a path from another put there since (a rebuilt index swaps in a
// folder of new files, and a thumbnail stored again is a new file renamed over the old one):
// a regular file's stamp; nothing for anything else.
std::optional<platform::FileStamp> IdentityOf(const std::string& path) {
    const platform::FileStamp stamp = platform::StampOfFile(path);
    if (!stamp.exists || !stamp.regularFile) return std::nullopt;
    return stamp;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The index files of a complete index folder that the first `rows` rows of its group show:
// the frame list is in name order without regard to case, and its index files are named
// after its entries, so their names in that order are the rows' files in the usual case. A
// name that sorts otherwise only costs its row the reading ahead.
std::vector<std::string> FirstIndexFiles(const std::string& folder, int rows) {
    if (!IdentityOf(folder + "/" + std::string(IndexCompleteMarker))) return {};
    std::optional<std::vector<std::string>> names = platform::ListFolder(folder);
    if (!names) return {};
    std::erase_if(
        *names, [](const std::string& name) { return name.empty() || name.front() == '.' || !EndsWith(name, "qy0"); });
    std::sort(names->begin(), names->end(), platform::LessIgnoringAsciiCase);
    if (names->size() > static_cast<std::size_t>(rows)) names->resize(static_cast<std::size_t>(rows));
    return *names;
}

struct ReadThumbnail {
    std::string path;
    platform::FileStamp identity;  // of the file as it was before it was read
    imaging::Image thumbnail;
};

class ThumbnailReader {
public:
    ThumbnailReader() = default;
    ThumbnailReader(const ThumbnailReader&) = delete;
    ThumbnailReader& operator=(const ThumbnailReader&) = delete;
    ~ThumbnailReader() { Stop(); }

    void Start(std::vector<std::string> folders, int rowsEach) {
        // The same groups again read only what was handed over or not reached since.
        if (folders == folders_ && rowsEach == rowsEach_ && !stoppedEarly_ && !handedOver_) return;
        Stop();
        folders_ = std::move(folders);
        rowsEach_ = rowsEach;
        stoppedEarly_ = false;
        handedOver_ = false;
        finished_ = false;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(kept_, [&](const ReadThumbnail& read) { return !InFolders(read.path); });
        }
        stop_ = false;
        thread_ = std::thread([this, folders = folders_, rowsEach] { Run(folders, rowsEach); });
    }

    void Stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        stoppedEarly_ = stoppedEarly_ || !finished_;
    }

    // Stop without the wait: the thumbnail being decoded is still kept when it is done.
    void AskToStop() {
        if (!thread_.joinable() || finished_) return;
        stop_ = true;
        stoppedEarly_ = true;
    }

    void Finish() {
        if (!thread_.joinable()) return;
        thread_.join();
        stoppedEarly_ = stoppedEarly_ || !finished_;
    }

    std::optional<imaging::Image> Take(const std::string& path) {
        std::unique_lock lock(mutex_);
        auto found =
            std::find_if(kept_.begin(), kept_.end(), [&](const ReadThumbnail& read) { return read.path == path; });
        if (found == kept_.end()) return std::nullopt;
        ReadThumbnail read = std::move(*found);
        kept_.erase(found);
        handedOver_ = true;
        lock.unlock();
        if (IdentityOf(path) != read.identity) return std::nullopt;
        return std::move(read.thumbnail);
    }

private:
    bool InFolders(const std::string& path) const {
        return std::any_of(folders_.begin(), folders_.end(), [&](const std::string& folder) {
            return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                   path[folder.size()] == '/';
        });
    }

    // Whether the file's thumbnail is kept from a reading of the file as it is; one kept from
    // a file that has been replaced since is forgotten.
    bool KeptAsIs(const std::string& path, const platform::FileStamp& identity) {
        std::lock_guard lock(mutex_);
        auto found =
            std::find_if(kept_.begin(), kept_.end(), [&](const ReadThumbnail& read) { return read.path == path; });
        if (found == kept_.end()) return false;
        if (found->identity == identity) return true;
        kept_.erase(found);
        return false;
    }

    void Run(const std::vector<std::string>& folders, int rowsEach) {
        for (const std::string& folder : folders) {
            for (const std::string& name : FirstIndexFiles(folder, rowsEach)) {
                if (stop_) return;
                const std::string path = folder + "/" + name;
                // The file's identity is taken before it is read: a file replaced meanwhile
                // then differs from it at the opening, and its thumbnail is not used.
                const std::optional<platform::FileStamp> identity = IdentityOf(path);
                if (!identity || KeptAsIs(path, *identity)) continue;
                platform::Result<imaging::Image> decoded = imaging::Image::DecodeFile(path);
                if (!decoded) continue;
                std::lock_guard lock(mutex_);
                kept_.push_back({path, *identity, decoded.TakeValue()});
            }
        }
        finished_ = true;
    }

    std::vector<std::string> folders_;  // what was asked for last
    int rowsEach_ = 0;
    bool stoppedEarly_ = false;  // the last reading was stopped before its end
    bool handedOver_ = false;    // a thumbnail was taken since the last reading began
    std::atomic<bool> stop_ = false;
    std::atomic<bool> finished_ = true;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<ReadThumbnail> kept_;  // under mutex_
};

ThumbnailReader& Reader() { return platform::OnePerProcess<ThumbnailReader>(); }

}  // namespace

void ReadThumbnailsAhead(const std::vector<std::string>& groupNames, int rowsEach) {
    std::vector<std::string> folders;
    for (const std::string& group : groupNames) {
        if (!group.empty() && group != "." && group != ".." && group.find_first_of("/\\") == std::string::npos) {
            folders.push_back(IndexFolderPath(group));
        }
    }
    Reader().Start(std::move(folders), rowsEach);
}

void StopReadingAhead() { Reader().AskToStop(); }

void FinishReadingAhead() { Reader().Finish(); }

std::optional<imaging::Image> TakeThumbnailReadAhead(const std::string& path) { return Reader().Take(path); }

}  // namespace catalogue

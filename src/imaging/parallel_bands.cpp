// Threads are started for each job and joined before it returns: the jobs are few and large
// (a picture, a render, a frame index), so threads kept waiting between them would save
// little. A thread that works for a job spread over threads carries a thread_local mark for
// as long as it does; parallel work started under the mark runs where it is started.
#include "imaging/parallel_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace imaging {

namespace {

thread_local bool workingForASpreadJob = false;

// Marks this thread as working for a job spread over threads while it lives; marks nest.
class WorkingForASpreadJob {
public:
    WorkingForASpreadJob() : previous_(workingForASpreadJob) { workingForASpreadJob = true; }
    ~WorkingForASpreadJob() { workingForASpreadJob = previous_; }
    WorkingForASpreadJob(const WorkingForASpreadJob&) = delete;
    WorkingForASpreadJob& operator=(const WorkingForASpreadJob&) = delete;

private:
    bool previous_;
};

// Starts up to `count` threads running `body`, stopping at the first that cannot be had. The
// threads are std::jthread, so they are joined when the vector goes, on every path out.
template <typename Body>
std::vector<std::jthread> StartThreads(int count, const Body& body) {
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        try {
            threads.emplace_back(body);
        } catch (const std::system_error&) {
            break;
        }
    }
    return threads;
}

// Runs piece(0 .. count - 1) on `threads` threads, the calling thread among them. Each thread
// takes the next piece nobody has taken, so the pieces of a thread that could not be had are
// done by the others.
void ForEachPiece(int count, int threads, const std::function<void(int piece)>& piece) {
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) piece(i);
        return;
    }
    std::atomic<int> next{0};
    auto share = [&] {
        const WorkingForASpreadJob working;
        for (int i = next++; i < count; i = next++) piece(i);
    };
    const std::vector<std::jthread> helpers = StartThreads(threads - 1, share);
    share();
}

}  // namespace

int CoreCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int ThreadCount(int requested, int items) {
    const int threads = requested > 0 ? requested : CoreCount();
    return std::clamp(threads, 1, std::max(items, 1));
}

void ForEachRowBand(int rows, const RowBands& bands, const std::function<void(int firstRow, int endRow)>& work) {
    if (rows <= 0) return;
    const std::int64_t height = bands.rowsPerBand;
    const int fixedBands = height > 0 ? static_cast<int>((rows + height - 1) / height) : 0;
    int threads = 1;
    if (!workingForASpreadJob) {
        threads = ThreadCount(bands.threads, fixedBands > 0 ? fixedBands : rows);
        if (bands.workPerThread > 0) {
            const std::int64_t total = std::int64_t{rows} * std::max<std::int64_t>(bands.rowCost, 1);
            threads = static_cast<int>(std::clamp<std::int64_t>(total / bands.workPerThread, 1, threads));
        }
    }
    if (fixedBands > 0) {
        ForEachPiece(fixedBands, threads, [&](int band) {
            const std::int64_t first = band * height;
            work(static_cast<int>(first), static_cast<int>(std::min<std::int64_t>(rows, first + height)));
        });
    } else {
        ForEachPiece(threads, threads, [&](int band) {
            work(static_cast<int>(std::int64_t{rows} * band / threads),
                 static_cast<int>(std::int64_t{rows} * (band + 1) / threads));
        });
    }
}

void ForEachRowInOrder(int rows, int threads, const std::function<void(int row)>& prepare,
                       const std::function<void(int row)>& work, const std::function<void(int row)>& finish) {
    auto oneByOne = [&] {
        for (int row = 0; row < rows; ++row) {
            prepare(row);
            work(row);
            finish(row);
        }
    };
    threads = workingForASpreadJob ? 1 : ThreadCount(threads, rows);
    if (threads <= 1) return oneByOne();

    std::vector<char> done(static_cast<std::size_t>(rows), 0);
    std::mutex mutex;
    std::condition_variable jobReady;
    std::condition_variable jobDone;
    int prepared = 0;  // rows [0, prepared) may be worked on; written by the calling thread only
    int taken = 0;     // rows [0, taken) have been taken by a worker
    bool stopping = false;

    auto worker = [&] {
        const WorkingForASpreadJob working;
        std::unique_lock lock(mutex);
        for (;;) {
            jobReady.wait(lock, [&] { return stopping || taken < prepared; });
            if (taken >= prepared) return;
            const int row = taken++;
            lock.unlock();
            work(row);
            lock.lock();
            done[static_cast<std::size_t>(row)] = 1;
            jobDone.notify_all();
        }
    };
    const std::vector<std::jthread> pool = StartThreads(threads, worker);
    if (pool.empty()) return oneByOne();
    // Declared after the pool, so on every way out the workers are told to stop, once the
    // prepared rows are taken, before the pool is joined.
    struct StopWorkers {
        std::mutex& mutex;
        bool& stopping;
        std::condition_variable& jobReady;
        ~StopWorkers() {
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            jobReady.notify_all();
        }
    } const stop{mutex, stopping, jobReady};

    const int ahead = 2 * static_cast<int>(pool.size());
    for (int row = 0; row < rows; ++row) {
        while (prepared < rows && prepared - row < ahead) {
            prepare(prepared);
            std::lock_guard lock(mutex);
            ++prepared;
            jobReady.notify_one();
        }
        {
            std::unique_lock lock(mutex);
            jobDone.wait(lock, [&] { return done[static_cast<std::size_t>(row)] != 0; });
        }
        finish(row);
    }
}

}  // namespace imaging

// The parallel-bands helper: bands cover every row once and keep fixed limits, jobs spread over
// threads, work started inside a band or a pipeline worker stays on its thread, the pipeline
// finishes in row order without running too far ahead, and one source image drawn into
// disjoint row views from several bands at once gives the pixels one thread draws.
#include "imaging/parallel_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/graphics.h"
#include "unit/imaging/imaging_fixtures.h"

namespace {

using imaging::ForEachRowBand;
using imaging::RowBands;

// Holds the first `count` callers of Arrive() until all of them are waiting in it at once,
// which they can only be on as many different threads; later callers pass straight through.
// Met() says whether that happened. A guard of some seconds keeps a job that does not spread
// from hanging the test.
class Rendezvous {
public:
    explicit Rendezvous(int count) : count_(count) {}

    void Arrive() {
        std::unique_lock lock(mutex_);
        if (arrived_ >= count_) return;
        if (++arrived_ == count_) {
            allThere_.notify_all();
            return;
        }
        if (!allThere_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= count_; })) timedOut_ = true;
    }

    bool Met() {
        std::lock_guard lock(mutex_);
        return arrived_ >= count_ && !timedOut_;
    }

private:
    const int count_;
    int arrived_ = 0;
    bool timedOut_ = false;
    std::mutex mutex_;
    std::condition_variable allThere_;
};

struct Band {
    int first;
    int end;
    bool operator<(const Band& other) const { return first < other.first; }
};

// The bands a job was cut into, in row order, each run once.
std::vector<Band> BandsOf(int rows, const RowBands& bands) {
    std::mutex mutex;
    std::vector<Band> seen;
    ForEachRowBand(rows, bands, [&](int first, int end) {
        std::lock_guard lock(mutex);
        seen.push_back({first, end});
    });
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST(ParallelBandsTest, BandsCoverEveryRowExactlyOnce) {
    struct Case {
        int rows;
        RowBands bands;
    };
    const Case cases[] = {
        // clang-format off
        {1, {}},
        {7, {.threads = 3}},
        {1000, {.threads = 7}},
        {1000, {.rowCost = 4000, .workPerThread = 1 << 20}},  // the work allows three threads
        {5, {.threads = 64}},                                  // more threads asked than rows
        {64, {.rowsPerBand = 64, .threads = 4}},
        {65, {.rowsPerBand = 64, .threads = 4}},
        {1200, {.rowsPerBand = 64, .rowCost = 7200, .workPerThread = 1 << 20}},
        {1201, {.rowsPerBand = 256, .threads = 2}},
        {3, {.rowsPerBand = 1, .threads = 8}},
        {10, {.rowsPerBand = 100, .threads = 8}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rows << " rows, bands of " << c.bands.rowsPerBand << ", " << c.bands.threads << " threads");
        const std::vector<Band> bands = BandsOf(c.rows, c.bands);
        ASSERT_FALSE(bands.empty());
        EXPECT_EQ(bands.front().first, 0);
        EXPECT_EQ(bands.back().end, c.rows);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_LT(bands[i].first, bands[i].end);
            if (i > 0) {
                EXPECT_EQ(bands[i].first, bands[i - 1].end) << "band " << i;
            }
        }
        const int height = c.bands.rowsPerBand;
        if (height > 0) {
            // Fixed bands: their limits come from the row count alone.
            ASSERT_EQ(static_cast<int>(bands.size()), (c.rows + height - 1) / height);
            for (std::size_t i = 0; i < bands.size(); ++i) {
                EXPECT_EQ(bands[i].first, static_cast<int>(i) * height);
                EXPECT_EQ(bands[i].end, std::min(c.rows, bands[i].first + height));
            }
        } else {
            // One band per thread, of even heights.
            EXPECT_LE(static_cast<int>(bands.size()), imaging::ThreadCount(c.bands.threads, c.rows));
            auto [shortest, tallest] = std::minmax_element(
                bands.begin(), bands.end(), [](Band a, Band b) { return a.end - a.first < b.end - b.first; });
            EXPECT_LE((tallest->end - tallest->first) - (shortest->end - shortest->first), 1);
        }
    }
    EXPECT_TRUE(BandsOf(0, {.threads = 4}).empty());
    EXPECT_TRUE(BandsOf(-3, {.rowsPerBand = 64}).empty());
}

TEST(ParallelBandsTest, TheWorkDecidesHowManyBandsShareTheRows) {
    // 1000 rows of 4000 units: four threads' worth of work at a million units each.
    EXPECT_EQ(BandsOf(1000, {.rowCost = 4000, .workPerThread = 1'000'000, .threads = 16}).size(), 4u);
    EXPECT_EQ(BandsOf(1000, {.rowCost = 4000, .workPerThread = 1'000'000, .threads = 2}).size(), 2u);
    EXPECT_EQ(BandsOf(1000, {.rowCost = 4000, .workPerThread = 10'000'000, .threads = 16}).size(), 1u);
}

TEST(ParallelBandsTest, ThreadCountTakesTheRequestOrTheCoresButNeverMoreThanTheItems) {
    const int cores = imaging::CoreCount();
    ASSERT_GE(cores, 1);
    struct Case {
        int requested;
        int items;
        int threads;
    };
    const Case cases[] = {
        {3, 10, 3},     {3, 2, 2},
        {5, 0, 1},      {1, 100, 1},
        {40, 1000, 40}, {0, 1000, std::min(cores, 1000)},
        {0, 1, 1},      {-2, 5, std::min(cores, 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imaging::ThreadCount(c.requested, c.items), c.threads) << c.requested << " for " << c.items;
    }
}

TEST(ParallelBandsTest, SmallWorkStaysOnTheCallingThread) {
    std::set<std::thread::id> threads;
    std::mutex mutex;
    ForEachRowBand(300, {.rowsPerBand = 64, .rowCost = 100, .workPerThread = 1 << 20}, [&](int, int) {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
}

TEST(ParallelBandsTest, ALargeJobRunsItsBandsOnSeveralThreadsAtOnce) {
    for (int height : {0, 16}) {
        Rendezvous four(4);
        ForEachRowBand(400, {.rowsPerBand = height, .threads = 4}, [&](int, int) { four.Arrive(); });
        EXPECT_TRUE(four.Met()) << "bands of " << height;
    }
}

TEST(ParallelBandsTest, WorkStartedInsideABandRunsOnThatBandsThread) {
    const std::thread::id caller = std::this_thread::get_id();
    Rendezvous three(3);
    std::mutex mutex;
    std::map<int, std::thread::id> bandThreads;              // band start -> its thread
    std::map<int, std::set<std::thread::id>> nestedThreads;  // band start -> threads of what it started
    std::atomic<int> nestedRows{0};
    ForEachRowBand(300, {.threads = 3}, [&](int first, int) {
        three.Arrive();  // the outer job is spread over three threads
        std::set<std::thread::id> nested;
        auto note = [&] {
            std::lock_guard lock(mutex);
            nested.insert(std::this_thread::get_id());
        };
        ForEachRowBand(500, {.threads = 4}, [&](int begin, int end) {
            note();
            nestedRows += end - begin;
        });
        ForEachRowBand(500, {.rowsPerBand = 50, .threads = 4}, [&](int, int) { note(); });
        imaging::InRowOrder<int>(
            6, 4, [](int row) { return row; }, [&](int&) { note(); }, [&](int, int&) { note(); });
        std::lock_guard lock(mutex);
        bandThreads[first] = std::this_thread::get_id();
        nestedThreads[first] = nested;
    });
    EXPECT_TRUE(three.Met());
    ASSERT_EQ(bandThreads.size(), 3u);
    std::set<std::thread::id> distinct;
    for (const auto& [first, thread] : bandThreads) {
        distinct.insert(thread);
        EXPECT_EQ(nestedThreads[first], std::set{thread}) << "band from row " << first;
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_TRUE(distinct.count(caller)) << "the calling thread takes a band";
    EXPECT_EQ(nestedRows.load(), 3 * 500);

    // The mark ends with the job: the calling thread spreads work again.
    Rendezvous again(3);
    ForEachRowBand(300, {.threads = 3}, [&](int, int) { again.Arrive(); });
    EXPECT_TRUE(again.Met());
}

TEST(ParallelBandsTest, WorkOfARowOrderWorkerStaysOnTheWorker) {
    const std::thread::id caller = std::this_thread::get_id();
    struct Job {
        std::thread::id worker;
        std::set<std::thread::id> nested;
    };
    std::vector<Job> finished;
    imaging::InRowOrder<Job>(
        8, 3, [](int) { return Job{}; },
        [](Job& job) {
            job.worker = std::this_thread::get_id();
            std::mutex mutex;
            ForEachRowBand(400, {.threads = 4}, [&](int, int) {
                std::lock_guard lock(mutex);
                job.nested.insert(std::this_thread::get_id());
            });
        },
        [&](int, Job& job) { finished.push_back(job); });
    ASSERT_EQ(finished.size(), 8u);
    for (const Job& job : finished) {
        EXPECT_NE(job.worker, caller);
        EXPECT_EQ(job.nested, std::set{job.worker});
    }
}

TEST(ParallelBandsTest, PipelineFinishesInRowOrderWithAtMostTwoJobsPerThreadAhead) {
    struct Job {
        int row = -1;
        long value = 0;
    };
    for (int threads : {1, 2, 3, 8}) {
        for (int rows : {0, 1, 5, 60}) {
            SCOPED_TRACE(::testing::Message() << rows << " rows on " << threads << " threads");
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<int> prepared;
            std::vector<int> finished;
            int mostAhead = 0;
            std::atomic<bool> workOffCaller{false};
            imaging::InRowOrder<Job>(
                rows, threads,
                [&](int row) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    prepared.push_back(row);
                    mostAhead = std::max(mostAhead, static_cast<int>(prepared.size() - finished.size()));
                    return Job{row, 0};
                },
                [&](Job& job) {
                    if (std::this_thread::get_id() != caller) workOffCaller = true;
                    job.value = static_cast<long>(job.row) * job.row + 1;
                },
                [&](int row, Job& job) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(job.row, row);
                    EXPECT_EQ(job.value, static_cast<long>(row) * row + 1) << "row " << row;
                    finished.push_back(row);
                });
            std::vector<int> inOrder(static_cast<std::size_t>(rows));
            for (int row = 0; row < rows; ++row) inOrder[static_cast<std::size_t>(row)] = row;
            EXPECT_EQ(prepared, inOrder);
            EXPECT_EQ(finished, inOrder);
            EXPECT_LE(mostAhead, std::max(1, 2 * imaging::ThreadCount(threads, rows)));
            // One thread works one row after the other on the calling thread.
            if (imaging::ThreadCount(threads, rows) == 1) {
                EXPECT_LE(mostAhead, 1);
                EXPECT_FALSE(workOffCaller.load());
            } else {
                EXPECT_TRUE(workOffCaller.load());
            }
        }
    }
}

TEST(ParallelBandsTest, PipelineWorksOnSeveralRowsAtOnce) {
    Rendezvous three(3);
    int finished = 0;
    imaging::InRowOrder<int>(
        12, 3, [](int row) { return row; }, [&](int&) { three.Arrive(); }, [&](int, int&) { ++finished; });
    EXPECT_TRUE(three.Met());
    EXPECT_EQ(finished, 12);
}

// ----- One source image read by several bands at once -----

constexpr std::uint32_t Background = 0xFF604020u;  // MakeColour(0x60, 0x40, 0x20) as 0xAARRGGBB

struct Turn {
    float degrees;
    platform::Rect destination;  // where the source is drawn, before the turn about its centre
};

// The source turned and scaled into `destination` on `target`, as if `target` began at row `top`
// of a larger picture.
void DrawTurned(imaging::Image& target, const imaging::Image& source, const Turn& turn, int top) {
    imaging::Graphics graphics(target);
    ASSERT_TRUE(graphics.Valid());
    graphics.FillRectangle(platform::MakeColour(0x60, 0x40, 0x20), {0, -top, 2000, 2000});
    platform::Rect destination = turn.destination;
    destination.y -= top;
    graphics.RotateAbout(turn.degrees, destination.x + destination.width / 2.0f,
                         destination.y + destination.height / 2.0f);
    graphics.DrawImage(source, destination);
}

// The same drawing in bands of 32 rows on `threads` threads, each band on a row view of its own
// made before the bands start, all reading the one source.
imaging::Image DrawnInBands(const imaging::Image& source, const Turn& turn, int width, int height, int threads) {
    imaging::Image target = imaging::Image::Blank(width, height);
    constexpr int BandRows = 32;
    std::vector<imaging::Image> views;
    for (int top = 0; top < height; top += BandRows)
        views.push_back(target.RowsView(top, std::min(BandRows, height - top)));
    Rendezvous together(threads);
    ForEachRowBand(height, {.rowsPerBand = BandRows, .threads = threads}, [&](int first, int) {
        together.Arrive();
        DrawTurned(views[static_cast<std::size_t>(first / BandRows)], source, turn, first);
    });
    EXPECT_TRUE(together.Met()) << "the bands ran on " << threads << " threads at once";
    return target;
}

TEST(ParallelBandsTest, OneSourceReadBySeveralBandsAtOnceDrawsWhatOneThreadDraws) {
    const imaging::Image source = fixtures::MakeImage(97, 61);
    constexpr int Width = 420;
    constexpr int Height = 300;
    // Whether the source was drawn at all: the middle of its rectangle is not the background.
    auto centreShows = [&](const imaging::Image& drawn, const Turn& turn) {
        const platform::Rect& d = turn.destination;
        return drawn.PixelAt(d.x + d.width / 2, d.y + d.height / 2) != Background;
    };
    // Straight or half turned, at twice and four times the size, every band samples the
    // source where one pass does.
    for (const Turn& turn : {Turn{0, {13, 20, 194, 122}}, Turn{180, {50, 31, 194, 244}}}) {
        SCOPED_TRACE(::testing::Message() << turn.degrees << " degrees");
        imaging::Image whole = imaging::Image::Blank(Width, Height);
        DrawTurned(whole, source, turn, 0);
        const imaging::Image banded = DrawnInBands(source, turn, Width, Height, 4);
        EXPECT_TRUE(centreShows(banded, turn));
        EXPECT_TRUE(fixtures::SameBytes(banded, whole));
    }
    // At other angles each band rounds its own sampling positions (a quarter turn included,
    // whose cosine is not quite 0), so the measure is the same bands drawn one after another.
    for (const Turn& turn :
         {Turn{90, {60, 40, 291, 183}}, Turn{7, {40, 30, 300, 190}}, Turn{-33, {90, 60, 210, 150}}}) {
        SCOPED_TRACE(::testing::Message() << turn.degrees << " degrees");
        const imaging::Image banded = DrawnInBands(source, turn, Width, Height, 4);
        EXPECT_TRUE(centreShows(banded, turn));
        EXPECT_TRUE(fixtures::SameBytes(banded, DrawnInBands(source, turn, Width, Height, 1)));
    }
}

}  // namespace

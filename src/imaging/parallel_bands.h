// Parallel bands: ForEachRowBand runs a job cut into bands of rows on the cores, the calling thread
// taking a share; InRowOrder works through a list on all cores, preparing and finishing its rows on
// the calling thread in row order; without threads to be had, the calling thread does it all. Nesting:
// work started in a band of a job spread over threads, or in an InRowOrder worker, stays on that thread.
// Band threads share the Cairo image surfaces drawn from (safe to read at once while nothing writes,
// flushes, marks dirty or snapshots them) and write disjoint row views of the target, one band each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace imaging {

// The number of threads the machine runs at once, at least 1.
int CoreCount();

// `requested` threads when it is positive, else one per core; never more than `items` and
// never fewer than one.
int ThreadCount(int requested, int items);

// How ForEachRowBand cuts its rows and how many threads the job is worth.
struct RowBands {
    int rowsPerBand = 0;             // 0: one band per thread, of even heights; else bands of this many rows
    std::int64_t rowCost = 1;        // the work of one row, in the unit of workPerThread
    std::int64_t workPerThread = 0;  // below this much work per thread, fewer threads; 0: no such limit
    int threads = 0;                 // requested threads, as ThreadCount takes them; 0: one per core
};

// Runs work(firstRow, endRow) over bands that cover [0, rows) once each, on ThreadCount(threads, n)
// threads, n being the number of fixed bands or else of rows, or on fewer when the work is small;
// nested in a band of a job spread over threads, every band runs on this thread. With rowsPerBand
// set, the band limits depend on `rows` alone (the last band may be shorter), never on the number
// of threads, so work whose pixels depend on where a band starts gives the same result on every
// machine. With rowsPerBand 0 there is one band per thread: only for work in which a row's result
// does not depend on its band. Row views of a target (Image::RowsView) belong before the call,
// since making one flushes the whole image. Returns when every band is done.
void ForEachRowBand(int rows, const RowBands& bands, const std::function<void(int firstRow, int endRow)>& work);

// The untyped pipeline behind InRowOrder: prepare(row) and finish(row) on the calling thread
// in row order, work(row) on any thread, at most two rows per worker prepared ahead of the
// row being finished.
void ForEachRowInOrder(int rows, int threads, const std::function<void(int row)>& prepare,
                       const std::function<void(int row)>& work, const std::function<void(int row)>& finish);

// For each row in order: prepare(row) on the calling thread makes the row's job (reading
// what only that thread may read), work(job) runs on any of ThreadCount(threads, rows)
// worker threads, and finish(row, job) runs on the calling thread in row order as soon as
// that row is done. At most two jobs per worker wait ahead, so memory stays bounded on long
// lists. With one thread, or when no thread can be had, the three run here one row after the
// other, and work may then spread into bands of its own.
template <typename Job, typename Prepare, typename Work, typename Finish>
void InRowOrder(int rows, int threads, Prepare prepare, Work work, Finish finish) {
    std::vector<Job> jobs(static_cast<std::size_t>(rows > 0 ? rows : 0));
    ForEachRowInOrder(
        rows, threads, [&](int row) { jobs[static_cast<std::size_t>(row)] = prepare(row); },
        [&](int row) { work(jobs[static_cast<std::size_t>(row)]); },
        [&](int row) {
            finish(row, jobs[static_cast<std::size_t>(row)]);
            jobs[static_cast<std::size_t>(row)] = Job{};
        });
}

}  // namespace imaging

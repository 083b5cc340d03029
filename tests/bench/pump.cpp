// The timed message pump on the headless backend: how much processor time a 200 ms pump with
// nothing to dispatch costs. The pump waits for input instead of polling, so its processor
// time stays a small fraction of its wall time (the counter cpu_ms per 200 ms pump).
#include <benchmark/benchmark.h>

#include <ctime>

#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

void PumpFor200Milliseconds(benchmark::State& state) {
    platform::headless::Reset();
    double cpuMilliseconds = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        platform::PumpMessagesFor(200);
        cpuMilliseconds += 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMilliseconds / static_cast<double>(state.iterations()));
}
BENCHMARK(PumpFor200Milliseconds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// A Google Benchmark reporter that also keeps the median real time of every benchmark (the
// median aggregate when repeated, else the median of its runs), for a benchmark's closing
// table of figures and ratios. Names carry their arguments ("FullPaint/MP:24/deg:0").
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name.append("/").append(run.run_name.args);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration) {
                samples[name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    // In the benchmark's own time unit; 0 when the benchmark did not run.
    double Median(const std::string& name) {
        if (auto found = medians.find(name); found != medians.end()) return found->second;
        std::vector<double>& values = samples[name];
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, std::vector<double>> samples;
};

}  // namespace bench

// The benchmarks' report: Google Benchmark's console table, followed by one
// line for each ratio of two runs' real times that the benchmark asks for.
//
// A run is named by its benchmark name, or by a prefix of it that ends where
// one of the name's '/'-separated parts ends, or by its label. With
// repetitions the mean stands for the run, not the spread. A ratio whose runs
// did not both run (filtered out, failed) is left out.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace bench_support {

struct Ratio {
    std::string text;         // printed before the value: "with window / without refreshes"
    std::string numerator;    // a benchmark-name prefix or a label
    std::string denominator;  // likewise
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<Ratio> ratios);
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    double time_of(const std::string& run) const;  // 0 when no run matches

    std::vector<Ratio> ratios_;
    // Benchmark name and label of each run that counts, with its real time.
    std::vector<std::pair<std::pair<std::string, std::string>, double>> times_;
};

}  // namespace bench_support

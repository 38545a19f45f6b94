#include "bench/support/ratio_reporter.h"

#include <unistd.h>

#include <ostream>

namespace bench_support {

RatioReporter::RatioReporter(std::vector<Ratio> ratios)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
      ratios_(std::move(ratios)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        // With repetitions only their mean counts; a single repetition
        // would otherwise be found first and stand for the run.
        bool counts =
            run.run_type == Run::RT_Aggregate ? run.aggregate_name == "mean" : run.repetitions <= 1;
        if (!counts)
            continue;
        // The run's name without the aggregate's suffix ("_mean"), so that a
        // prefix ending at a '/' names the mean as it names a single run.
        times_.push_back({{run.run_name.str(), run.report_label}, run.GetAdjustedRealTime()});
    }
}

double RatioReporter::time_of(const std::string& run) const {
    for (const auto& [names, time] : times_) {
        // A prefix ends where a part of the name ends, so that ".../1000"
        // does not stand for ".../1000000".
        const std::string& name = names.first;
        bool named =
            name.starts_with(run) && (name.size() == run.size() || name[run.size()] == '/');
        if (named || names.second == run)
            return time;
    }
    return 0;
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : ratios_) {
        double numerator = time_of(ratio.numerator);
        double denominator = time_of(ratio.denominator);
        if (numerator > 0 && denominator > 0)
            GetOutputStream() << ratio.text << ": " << numerator / denominator << "x\n";
    }
}

}  // namespace bench_support

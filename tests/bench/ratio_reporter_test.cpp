// The ratio lines of the benchmarks' report: which run stands for a name, and
// which ratios are left out.
#include "bench/support/ratio_reporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

// A run of `milliseconds` per iteration. With an aggregate name it is that
// aggregate of `repetitions` repetitions.
BenchRun make_run(const std::string& function, const std::string& args, double milliseconds,
                  int64_t repetitions = 1, const std::string& aggregate = "",
                  const std::string& label = "") {
    BenchRun run;
    run.run_name.function_name = function;
    run.run_name.args = args;
    // The run type follows from the aggregate name: an empty one makes an ordinary measured run.
    run.run_type = aggregate.empty() ? BenchRun::RT_Iteration : BenchRun::RT_Aggregate;
    run.aggregate_name = aggregate;
    run.report_label = label;
    run.repetitions = repetitions;
    run.iterations = 1;
    run.time_unit = benchmark::kMillisecond;
    // The accumulated time is in seconds and covers all iterations. With one iteration, 6
    // milliseconds become 0.006 and are reported as 6 again.
    run.real_accumulated_time = milliseconds / 1000;
    run.cpu_accumulated_time = run.real_accumulated_time;
    return run;
}

// The report's text after the runs, each group reported as the library reports
// the runs of one benchmark.
std::string report(const std::vector<bench_support::Ratio>& ratios,
                   const std::vector<std::vector<BenchRun>>& groups) {
    // Normal and error output share one stream, so the returned text holds both.
    std::ostringstream out;
    bench_support::RatioReporter reporter(ratios);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    for (const std::vector<BenchRun>& group : groups) reporter.ReportRuns(group);
    // The text is read only after Finalize, so that output written at the end of the reporting is
    // included.
    reporter.Finalize();
    return out.str();
}

// Each case feeds its groups to a fresh reporter with a single ratio and looks for that ratio's
// line. The times are chosen so that picking a wrong run would give another number.
TEST(RatioReporterTest, NamesTheRunOrItsMeanByNamePrefixOrLabel) {
    struct Case {
        const char* title;
        std::vector<std::vector<BenchRun>> groups;
        bench_support::Ratio ratio;
        const char* line;  // nullptr: the ratio is left out
    };
    // Its time of 1 would make the ratio 6x if the error mark were ignored.
    BenchRun failed = make_run("BM_B", "", 1);
    failed.error_occurred = true;
    // In the repetitions case only the two means give 20 / 5 = 4; the median over the mean would
    // give 1, and the single repetitions of BM_A 2 or 6. In the case of 1000 and 1000000 the
    // longer name comes first, so a plain text prefix would match it for both sides and give 8 / 8
    // = 1 instead of 8 / 2 = 4.
    const std::vector<Case> cases = {
        {"single runs by full name",
         {{make_run("BM_A", "x:1", 6)}, {make_run("BM_B", "", 3)}},
         {"a / b", "BM_A/x:1", "BM_B"},
         "a / b: 2x\n"},
        {"a prefix that ends where a part of the name ends",
         {{make_run("BM_A", "x:1/y:2", 6)}, {make_run("BM_B", "z:3", 2)}},
         {"a / b", "BM_A/x:1", "BM_B"},
         "a / b: 3x\n"},
        {"with repetitions, the mean and neither a repetition nor the median",
         {{make_run("BM_A", "x:1", 10, 2), make_run("BM_A", "x:1", 30, 2),
           make_run("BM_A", "x:1", 20, 2, "mean"), make_run("BM_A", "x:1", 5, 2, "median")},
          {make_run("BM_B", "x:1", 20, 2), make_run("BM_B", "x:1", 20, 2),
           make_run("BM_B", "x:1", 5, 2, "mean")}},
         {"a / b", "BM_A/x:1", "BM_B/x:1"},
         "a / b: 4x\n"},
        {"1000 is not a prefix of 1000000",
         {{make_run("BM_A", "1000000", 8), make_run("BM_A", "1000", 2)}},
         {"big / small", "BM_A/1000000", "BM_A/1000"},
         "big / small: 4x\n"},
        {"by label",
         {{make_run("BM_Open", "records:10", 3, 1, "", "open of 10")},
          {make_run("BM_Open", "records:100", 6, 1, "", "open of 100")}},
         {"100 / 10", "open of 100", "open of 10"},
         "100 / 10: 2x\n"},
        {"a run that failed",
         {{make_run("BM_A", "", 6)}, {failed}},
         {"a / b", "BM_A", "BM_B"},
         nullptr},
        {"a run that did not run", {{make_run("BM_A", "", 6)}}, {"a / b", "BM_A", "BM_B"}, nullptr},
    };
    // The line is searched for anywhere in the text, as other output may surround it. For a ratio
    // left out, its name with the colon must not occur at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string text = report({c.ratio}, c.groups);
        if (c.line != nullptr)
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
        else
            EXPECT_EQ(text.find(c.ratio.text + ":"), std::string::npos) << text;
    }
}

}  // namespace

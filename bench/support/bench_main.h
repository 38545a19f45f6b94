// The main of every benchmark program.
//
// run_benchmarks parses Google Benchmark's options, makes a fresh folder under
// the system's temporary folder and works in it, starts the window runtime
// (offscreen unless a platform was chosen) when the program asks for it,
// runs `prepare` there (it writes the data files the runs need and may
// register further benchmarks), runs the benchmarks with the ratio report
// (ratio_reporter.h), then closes every data file, shuts the runtime down and
// removes the folder. It gives the program's exit status: 0, or 2 when the
// folder, the runtime or the preparation failed, with the reason on standard
// error.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"

namespace bench_support {

struct BenchProgram {
    const char* name;  // names the folder
    bool window = false;
    std::vector<Ratio> ratios;
    // In the folder, before the runs; gives an empty text, or what failed.
    std::function<std::string()> prepare = {};
};

int run_benchmarks(int argc, char** argv, const BenchProgram& program);

// The program's folder, while run_benchmarks runs.
const std::filesystem::path& bench_folder();

}  // namespace bench_support

/*
 * Carries a benchmark program from its command line to its exit status. Once the folder exists, a
 * failed step sets the status, later set-up and the runs are skipped, and the clean-up still
 * happens.
 */
#include "bench/support/bench_main.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "runtime/ui/ui.h"
#include "tests/support/family.h"

namespace bench_support {
namespace {

std::filesystem::path folder;

int fail(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 2;
}

}  // namespace

const std::filesystem::path& bench_folder() {
    return folder;
}

int run_benchmarks(int argc, char** argv, const BenchProgram& program) {
    benchmark::Initialize(&argc, argv);
    // mkdtemp overwrites the six X's in place, so this text must be writable and afterwards holds
    // the real path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(program.name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return fail("no temporary folder: " + pattern);
    folder = pattern;
    std::filesystem::current_path(folder);
    int status = 0;
    bool started = false;
    if (program.window) {
        // The final 0 keeps a platform already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        started = rt_runtime_init(257, 500) != 0;
        if (!started)
            status = fail("the window runtime did not start");
    }
    // Comes before the runs so that benchmarks registered here are among them.
    if (status == 0 && program.prepare) {
        if (std::string failure = program.prepare(); !failure.empty())
            status = fail(failure);
    }
    if (status == 0) {
        RatioReporter reporter(program.ratios);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    testing_support::close_all_files();
    if (started)
        rt_runtime_shutdown();
    benchmark::Shutdown();
    std::error_code ec;
    // Steps out of the folder before removing it; with ec, a failure here neither throws nor
    // changes the status.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder, ec);
    return status;
}

}  // namespace bench_support

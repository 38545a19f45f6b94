// Browse All, and the parent list's requests, on a PARENT of 1,000,000
// records next to the same on a PARENT of 4: Browse All from its call until
// its window waits for input, the seven opens included; each request from the
// user's action on the window until its event loop waits again (the trees'
// reload included). The list reads at most one page per request and an open
// costs the same at any size, so each ratio of the sizes, printed after the
// table, should stay near 1. A step down from the bottom row and a page down
// find nothing to scroll to on 4 parents, so each request is also timed on
// 100,000, in a fixed number of iterations that never reaches the end of that
// list: there both sizes scroll at every press.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "bench/support/bench_main.h"
#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "tests/support/browse_script.h"
#include "tests/support/family.h"

namespace {

constexpr int LARGE = 1'000'000;
constexpr int MIDDLE = 100'000;
// Presses per request run: at a page of rows each, well short of MIDDLE.
constexpr int REQUEST_ITERATIONS = 2'000;
constexpr int SMALL = 4;

std::filesystem::path folder_for(int size) {
    return bench_support::bench_folder() / ("parents-" + std::to_string(size));
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    testing_support::press(PARENT_LIST, key, modifiers);
}

struct Request {
    const char* name;
    std::function<void(BigBrowse&)> prepare;  // once, untimed
    std::function<void(BigBrowse&)> act;      // timed, once per iteration
};

const std::vector<Request> REQUESTS = {
    {"first_refresh",
     {},
     [](BigBrowse& b) {
         // The list forgets that it was filled, as before its first refresh.
         b.TEST_forget_parents_refreshed();
         rt_post_event(rt::EVENT_GAIN_FOCUS);
     }},
    {"scroll_down_on_bottom_row",
     [](BigBrowse& b) {
         int rows = rt_property_number(
             rt_get_property(b.TEST_window(), PARENT_LIST, rt::PROP_VISIBLE_ROWS));
         for (int n = 1; n < rows; ++n) press(Qt::Key_Down);
     },
     [](BigBrowse&) { press(Qt::Key_Down); }},
    {"page_down", {}, [](BigBrowse&) { press(Qt::Key_PageDown); }},
    {"scroll_bottom", {}, [](BigBrowse&) { press(Qt::Key_End, Qt::ControlModifier); }},
    {"typed_digit", {}, [](BigBrowse&) { testing_support::type(PARENT_LIST, '5'); }},
};

// Runs the browse; at each wait of its loop the previous action's time is
// taken and the next action done, until the benchmark has enough iterations.
void BM_Request(benchmark::State& state, const Request& request, int size) {
    std::filesystem::current_path(folder_for(size));
    using Clock = std::chrono::steady_clock;
    BigBrowse browse;
    bool prepared = !request.prepare;
    bool measuring = false;
    Clock::time_point start;
    testing_support::run_script(
        [&] { browse.run(); },
        [&] {
            if (measuring) {
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                measuring = false;
            }
            if (!prepared) {
                request.prepare(browse);
                prepared = true;
                return true;
            }
            if (!state.KeepRunning())
                return false;
            start = Clock::now();
            request.act(browse);
            measuring = true;
            return true;
        });
    if (!browse.TEST_parents_refreshed() || PAR.PARENTID == 0)
        state.SkipWithError("the list showed no parent");
}

// Browse All as the frame runs it; closing its window again, which closes the
// files, is not timed.
void BM_BrowseAll(benchmark::State& state, int size) {
    std::filesystem::current_path(folder_for(size));
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        bool waited = false;
        const Clock::time_point start = Clock::now();
        testing_support::run_script(
            [] { BIGBROWSE(); },
            [&] {
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                waited = true;
                return false;
            });
        if (!waited) {
            state.SkipWithError("the browse window never waited for input");
            break;
        }
    }
}

std::string browse_all_name(int size) {
    return "BM_BrowseAll/" + std::to_string(size);
}

// The registered name of a request on a file of the given size.
std::string request_name(const Request& request, int size) {
    return std::string("BM_Request/") + request.name + "/" + std::to_string(size);
}

}  // namespace

// Writes the PARENT files, each in a folder of its own, registers Browse All on
// the largest and smallest and every request on each size, and asks for the
// ratios of the largest to the others.
int main(int argc, char** argv) {
    std::vector<bench_support::Ratio> ratios = {
        {"Browse All to its window waiting, with the seven opens: " + std::to_string(LARGE) +
             " / " + std::to_string(SMALL) + " parents",
         browse_all_name(LARGE), browse_all_name(SMALL)}};
    for (const Request& request : REQUESTS) {
        for (int size : {MIDDLE, SMALL}) {
            ratios.push_back({request.name + std::string(": ") + std::to_string(LARGE) + " / " +
                                  std::to_string(size) + " records",
                              request_name(request, LARGE), request_name(request, size)});
        }
    }
    return bench_support::run_benchmarks(
        argc, argv,
        {.name = "bench-browse", .window = true, .ratios = std::move(ratios), .prepare = [] {
             for (int size : {SMALL, MIDDLE, LARGE}) {
                 std::filesystem::create_directory(folder_for(size));
                 std::filesystem::current_path(folder_for(size));
                 std::vector<int32_t> ids(static_cast<std::size_t>(size));
                 std::iota(ids.begin(), ids.end(), 1);
                 if (std::string failure = testing_support::write_parents(ids); !failure.empty())
                     return failure;
             }
             for (int size : {LARGE, SMALL}) {
                 benchmark::RegisterBenchmark(browse_all_name(size).c_str(), BM_BrowseAll, size)
                     ->UseManualTime()
                     ->Unit(benchmark::kMicrosecond);
             }
             for (const Request& request : REQUESTS) {
                 for (int size : {LARGE, MIDDLE, SMALL}) {
                     benchmark::RegisterBenchmark(request_name(request, size).c_str(), BM_Request,
                                                  request, size)
                         ->UseManualTime()
                         ->Iterations(REQUEST_ITERATIONS)
                         ->Unit(benchmark::kMicrosecond);
                 }
             }
             return std::string();
         }});
}

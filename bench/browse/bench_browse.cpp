// The parent list's requests on a PARENT of 1,000,000 records next to the same
// requests on a PARENT of 4, each timed from the user's action on the window
// until its event loop waits again (the trees' reload included). The list
// reads at most one page per request, whatever the file holds, so the ratio
// of the two sizes, printed after the table, should stay near 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QTest>
#include <QTreeView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "browse/big_browse.h"
#include "data/dictionary.h"
#include "data/ensure_open.h"
#include "runtime/ui/test_hooks.h"

namespace {

constexpr int LARGE = 1'000'000;
constexpr int SMALL = 4;

std::filesystem::path root;

std::filesystem::path folder_for(int size) {
    return root / ("parents-" + std::to_string(size));
}

// PARENT with the ids 1 to count, written in one batch; false on any failure.
bool write_parents(int count) {
    if (rt_file_create(PARENT) != 0 || rt_file_open(PARENT, ENSUREOPEN_ACCESS_MODE) != 0)
        return false;
    if (rt_file_begin_batch(PARENT) != 0)
        return false;
    for (int32_t id = 1; id <= count; ++id) {
        PAR.PARENTID = id;
        PAR.STRING = "P" + std::to_string(id);
        if (rt_file_append(PARENT) != 0)
            return false;
    }
    return rt_file_end_batch(PARENT) == 0 && rt_file_close(PARENT) == 0;
}

QTreeView* parent_view() {
    QWidget* list = rt::ui::control_widget(rt::ui::current_window_handle(), PARENT_LIST);
    return list->findChild<QTreeView*>();
}
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(parent_view(), key, modifiers);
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
         b.SORTORDER = 0;
         rt_post_event(rt::EVENT_GAIN_FOCUS);
     }},
    {"scroll_down_on_bottom_row",
     [](BigBrowse& b) {
         int rows =
             rt_property_number(rt_get_property(b.WINDOW, PARENT_LIST, rt::PROP_VISIBLE_ROWS));
         for (int n = 1; n < rows; ++n) press(Qt::Key_Down);
     },
     [](BigBrowse&) { press(Qt::Key_Down); }},
    {"page_down", {}, [](BigBrowse&) { press(Qt::Key_PageDown); }},
    {"scroll_bottom", {}, [](BigBrowse&) { press(Qt::Key_End, Qt::ControlModifier); }},
    {"typed_digit", {}, [](BigBrowse&) { QTest::keyClick(parent_view(), '5'); }},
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
    rt::set_idle_hook([&] {
        if (measuring) {
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            measuring = false;
        }
        if (!prepared) {
            request.prepare(browse);
            prepared = true;
        } else if (state.KeepRunning()) {
            start = Clock::now();
            request.act(browse);
            measuring = true;
        } else {
            rt_post_event(rt::EVENT_CLOSE_WINDOW);
            return;
        }
        // Whatever the action queued, the loop comes back here after it.
        rt_post_event(rt::EVENT_NONE);
    });
    browse.run();
    rt::set_idle_hook({});
    if (browse.SORTORDER == 0 || PAR.PARENTID == 0)
        state.SkipWithError("the list showed no parent");
}

// The registered name of a request on a file of the given size.
std::string request_name(const Request& request, int size) {
    return std::string("BM_Request/") + request.name + "/" + std::to_string(size);
}

}  // namespace

// Builds both PARENT files in a fresh temporary folder, with the window
// runtime started offscreen unless a platform was chosen.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = (std::filesystem::temp_directory_path() / "browse-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return 2;
    root = folder;
    if (rt_runtime_init(257, 500) == 0)
        return 2;
    for (int size : {SMALL, LARGE}) {
        std::filesystem::create_directory(folder_for(size));
        std::filesystem::current_path(folder_for(size));
        if (!write_parents(size))
            return 2;
    }
    for (const Request& request : REQUESTS) {
        for (int size : {LARGE, SMALL}) {
            benchmark::RegisterBenchmark(request_name(request, size).c_str(), BM_Request, request,
                                         size)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    std::vector<bench_support::Ratio> ratios;
    for (const Request& request : REQUESTS) {
        ratios.push_back({request.name + std::string(": ") + std::to_string(LARGE) + " / " +
                              std::to_string(SMALL) + " records",
                          request_name(request, LARGE), request_name(request, SMALL)});
    }
    bench_support::RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
    rt_runtime_shutdown();
    benchmark::Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root);
    return 0;
}

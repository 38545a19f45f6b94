// The program of the lost-display test: runs one state of the program on the
// display it is given, writes "ready" to standard output once it is there and
// waits for a line on standard input before it goes on, so that the test can
// end the display server at exactly that point.
//
//   lost_display_child idle       the main frame, waiting for input
//   lost_display_child browse     Browse All over a generated family, waiting for input
//   lost_display_child generate   Generate Data, in the middle of its appends
//
// Ends with status 0 only when the display outlived the whole run.
#include <cstdio>
#include <iostream>
#include <string>

#include "browse/big_browse.h"
#include "gendata/gendata.h"
#include "runtime/ui/test_hooks.h"
#include "runtime/ui/ui.h"
#include "shell/program.h"

namespace {

void wait_for_the_test() {
    std::puts("ready");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

// Waits at the first event loop that waits for input.
void wait_when_idle() {
    rt::set_idle_hook([done = false]() mutable {
        if (!done) {
            done = true;
            wait_for_the_test();
        }
    });
}

// Waits at the refresh after the hundredth great-grandchild record, while
// every file's batch is open.
class WaitingGenData : public GenData {
  public:
    void refresh() override {
        GenData::refresh();
        if (++refreshes_ == 100)
            wait_for_the_test();
    }

  private:
    int refreshes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "idle" && mode != "browse" && mode != "generate") {
        std::fputs("usage: lost_display_child idle|browse|generate\n", stderr);
        return 2;
    }
    if (rt_runtime_init(257, 500) == 0)
        return 2;
    if (mode == "idle") {
        wait_when_idle();
        PROGRAM();
    } else if (mode == "browse") {
        GENDATA();
        wait_when_idle();
        BIGBROWSE();
    } else {
        WaitingGenData procedure;
        procedure.run();
    }
    rt_runtime_shutdown();
    return 0;
}

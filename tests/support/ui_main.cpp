// Main of the tests that need the window runtime: starts it offscreen unless a
// platform was chosen, runs the tests, shuts it down.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/ui/ui.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (rt_runtime_init(257, 500) == 0)
        return 2;
    int result = RUN_ALL_TESTS();
    rt_runtime_shutdown();
    return result;
}

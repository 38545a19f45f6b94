#include "tests/support/program_test.h"

#include "runtime/ui/test_hooks.h"
#include "tests/support/family.h"

namespace testing_support {

void ProgramTest::TearDown() {
    rt::set_idle_hook({});
    close_all_files();
    TempDirTest::TearDown();
}

}  // namespace testing_support

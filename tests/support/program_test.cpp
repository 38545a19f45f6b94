/*
 * Tidies up after a test while its temporary directory still exists, and reads Qt's override
 * cursor to tell whether the wait cursor shows.
 */
#include "tests/support/program_test.h"

#include <QApplication>
#include <QCursor>

#include "runtime/ui/test_hooks.h"
#include "tests/support/family.h"

namespace testing_support {

void ProgramTest::TearDown() {
    rt::set_idle_hook({});
    close_all_files();
    TempDirTest::TearDown();
}

bool wait_cursor_showing() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

}  // namespace testing_support

// The fixture of tests that run the program's procedures in this process.
//
// Each test runs in a fresh working directory (TempDirTest) with every
// message box answered OK and recorded in `messages`, from the fixture's
// making to its end. TearDown removes any idle hook a script left and closes
// every data file, so no test inherits another's open files.
//
// wait_cursor_showing tells whether a procedure shows the wait cursor now.
#pragma once

#include <vector>

#include "tests/support/messages.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class ProgramTest : public TempDirTest {
  protected:
    void TearDown() override;

    MessageRecorder recorder;
    std::vector<rt::MessageRequest>& messages = recorder.messages;
};

bool wait_cursor_showing();

}  // namespace testing_support

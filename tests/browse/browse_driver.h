// Runs the browse procedure in a test and plays a user's actions on its window.
//
// BrowseTest runs each test in a fresh working directory, with every use
// counter at 0, the PARENT record buffer cleared and message boxes answered OK
// and recorded. run() makes a BigBrowse and runs it; each time its event loop
// is about to wait with nothing queued, the next step runs (it looks at the
// procedure's variables and acts as the user would). After the last step the
// window is asked to close. A step that ends the loop ends the script.
// TearDown closes every data file, so no test inherits another's open files.
#pragma once

#include <QTreeView>
#include <Qt>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "tests/support/temp_dir.h"

namespace browse_test {

using Step = std::function<void(BigBrowse&)>;

// The seven files the browse opens, each with its use counter.
struct CountedFile {
    rt::FileDecl* file;
    int32_t* uses;
};
const std::vector<CountedFile>& counted_files();

class BrowseTest : public testing_support::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the browse with the steps; gives how many of them ran.
    int run(const std::vector<Step>& steps);

    std::vector<rt::MessageRequest> messages;
    // For each message: whether the wait cursor was showing at the time.
    std::vector<bool> waiting_at_message;
    // For each message: whether PARENT's reads were streaming (QUICKSCAN on).
    std::vector<bool> quickscan_at_message;
};

// Whether PARENT is open with QUICKSCAN on.
bool parent_quickscan_on();

// Whether the wait cursor is showing.
bool wait_cursor_showing();

// The list view of control n of the browse window.
QTreeView* list_view(int control);
// A key pressed on a list.
void press(int control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A character typed on a list.
void type(int control, char character);
// A click (or a double click) on row n (from 1) of a list.
void click_row(int control, int row, Qt::MouseButton button = Qt::LeftButton);
void double_click_row(int control, int row);
// A press of the Close button.
void press_close();

// What the parent list shows and what the program holds for it.
struct ParentListState {
    std::vector<int32_t> ids;   // PARENTQUEUE's PARENTIDs in order
    int32_t current_row = 0;    // CURRENTROW
    int selected = 0;           // the list's selected row
    int32_t parent_id = 0;      // PAR.PARENTID
    std::string parent_string;  // PAR.STRING without trailing blanks
    bool operator==(const ParentListState&) const = default;
};
ParentListState parent_list_state(const BigBrowse& browse);
// The state of a list showing ids[first ..] (as many as fit) with `row` current
// and selected, and that row's parent in the record buffer.
ParentListState page_of(const std::vector<int32_t>& ids, int first, int row);
std::ostream& operator<<(std::ostream& out, const ParentListState& state);

// The parent list's visible row count.
int visible_rows(const BigBrowse& browse);

}  // namespace browse_test

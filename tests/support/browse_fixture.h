// The fixture of tests that run the browse procedure in this process.
//
// BrowseTest is a ProgramTest whose every test starts with every use counter
// at 0 and the PARENT record buffer cleared; for each message it also notes
// whether the wait cursor showed and whether PARENT's reads were streaming.
// run() makes a BigBrowse and plays the steps on it (run_steps).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "browse/big_browse.h"
#include "tests/support/browse_script.h"
#include "tests/support/program_test.h"

namespace testing_support {

// The seven files the browse opens, each with its use counter.
struct CountedFile {
    rt::FileDecl* file;
    int32_t* uses;
};
const std::vector<CountedFile>& counted_files();

// Sets every use counter to 0 and clears the PARENT record buffer, as at the
// program's start.
void reset_browse_globals();

class BrowseTest : public ProgramTest {
  protected:
    void SetUp() override;

    // Runs the browse with the steps; gives how many of them ran.
    int run(const std::vector<Step>& steps);

    // For each message: whether the wait cursor was showing at the time.
    std::vector<bool> waiting_at_message;
    // For each message: whether PARENT's reads were streaming (QUICKSCAN on).
    std::vector<bool> quickscan_at_message;
};

// Whether PARENT is open with QUICKSCAN on.
bool parent_quickscan_on();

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

}  // namespace testing_support

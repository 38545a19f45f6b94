/*
 * Runs a procedure in a child process that first drops privileges if asked, then starts telling
 * its message boxes.
 */
#include "tests/reliability/told_messages.h"

namespace reliability {

testing_support::ChildResult run_program(void (*procedure)(), bool unprivileged) {
    return testing_support::run_in_child([procedure, unprivileged] {
        if (unprivileged)
            testing_support::drop_privileges();
        testing_support::tell_messages();
        procedure();
    });
}

}  // namespace reliability

/*
 * Reads an open file's connection and quickscan flag straight from its state, taking a null state
 * as closed.
 */
#include "runtime/files/test_access.h"

#include "runtime/files/file_state.h"

namespace rt::files::test_access {

sqlite3* connection(const FileDecl& file) {
    return file.state != nullptr ? file.state->connection.db() : nullptr;
}

bool quickscan_on(const FileDecl& file) {
    return file.state != nullptr && file.state->quickscan;
}

}  // namespace rt::files::test_access

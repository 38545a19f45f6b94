// rt_files_release_memory: SQLite's page cache and the prepared statements of
// every open file let go;
// rt_files_memory_used: what SQLite holds.
#include <malloc.h>
#include <sqlite3.h>

#include "runtime/core/errors.h"
#include "runtime/files/file_state.h"
#include "runtime/files/files.h"
#include "runtime/files/halt_list.h"
#include "runtime/files/result.h"

int rt_files_release_memory() {
    for (rt::FileDecl* file : rt::files::open_files()) {
        if (file->state) {
            file->state->finalize_statements();
            sqlite3_db_release_memory(file->state->connection.db());
        }
    }
    // The cache's pages are small allocations that the allocator would keep.
    malloc_trim(0);
    return rt::files::report(rt::files::result_of(rt::RT_OK));
}

long long rt_files_memory_used() {
    return sqlite3_memory_used();
}

#include "runtime/files/integrity.h"

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/files/schema.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"

namespace rt::files {
namespace {

// The root pages of the file's key indexes, by which the check's reports name
// their b-trees. Gives the SQLite code.
int key_roots(sqlite3* db, const FileDecl& file, std::vector<int64_t>& roots) {
    Statement stmt;
    int rc =
        stmt.prepare(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND name = ?");
    for (const KeyDecl* key : file.keys) {
        if (rc != SQLITE_OK)
            return rc;
        stmt.bind(1, key->name);
        while ((rc = stmt.step()) == SQLITE_ROW)
            roots.push_back(sqlite3_column_int64(stmt.get(), 0));
        // The one statement serves each key in turn and must be reset before it is bound again.
        stmt.reset();
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    return rc;
}

// A problem report of the integrity check concerns a key index when it names
// one of them or one of their b-trees (by root page).
bool concerns_key_index(const std::string& message, const FileDecl& file,
                        const std::vector<int64_t>& roots) {
    for (const KeyDecl* key : file.keys) {
        if (message.find("index " + key->name) != std::string::npos)
            return true;
    }
    for (int64_t root : roots) {
        std::string page = std::to_string(root);
        // Matches only at the start of the message. The blank after the number keeps root 5 from
        // matching "Tree 52 ".
        if (message.rfind("Tree " + page + " ", 0) == 0)
            return true;
        if (message.find("tree page " + page + " ") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

Result full_check(sqlite3* db, const FileDecl& file) {
    std::vector<int64_t> roots;
    int rc = key_roots(db, file, roots);
    Statement stmt;
    if (rc == SQLITE_OK)
        rc = stmt.prepare(db, std::string("PRAGMA integrity_check(") + RECORDS_TABLE + ")");
    bool key_damage = false;
    bool table_damage = false;
    while (rc == SQLITE_OK && (rc = stmt.step()) == SQLITE_ROW) {
        std::string message = column_text(stmt, 0);
        if (message != "ok")
            (concerns_key_index(message, file, roots) ? key_damage : table_damage) = true;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        return sqlite_result(db, rc);
    return result_of(table_damage ? RT_FILE_INVALID : key_damage ? RT_KEY_INVALID : RT_OK);
}

Result storage_result(sqlite3* db, const FileDecl& file, int rc) {
    if (!is_damage(rc))
        return sqlite_result(db, rc);
    const int code = full_check(db, file).code;
    return result_of(code == RT_KEY_INVALID ? RT_KEY_INVALID : RT_FILE_INVALID);
}

}  // namespace rt::files

/*
 * Makes a data file's identity and keeps it in two places, the row of a table and a comment inside
 * that table's definition, then reads either copy back. identity_table_sql is the single source of
 * the definition: write_identity executes its text, and identity_table_form accepts a stored
 * definition only when it equals that text rebuilt from the identity found in it. read_identity
 * works through a connection and wants both copies to agree, while first_page_identity searches a
 * page's raw bytes for the mark alone.
 */
#include "runtime/files/identity.h"

#include <sys/random.h>

#include <string_view>

#include "runtime/core/errors.h"
#include "runtime/files/hex.h"
#include "runtime/files/schema.h"
#include "runtime/files/sqlite_errors.h"
#include "runtime/files/statement.h"

namespace rt::files {
namespace {

constexpr const char* VALUE_COLUMN = "value";
// Existing files carry these exact characters. With either text changed, their definitions would
// no longer compare equal, and read_identity would give RT_FILE_INVALID for them.
constexpr std::string_view MARK_START = "/* file identity ";
constexpr std::string_view MARK_END = " */";

// The identity whose mark starts text (MARK_START already passed): false
// when the digits and the mark's end do not follow.
bool mark_value(std::string_view text, std::string& identity) {
    // The length is tested first because substr throws when its start lies past the end. With 16
    // identity bytes, 32 digits and the 3 characters of MARK_END must remain, 35 in all.
    if (text.size() < 2 * IDENTITY_BYTES + MARK_END.size() ||
        text.substr(2 * IDENTITY_BYTES, MARK_END.size()) != MARK_END)
        return false;
    return unhex(text.substr(0, 2 * IDENTITY_BYTES), identity);
}

// Fills bytes from the kernel's random source.
bool random_bytes(std::string& bytes) {
    std::size_t filled = 0;
    // getrandom may give fewer bytes than asked for, so each round asks for the rest, behind what
    // is already filled.
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0)
            return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::string identity_table_sql(const std::string& identity) {
    std::string mark;
    if (!identity.empty())
        mark =
            " " + std::string(MARK_START) + hex(identity, identity.size()) + std::string(MARK_END);
    return "CREATE TABLE " + quote_identifier(IDENTITY_TABLE) + "(" +
           quote_identifier(VALUE_COLUMN) + " BLOB NOT NULL" + mark + ")";
}

bool identity_table_form(const std::string& sql, std::string& identity) {
    identity.clear();
    const std::string older = identity_table_sql("");
    if (sql == older)
        return true;
    // Without its closing parenthesis the older form is the beginning that both forms share. In
    // the newer form a blank follows at start.size() and the mark one character later.
    const std::string_view start = std::string_view(older).substr(0, older.size() - 1);
    const std::string_view text(sql);
    const std::size_t mark_at = start.size() + 1;
    // The size test must precede the indexing and the substr calls. mark_value ignores whatever
    // follows the mark, so the last comparison with the rebuilt text is what refuses an added
    // column or constraint.
    if (!text.starts_with(start) || text.size() < mark_at || text[start.size()] != ' ' ||
        text.substr(mark_at, MARK_START.size()) != MARK_START ||
        !mark_value(text.substr(mark_at + MARK_START.size()), identity) ||
        sql != identity_table_sql(identity)) {
        // unhex may have left a partly filled value behind before it failed.
        identity.clear();
        return false;
    }
    return true;
}

bool first_page_identity(const unsigned char* page, std::size_t page_size, std::string& identity) {
    identity.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(page), page_size);
    for (std::size_t at = bytes.find(MARK_START); at != std::string_view::npos;
         at = bytes.find(MARK_START, at + 1)) {
        std::string found;
        // A mark cut off or garbled (bytes of a freed cell) names nothing.
        if (!mark_value(bytes.substr(at + MARK_START.size()), found))
            continue;
        // The same mark may stand on the page more than once, and equal copies count as one
        // identity.
        if (!identity.empty() && found != identity)
            return false;
        identity = found;
    }
    return true;
}

int write_identity(sqlite3* db) {
    std::string identity(IDENTITY_BYTES, '\0');
    if (!random_bytes(identity))
        return SQLITE_ERROR;
    // When a later step fails, the table made here stays in the open transaction, so the caller
    // has to roll it back.
    int rc = execute(db, identity_table_sql(identity).c_str());
    Statement insert;
    if (rc == SQLITE_OK)
        rc = insert.prepare(db, "INSERT INTO " + quote_identifier(IDENTITY_TABLE) + " VALUES (?)");
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_bind_blob(insert.get(), 1, identity.data(), static_cast<int>(identity.size()),
                      SQLITE_TRANSIENT);
    rc = insert.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Result read_identity(sqlite3* db, std::string& identity) {
    identity.clear();
    Statement entry;
    // The type is not part of the search, so that a view or another entry of this name is met and
    // refused here instead of being evaluated by the SELECT further down.
    int rc = entry.prepare(db, "SELECT type, sql FROM sqlite_schema WHERE name = ?");
    if (rc != SQLITE_OK)
        return schema_sqlite_result(db, rc);
    entry.bind(1, IDENTITY_TABLE);
    int entries = 0;
    bool ours = true;
    std::string carried;
    while ((rc = entry.step()) == SQLITE_ROW) {
        ++entries;
        ours = ours && column_text(entry, 0) == "table" &&
               identity_table_form(column_text(entry, 1), carried);
    }
    if (rc != SQLITE_DONE)
        return schema_sqlite_result(db, rc);
    if (entries == 0) {
        return result_of(RT_OK);
    }
    if (entries > 1 || !ours) {
        return result_of(RT_FILE_INVALID);
    }
    Statement rows;
    rc = rows.prepare(db, "SELECT " + quote_identifier(VALUE_COLUMN) + " FROM " +
                              quote_identifier(IDENTITY_TABLE));
    int count = 0;
    while (rc == SQLITE_OK && (rc = rows.step()) == SQLITE_ROW) {
        ++count;
        const void* bytes = sqlite3_column_blob(rows.get(), 0);
        int length = sqlite3_column_bytes(rows.get(), 0);
        // A value that is no blob, or an empty one, leaves identity empty, and the size test after
        // the loop then refuses it.
        if (sqlite3_column_type(rows.get(), 0) == SQLITE_BLOB && bytes != nullptr)
            identity.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
        // The loop condition steps only while rc is SQLITE_OK, so each row resets it. A failed
        // prepare skips the loop with its code kept in rc.
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
        return sqlite_result(db, rc);
    // An older definition carries nothing to compare, so there the row alone decides.
    if (count != 1 || identity.size() != IDENTITY_BYTES ||
        (!carried.empty() && carried != identity)) {
        identity.clear();
        return result_of(RT_FILE_INVALID);
    }
    return result_of(RT_OK);
}

}  // namespace rt::files

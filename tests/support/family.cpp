/*
 * Writes and opens the sample files through the file driver and generates the records they should
 * hold. The writers that make a file anew meet in write_generated, which creates it and passes on
 * to append_each, while append_records goes there directly. For each record append_each fills the
 * buffers of the file's fields, then lets the driver append what they hold. Failures travel as
 * text: the first one is kept and handed up, and an empty text means success.
 */
#include "tests/support/family.h"

#include <array>
#include <cstring>

#include "data/dictionary.h"
#include "data/ensure_open.h"

namespace testing_support {
namespace {

// Ids run from 1 to this number at each level, so generation g has 4^g records: 4, 16, 64 and 256.
constexpr int32_t PER_RELATION = 4;

// Gives the text that callers test for emptiness, so it must never be empty.
std::string failed(const rt::FileDecl& file, const char* operation, int code) {
    return file.label + ": " + operation + " gave " + std::to_string(code);
}

// Fills the file's record buffer from a record: the ids in field order, then STRING.
std::string fill_buffer(rt::FileDecl& file, const Record& record) {
    // The last field is STRING, so a file of n fields takes exactly n - 1 ids. With fewer, a
    // buffer would keep the id of the record before; with more, an id would land in STRING.
    if (record.ids.size() + 1 != file.fields.size())
        return file.label + ": a record of " + std::to_string(record.ids.size()) + " ids";
    for (std::size_t i = 0; i < record.ids.size(); ++i)
        *static_cast<int32_t*>(file.fields[i].buffer) = record.ids[i];
    const rt::FieldDecl& string = file.fields.back();
    rt::FixedText<10> padded(record.text);
    // Copies as many bytes as the field is wide, so a STRING field must not be wider than the 10
    // characters held here.
    std::memcpy(string.buffer, padded.data(), static_cast<std::size_t>(string.width));
    return {};
}

// Opens the file, appends the records in one batch and closes it again.
std::string append_each(rt::FileDecl& file, int64_t count,
                        const std::function<Record(int64_t)>& record) {
    if (int code = rt_file_open(file, ENSUREOPEN_ACCESS_MODE); code != 0)
        return failed(file, "open", code);
    std::string failure;
    // When the batch cannot begin, the loop below is skipped through its condition, but the file
    // is still closed.
    if (int code = rt_file_begin_batch(file); code != 0)
        failure = failed(file, "begin batch", code);
    for (int64_t n = 0; failure.empty() && n < count; ++n) {
        failure = fill_buffer(file, record(n));
        // A record that did not fit the fields is not appended, since the buffers do not hold it;
        // the 0 keeps the first failure in place.
        if (int code = failure.empty() ? rt_file_append(file) : 0; code != 0)
            failure = failed(file, "append", code);
    }
    // Ending the batch and closing run even after a failure, so that the file is not left open.
    // Their own codes count only when nothing failed before, which keeps the first cause.
    if (int code = rt_file_end_batch(file); code != 0 && failure.empty())
        failure = failed(file, "end batch", code);
    if (int code = rt_file_close(file); code != 0 && failure.empty())
        failure = failed(file, "close", code);
    return failure;
}

// The function refers to the vector instead of copying it, so the vector must outlive it; both
// callers use it only within their own call.
std::function<Record(int64_t)> from(const std::vector<Record>& records) {
    return [&records](int64_t n) { return records[static_cast<std::size_t>(n)]; };
}

}  // namespace

int generation_of(const rt::FileDecl& file) {
    return static_cast<int>(file.fields.size()) - 1;
}

std::string family_text(const Path& ids) {
    // One letter per level, so a path may have at most four ids.
    static constexpr std::array<char, 4> LETTERS = {'P', 'C', 'G', 'T'};
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) text += LETTERS[i] + std::to_string(ids[i]);
    return text;
}

std::vector<Record> family(int generation) {
    std::vector<Record> records;
    // Starts at the lowest path, for instance {1, 1, 1} for generation 3.
    Path ids(static_cast<std::size_t>(generation), 1);
    for (;;) {
        std::string text = family_text(ids);
        text.resize(10, ' ');
        records.push_back({ids, text});
        // Counts the path up like a number in base 4, the last id fastest.
        int i = generation - 1;
        // Trailing ids at their highest go back to 1 and the next one to the left grows: {1, 4, 4}
        // becomes {1, 1, 1} here and {2, 1, 1} below.
        while (i >= 0 && ids[static_cast<std::size_t>(i)] == PER_RELATION) {
            ids[static_cast<std::size_t>(i)] = 1;
            --i;
        }
        // Every id was at 4, so the path just added was the last one.
        if (i < 0)
            return records;
        ++ids[static_cast<std::size_t>(i)];
    }
}

std::string write_generated(rt::FileDecl& file, int64_t count,
                            const std::function<Record(int64_t)>& record) {
    if (int code = rt_file_create(file); code != 0)
        return failed(file, "create", code);
    return append_each(file, count, record);
}

std::string write_records(rt::FileDecl& file, const std::vector<Record>& records) {
    return write_generated(file, static_cast<int64_t>(records.size()), from(records));
}

std::string append_records(rt::FileDecl& file, const std::vector<Record>& records) {
    return append_each(file, static_cast<int64_t>(records.size()), from(records));
}

std::string write_family() {
    for (rt::FileDecl* file : ALL_FILES) {
        if (std::string failure = write_records(*file, family(generation_of(*file)));
            !failure.empty())
            return failure;
    }
    return {};
}

std::string write_parents(const std::vector<int32_t>& ids) {
    return write_generated(PARENT, static_cast<int64_t>(ids.size()), [&ids](int64_t n) {
        const int32_t id = ids[static_cast<std::size_t>(n)];
        return Record{{id}, 'P' + std::to_string(id)};
    });
}

std::string open_browse_files() {
    // Stops at the first file that does not open; those opened before it stay open until
    // close_all_files.
    for (rt::FileDecl* file : {&PARENT, &CHILD1, &CHILD2, &GRAND1, &GRAND3, &GREAT1, &GREAT3}) {
        if (int code = rt_file_open(*file, ENSUREOPEN_ACCESS_MODE); code != 0)
            return failed(*file, "open", code);
    }
    return {};
}

void close_all_files() {
    for (rt::FileDecl* file : ALL_FILES) rt_file_close(*file);
}

}  // namespace testing_support

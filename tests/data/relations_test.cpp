// The table of relations against the dictionary: every file once, under the
// file whose ids lead its own, with its own key, buffer and name.
#include "data/relations.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

// A file of the table and the file it is under (null for PARENT), as the
// dictionary declares them.
struct Entry {
    const rt::FileDecl* file;
    const rt::KeyDecl* key;
    const void* buffer;
    std::string name;
    const rt::FileDecl* above;
};

template <class Record>
Entry entry(const RelatedFile<Record>& f, const rt::FileDecl* above) {
    return {f.file, f.key, f.buffer, std::string(f.name), above};
}

std::vector<Entry> walk_family() {
    std::vector<Entry> entries = {entry(FAMILY, nullptr)};
    for (const ChildFile& child : FAMILY.children) {
        entries.push_back(entry(child, FAMILY.file));
        for (const GrandFile& grand : child.grands) {
            entries.push_back(entry(grand, child.file));
            entries.push_back(entry(grand.great, grand.file));
        }
    }
    return entries;
}

TEST(Relations, EveryFileOnceUnderTheFileItsLeadingIdsName) {
    const std::vector<Entry> entries = walk_family();
    std::set<const rt::FileDecl*> seen;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.file->label);
        EXPECT_TRUE(seen.insert(e.file).second) << "listed twice";
        EXPECT_EQ(e.key, e.file->keys.front());
        // The buffer is the one the file's fields read into; its first field is PARENTID.
        EXPECT_EQ(e.buffer, e.file->fields.front().buffer);
        // "CHILD1" is named "Child1" in messages.
        std::string label = e.file->label;
        for (std::size_t i = 1; i < label.size(); ++i)
            label[i] = static_cast<char>(std::tolower(label[i]));
        EXPECT_EQ(e.name, label);
        if (e.above == nullptr) {
            EXPECT_EQ(e.file, &PARENT);
            continue;
        }
        // One id more than the file above, the leading ones named alike.
        ASSERT_EQ(e.file->fields.size(), e.above->fields.size() + 1);
        for (std::size_t i = 0; i + 1 < e.above->fields.size(); ++i)
            EXPECT_EQ(e.file->fields[i].name, e.above->fields[i].name);
    }
    EXPECT_EQ(seen, std::set<const rt::FileDecl*>(ALL_FILES.begin(), ALL_FILES.end()));
}

TEST(Relations, GrandchildAndGreatGrandchildFilesGoInPairsByNumber) {
    // GRANDn holds the grandchildren whose great-grandchildren GREATn holds,
    // and CHILD1 is above GRAND1 and GRAND2, CHILD2 above GRAND3 and GRAND4.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CHILD1", "GRAND1"}, {"GRAND1", "GREAT1"}, {"CHILD1", "GRAND2"}, {"GRAND2", "GREAT2"},
        {"CHILD2", "GRAND3"}, {"GRAND3", "GREAT3"}, {"CHILD2", "GRAND4"}, {"GRAND4", "GREAT4"},
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Entry& e : walk_family()) {
        if (e.above != nullptr && e.above != &PARENT)
            pairs.emplace_back(e.above->label, e.file->label);
    }
    EXPECT_EQ(pairs, expected);
}

}  // namespace

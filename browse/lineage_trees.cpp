// The tables of the two lineage trees, and the browse window's lineage-tree
// routines that the browse calls: each is an entry point of its tree's object
// (lineage_tree.h), which loads the levels below the children itself.
#include "browse/big_browse.h"
#include "browse/lineage_tree.h"
#include "browse/tree_tables.h"
#include "data/relations.h"

namespace {

using lineage::RowStyle;
using lineage::TreeLevel;
using lineage::TreeTables;

constexpr int32_t GREEN = 0x0000FF00;
constexpr int32_t MAGENTA = 0x00FF00FF;
constexpr int32_t YELLOW = 0x0000FFFF;
constexpr int32_t BLACK = 0;
constexpr int32_t DEFAULT_COLOR = -1;

// A file's level in a tree, from its place in FAMILY, with the record
// buffer's id fields in key order.
template <class Record, class... Ids>
constexpr TreeLevel level_of(const RelatedFile<Record>& f, rt::ClearMode own_id_from,
                             bool position_through_key, Ids Record::*... ids) {
    return {
        f.file, f.key, {&(f.buffer->*ids)...}, &f.buffer->STRING, own_id_from, position_through_key,
        f.name};
}

// A tree's levels: the parent, read for its id only; one child file, whose
// rows are positioned through the key and start at the lowest CHILDID; the
// first grandchild file under it and the great-grandchild file under that,
// which start at id 0 and are positioned on the file.
constexpr std::array<TreeLevel, lineage::DEEPEST_LEVEL + 1> levels_under(const ChildFile& child) {
    const GrandFile& grand = child.grands[0];
    return {
        level_of(FAMILY, rt::CLEAR_ZERO, false, &ParentRecord::PARENTID),
        level_of(child, rt::CLEAR_LOWEST, true, &ChildRecord::PARENTID, &ChildRecord::CHILDID),
        level_of(grand, rt::CLEAR_ZERO, false, &GrandRecord::PARENTID, &GrandRecord::CHILDID,
                 &GrandRecord::GRANDCHILDID),
        level_of(grand.great, rt::CLEAR_ZERO, false, &GreatRecord::PARENTID, &GreatRecord::CHILDID,
                 &GreatRecord::GRANDCHILDID, &GreatRecord::GREATGRANDCHILDID),
    };
}

// Tree 1's rows by kind: the title; children (icon 3 under parent 2); grand-
// children; great-grandchildren (icon 1 under grandchild 3).
const std::array<RowStyle, lineage::DEEPEST_LEVEL + 1> TREE1_STYLES{{
    {},
    {GREEN, BLACK, BLACK, YELLOW, 4, &PAR.PARENTID, 2, 3},
    {MAGENTA, BLACK, BLACK, YELLOW, 5},
    {DEFAULT_COLOR, DEFAULT_COLOR, DEFAULT_COLOR, DEFAULT_COLOR, 2, &GT1.GRANDCHILDID, 3, 1},
}};

}  // namespace

// Tree 1 follows CHILD1 (GRAND1, GREAT1), tree 2 follows CHILD2 (GRAND3, GREAT3).
constinit const TreeTables TREE1_TABLES{
    .title = "Child 1 Lineage Tree",
    .list = TREE1_LIST,
    .levels = levels_under(FAMILY.children[0]),
    .styles = &TREE1_STYLES,
};

constinit const TreeTables TREE2_TABLES{
    .title = "Child 2  Lineage Tree",
    .list = TREE2_LIST,
    .levels = levels_under(FAMILY.children[1]),
    .styles = nullptr,
};

void BigBrowse::LOADTREE1() {
    tree1->load();
}
void BigBrowse::EXPANDTREE1() {
    tree1->expand();
}
void BigBrowse::CONTRACTTREE1() {
    tree1->contract();
}

void BigBrowse::LOADTREE2() {
    tree2->load();
}
void BigBrowse::EXPANDTREE2() {
    tree2->expand();
}
void BigBrowse::CONTRACTTREE2() {
    tree2->contract();
}

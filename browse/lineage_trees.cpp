// The browse window's lineage-tree routines: each is an entry point of the one
// tree engine (lineage_tree.h), given the table of its tree.
#include "browse/big_browse.h"
#include "browse/lineage_tree.h"

namespace {

using lineage::RowStyle;
using lineage::TreeLevel;
using lineage::TreeTables;

constexpr int32_t GREEN = 0x0000FF00;
constexpr int32_t MAGENTA = 0x00FF00FF;
constexpr int32_t YELLOW = 0x0000FFFF;
constexpr int32_t BLACK = 0;
constexpr int32_t DEFAULT_COLOR = -1;

// The level above the children: the trees read only its id.
const TreeLevel PARENT_LEVEL{&PARENT,        &PAR_IDKEY, {&PAR.PARENTID}, &PAR.STRING,
                             rt::CLEAR_ZERO, false,      "Parent"};

// Tree 1's rows by kind: the title; children (icon 3 under parent 2); grand-
// children; great-grandchildren (icon 1 under grandchild 3).
const std::array<RowStyle, lineage::DEEPEST_LEVEL + 1> TREE1_STYLES{{
    {},
    {GREEN, BLACK, BLACK, YELLOW, 4, &PAR.PARENTID, 2, 3},
    {MAGENTA, BLACK, BLACK, YELLOW, 5},
    {DEFAULT_COLOR, DEFAULT_COLOR, DEFAULT_COLOR, DEFAULT_COLOR, 2, &GT1.GRANDCHILDID, 3, 1},
}};

// A child's rows are positioned through the key and start at the lowest
// CHILDID; the deeper levels start at id 0 and are positioned on the file.
const TreeTables TREE1{
    .title = "Child 1 Lineage Tree",
    .list = TREE1_LIST,
    .levels = {{
        PARENT_LEVEL,
        {&CHILD1,
         &CH1_IDKEY,
         {&CH1.PARENTID, &CH1.CHILDID},
         &CH1.STRING,
         rt::CLEAR_LOWEST,
         true,
         "Child1"},
        {&GRAND1,
         &GR1_IDKEY,
         {&GR1.PARENTID, &GR1.CHILDID, &GR1.GRANDCHILDID},
         &GR1.STRING,
         rt::CLEAR_ZERO,
         false,
         "Grand1"},
        {&GREAT1,
         &GT1_IDKEY,
         {&GT1.PARENTID, &GT1.CHILDID, &GT1.GRANDCHILDID, &GT1.GREATGRANDCHILDID},
         &GT1.STRING,
         rt::CLEAR_ZERO,
         false,
         "Great1"},
    }},
    .styles = &TREE1_STYLES,
};

const TreeTables TREE2{
    .title = "Child 2  Lineage Tree",
    .list = TREE2_LIST,
    .levels = {{
        PARENT_LEVEL,
        {&CHILD2,
         &CH2_IDKEY,
         {&CH2.PARENTID, &CH2.CHILDID},
         &CH2.STRING,
         rt::CLEAR_LOWEST,
         true,
         "Child2"},
        {&GRAND3,
         &GR3_IDKEY,
         {&GR3.PARENTID, &GR3.CHILDID, &GR3.GRANDCHILDID},
         &GR3.STRING,
         rt::CLEAR_ZERO,
         false,
         "Grand3"},
        {&GREAT3,
         &GT3_IDKEY,
         {&GT3.PARENTID, &GT3.CHILDID, &GT3.GRANDCHILDID, &GT3.GREATGRANDCHILDID},
         &GT3.STRING,
         rt::CLEAR_ZERO,
         false,
         "Great3"},
    }},
    .styles = nullptr,
};

constexpr int CHILD_LEVEL = 1;
constexpr int GRAND_LEVEL = 2;
constexpr int GREAT_LEVEL = 3;

lineage::LineageTree<Tree1Row> tree1(BigBrowse& b) {
    return {TREE1, b.TREE1QUEUE, b.EXPANDED1, b.TREE1ROW, b.ROWTEXT, b.WINDOW, b.WINDOWOPENED == 1};
}
lineage::LineageTree<Tree2Row> tree2(BigBrowse& b) {
    return {TREE2, b.TREE2QUEUE, b.EXPANDED2, b.TREE2ROW, b.ROWTEXT, b.WINDOW, b.WINDOWOPENED == 1};
}

}  // namespace

void BigBrowse::LOADTREE1() {
    tree1(*this).load();
}
void BigBrowse::LOADGRAND1() {
    tree1(*this).load_level(GRAND_LEVEL);
}
void BigBrowse::LOADGREAT1() {
    tree1(*this).load_level(GREAT_LEVEL);
}
void BigBrowse::FORMATCHILD1() {
    tree1(*this).format(CHILD_LEVEL);
}
void BigBrowse::FORMATGRAND1() {
    tree1(*this).format(GRAND_LEVEL);
}
void BigBrowse::FORMATGREAT1() {
    tree1(*this).format(GREAT_LEVEL);
}
void BigBrowse::EXPANDTREE1() {
    tree1(*this).expand();
}
void BigBrowse::CONTRACTTREE1() {
    tree1(*this).contract();
}

void BigBrowse::LOADTREE2() {
    tree2(*this).load();
}
void BigBrowse::LOADGRAND3() {
    tree2(*this).load_level(GRAND_LEVEL);
}
void BigBrowse::LOADGREAT3() {
    tree2(*this).load_level(GREAT_LEVEL);
}
void BigBrowse::FORMATCHILD2() {
    tree2(*this).format(CHILD_LEVEL);
}
void BigBrowse::FORMATGRAND3() {
    tree2(*this).format(GRAND_LEVEL);
}
void BigBrowse::FORMATGREAT3() {
    tree2(*this).format(GREAT_LEVEL);
}
void BigBrowse::EXPANDTREE2() {
    tree2(*this).expand();
}
void BigBrowse::CONTRACTTREE2() {
    tree2(*this).contract();
}

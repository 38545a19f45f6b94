// The lines of descent that the data generator fills, and what differs
// between them.
//
// Under every parent record the generator fills the two child files in turn;
// under every child record it fills that child file's two grandchild files in
// turn, and under every grandchild record the great-grandchild file that
// belongs to it. One piece of code walks these tables, so the four branches
// differ only in the files, record buffers and progress labels named here.
// Each label is nine characters ending in two blanks; the id follows directly.
#pragma once

#include <array>
#include <string_view>

#include "data/dictionary.h"

// A grandchild file and the great-grandchild file under it.
struct GrandLine {
    rt::FileDecl* grand_file;
    GrandRecord* grand;
    std::string_view grand_label;  // "Grand1:  "
    rt::FileDecl* great_file;
    GreatRecord* great;
    std::string_view great_label;  // "Great1:  "
};

// A child file and its two grandchild lines, in the order they are filled.
struct ChildLine {
    rt::FileDecl* child_file;
    ChildRecord* child;
    std::string_view child_label;  // "Child1:  "
    std::array<GrandLine, 2> grands;
};

// The label of the parent's progress line.
inline constexpr std::string_view PARENT_LABEL = "Parent:  ";

// CHILD1 with GRAND1/GREAT1 then GRAND2/GREAT2; then CHILD2 with GRAND3/GREAT3
// then GRAND4/GREAT4.
extern const std::array<ChildLine, 2> CHILD_LINES;

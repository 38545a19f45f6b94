// The tables of the browse window's two lineage trees: what differs between
// tree 1 (CHILD1, GRAND1, GREAT1 in the third list) and tree 2 (CHILD2,
// GRAND3, GREAT3 in the second list). Defined in lineage_trees.cpp.
#pragma once

#include "browse/lineage_tree.h"

extern const lineage::TreeTables TREE1_TABLES;
extern const lineage::TreeTables TREE2_TABLES;

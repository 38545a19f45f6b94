/*
 * Ties the global files and record buffers into one constant tree, holding only their addresses
 * and owning none of them.
 */
#include "gendata/lineage.h"

const std::array<ChildLine, 2> CHILD_LINES{{
    {&CHILD1,
     &CH1,
     "Child1:  ",
     {{{&GRAND1, &GR1, "Grand1:  ", &GREAT1, &GT1, "Great1:  "},
       {&GRAND2, &GR2, "Grand2:  ", &GREAT2, &GT2, "Great2:  "}}}},
    {&CHILD2,
     &CH2,
     "Child2:  ",
     {{{&GRAND3, &GR3, "Grand3:  ", &GREAT3, &GT3, "Great3:  "},
       {&GRAND4, &GR4, "Grand4:  ", &GREAT4, &GT4, "Great4:  "}}}},
}};

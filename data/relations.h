// The relations of the data files: which file is under which.
//
//   PARENT  ->  CHILD1, CHILD2
//   CHILD1  ->  GRAND1, GRAND2
//   CHILD2  ->  GRAND3, GRAND4
//   GRANDn  ->  GREATn
//
// A record belongs to the record of the file above whose ids equal its own
// leading ids (data/dictionary.h). FAMILY holds the whole tree, each file with
// its key, its record buffer, the name messages give it ("Child1") and the
// files under it in the order they are listed above. The generator fills the
// files by walking it; each lineage tree of the browse follows one child file
// and the first grandchild file under it.
#pragma once

#include <array>
#include <string_view>

#include "data/dictionary.h"

template <class Record>
struct RelatedFile {
    rt::FileDecl* file;
    rt::KeyDecl* key;
    Record* buffer;
    std::string_view name;
};

struct GreatFile : RelatedFile<GreatRecord> {};

struct GrandFile : RelatedFile<GrandRecord> {
    GreatFile great;
};

struct ChildFile : RelatedFile<ChildRecord> {
    std::array<GrandFile, 2> grands;
};

struct ParentFile : RelatedFile<ParentRecord> {
    std::array<ChildFile, 2> children;
};

inline constexpr ParentFile FAMILY{
    {&PARENT, &PAR_IDKEY, &PAR, "Parent"},
    {{
        {{&CHILD1, &CH1_IDKEY, &CH1, "Child1"},
         {{
             {{&GRAND1, &GR1_IDKEY, &GR1, "Grand1"}, {{&GREAT1, &GT1_IDKEY, &GT1, "Great1"}}},
             {{&GRAND2, &GR2_IDKEY, &GR2, "Grand2"}, {{&GREAT2, &GT2_IDKEY, &GT2, "Great2"}}},
         }}},
        {{&CHILD2, &CH2_IDKEY, &CH2, "Child2"},
         {{
             {{&GRAND3, &GR3_IDKEY, &GR3, "Grand3"}, {{&GREAT3, &GT3_IDKEY, &GT3, "Great3"}}},
             {{&GRAND4, &GR4_IDKEY, &GR4, "Grand4"}, {{&GREAT4, &GT4_IDKEY, &GT4, "Great4"}}},
         }}},
    }},
};

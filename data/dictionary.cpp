/*
 * Defines the global record buffers, file and key declarations and use counters, then wires them
 * together during static initialization. Each file's fields point straight into its buffer, and
 * its key lists positions in that field list. Initialization within this source runs in order of
 * definition, so the declarations exist before the initializer of declared fills them. Code that
 * runs earlier, from another source's static initializers, could find files without fields.
 */
#include "data/dictionary.h"

using rt::FieldDecl;
using rt::FieldType;

ParentRecord PAR;
ChildRecord CH1, CH2;
GrandRecord GR1, GR2, GR3, GR4;
GreatRecord GT1, GT2, GT3, GT4;

namespace {

// The declaration keeps the address, not a copy, so the buffer must outlive it; the global records
// do. Width 4 matches int32_t.
FieldDecl id_field(const char* name, int32_t* buffer) {
    return {name, FieldType::LONG, 4, buffer};
}
template <std::size_t N>
FieldDecl text_field(const char* name, rt::FixedText<N>& buffer) {
    return {name, FieldType::TEXT, static_cast<int>(N), buffer.data()};
}

// Declares a file over its buffer: the id fields in record order, then STRING.
// IDKEY is made of every id field, in that order.
template <class Record, class... Ids>
void declare(rt::FileDecl& file, rt::KeyDecl& key, const char* label, const char* prefix,
             Record& buffer, std::pair<const char*, Ids Record::*>... ids) {
    file.label = label;
    file.prefix = prefix;
    (file.fields.push_back(id_field(ids.first, &(buffer.*ids.second))), ...);
    // Components are indexes into file.fields. They match the ids only because the ids were
    // appended first: GRAND1 gets components 0, 1, 2 and STRING is field 3. Fields are appended
    // without clearing, so declare must run once per file.
    key.components.clear();
    for (int i = 0; i < static_cast<int>(sizeof...(ids)); ++i) key.components.push_back(i);
    file.fields.push_back(text_field("STRING", buffer.STRING));
    file.keys = {&key};
}

}  // namespace

rt::FileDecl PARENT, CHILD1, CHILD2, GRAND1, GRAND2, GRAND3, GRAND4, GREAT1, GREAT2, GREAT3, GREAT4;

rt::KeyDecl PAR_IDKEY{&PARENT, "IDKEY", {}};
rt::KeyDecl CH1_IDKEY{&CHILD1, "IDKEY", {}}, CH2_IDKEY{&CHILD2, "IDKEY", {}};
rt::KeyDecl GR1_IDKEY{&GRAND1, "IDKEY", {}}, GR2_IDKEY{&GRAND2, "IDKEY", {}};
rt::KeyDecl GR3_IDKEY{&GRAND3, "IDKEY", {}}, GR4_IDKEY{&GRAND4, "IDKEY", {}};
rt::KeyDecl GT1_IDKEY{&GREAT1, "IDKEY", {}}, GT2_IDKEY{&GREAT2, "IDKEY", {}};
rt::KeyDecl GT3_IDKEY{&GREAT3, "IDKEY", {}}, GT4_IDKEY{&GREAT4, "IDKEY", {}};

namespace {

// Spelling out the pair type lets declare deduce Ids; a bare braced list gives deduction nothing
// to work from.
template <class R>
using Id = std::pair<const char*, int32_t R::*>;

// The order of the ids here sets both field order and key order: PARENTID first, then CHILDID
// within it.
void declare_child(rt::FileDecl& f, rt::KeyDecl& k, const char* label, const char* prefix,
                   ChildRecord& b) {
    declare(f, k, label, prefix, b, Id<ChildRecord>{"PARENTID", &ChildRecord::PARENTID},
            Id<ChildRecord>{"CHILDID", &ChildRecord::CHILDID});
}
void declare_grand(rt::FileDecl& f, rt::KeyDecl& k, const char* label, const char* prefix,
                   GrandRecord& b) {
    declare(f, k, label, prefix, b, Id<GrandRecord>{"PARENTID", &GrandRecord::PARENTID},
            Id<GrandRecord>{"CHILDID", &GrandRecord::CHILDID},
            Id<GrandRecord>{"GRANDCHILDID", &GrandRecord::GRANDCHILDID});
}
void declare_great(rt::FileDecl& f, rt::KeyDecl& k, const char* label, const char* prefix,
                   GreatRecord& b) {
    declare(f, k, label, prefix, b, Id<GreatRecord>{"PARENTID", &GreatRecord::PARENTID},
            Id<GreatRecord>{"CHILDID", &GreatRecord::CHILDID},
            Id<GreatRecord>{"GRANDCHILDID", &GreatRecord::GRANDCHILDID},
            Id<GreatRecord>{"GREATGRANDCHILDID", &GreatRecord::GREATGRANDCHILDID});
}

// Fills the declarations once, before main runs; the objects themselves are
// defined above so that the keys can point at them.
const bool declared = [] {
    declare(PARENT, PAR_IDKEY, "PARENT", "PAR", PAR,
            Id<ParentRecord>{"PARENTID", &ParentRecord::PARENTID});
    // File, key and buffer must carry the same number. CH1 and CH2 share a type, so the compiler
    // would accept a swapped pair.
    declare_child(CHILD1, CH1_IDKEY, "CHILD1", "CH1", CH1);
    declare_child(CHILD2, CH2_IDKEY, "CHILD2", "CH2", CH2);
    declare_grand(GRAND1, GR1_IDKEY, "GRAND1", "GR1", GR1);
    declare_grand(GRAND2, GR2_IDKEY, "GRAND2", "GR2", GR2);
    declare_grand(GRAND3, GR3_IDKEY, "GRAND3", "GR3", GR3);
    declare_grand(GRAND4, GR4_IDKEY, "GRAND4", "GR4", GR4);
    declare_great(GREAT1, GT1_IDKEY, "GREAT1", "GT1", GT1);
    declare_great(GREAT2, GT2_IDKEY, "GREAT2", "GT2", GT2);
    declare_great(GREAT3, GT3_IDKEY, "GREAT3", "GT3", GT3);
    declare_great(GREAT4, GT4_IDKEY, "GREAT4", "GT4", GT4);
    return true;
}();

}  // namespace

// The size must match the list: with fewer entries than 11 the array still compiles and ends in
// null pointers.
const std::array<rt::FileDecl*, 11> ALL_FILES = {&PARENT, &CHILD1, &CHILD2, &GRAND1,
                                                 &GRAND2, &GRAND3, &GRAND4, &GREAT1,
                                                 &GREAT2, &GREAT3, &GREAT4};

// Adds declared widths rather than using sizeof, which may include padding. CHILD1 gives 4 + 4 +
// 10 = 18; a file with no fields yet gives 0.
int record_size(const rt::FileDecl& file) {
    int size = 0;
    for (const FieldDecl& f : file.fields) size += f.width;
    return size;
}

int32_t PARENT_USECOUNT = 0;
int32_t CHILD1_USECOUNT = 0, CHILD2_USECOUNT = 0;
int32_t GRAND1_USECOUNT = 0, GRAND3_USECOUNT = 0;
int32_t GREAT1_USECOUNT = 0, GREAT3_USECOUNT = 0;

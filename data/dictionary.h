// The data dictionary: the eleven record files, their record buffers, their
// key IDKEY and the use counters of the files the browse opens.
//
// Four generations: PARENT; CHILD1, CHILD2; GRAND1..GRAND4; GREAT1..GREAT4.
// A record's ids are its path from the parent down, and IDKEY is that whole
// path, so the records of one upper record are neighbours in key order;
// which file is under which is the table in data/relations.h.
// Each file has one global record buffer (PAR, CH1, ..., GT4); every read
// delivers into it, every write takes from it. STRING is 10 characters,
// blank-padded.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/core/values.h"
#include "runtime/files/files.h"

struct ParentRecord {
    int32_t PARENTID = 0;
    rt::FixedText<10> STRING;
};
struct ChildRecord {
    int32_t PARENTID = 0;
    int32_t CHILDID = 0;
    rt::FixedText<10> STRING;
};
struct GrandRecord {
    int32_t PARENTID = 0;
    int32_t CHILDID = 0;
    int32_t GRANDCHILDID = 0;
    rt::FixedText<10> STRING;
};
struct GreatRecord {
    int32_t PARENTID = 0;
    int32_t CHILDID = 0;
    int32_t GRANDCHILDID = 0;
    int32_t GREATGRANDCHILDID = 0;
    rt::FixedText<10> STRING;
};

// Record buffers.
extern ParentRecord PAR;
extern ChildRecord CH1, CH2;
extern GrandRecord GR1, GR2, GR3, GR4;
extern GreatRecord GT1, GT2, GT3, GT4;

// File declarations, each stored under its label in the working directory.
extern rt::FileDecl PARENT;
extern rt::FileDecl CHILD1, CHILD2;
extern rt::FileDecl GRAND1, GRAND2, GRAND3, GRAND4;
extern rt::FileDecl GREAT1, GREAT2, GREAT3, GREAT4;

// The key IDKEY of each file ("PAR:IDKEY" is PAR_IDKEY).
extern rt::KeyDecl PAR_IDKEY;
extern rt::KeyDecl CH1_IDKEY, CH2_IDKEY;
extern rt::KeyDecl GR1_IDKEY, GR2_IDKEY, GR3_IDKEY, GR4_IDKEY;
extern rt::KeyDecl GT1_IDKEY, GT2_IDKEY, GT3_IDKEY, GT4_IDKEY;

// All eleven files in their fixed order: PARENT, CHILD1, CHILD2, GRAND1..4, GREAT1..4.
extern const std::array<rt::FileDecl*, 11> ALL_FILES;

// Record size in bytes: the sum of the field widths (14, 18, 22, 26).
int record_size(const rt::FileDecl& file);

// Use counters of the seven files the browse opens; 0 at program start.
extern int32_t PARENT_USECOUNT;
extern int32_t CHILD1_USECOUNT, CHILD2_USECOUNT;
extern int32_t GRAND1_USECOUNT, GRAND3_USECOUNT;
extern int32_t GREAT1_USECOUNT, GREAT3_USECOUNT;

// The row records of the browse window's queues.
#pragma once

#include <cstdint>
#include <tuple>

#include "runtime/core/values.h"

// A row of the parent list: one PARENT record and its position in the view.
struct ParentRow {
    int32_t PARENTID = 0;
    rt::FixedText<10> STRING;
    rt::FixedText<512> POSITION;
    static constexpr auto fields() {
        return std::make_tuple(&ParentRow::PARENTID, &ParentRow::STRING, &ParentRow::POSITION);
    }
};

// A row of tree 1: text, the four colours, icon, signed level, open flag, position.
struct Tree1Row {
    rt::FixedText<200> DISPLAY;
    int32_t TEXTCOLOR = 0;
    int32_t BACKCOLOR = 0;
    int32_t SELTEXTCOLOR = 0;
    int32_t SELBACKCOLOR = 0;
    int32_t ICON = 0;
    int32_t LEVEL = 0;
    int16_t LOADED = 0;
    rt::FixedText<512> POSITION;
    static constexpr auto fields() {
        return std::make_tuple(&Tree1Row::DISPLAY, &Tree1Row::TEXTCOLOR, &Tree1Row::BACKCOLOR,
                               &Tree1Row::SELTEXTCOLOR, &Tree1Row::SELBACKCOLOR, &Tree1Row::ICON,
                               &Tree1Row::LEVEL, &Tree1Row::LOADED, &Tree1Row::POSITION);
    }
};

// A row of tree 2: text, signed level, open flag, position.
struct Tree2Row {
    rt::FixedText<200> DISPLAY;
    int32_t LEVEL = 0;
    int16_t LOADED = 0;
    rt::FixedText<512> POSITION;
    static constexpr auto fields() {
        return std::make_tuple(&Tree2Row::DISPLAY, &Tree2Row::LEVEL, &Tree2Row::LOADED,
                               &Tree2Row::POSITION);
    }
};

// An open branch of a tree: the absolute level and position of its row.
struct ExpandedRow {
    int32_t LEVEL = 0;
    rt::FixedText<512> POSITION;
    static constexpr auto fields() {
        return std::make_tuple(&ExpandedRow::LEVEL, &ExpandedRow::POSITION);
    }
};

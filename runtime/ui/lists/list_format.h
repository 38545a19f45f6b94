// List formats: how a list control lays out the fields of its queue.
//
// A format is a sequence of columns, each:
//   width   decimal, in dialog units
//   align   'L', 'C' or 'R'
//   mods    any of '*' (the four colour fields text, background, selected
//           text, selected background follow the column's field), 'I' (an
//           icon number field follows), 'T' (a tree level field follows)
//   heading optional, between '~' and '~'
//   picture between '@' and '@' ("n1", "s10", ...)
// "6L@n1@40C~Parent~@s10@" is two columns; "800L*IT@s200@" is one column with
// colours, icon and tree level. Each column consumes its own field and then
// the fields its modifiers name, in the order colour fields, icon, level.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

struct ListColumn {
    int width = 0;          // dialog units
    char align = 'L';       // 'L', 'C', 'R'
    std::string heading;    // empty: none
    std::string picture;    // "n1", "s10", ...
    int field = 0;          // queue field shown (from 0)
    int colour_field = -1;  // first of the four colour fields, -1 none
    int icon_field = -1;    // -1 none
    int level_field = -1;   // -1 none
};

struct ListFormat {
    std::vector<ListColumn> columns;
    int fields_used = 0;    // how many queue fields the format reads
    bool tree() const;      // some column has a level field
    bool headings() const;  // some column has a heading
};

// Parses a format. On failure gives false and a message that names the format
// and what is wrong in it.
bool parse_list_format(std::string_view text, ListFormat& format, std::string& error);

}  // namespace rt::ui

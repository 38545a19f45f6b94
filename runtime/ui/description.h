// Window descriptions: the stored form of a window (resources/windows/README.md
// gives the JSON schema) read into plain values.
//
// parse_window_description checks a description strictly: every field known,
// of its type and in its range, required fields present, control numbers in
// order, list formats that parse, the label equal to the file name. On failure
// it gives false and a message "<file>: <field>: <what is wrong>", the field
// written as a path with array indices from 0 ("controls[2].format"); the
// description is then unspecified.
//
// load_window_description reads ":/windows/<label>.json" from the program's
// resources and parses it; a missing resource is reported the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/lists/list_format.h"

namespace rt::ui {

enum class StandardAction {
    NONE,
    PRINTSETUP,
    EXIT,
    CUT,
    COPY,
    PASTE,
    TILE,
    CASCADE,
    ARRANGE,
    HELP,
};

struct MenuItem {
    bool separator = false;
    std::string text;  // with "&" before the mnemonic
    int id = 0;        // 0: none
    std::string tip;
    StandardAction action = StandardAction::NONE;
};

// A menu-bar entry: a menu when `menu` is true, else an item chosen from the bar.
struct MenuEntry {
    MenuItem item;
    bool menu = false;
    bool window_list = false;  // the open document windows are listed in this menu
    std::vector<MenuItem> items;
};

enum class ControlKind { TEXT, VALUE, LIST, LINE, BUTTON };

enum class Align { LEFT, CENTER, RIGHT };

struct ControlDescription {
    int number = 0;
    ControlKind kind = ControlKind::TEXT;
    int x = 0, y = 0;
    int width = 0, height = 0;    // a line's signed extents
    std::string text;             // text, button
    Align align = Align::LEFT;    // text, value
    std::string picture;          // value
    std::string format_text;      // list: the format as stored
    ListFormat format;            // list: the format parsed
    bool paged = false;           // list
    std::vector<int> alert_keys;  // list: key codes (ui.h KeyCode)
    std::string status;           // list: status-bar text while it has the focus
    std::string name;             // list: its name for screen readers
};

struct Point {
    int x = 0, y = 0;
};

struct WindowDescription {
    std::string label;
    std::string title;
    std::optional<Point> position;  // absent: the runtime places the window
    int width = 0, height = 0;
    std::vector<MenuEntry> menus;
    std::vector<int> status_zones;  // widths in dialog units; -1 the remaining width
    std::vector<ControlDescription> controls;
};

bool parse_window_description(std::string_view file_name, std::string_view json,
                              WindowDescription& description, std::string& error);

bool load_window_description(std::string_view label, WindowDescription& description,
                             std::string& error);

}  // namespace rt::ui

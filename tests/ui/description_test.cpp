// The window description loader: what it accepts, what it reads, and the
// message each kind of broken description gets.
#include "runtime/ui/description.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>

#include "runtime/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace {

using rt::ui::ControlKind;
using rt::ui::StandardAction;
using rt::ui::WindowDescription;

// Feeds JSON text to the description parser and checks either the WindowDescription it fills or
// the error text it gives. The two helpers build a description that is complete except for the
// fields a test passes in, so a broken case carries a single fault and its message can be
// foretold. Parser tests pass the name T$W.json, which must agree with the label inside the JSON.
// The last two tests go through load_window_description instead, which starts from a label and
// looks among the program's resources. Both calls return a bool, and on failure the message starts
// with the file name.
class DescriptionTest : public testing_support::TempDirTest {};

// A window "T$W" with the fields given added to the required ones.
std::string window_with(const std::string& fields) {
    // The raw string leaves its object open, so that extra fields can follow and the brace is
    // added last. Empty `fields` must add no comma, because JSON allows none before a closing
    // brace. With "x": 3 passed in, the text ends in "height": 50, "x": 3}.
    return R"({"label": "T$W", "title": "Test", "width": 100, "height": 50)" +
           (fields.empty() ? std::string() : ", " + fields) + "}";
}

// Makes a window with one control, whose number 1 is right for the first place in the array. The
// fixed part ends in a comma, so `fields` must not be empty. It holds no kind either: a caller
// names one, unless the missing kind is what it tests. Cases that need another number, position or
// size write the whole array themselves through window_with.
std::string control(const std::string& fields) {
    return window_with(R"("controls": [{"number": 1, "x": 1, "y": 2, "width": 30, "height": 10, )" +
                       fields + "}]");
}

TEST_F(DescriptionTest, ReadsEveryKindOfControlMenuAndStatusZone) {
    // These fields follow the label T$W, the title Test and the size 100 by 50 that window_with
    // supplies, which is where the values checked first come from.
    std::string json = window_with(R"(
        "x": 4, "y": 6,
        "menus": [
          {"text": "&File", "id": -1, "items": [
            {"text": "&Go", "id": -2, "tip": "Go now"},
            {"separator": true, "id": -3},
            {"separator": true},
            {"text": "E&xit", "id": -4, "action": "exit"}]},
          {"text": "&Window", "tip": "Arrange", "window_list": true, "items": [
            {"text": "T&ile", "id": -5, "action": "tile"}]},
          {"text": "&Help", "id": -6, "action": "help"}],
        "status": [-1, 80, 45],
        "controls": [
          {"number": 1, "kind": "text", "x": 3, "y": 3, "width": 60, "height": 10, "text": "Hi", "align": "center"},
          {"number": 2, "kind": "value", "x": 66, "y": 3, "width": 24, "height": 10, "picture": "n6"},
          {"number": 3, "kind": "list", "x": 3, "y": 16, "width": 80, "height": 30,
           "format": "6L@n1@40C~Name~@s10@", "paged": true,
           "alert_keys": ["mouse_left_double", "ctrl_right", "ctrl_left", "mouse_right", "mouse_left", "7"],
           "status": "Browsing"},
          {"number": 4, "kind": "line", "x": 85, "y": 56, "width": -18, "height": -49},
          {"number": 5, "kind": "button", "x": 90, "y": 44, "width": 28, "height": 14, "text": "&Close"}])");
    WindowDescription d;
    std::string error;
    // Fatal on failure, since every check below reads what the parser put in `d`; the parser's own
    // message is printed with it.
    ASSERT_TRUE(rt::ui::parse_window_description("T$W.json", json, d, error)) << error;
    EXPECT_EQ(d.label, "T$W");
    EXPECT_EQ(d.title, "Test");
    // Must hold before the position is dereferenced in the next two checks.
    ASSERT_TRUE(d.position.has_value());
    EXPECT_EQ(d.position->x, 4);
    EXPECT_EQ(d.position->y, 6);
    EXPECT_EQ(d.width, 100);
    EXPECT_EQ(d.height, 50);

    // The sizes are asserted before indexing here and for the items and controls below, so a short
    // array fails the test instead of being read past its end.
    ASSERT_EQ(d.menus.size(), 3u);
    // The File entry has an items array and reads as a menu, while Help further down has none and
    // reads as a plain item of the bar with an action of its own.
    EXPECT_TRUE(d.menus[0].menu);
    EXPECT_EQ(d.menus[0].item.id, -1);
    ASSERT_EQ(d.menus[0].items.size(), 4u);
    EXPECT_EQ(d.menus[0].items[0].text, "&Go");
    EXPECT_EQ(d.menus[0].items[0].tip, "Go now");
    EXPECT_EQ(d.menus[0].items[0].action, StandardAction::NONE);
    EXPECT_TRUE(d.menus[0].items[1].separator);
    // A separator may carry an id or go without: the second entry keeps its -3, the third has none
    // and reads as 0.
    EXPECT_EQ(d.menus[0].items[1].id, -3);
    EXPECT_EQ(d.menus[0].items[2].id, 0);
    EXPECT_EQ(d.menus[0].items[3].action, StandardAction::EXIT);
    EXPECT_TRUE(d.menus[1].window_list);
    // A menu may leave out its id and then gets 0. An ordinary item inside a menu may not, as the
    // "item id missing" case below shows.
    EXPECT_EQ(d.menus[1].item.id, 0);
    EXPECT_EQ(d.menus[1].item.tip, "Arrange");
    EXPECT_FALSE(d.menus[2].menu);
    EXPECT_EQ(d.menus[2].item.action, StandardAction::HELP);

    // The zones keep the order of the array, and -1 is stored as it stands: it marks the zone that
    // takes the remaining width.
    EXPECT_EQ(d.status_zones, (std::vector<int>{-1, 80, 45}));

    ASSERT_EQ(d.controls.size(), 5u);
    EXPECT_EQ(d.controls[0].kind, ControlKind::TEXT);
    EXPECT_EQ(d.controls[0].text, "Hi");
    EXPECT_EQ(d.controls[0].align, rt::ui::Align::CENTER);
    EXPECT_EQ(d.controls[1].kind, ControlKind::VALUE);
    EXPECT_EQ(d.controls[1].picture, "n6");
    // The description gives this value control no alignment, so RIGHT is what the loader fills in.
    EXPECT_EQ(d.controls[1].align, rt::ui::Align::RIGHT);
    const auto& list = d.controls[2];
    EXPECT_EQ(list.kind, ControlKind::LIST);
    EXPECT_TRUE(list.paged);
    EXPECT_EQ(list.status, "Browsing");
    // The format is kept twice, as the text written and as parsed columns. Here the two columns
    // are 6L@n1@ and 40C~Name~@s10@.
    EXPECT_EQ(list.format_text, "6L@n1@40C~Name~@s10@");
    EXPECT_EQ(list.format.columns.size(), 2u);
    // Keys come out in the order listed. A named key maps to its constant, and a single printable
    // character to KEY_CHAR_BASE plus its code, so "7" gives KEY_CHAR_BASE + '7'.
    EXPECT_EQ(list.alert_keys,
              (std::vector<int>{rt::KEY_MOUSE_LEFT_DOUBLE, rt::KEY_CTRL_RIGHT, rt::KEY_CTRL_LEFT,
                                rt::KEY_MOUSE_RIGHT, rt::KEY_MOUSE_LEFT, rt::KEY_CHAR_BASE + '7'}));
    EXPECT_EQ(d.controls[3].kind, ControlKind::LINE);
    // A line may run left or up from its starting point, so its negative width and height are
    // kept. A button's width must be at least 1, as a case below checks.
    EXPECT_EQ(d.controls[3].width, -18);
    EXPECT_EQ(d.controls[3].height, -49);
    EXPECT_EQ(d.controls[4].kind, ControlKind::BUTTON);
    EXPECT_EQ(d.controls[4].text, "&Close");
    EXPECT_EQ(d.controls[4].number, 5);
}

TEST_F(DescriptionTest, OptionalPartsMayBeLeftOut) {
    WindowDescription d;
    std::string error;
    ASSERT_TRUE(rt::ui::parse_window_description("T$W.json", window_with(""), d, error)) << error;
    // A position left out stays absent and does not turn into 0, 0, which is itself a position a
    // description may give.
    EXPECT_FALSE(d.position.has_value());
    EXPECT_TRUE(d.menus.empty());
    EXPECT_TRUE(d.status_zones.empty());
    EXPECT_TRUE(d.controls.empty());
}

TEST_F(DescriptionTest, BrokenDescriptionsNameFileAndField) {
    // One broken description and the message it must get. `prefix` defaults to false, so a row
    // that leaves it out is compared in full.
    struct Case {
        const char* name;
        std::string json;
        std::string message;  // the whole message, or its start when `prefix`
        bool prefix = false;
    };
    // The end of the unknown-action message. It is compared as a whole, so the order of the names
    // matters as much as the names do, and a new action changes this list too.
    const std::string actions = "printsetup, exit, cut, copy, paste, tile, cascade, arrange, help";
    // Each message gives the file, then the path to the field, then the reason. Indexes in a path
    // count from 0, while control numbers count from 1: a first control numbered 2 is reported at
    // controls[0].number as having to be 1. When a field is missing, the path names the absent
    // field, so an x without a y is reported at y. A field known for one kind of control is still
    // unknown for another, such as a picture on a text control.
    const Case cases[] = {
        {"not JSON", "{\"label\": ", "T$W.json: offset ", true},
        {"not an object", "[1, 2]", "T$W.json: (top level): must be an object"},
        {"label missing", R"({"title": "t", "width": 1, "height": 1})",
         "T$W.json: label: required field missing"},
        {"label of another file", R"({"label": "X$W", "title": "t", "width": 1, "height": 1})",
         "T$W.json: label: \"X$W\" does not match the file name"},
        {"unknown field", window_with(R"("colour": 3)"), "T$W.json: colour: unknown field"},
        {"title not a string", R"({"label": "T$W", "title": 7, "width": 1, "height": 1})",
         "T$W.json: title: must be a string"},
        {"width zero", R"({"label": "T$W", "title": "", "width": 0, "height": 1})",
         "T$W.json: width: must be a whole number from 1 to 10000"},
        {"height fractional", R"({"label": "T$W", "title": "", "width": 5, "height": 1.5})",
         "T$W.json: height: must be a whole number from 1 to 10000"},
        {"x without y", window_with(R"("x": 3)"), "T$W.json: y: give both x and y, or neither"},
        {"y negative", window_with(R"("x": 3, "y": -1)"),
         "T$W.json: y: must be a whole number from 0 to 10000"},
        {"status zone zero", window_with(R"("status": [0])"),
         "T$W.json: status[0]: must be -1 (the remaining width) or a width from 1 to 10000"},
        {"two remaining zones", window_with(R"("status": [-1, 20, -1])"),
         "T$W.json: status[2]: only one zone takes the remaining width"},
        {"menus not an array", window_with(R"("menus": {})"), "T$W.json: menus: must be an array"},
        {"menu entry not an object", window_with(R"("menus": [3])"),
         "T$W.json: menus[0]: must be an object"},
        {"menu text missing", window_with(R"("menus": [{"id": -1, "items": []}])"),
         "T$W.json: menus[0].text: required field missing"},
        {"menu with an action",
         window_with(R"("menus": [{"text": "&F", "items": [], "action": "exit"}])"),
         "T$W.json: menus[0].action: a menu has no action"},
        {"window list on a bar item",
         window_with(R"("menus": [{"text": "&F", "window_list": true}])"),
         "T$W.json: menus[0].window_list: only a menu lists windows"},
        {"unknown action",
         window_with(
             R"("menus": [{"text": "&F", "items": [{"text": "a", "id": -2}, {"text": "b", "id": -3, "action": "print"}]}])"),
         "T$W.json: menus[0].items[1].action: \"print\" is not one of " + actions},
        {"item id positive",
         window_with(R"("menus": [{"text": "&F", "items": [{"text": "a", "id": 2}]}])"),
         "T$W.json: menus[0].items[0].id: must be a whole number from -32768 to -1"},
        {"item id missing", window_with(R"("menus": [{"text": "&F", "items": [{"text": "a"}]}])"),
         "T$W.json: menus[0].items[0].id: required field missing"},
        {"separator with text",
         window_with(R"("menus": [{"text": "&F", "items": [{"separator": true, "text": "x"}]}])"),
         "T$W.json: menus[0].items[0].text: unknown field"},
        {"control number out of order",
         window_with(
             R"("controls": [{"number": 2, "kind": "text", "x": 0, "y": 0, "width": 1, "height": 1}])"),
         "T$W.json: controls[0].number: must be 1, the control's place in the array counted from "
         "1"},
        {"control kind missing", control(R"("text": "a")"),
         "T$W.json: controls[0].kind: required field missing"},
        {"control kind unknown", control(R"("kind": "slider")"),
         "T$W.json: controls[0].kind: \"slider\" is not one of text, value, list, line, button"},
        {"control without y",
         window_with(
             R"("controls": [{"number": 1, "kind": "text", "x": 0, "width": 1, "height": 1}])"),
         "T$W.json: controls[0].y: required field missing"},
        {"text with a picture", control(R"("kind": "text", "picture": "n6")"),
         "T$W.json: controls[0].picture: unknown field"},
        {"alignment unknown", control(R"("kind": "text", "align": "middle")"),
         "T$W.json: controls[0].align: \"middle\" is not one of left, center, right"},
        {"value without picture", control(R"("kind": "value")"),
         "T$W.json: controls[0].picture: required field missing"},
        {"button without text", control(R"("kind": "button")"),
         "T$W.json: controls[0].text: required field missing"},
        {"button of negative width",
         window_with(
             R"("controls": [{"number": 1, "kind": "button", "x": 0, "y": 0, "width": -4, "height": 1, "text": "a"}])"),
         "T$W.json: controls[0].width: must be a whole number from 1 to 10000"},
        {"line with text", control(R"("kind": "line", "text": "a")"),
         "T$W.json: controls[0].text: unknown field"},
        {"list without format", control(R"("kind": "list")"),
         "T$W.json: controls[0].format: required field missing"},
        {"list format broken", control(R"("kind": "list", "format": "6L@n1")"),
         "T$W.json: controls[0].format: ", true},
        {"list paged not a boolean", control(R"("kind": "list", "format": "6L@n1@", "paged": 1)"),
         "T$W.json: controls[0].paged: must be true or false"},
        {"alert key unknown",
         control(R"("kind": "list", "format": "6L@n1@", "alert_keys": ["shift"])"),
         "T$W.json: controls[0].alert_keys[0]: \"shift\" is not a key name (mouse_left, "
         "mouse_right, mouse_left_double, ctrl_right, ctrl_left) or one printable character"},
        {"alert key not a string",
         control(R"("kind": "list", "format": "6L@n1@", "alert_keys": [4])"),
         "T$W.json: controls[0].alert_keys[0]: must be a string"},
    };
    // The whole table runs even when a row fails, as the checks inside are not fatal; the trace
    // names the row at fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDescription d;
        std::string error;
        EXPECT_FALSE(rt::ui::parse_window_description("T$W.json", c.json, d, error));
        // Used where the detail after the prefix is not spelled out in the table, for the JSON
        // syntax error and the list format error. If the message is shorter than the prefix,
        // substr gives all of it and the comparison fails without throwing.
        if (c.prefix) {
            EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
            // A message equal to the bare prefix would pass the check above, so something must
            // follow it.
            EXPECT_GT(error.size(), c.message.size()) << "the message says what is wrong";
        } else {
            EXPECT_EQ(error, c.message);
        }
    }
}

TEST_F(DescriptionTest, EveryCompiledInDescriptionLoadsByItsLabel) {
    // The ":/" path reads Qt resources built into the program, not a directory on disk, so a
    // description added to the windows resources is tested here without any change to this test.
    const QStringList files = QDir(QStringLiteral(":/windows")).entryList({"*.json"}, QDir::Files);
    // With no files the loop below would not run and the test would pass having checked nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        // Cuts the five characters of ".json", which the name filter makes sure are there:
        // T$W.json gives T$W.
        std::string label = file.chopped(5).toStdString();
        SCOPED_TRACE(label);
        WindowDescription d;
        std::string error;
        EXPECT_TRUE(rt::ui::load_window_description(label, d, error)) << error;
        // The label in the JSON must be the one in the file name, since the file name is what the
        // loader is asked for.
        EXPECT_EQ(d.label, label);
    }
}

TEST_F(DescriptionTest, MissingDescriptionIsReported) {
    WindowDescription d;
    std::string error;
    EXPECT_FALSE(rt::ui::load_window_description("NOSUCH$WINDOW", d, error));
    // With no file there is no field to name, so "(file)" stands in the field's place; the file
    // name is the label asked for plus ".json".
    EXPECT_EQ(error,
              "NOSUCH$WINDOW.json: (file): no window description of this label among the "
              "program's resources");
}

}  // namespace

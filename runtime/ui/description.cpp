/*
 * Reads a window's JSON into plain structures, refusing it at the first thing that is wrong.
 * load_window_description fetches the bytes from the resources and passes them to
 * parse_window_description, which checks the syntax and hands the top-level object to read_window.
 * From there the work goes down by nesting: menu entries and their items, status zones, then
 * controls with the fields of their kind. Each nested object gets its own ObjectReader with a
 * longer path, but they all write to the caller's one error string. That string is both message
 * and failure flag, so it must be empty at the start, and a failure at any depth stops the levels
 * above.
 */
#include "runtime/ui/description.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "runtime/ui/ui.h"

namespace rt::ui {
namespace {

// The upper bound for positions, sizes, control numbers and zone widths. The message in
// read_status_zones spells the number out, so the two must change together.
constexpr int MAX_SIZE = 10000;

// Reads the fields of one JSON object, each checked against its type and range.
// The first failure is kept in `error` as "<file>: <path>: <what>"; later calls
// then do nothing and give false, so a caller may test once after a group.
class ObjectReader {
  public:
    // The object is held by value, but `file` is a view and `error` a reference, so what they
    // refer to must outlive the reader.
    ObjectReader(const QJsonObject& object, std::string path, std::string_view file,
                 std::string& error)
        : object_(object), path_(std::move(path)), file_(file), error_(error) {}

    bool ok() const { return error_.empty(); }
    // With path "menus[0]" the key "items[2]" gives "menus[0].items[2]"; the top-level reader has
    // an empty path and gives the key alone, with no leading dot.
    std::string path_of(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    // Gives false in every case, so that a check can report and leave in one return statement.
    bool fail(std::string_view key, std::string_view what) {
        if (ok())
            error_ = std::string(file_) + ": " + path_of(key) + ": " + std::string(what);
        return false;
    }
    // Tells presence only: a field whose value is null counts as present.
    bool has(const char* key) const { return object_.contains(QLatin1String(key)); }

    // Every field of the object is one of `allowed`.
    bool only(std::initializer_list<const char*> allowed) {
        QSet<QString> known;
        for (const char* key : allowed) known.insert(QString::fromLatin1(key));
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (!known.contains(it.key()))
                return fail(it.key().toStdString(), "unknown field");
        }
        return ok();
    }

    bool string(const char* key, std::string& out, bool required) {
        if (!ok())
            return false;
        // A missing key reads as undefined, which differs from a JSON null. Missing and optional
        // leaves `out` at the caller's default; null goes on to the type test and fails.
        QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined())
            return required ? fail(key, "required field missing") : true;
        if (!value.isString())
            return fail(key, "must be a string");
        out = value.toString().toStdString();
        return true;
    }

    bool integer(const char* key, int& out, bool required, int low, int high) {
        if (!ok())
            return false;
        QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined())
            return required ? fail(key, "required field missing") : true;
        double number = value.toDouble();
        if (!value.isDouble() || number != std::floor(number) || number < low || number > high) {
            return fail(key, "must be a whole number from " + std::to_string(low) + " to " +
                                 std::to_string(high));
        }
        out = static_cast<int>(number);
        return true;
    }

    // There is no `required` here: a missing flag keeps the value `out` already has.
    bool boolean(const char* key, bool& out) {
        if (!ok())
            return false;
        QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined())
            return true;
        if (!value.isBool())
            return fail(key, "must be true or false");
        out = value.toBool();
        return true;
    }

    // An optional array; absent gives an empty one.
    bool array(const char* key, QJsonArray& out) {
        if (!ok())
            return false;
        QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined())
            return true;
        if (!value.isArray())
            return fail(key, "must be an array");
        out = value.toArray();
        return true;
    }

    // Element `index` of an array field, which must be an object.
    bool element(const char* key, const QJsonArray& array, qsizetype index, QJsonObject& out) {
        // The key carries the index, so a bad third control is reported as "controls[2]".
        std::string element_key = std::string(key) + "[" + std::to_string(index) + "]";
        if (!array.at(index).isObject())
            return fail(element_key, "must be an object");
        out = array.at(index).toObject();
        return true;
    }

    // A string field that must be one of the names; gives the value paired with it.
    template <class T, std::size_t N>
    bool choice(const char* key, T& out, const std::array<std::pair<const char*, T>, N>& names) {
        std::string text;
        // string() gives true for a missing field too, so has() tells that case apart. ok() then
        // answers for both: true when the field is merely absent, leaving `out` alone, false after
        // a failure.
        if (!string(key, text, false) || !has(key))
            return ok();
        for (const auto& [name, value] : names) {
            if (text == name) {
                out = value;
                return true;
            }
        }
        // The message lists the accepted names straight from the table, so it stays right when a
        // row is added.
        std::string list;
        for (const auto& [name, value] : names)
            list += (list.empty() ? "" : ", ") + std::string(name);
        return fail(key, "\"" + text + "\" is not one of " + list);
    }

  private:
    QJsonObject object_;
    std::string path_;
    std::string_view file_;
    std::string& error_;
};

// The count in the type must equal the number of rows: a larger one would leave a null name for
// choice() to compare with. NONE has no name here; an item gets it by leaving the field out.
constexpr std::array<std::pair<const char*, StandardAction>, 9> ACTIONS{{
    {"printsetup", StandardAction::PRINTSETUP},
    {"exit", StandardAction::EXIT},
    {"cut", StandardAction::CUT},
    {"copy", StandardAction::COPY},
    {"paste", StandardAction::PASTE},
    {"tile", StandardAction::TILE},
    {"cascade", StandardAction::CASCADE},
    {"arrange", StandardAction::ARRANGE},
    {"help", StandardAction::HELP},
}};

constexpr std::array<std::pair<const char*, ControlKind>, 5> KINDS{{
    {"text", ControlKind::TEXT},
    {"value", ControlKind::VALUE},
    {"list", ControlKind::LIST},
    {"line", ControlKind::LINE},
    {"button", ControlKind::BUTTON},
}};

constexpr std::array<std::pair<const char*, Align>, 3> ALIGNS{{
    {"left", Align::LEFT},
    {"center", Align::CENTER},
    {"right", Align::RIGHT},
}};

constexpr std::array<std::pair<const char*, int>, 5> KEY_NAMES{{
    {"mouse_left", KEY_MOUSE_LEFT},
    {"mouse_right", KEY_MOUSE_RIGHT},
    {"mouse_left_double", KEY_MOUSE_LEFT_DOUBLE},
    {"ctrl_right", KEY_CTRL_RIGHT},
    {"ctrl_left", KEY_CTRL_LEFT},
}};

bool read_menu_item(ObjectReader& in, MenuItem& item) {
    // Read before the other fields, because it decides which of them are allowed.
    in.boolean("separator", item.separator);
    if (item.separator) {
        // A separator with a text, tip or action is refused as having an unknown field. Its id may
        // be left out and then stays 0, which lies outside the range so that it can mean none.
        return in.only({"separator", "id"}) && in.integer("id", item.id, false, -32768, -1);
    }
    // The results of these calls can be dropped: after a failure the later ones do nothing, and
    // the last one gives false.
    in.only({"separator", "text", "id", "tip", "action"});
    in.string("text", item.text, true);
    in.integer("id", item.id, true, -32768, -1);
    in.string("tip", item.tip, false);
    return in.choice("action", item.action, ACTIONS);
}

bool read_menu_entry(ObjectReader& in, MenuEntry& entry, std::string_view file,
                     std::string& error) {
    in.only({"text", "id", "tip", "items", "window_list", "action"});
    in.string("text", entry.item.text, true);
    in.integer("id", entry.item.id, false, -32768, -1);
    in.string("tip", entry.item.tip, false);
    // The presence of "items" makes the entry a menu, even when the array is empty. The two checks
    // below keep the forms apart: a menu has no action, and a plain entry cannot list windows.
    entry.menu = in.has("items");
    if (entry.menu && in.has("action"))
        return in.fail("action", "a menu has no action");
    if (!entry.menu && in.has("window_list"))
        return in.fail("window_list", "only a menu lists windows");
    in.boolean("window_list", entry.window_list);
    in.choice("action", entry.item.action, ACTIONS);
    QJsonArray items;
    if (!in.array("items", items))
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject object;
        if (!in.element("items", items, i, object))
            return false;
        // The path is built from the entry's own, giving for instance "menus[1].items[0]", so an
        // error in an item names both levels.
        ObjectReader item_in(object, in.path_of("items[" + std::to_string(i) + "]"), file, error);
        MenuItem item;
        if (!read_menu_item(item_in, item))
            return false;
        entry.items.push_back(std::move(item));
    }
    return in.ok();
}

bool read_alert_keys(ObjectReader& in, const QJsonArray& keys, std::vector<int>& out) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        std::string key = "alert_keys[" + std::to_string(i) + "]";
        if (!keys.at(i).isString())
            return in.fail(key, "must be a string");
        std::string name = keys.at(i).toString().toStdString();
        // KEY_NONE serves as "not found yet": first the key names are tried, then a single
        // character.
        int code = KEY_NONE;
        for (const auto& [known, value] : KEY_NAMES) {
            if (name == known)
                code = value;
        }
        // Accepts "!" to "~"; space and the delete code fall outside. The size counts UTF-8 bytes,
        // so an accented letter, which takes two or more, is refused too. "A" (65) becomes
        // KEY_CHAR_BASE + 65.
        if (code == KEY_NONE && name.size() == 1 && name[0] > ' ' && name[0] < 127) {
            code = KEY_CHAR_BASE + static_cast<unsigned char>(name[0]);
        }
        if (code == KEY_NONE) {
            return in.fail(key, "\"" + name +
                                    "\" is not a key name (mouse_left, mouse_right, "
                                    "mouse_left_double, ctrl_right, ctrl_left) or one printable "
                                    "character");
        }
        out.push_back(code);
    }
    return true;
}

// Each kind has its own list of allowed fields, so a "picture" on a text control is an error. The
// common fields are in every list, because only() looks at the whole object again.
bool read_kind_fields(ObjectReader& in, ControlDescription& control) {
    switch (control.kind) {
        case ControlKind::TEXT:
            in.only({"number", "kind", "x", "y", "width", "height", "text", "align"});
            in.string("text", control.text, false);
            return in.choice("align", control.align, ALIGNS);
        case ControlKind::VALUE:
            // Values are right-aligned unless the description says otherwise. This has to come
            // before choice(), which leaves the field untouched when "align" is absent.
            control.align = Align::RIGHT;
            in.only({"number", "kind", "x", "y", "width", "height", "picture", "align"});
            in.string("picture", control.picture, true);
            return in.choice("align", control.align, ALIGNS);
        case ControlKind::BUTTON:
            in.only({"number", "kind", "x", "y", "width", "height", "text"});
            return in.string("text", control.text, true);
        case ControlKind::LINE:
            return in.only({"number", "kind", "x", "y", "width", "height"});
        case ControlKind::LIST: {
            in.only({"number", "kind", "x", "y", "width", "height", "format", "paged", "alert_keys",
                     "status", "name"});
            in.string("format", control.format_text, true);
            in.string("name", control.name, false);
            in.boolean("paged", control.paged);
            in.string("status", control.status, false);
            QJsonArray keys;
            // array() gives false after any earlier failure, so the format below is parsed only
            // once the other fields have passed.
            if (!in.array("alert_keys", keys) || !read_alert_keys(in, keys, control.alert_keys)) {
                return false;
            }
            std::string format_error;
            // The parser writes to a string of its own, and fail() then adds the file and path to
            // its message.
            if (!parse_list_format(control.format_text, control.format, format_error)) {
                return in.fail("format", format_error);
            }
            return true;
        }
    }
    return false;
}

bool read_control(ObjectReader& in, int expected_number, ControlDescription& control) {
    if (!in.integer("number", control.number, true, 1, MAX_SIZE))
        return false;
    // The number repeats the place in the array, so controls[0] must say 1. A control inserted in
    // the middle means renumbering those after it.
    if (control.number != expected_number) {
        return in.fail("number", "must be " + std::to_string(expected_number) +
                                     ", the control's place in the array counted from 1");
    }
    // choice() treats its field as optional, so without this test a control with no kind would
    // silently become the default, TEXT.
    if (!in.has("kind"))
        return in.fail("kind", "required field missing");
    if (!in.choice("kind", control.kind, KINDS))
        return false;
    in.integer("x", control.x, true, 0, MAX_SIZE);
    in.integer("y", control.y, true, 0, MAX_SIZE);
    // A line's extents are signed and may be 0, so they run from -10000 to 10000; the other kinds
    // need at least 1. This is why the kind is read before the size.
    int low = control.kind == ControlKind::LINE ? -MAX_SIZE : 1;
    in.integer("width", control.width, true, low, MAX_SIZE);
    in.integer("height", control.height, true, low, MAX_SIZE);
    return in.ok() && read_kind_fields(in, control);
}

bool read_status_zones(ObjectReader& in, const QJsonArray& zones, std::vector<int>& out) {
    bool remaining_seen = false;
    for (qsizetype i = 0; i < zones.size(); ++i) {
        std::string key = "status[" + std::to_string(i) + "]";
        double width = zones.at(i).toDouble();
        bool whole = zones.at(i).isDouble() && width == std::floor(width);
        // Width 0 is refused, and so is a value that is not a number. [200, -1, 80] passes; [-1,
        // -1] fails at status[1], since two zones cannot both take what is left.
        if (!whole || !(width == -1 || (width >= 1 && width <= MAX_SIZE))) {
            return in.fail(key, "must be -1 (the remaining width) or a width from 1 to 10000");
        }
        if (width == -1 && remaining_seen)
            return in.fail(key, "only one zone takes the remaining width");
        remaining_seen = remaining_seen || width == -1;
        out.push_back(static_cast<int>(width));
    }
    return true;
}

bool read_window(ObjectReader& in, std::string_view file, WindowDescription& window,
                 std::string& error) {
    in.only({"label", "title", "x", "y", "width", "height", "menus", "status", "controls"});
    in.string("label", window.label, true);
    // Takes the five characters of ".json" off the end: "main.json" gives "main". The min keeps
    // the unsigned subtraction from wrapping round for a shorter name.
    std::string_view expected = file.substr(0, file.size() - std::min<std::size_t>(5, file.size()));
    // The ending is tested as well, since "main.text" would also leave "main".
    if (in.ok() && (!file.ends_with(".json") || window.label != expected)) {
        return in.fail("label", "\"" + window.label + "\" does not match the file name");
    }
    in.string("title", window.title, true);
    // The message is put on the coordinate that is missing, not on the one given.
    if (in.has("x") != in.has("y"))
        return in.fail(in.has("x") ? "y" : "x", "give both x and y, or neither");
    if (in.has("x")) {
        Point position;
        in.integer("x", position.x, true, 0, MAX_SIZE);
        in.integer("y", position.y, true, 0, MAX_SIZE);
        // Set only when both coordinates are present; otherwise the optional stays empty, which
        // differs from a position of (0, 0).
        window.position = position;
    }
    in.integer("width", window.width, true, 1, MAX_SIZE);
    in.integer("height", window.height, true, 1, MAX_SIZE);

    QJsonArray menus, zones, controls;
    // These calls also catch a failure in any field read above, as array() gives false once an
    // error is set. A missing array leaves an empty one, and its loop below does not run.
    if (!in.array("menus", menus) || !in.array("status", zones) ||
        !in.array("controls", controls)) {
        return false;
    }
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QJsonObject object;
        if (!in.element("menus", menus, i, object))
            return false;
        ObjectReader entry_in(object, "menus[" + std::to_string(i) + "]", file, error);
        MenuEntry entry;
        if (!read_menu_entry(entry_in, entry, file, error))
            return false;
        window.menus.push_back(std::move(entry));
    }
    if (!read_status_zones(in, zones, window.status_zones))
        return false;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QJsonObject object;
        if (!in.element("controls", controls, i, object))
            return false;
        ObjectReader control_in(object, "controls[" + std::to_string(i) + "]", file, error);
        ControlDescription control;
        // The index counts from 0 and the control numbers from 1.
        if (!read_control(control_in, static_cast<int>(i) + 1, control))
            return false;
        window.controls.push_back(std::move(control));
    }
    return in.ok();
}

}  // namespace

bool parse_window_description(std::string_view file_name, std::string_view json,
                              WindowDescription& description, std::string& error) {
    // A message left from an earlier call would look like a failure to every reader and reject a
    // good description.
    error.clear();
    // Absent optional fields keep what is already there, and the lists are appended to, so both
    // have to start from the defaults.
    description = WindowDescription{};
    QJsonParseError parse_error;
    // The length is passed along, so the text need not end in a null character.
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        error = std::string(file_name) + ": offset " + std::to_string(parse_error.offset) +
                ": not valid JSON (" + parse_error.errorString().toStdString() + ")";
        return false;
    }
    // Valid JSON may also be an array at the top, which has no fields to read.
    if (!document.isObject()) {
        error = std::string(file_name) + ": (top level): must be an object";
        return false;
    }
    ObjectReader in(document.object(), "", file_name, error);
    return read_window(in, file_name, description, error);
}

bool load_window_description(std::string_view label, WindowDescription& description,
                             std::string& error) {
    // The same name serves to find the resource and to check the "label" field inside it, so a
    // resource stored under another window's name is refused.
    std::string file_name = std::string(label) + ".json";
    QFile file(QStringLiteral(":/windows/") + QString::fromStdString(file_name));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file_name +
                ": (file): no window description of this label among the program's "
                "resources";
        return false;
    }
    // The view passed on points into these bytes, which stay alive until the parse returns.
    QByteArray bytes = file.readAll();
    return parse_window_description(file_name, std::string_view(bytes.constData(), bytes.size()),
                                    description, error);
}

}  // namespace rt::ui

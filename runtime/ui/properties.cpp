// Properties of a window (target 0) and of its controls.
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <charconv>

#include "runtime/ui/lists/list_control.h"
#include "runtime/ui/runtime_state.h"

namespace {

// "~winpyr.ico" names the program's resource WINPYR_ICO: the name upper-cased
// with "." as "_", found among :/icons/ whatever its image format.
QIcon resource_icon(std::string_view name) {
    // The comparison below is case-sensitive, so the resource's own name has to be in upper case:
    // "~winpyr.ico" finds WINPYR_ICO.png but not winpyr_ico.png.
    QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                         .toUpper()
                         .replace(QLatin1Char('.'), QLatin1Char('_'));
    const QStringList files = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    for (const QString& file : files) {
        // Section 0 is the text before the first dot, which drops the extension. The first match
        // in the directory's order wins.
        if (file.section(QLatin1Char('.'), 0, 0) == wanted) {
            return QIcon(QStringLiteral(":/icons/") + file);
        }
    }
    // A null icon has no pixmap, so set_window_icon then keeps the present one.
    return {};
}

// An icon file that is missing or unreadable leaves the icon as it was.
void set_window_icon(QMainWindow& widget, std::string_view value) {
    QIcon icon = value.starts_with('~')
                     ? resource_icon(value.substr(1))
                     : QIcon(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    // An icon made from a path reads its file only on demand, so drawing a pixmap is what shows
    // whether the image can be loaded.
    if (!icon.pixmap(32, 32).isNull())
        widget.setWindowIcon(icon);
}

// A label takes precedence over a button. A control with neither, such as a list, reads as empty
// text.
std::string control_text(const rt::ui::Control& control) {
    if (control.label != nullptr)
        return control.label->text().toStdString();
    if (auto* button = qobject_cast<QPushButton*>(control.widget))
        return button->text().toStdString();
    return {};
}

void set_control_text(rt::ui::Control& control, const QString& text) {
    if (control.label != nullptr)
        control.label->setText(text);
    if (auto* button = qobject_cast<QPushButton*>(control.widget))
        button->setText(text);
}

// Gives numbers as decimal text. The properties that set_list_property alone handles (page place,
// alert key, icons) read as empty.
std::string get_list_property(rt::ui::ListControl& list, rt::Property property) {
    switch (property) {
        case rt::PROP_SELECTED:
            return std::to_string(list.selected_row());
        case rt::PROP_EXPAND_ROW:
            return std::to_string(list.expand_row());
        case rt::PROP_VISIBLE_ROWS:
            return std::to_string(list.visible_row_count());
        default:
            return {};
    }
}

void set_list_property(rt::ui::ListControl& list, rt::Property property, std::string_view value,
                       int index) {
    // Converted for every property, though the icon list uses the text itself. Text that is no
    // number becomes 0, so "abc" sets the selected row to 0.
    int number = rt_property_number(value);
    switch (property) {
        case rt::PROP_SELECTED:
            return list.set_selected_row(number);
        case rt::PROP_EXPAND_ROW:
            return list.set_expand_row(number);
        case rt::PROP_PAGE_PLACE:
            // The number is a set of flags: both bits set pass true and true, and 0 passes false
            // and false.
            return list.set_page_place((number & rt::PAGE_AT_START) != 0,
                                       (number & rt::PAGE_AT_END) != 0);
        case rt::PROP_ALERT_KEY:
            return list.add_alert_key(number);
        case rt::PROP_ICON_LIST:
            return list.set_icon(index, std::string(value));
        default:
            return;
    }
}

}  // namespace

// Target 0 is the window and any other number one of its controls. An unknown handle, control or
// property gives empty text, which a caller cannot tell from a property that is empty. The index
// is ignored when reading.
std::string rt_get_property(rt::WindowHandle handle, int target, rt::Property property, int) {
    rt::ui::Window* window = rt::ui::find_window(handle);
    if (window == nullptr)
        return {};
    QMainWindow& widget = *window->widget();
    if (target == 0) {
        if (property == rt::PROP_TEXT)
            return widget.windowTitle().toStdString();
        // The sense is reversed: a window that is showing answers "0", one that is not answers
        // "1".
        if (property == rt::PROP_NO_REFRESH)
            return window->showing() ? "0" : "1";
        return {};
    }
    rt::ui::Control* control = window->control(target);
    if (control == nullptr)
        return {};
    if (property == rt::PROP_TEXT)
        return control_text(*control);
    return control->list != nullptr ? get_list_property(*control->list, property) : std::string();
}

// Routes a value the way rt_get_property does, silently ignoring unknown handles, controls and
// properties. Only a list's icon property makes use of the index.
void rt_set_property(rt::WindowHandle handle, int target, rt::Property property,
                     std::string_view value, int index) {
    rt::ui::Window* window = rt::ui::find_window(handle);
    if (window == nullptr)
        return;
    QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    if (target == 0) {
        if (property == rt::PROP_TEXT)
            window->widget()->setWindowTitle(text);
        if (property == rt::PROP_ICON)
            set_window_icon(*window->widget(), value);
        if (property == rt::PROP_STATUS_TEXT)
            window->set_status_text(std::string(value));
        // Target 0 ends here whatever the property, so it is never looked up as a control.
        return;
    }
    rt::ui::Control* control = window->control(target);
    if (control == nullptr)
        return;
    // Text is dealt with before the list is tried, so PROP_TEXT never reaches set_list_property.
    if (property == rt::PROP_TEXT)
        return set_control_text(*control, text);
    if (control->list != nullptr)
        set_list_property(*control->list, property, value, index);
}

// Goes through text so that both overloads share one path: 5 becomes "5", which list properties
// parse back to 5 and PROP_TEXT shows as it is.
void rt_set_property(rt::WindowHandle handle, int target, rt::Property property, int value,
                     int index) {
    rt_set_property(handle, target, property, std::to_string(value), index);
}

void rt_set_row_source(rt::WindowHandle handle, int control, rt::RowSource* source) {
    rt::ui::Window* window = rt::ui::find_window(handle);
    rt::ui::Control* list = window != nullptr ? window->control(control) : nullptr;
    // The pointer is handed on as it is, null included. A control that is not a list leaves the
    // call without effect.
    if (list != nullptr && list->list != nullptr)
        list->list->set_row_source(source);
}

// Reads a whole decimal number with blanks allowed around it: " 12 " gives 12 and "-5" gives -5.
// Whatever else fails gives 0, so a caller cannot tell a bad value from a real zero.
int32_t rt_property_number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Both tests are needed: the error covers text without digits and numbers beyond 32 bits,
    // while the end pointer catches leftovers. "12a" parses as 12 without an error but stops at
    // the "a", so it gives 0.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return number;
}

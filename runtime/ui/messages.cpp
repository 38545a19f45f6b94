// Message boxes, the popup menu and the mouse cursor.
#include "runtime/ui/messages.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <array>
#include <utility>

#include "runtime/ui/runtime_state.h"

namespace rt::ui {
namespace {

// The order matters: sound() takes the first button offered as the default, and real_box() adds
// the buttons in this order.
constexpr std::array<std::pair<int, QMessageBox::StandardButton>, 3> BUTTONS{{
    {BUTTON_OK, QMessageBox::Ok},
    {BUTTON_YES, QMessageBox::Yes},
    {BUTTON_NO, QMessageBox::No},
}};

QMessageBox::Icon icon_of(MessageIcon icon) {
    switch (icon) {
        case ICON_EXCLAMATION:
            return QMessageBox::Warning;
        case ICON_QUESTION:
            return QMessageBox::Question;
        case ICON_INFORMATION:
            return QMessageBox::Information;
        case ICON_NONE:
            break;
    }
    return QMessageBox::NoIcon;
}

// The buttons asked for, OK when none of the known ones is, and a default
// that is one of them.
MessageRequest sound(MessageRequest request) {
    request.buttons &= BUTTON_OK | BUTTON_YES | BUTTON_NO;
    if (request.buttons == 0)
        request.buttons = BUTTON_OK;
    // The default must be a single button among those offered. Clearing the lowest set bit leaves
    // something only when several are set: 110 & 101 gives 100. If only Yes and No are offered and
    // the default is OK, Yes replaces it.
    if ((request.default_button & request.buttons) == 0 ||
        (request.default_button & (request.default_button - 1)) != 0) {
        for (const auto& [button, standard] : BUTTONS) {
            if ((request.buttons & button) != 0) {
                request.default_button = button;
                break;
            }
        }
    }
    return request;
}

// Expects a request that has been through sound(), which ensures at least one button. Without a
// current window the box has no parent.
int real_box(const MessageRequest& request) {
    Window* parent_window = current_window();
    QWidget* parent = parent_window != nullptr ? parent_window->widget() : nullptr;
    QMessageBox box(icon_of(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, parent);
    // Otherwise Qt would guess the format, and a text with tags in it could be shown as markup.
    box.setTextFormat(Qt::PlainText);
    // Escape and the title bar's close give No where offered, else OK, else the default.
    int escape = (request.buttons & BUTTON_NO) != 0   ? BUTTON_NO
                 : (request.buttons & BUTTON_OK) != 0 ? BUTTON_OK
                                                      : request.default_button;
    for (const auto& [button, standard] : BUTTONS) {
        if ((request.buttons & button) == 0)
            continue;
        QPushButton* added = box.addButton(standard);
        if (button == request.default_button)
            box.setDefaultButton(added);
        if (button == escape)
            box.setEscapeButton(added);
    }
    // Blocks until the box is closed, while its own event loop keeps handling events.
    box.exec();
    for (const auto& [button, standard] : BUTTONS) {
        // button() gives null for a button that was not added. Without the first test, a box
        // closed with no button clicked would match such an absent button.
        if (box.button(standard) != nullptr && box.clickedButton() == box.button(standard)) {
            return button;
        }
    }
    return escape;
}

}  // namespace

int show_message(const MessageRequest& request) {
    // Done before the choice of path, so a responder sees the same buttons and default that a real
    // box would have.
    MessageRequest asked = sound(request);
    if (state().responder)
        return state().responder(asked);
    return real_box(asked);
}

}  // namespace rt::ui

// An empty function brings the real boxes back.
void rt::set_message_responder(std::function<int(const MessageRequest&)> responder) {
    rt::ui::state().responder = std::move(responder);
}

int rt_message(std::string_view text, std::string_view caption, rt::MessageIcon icon, int buttons,
               int default_button) {
    return rt::ui::show_message(
        {std::string(text), std::string(caption), icon, buttons, default_button});
}

// Returns once the message is answered; nothing here ends the process.
void rt_stop(std::string_view text) {
    rt::ui::show_message(
        {std::string(text), "Stop", rt::ICON_EXCLAMATION, rt::BUTTON_OK, rt::BUTTON_OK});
}

void rt_set_cursor(rt::Cursor cursor) {
    bool wait = cursor == rt::CURSOR_WAIT;
    // Override cursors form a stack in Qt. Ignoring a repeated request keeps at most one pushed
    // from here, so a single restore is enough and none comes without a push.
    if (wait == rt::ui::state().wait_cursor)
        return;
    rt::ui::state().wait_cursor = wait;
    if (wait) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

int rt_popup(std::string_view items) {
    // Splitting an empty text would still give one blank entry.
    if (items.empty())
        return 0;
    QMenu menu;
    QString all = QString::fromUtf8(items.data(), static_cast<qsizetype>(items.size()));
    const QStringList texts = all.split(QLatin1Char('|'));
    for (const QString& text : texts) menu.addAction(text);
    QAction* chosen = menu.exec(QCursor::pos());
    // The result counts from 1, and 0 means the menu was dismissed: choosing Close in
    // "Open|Close|Print" gives 2. Blank pieces keep their place, so B in "A||B" is 3.
    return chosen == nullptr ? 0 : static_cast<int>(menu.actions().indexOf(chosen)) + 1;
}

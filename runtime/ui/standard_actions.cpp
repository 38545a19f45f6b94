#include "runtime/ui/standard_actions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

#include "runtime/ui/document_area.h"
#include "runtime/ui/help_window.h"
#include "runtime/ui/lists/list_control.h"
#include "runtime/ui/runtime_state.h"
#include "runtime/ui/window.h"

namespace rt::ui {
namespace {

// The printer and its settings are chosen, not printed to: Qt's print dialog,
// which lists the system's printers (or offers a file when there are none),
// with its button saying so.
void print_setup(Window& window) {
    if (!state().printer)
        state().printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(state().printer.get(), window.widget());
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    for (auto* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    dialog.exec();
}

// The list control that holds a widget, if any.
ListControl* list_holding(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* list = dynamic_cast<ListControl*>(widget))
            return list;
    }
    return nullptr;
}

// The control the clipboard acts on: the one with the focus or, while the
// keyboard is in the menu bar or a menu, the one that had it last in the
// frame's active document window (or in the window itself).
QWidget* clipboard_target(const Window& window) {
    QWidget* focused = QApplication::focusWidget();
    if (focused != nullptr && qobject_cast<QMenuBar*>(focused) == nullptr &&
        qobject_cast<QMenu*>(focused) == nullptr)
        return focused;
    QWidget* holder = window.widget();
    QMdiArea* area = window.mdi_area();
    if (area != nullptr && area->activeSubWindow() != nullptr)
        holder = area->activeSubWindow()->widget();
    return holder != nullptr ? holder->focusWidget() : nullptr;
}

// Widgets that edit text have cut, copy and paste slots of their own; a list
// gives its selected row's text to copy.
void clipboard_action(const Window& window, const char* slot) {
    QWidget* focused = clipboard_target(window);
    if (focused == nullptr)
        return;
    QByteArray signature = QByteArray(slot) + "()";
    if (focused->metaObject()->indexOfSlot(signature.constData()) >= 0) {
        QMetaObject::invokeMethod(focused, slot);
        return;
    }
    ListControl* list = list_holding(focused);
    if (list != nullptr && qstrcmp(slot, "copy") == 0)
        list->copy_selected_row();
}

void arrange(Window& window, StandardAction action) {
    QMdiArea* area = window.mdi_area();
    if (area == nullptr)
        return;
    if (action == StandardAction::TILE || action == StandardAction::CASCADE)
        arrange_documents(*area, action == StandardAction::TILE);
    if (action == StandardAction::ARRANGE)
        arrange_icons(*area);
}

// The first named place that holds the help file is opened by the desktop's
// viewer for it; otherwise the guide built into the program is shown, with a
// note saying which paths were looked at and where the file can go.
void help(Window& window) {
    const std::vector<std::string>& places = state().help_files;
    QString note;
    if (!places.empty()) {
        QStringList paths;
        for (const std::string& place : places) {
            const QFileInfo info(QString::fromStdString(place));
            paths << info.absoluteFilePath();
            if (!info.isFile())
                continue;
            if (QDesktopServices::openUrl(QUrl::fromLocalFile(paths.back())))
                return;
            note = QStringLiteral(
                       "The help file %1 could not be opened: no program to show it was found.")
                       .arg(paths.back());
            break;
        }
        if (note.isEmpty()) {
            note = QStringLiteral(
                       "The program looks for its help file at %1, and there is none. If you "
                       "have that file, put it at %2 and choose Help again.")
                       .arg(paths.join(QStringLiteral(" and at ")), paths.front());
        }
        note += QStringLiteral(" Meanwhile, this is the guide built into the program.");
    }
    show_help_guide(window.widget(), note);
}

}  // namespace

void perform_standard_action(Window& window, StandardAction action) {
    switch (action) {
        case StandardAction::NONE:
            return;
        case StandardAction::PRINTSETUP:
            return print_setup(window);
        case StandardAction::EXIT:
            return window.post_close_request();
        case StandardAction::CUT:
            return clipboard_action(window, "cut");
        case StandardAction::COPY:
            return clipboard_action(window, "copy");
        case StandardAction::PASTE:
            return clipboard_action(window, "paste");
        case StandardAction::TILE:
        case StandardAction::CASCADE:
        case StandardAction::ARRANGE:
            return arrange(window, action);
        case StandardAction::HELP:
            return help(window);
    }
}

}  // namespace rt::ui

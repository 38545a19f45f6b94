/*
 * Turns a window's menu description into Qt menus and wires each choice back to that window.
 * build_menu_bar walks the entries, and connect_item ties every action to the window's event queue
 * and to perform_standard_action. The rest runs later, on signals: list_document_windows rebuilds
 * the tail of a window-list menu just before it shows, and leave_bar_after gives up the bar's
 * focus after a menu hides. The handlers keep a plain reference to the window, so it must outlive
 * the actions.
 */
#include "runtime/ui/menus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "runtime/ui/document_area.h"
#include "runtime/ui/standard_actions.h"
#include "runtime/ui/window.h"

namespace rt::ui {
namespace {

void connect_item(Window& window, QAction* action, const MenuItem& item) {
    action->setStatusTip(QString::fromStdString(item.tip));
    int id = item.id;
    StandardAction standard = item.action;
    // The event is queued before the standard action runs, so it is already waiting while an
    // action such as print set-up holds its dialog open.
    QObject::connect(action, &QAction::triggered, action, [&window, id, standard] {
        window.post(RuntimeEvent{EVENT_ACCEPTED, 0, id});
        perform_standard_action(window, standard);
    });
}

// Below the menu's own items: a separator and one entry per document window
// of the frame, the active one checked.
void list_document_windows(QMdiArea* area, QMenu* menu, int own_items) {
    // This list is a copy, so removing actions from the menu does not shift the indexes. With 3
    // own items and 2 documents, the last opening left a separator at 3 and entries at 4 and 5,
    // and all three go.
    QList<QAction*> actions = menu->actions();
    for (qsizetype i = own_items; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    if (area == nullptr)
        return;
    QList<QMdiSubWindow*> documents = area->subWindowList();
    if (documents.isEmpty())
        return;
    menu->addSeparator();
    for (qsizetype i = 0; i < documents.size(); ++i) {
        QMdiSubWindow* document = documents[i];
        // The title is filled in last, so a "%1" inside it stays as it is. The first document,
        // titled Jobs, gives "&1 Jobs", with 1 as its access key.
        QAction* entry =
            menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(document->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(document == area->activeSubWindow());
        QObject::connect(entry, &QAction::triggered, area,
                         [area, document] { activate_document(*area, *document); });
    }
}

// Once a menu of the bar has closed and no other opened in its place, the
// keyboard leaves the bar for the control it came from (the bar's own way
// out is Esc), so that the window's keys reach that control again.
void leave_bar_after(QMenu* menu, QMenuBar* bar) {
    QObject::connect(menu, &QMenu::aboutToHide, bar, [bar] {
        QTimer::singleShot(0, bar, [bar] {
            if (QApplication::activePopupWidget() != nullptr || !bar->hasFocus())
                return;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &escape);
        });
    });
}

}  // namespace

std::vector<QAction*> build_menu_bar(Window& window, QMainWindow& widget,
                                     const std::vector<MenuEntry>& menus) {
    std::vector<QAction*> program_items;
    // Leaves before menuBar(), which would create a bar on a window that has none.
    if (menus.empty())
        return program_items;
    QMenuBar* bar = widget.menuBar();
    auto add_item = [&](QAction* action, const MenuItem& item) {
        connect_item(window, action, item);
        if (item.action == StandardAction::NONE)
            program_items.push_back(action);
    };
    for (const MenuEntry& entry : menus) {
        QString text = QString::fromStdString(entry.item.text);
        if (!entry.menu) {
            add_item(bar->addAction(text), entry.item);
            continue;
        }
        QMenu* menu = bar->addMenu(text);
        leave_bar_after(menu, bar);
        menu->menuAction()->setStatusTip(QString::fromStdString(entry.item.tip));
        for (const MenuItem& item : entry.items) {
            if (item.separator) {
                menu->addSeparator();
            } else {
                add_item(menu->addAction(QString::fromStdString(item.text)), item);
            }
        }
        if (entry.window_list) {
            // Counted once all fixed items are in, separators included. Anything appended to this
            // menu later would sit past the count and be removed at the next opening.
            int own_items = static_cast<int>(menu->actions().size());
            QMdiArea* area = window.mdi_area();
            QObject::connect(menu, &QMenu::aboutToShow, menu, [area, menu, own_items] {
                list_document_windows(area, menu, own_items);
            });
        }
    }
    return program_items;
}

}  // namespace rt::ui

#include "runtime/ui/menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "runtime/ui/runtime_state.h"
#include "runtime/ui/standard_actions.h"
#include "runtime/ui/window.h"

namespace rt::ui {
namespace {

void connect_item(Window& window, QAction* action, const MenuItem& item) {
    action->setStatusTip(QString::fromStdString(item.tip));
    int id = item.id;
    StandardAction standard = item.action;
    QObject::connect(action, &QAction::triggered, action, [&window, id, standard] {
        window.post(RuntimeEvent{EVENT_ACCEPTED, 0, id});
        perform_standard_action(window, standard);
    });
}

// Below the menu's own items: a separator and one entry per document window
// of the frame, the active one checked.
void list_document_windows(QMenu* menu, int own_items) {
    QList<QAction*> actions = menu->actions();
    for (qsizetype i = own_items; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    Window* frame = open_frame();
    if (frame == nullptr || frame->mdi_area() == nullptr)
        return;
    QMdiArea* area = frame->mdi_area();
    QList<QMdiSubWindow*> documents = area->subWindowList();
    if (documents.isEmpty())
        return;
    menu->addSeparator();
    for (qsizetype i = 0; i < documents.size(); ++i) {
        QMdiSubWindow* document = documents[i];
        QAction* entry =
            menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(document->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(document == area->activeSubWindow());
        QObject::connect(entry, &QAction::triggered, area,
                         [area, document] { area->setActiveSubWindow(document); });
    }
}

}  // namespace

void build_menu_bar(Window& window, QMainWindow& widget, const std::vector<MenuEntry>& menus) {
    if (menus.empty())
        return;
    QMenuBar* bar = widget.menuBar();
    for (const MenuEntry& entry : menus) {
        QString text = QString::fromStdString(entry.item.text);
        if (!entry.menu) {
            connect_item(window, bar->addAction(text), entry.item);
            continue;
        }
        QMenu* menu = bar->addMenu(text);
        menu->menuAction()->setStatusTip(QString::fromStdString(entry.item.tip));
        for (const MenuItem& item : entry.items) {
            if (item.separator) {
                menu->addSeparator();
            } else {
                connect_item(window, menu->addAction(QString::fromStdString(item.text)), item);
            }
        }
        if (entry.window_list) {
            int own_items = static_cast<int>(menu->actions().size());
            QObject::connect(menu, &QMenu::aboutToShow, menu,
                             [menu, own_items] { list_document_windows(menu, own_items); });
        }
    }
}

}  // namespace rt::ui

/*
 * Builds the frame's QMdiArea and moves widgets into and out of its sub-windows. add_document
 * wraps a widget, connects its activation callback, then sizes, places, shows and activates the
 * sub-window in that order, because the placing works from the final size. remove_document undoes
 * this and hands the widget back alive. The functions keep no state of their own; what they need
 * is read from the area and its sub-windows at the time of the call.
 */
#include "runtime/ui/document_area.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <initializer_list>

namespace rt::ui {
namespace {

constexpr Qt::WindowFlags DOCUMENT_FLAGS = Qt::SubWindow | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                           Qt::WindowCloseButtonHint;

// A key of the frame that acts on its document area, wherever in the frame
// the focus is.
void add_key(QMainWindow& frame, std::initializer_list<QKeySequence> keys,
             const std::function<void()>& act) {
    auto* action = new QAction(&frame);
    action->setShortcuts(QList<QKeySequence>(keys));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, &frame, act);
    frame.addAction(action);
}

}  // namespace

QMdiArea* make_document_area(QMainWindow& frame) {
    auto* area = new QMdiArea(&frame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setAccessibleName(QStringLiteral("Document windows"));
    add_key(frame, {QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)},
            [area] { area->activateNextSubWindow(); });
    // Qt reports Tab pressed together with Shift as Key_Backtab, so the backward shortcut is
    // written with that key.
    add_key(frame,
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
            [area] { area->activatePreviousSubWindow(); });
    return area;
}

QMdiSubWindow* add_document(QMdiArea& area, QWidget& widget, const std::optional<QPoint>& position,
                            const std::function<void(bool active)>& activation) {
    auto* document = new QMdiSubWindow(nullptr, DOCUMENT_FLAGS);
    // The sub-window goes with its window's close, never on its own.
    document->setAttribute(Qt::WA_DeleteOnClose, false);
    // The sub-window becomes the widget's parent here and would delete it along with itself, which
    // is why remove_document takes the widget out before the delete.
    document->setWidget(&widget);
    if (!widget.testAttribute(Qt::WA_SetWindowIcon))
        document->setWindowIcon(area.window()->windowIcon());
    // The signal also fires on minimise and restore, so the callback can hear the same value twice
    // in a row.
    QObject::connect(document, &QMdiSubWindow::windowStateChanged, document,
                     [activation](Qt::WindowStates, Qt::WindowStates now) {
                         activation(now.testFlag(Qt::WindowActive));
                     });
    area.addSubWindow(document);
    document->adjustSize();
    // The top left corner is held inside the visible part. In a viewport of 400 by 300, right() is
    // 399 and bottom() is 299, so x stays within 0 to 359 and y within 0 to 279: a position of
    // (500, -10) becomes (359, 0). The inner max keeps the upper bound from falling below 0 in a
    // tiny area, which std::clamp does not allow.
    const QRect visible = area.viewport()->rect();
    QRect placed(QPoint(), document->size());
    if (position) {
        placed.moveTopLeft(*position);
    } else {
        placed.moveCenter(visible.center());
    }
    // A window larger than the area starts at its top left, title bar showing;
    // the area's scroll bars reach the rest.
    placed.moveTopLeft(QPoint(std::clamp(placed.x(), 0, std::max(0, visible.right() - 40)),
                              std::clamp(placed.y(), 0, std::max(0, visible.bottom() - 20))));
    document->move(placed.topLeft());
    document->show();
    area.setActiveSubWindow(document);
    return document;
}

void remove_document(QMdiSubWindow& document, QWidget& widget) {
    QMdiArea* area = document.mdiArea();
    document.setWidget(nullptr);
    widget.hide();
    widget.setParent(nullptr, Qt::Window);
    if (area != nullptr)
        area->removeSubWindow(&document);
    delete &document;
}

QSize document_margins() {
    // Measured in an area: a sub-window outside one is a window of its own,
    // whose frame and title bar the window system draws.
    QMdiArea area;
    auto* inside = new QWidget;
    const QSize size(200, 100);
    // With the content's size fixed, what the sub-window has beyond it is the margin: 208 by 130
    // would give 8 by 30. The local area deletes both on return.
    inside->setFixedSize(size);
    QMdiSubWindow* document = area.addSubWindow(inside, DOCUMENT_FLAGS);
    document->adjustSize();
    return document->size() - size;
}

void arrange_icons(QMdiArea& area) {
    int x = 0;
    for (QMdiSubWindow* document : area.subWindowList()) {
        if (!document->isMinimized())
            continue;
        QSize size = document->size();
        // Each icon starts where the widths before it end: three of 160 pixels stand at 0, 160 and
        // 320.
        document->move(x, area.viewport()->height() - size.height());
        x += size.width();
    }
}

void activate_document(QMdiArea& area, QMdiSubWindow& document) {
    if (document.isMinimized())
        document.showNormal();
    area.setActiveSubWindow(&document);
}

}  // namespace rt::ui

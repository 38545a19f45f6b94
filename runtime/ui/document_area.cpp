#include "runtime/ui/document_area.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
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

// Scrolls the area by as much as makes `widget`, when it is in one of the
// area's document windows, wholly visible (its top left first when it is
// larger than the visible part).
void scroll_to(QMdiArea& area, QWidget* widget) {
    QWidget* viewport = area.viewport();
    if (widget == nullptr || !viewport->isAncestorOf(widget))
        return;
    const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    const QRect visible = viewport->rect();
    const auto shift = [](int first, int last, int visible_first, int visible_last) {
        if (last > visible_last)
            return std::min(last - visible_last, first - visible_first);
        return first < visible_first ? first - visible_first : 0;
    };
    const int dx = shift(place.left(), place.right(), visible.left(), visible.right());
    const int dy = shift(place.top(), place.bottom(), visible.top(), visible.bottom());
    if (dx != 0)
        area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->value() + dx);
    if (dy != 0)
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + dy);
}

// The keyboard reaches every control of a document window: a control that
// Tab, Shift+Tab or a mnemonic gives the focus to is scrolled into the
// area's visible part (a click or the program's own focus leaves the area
// where the user put it).
class KeyboardFocusScroller : public QObject {
  public:
    explicit KeyboardFocusScroller(QMdiArea& area) : QObject(&area), area_(area) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            scroll_to(area_, static_cast<QWidget*>(watched));
        return false;
    }

  private:
    QMdiArea& area_;
};

}  // namespace

QMdiArea* make_document_area(QMainWindow& frame) {
    auto* area = new QMdiArea(&frame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setAccessibleName(QStringLiteral("Document windows"));
    add_key(frame, {QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)},
            [area] { area->activateNextSubWindow(); });
    add_key(frame,
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
            [area] { area->activatePreviousSubWindow(); });
    // The sub-window's own Close takes the platform's close keys (Ctrl+W on
    // X); Ctrl+F4 is added where the platform's keys lack it, since two
    // shortcuts on one key would cancel each other.
    const QKeySequence close_key(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(close_key)) {
        add_key(frame, {close_key}, [area] {
            if (QMdiSubWindow* document = area->activeSubWindow())
                document->close();
        });
    }
    qApp->installEventFilter(new KeyboardFocusScroller(*area));
    add_key(frame, {QKeySequence(Qt::ALT | Qt::Key_Minus)}, [area] {
        if (QMdiSubWindow* document = area->activeSubWindow())
            document->showSystemMenu();
    });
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
    const QWidget* focused = QApplication::focusWidget();
    const bool had_focus =
        focused == nullptr || focused == &document || document.isAncestorOf(focused);
    document.setWidget(nullptr);
    widget.hide();
    widget.setParent(nullptr, Qt::Window);
    if (area != nullptr)
        area->removeSubWindow(&document);
    delete &document;
    if (area == nullptr || !had_focus)
        return;
    // The keyboard goes to a named place a reader can tell: the next
    // document window, or else the area itself.
    const QList<QMdiSubWindow*> others = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (!others.isEmpty()) {
        activate_document(*area, *others.back());
    } else {
        area->setFocus(Qt::OtherFocusReason);
    }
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

void arrange_documents(QMdiArea& area, bool tile) {
    if (tile) {
        area.tileSubWindows();
    } else {
        area.cascadeSubWindows();
    }
    // Tiling and cascading stretch the sub-windows; a widget of a fixed size
    // keeps it, so its sub-window goes back to fit it, leaving no empty band.
    for (QMdiSubWindow* document : area.subWindowList()) {
        const QWidget* widget = document->widget();
        if (!document->isMinimized() && widget != nullptr &&
            widget->minimumSize() == widget->maximumSize())
            document->adjustSize();
    }
}

void activate_document(QMdiArea& area, QMdiSubWindow& document) {
    if (document.isMinimized())
        document.showNormal();
    area.setActiveSubWindow(&document);
}

}  // namespace rt::ui

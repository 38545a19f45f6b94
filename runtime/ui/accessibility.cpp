/*
 * Supplies Qt's accessibility layer with interfaces for objects of the runtime. Qt calls the
 * registered factory, make_interface, with an object; it tests the object's type and wraps it, or
 * gives null so that Qt looks elsewhere. An action needs one more step: owner_of finds the menu or
 * bar showing it, since the item's place, visibility and highlight can only be asked of that
 * widget. The item interface stores nothing but those two pointers and works out each answer from
 * the live objects when asked.
 */
#include "runtime/ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include "runtime/ui/line_widget.h"
#include "runtime/ui/window_widget.h"

namespace rt::ui {
namespace {

// A menu item or menu-bar entry: the action in the menu or bar that shows it.
class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuItemInterface(QAction* action, QWidget* owner) : action_(action), owner_(owner) {}

    // Both pointers turn null by themselves when their objects are destroyed. Methods such as
    // state and rect use them untested, so a caller has to ask this first.
    bool isValid() const override { return action_ != nullptr && owner_ != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        return owner_ != nullptr ? owner_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    // The tree alternates between items and menus: an item's only child is the submenu it opens,
    // and that menu's items lie one level further down.
    QAccessibleInterface* child(int index) const override {
        return index == 0 && action_->menu() != nullptr
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_->menu() != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && action_->menu() != nullptr && child->object() == action_->menu()
                   ? 0
                   : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name:
                return plain_text();
            case QAccessible::Description:
                return action_->statusTip();
            case QAccessible::Accelerator:
                return mnemonic();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QRect area;
        if (auto* menu = qobject_cast<QMenu*>(owner_))
            area = menu->actionGeometry(action_);
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_))
            area = bar->actionGeometry(action_);
        // actionGeometry is relative to the owner while readers expect screen coordinates. An item
        // at (4, 30) in a menu whose corner is at (100, 200) is reported at (104, 230).
        return area.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !owner_->isVisible() || !action_->isVisible();
        QAction* active = nullptr;
        if (auto* menu = qobject_cast<QMenu*>(owner_))
            active = menu->activeAction();
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_))
            active = bar->activeAction();
        // Focus here means the highlighted entry of the menu or bar, not keyboard focus of a
        // widget.
        state.focused = active == action_;
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        state.hasPopup = action_->menu() != nullptr;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the conversion to void*: the action interface is a second base
        // class, so its address differs from that of the object's first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (action_->isSeparator())
            return {};
        // An item offers exactly one action, and doAction tests for the same names.
        return {action_->menu() != nullptr ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (!action_->isEnabled())
            return;
        if (name == showMenuAction() && action_->menu() != nullptr) {
            // A bar opens the menu of its active entry itself; inside a menu the submenu is popped
            // up at the item's top right corner.
            if (auto* bar = qobject_cast<QMenuBar*>(owner_))
                bar->setActiveAction(action_);
            else
                action_->menu()->popup(rect().topRight());
        } else if (name == pressAction()) {
            // trigger() runs the connected handlers before it returns, so the menu is hidden first
            // and does not stay open over whatever they show.
            if (auto* menu = qobject_cast<QMenu*>(owner_))
                menu->hide();
            action_->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // The text without its mnemonic marks ("P&rint Setup..." reads "Print Setup...").
    QString plain_text() const {
        QString text = action_->text();
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Skips the mark and keeps the character after it, so "Save && E&xit" gives "Save &
            // Exit". A "&" at the very end marks nothing and is kept.
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            plain += text[i];
        }
        return plain;
    }
    QString mnemonic() const {
        const QString text = action_->text();
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == QLatin1Char('&')) {
                // "P&rint" gives "Alt+R". A doubled "&&" stands for a literal ampersand, so both
                // characters are stepped over and the search goes on.
                if (text[i + 1] != QLatin1Char('&'))
                    return QStringLiteral("Alt+") + text[i + 1].toUpper();
                ++i;
            }
        }
        return {};
    }

    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};

// A runtime window's widget: a window while it is one of its own; inside a
// document window, whose sub-window is the frame named by its title, the
// client area of that frame, so that readers meet one frame, not two.
class WindowWidgetInterface : public QAccessibleWidget {
  public:
    explicit WindowWidgetInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Window) {}
    QAccessible::Role role() const override {
        // Decided at each call, because a widget can become or cease to be a top-level window
        // after this interface was made.
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

// The menu or menu bar that shows an action; null when none does.
QWidget* owner_of(QAction* action) {
    // An action may also be attached to other widgets, which are passed over. If several menus
    // show it, the first in the list is taken.
    for (QObject* object : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(object) != nullptr || qobject_cast<QMenuBar*>(object) != nullptr)
            return static_cast<QWidget*>(object);
    }
    return nullptr;
}

QAccessibleInterface* make_interface(const QString&, QObject* object) {
    if (auto* line = dynamic_cast<LineWidget*>(object))
        return new QAccessibleWidget(line, QAccessible::Separator);
    if (auto* window = dynamic_cast<WindowWidget*>(object))
        return new WindowWidgetInterface(window);
    if (auto* action = qobject_cast<QAction*>(object)) {
        QWidget* owner = owner_of(action);
        if (owner != nullptr)
            return new MenuItemInterface(action, owner);
    }
    // Null also covers an action that no menu or bar shows.
    return nullptr;
}

}  // namespace

void install_accessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(make_interface);
}

}  // namespace rt::ui

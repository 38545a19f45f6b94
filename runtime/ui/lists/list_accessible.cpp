/*
 * Gives screen readers a tree or table of cells for a list view, and tells them when its focus,
 * rows or branches change. A factory hands Qt one interface per list view; that interface makes
 * heading and row cells on request and keeps their ids in a hash. Cells store only their view, row
 * and column, and read text, state and place from the view at each call. They hold only while row
 * numbers stand still, so a row change, seen through a model change event or the view's generation
 * number, discards them. The tell functions do nothing unless accessibility is active. Expanding
 * or collapsing from a reader is passed to the view as a request.
 */
#include "runtime/ui/lists/list_accessible.h"

#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QHeaderView>
#include <QWindow>
#include <cstdlib>

#include "runtime/ui/event_codes.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/list_view.h"

namespace rt::ui {

namespace {

// These names are both what actionNames() offers and what doAction() and keyBindingsForAction()
// compare with, so all three must use the same constants.
const QString EXPAND = QStringLiteral("Expand");
const QString COLLAPSE = QStringLiteral("Collapse");

// A hidden header adds no children, which moves every row cell's child number down. isHidden() is
// true only for a header hidden on purpose, so headings also count while the window is not yet
// shown.
int heading_count(const RowsView& view) {
    return view.header()->isHidden() ? 0 : view.header()->count();
}

int column_count(const RowsView& view) {
    return view.model() != nullptr ? view.model()->columnCount() : 0;
}

int row_count(const RowsView& view) {
    return view.model() != nullptr ? view.model()->rowCount() : 0;
}

// The number of the child that stands for a cell of the view.
int accessible_child(const RowsView& view, int row, int column) {
    // Headings take the first numbers, then cells follow row by row. With 3 headings and 3
    // columns, row 2, column 1 is child 3 + 2 * 3 + 1 = 10. ListAccessible::child() does the
    // reverse, so the two must change together.
    return heading_count(view) + row * column_count(view) + column;
}

// What every cell of a list shares: it has no children and no object of its
// own, and lives in its list at its row (-1 for a heading) and column.
class ListCell : public QAccessibleInterface {
  public:
    ListCell(ListView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    const ListView* list() const { return view_; }
    int row() const { return row_; }
    int column() const { return column_; }

    // With no QObject behind it, a cell is known to Qt only by the id it gets when registered in
    // made().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

  protected:
    // Becomes null when the view is destroyed, which isValid() in both kinds of cell tests before
    // anything else.
    QPointer<ListView> view_;
    // Fixed for the cell's life: a cell never follows its row to a new number, it is discarded and
    // made again.
    const int row_, column_;
};

// A column heading.
class HeadingCell : public ListCell {
  public:
    // Row -1 marks a heading; indexOfChild() tells headings from row cells by that sign.
    HeadingCell(ListView* view, int column) : ListCell(view, -1, column) {}

    bool isValid() const override { return view_ != nullptr && column_ < column_count(*view_); }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return view_->model()
            ->headerData(column_, Qt::Horizontal, Qt::AccessibleTextRole)
            .toString();
    }
    QRect rect() const override {
        QHeaderView* header = view_->header();
        // The section's position already allows for sideways scrolling. Only the corner is mapped
        // to the screen, as the size is the same in both coordinate systems.
        const QRect r(header->sectionViewportPosition(column_), 0, header->sectionSize(column_),
                      header->height());
        return QRect(header->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override { return {}; }
};

// One cell of a row.
class RowCell : public ListCell,
                public QAccessibleTableCellInterface,
                public QAccessibleActionInterface {
  public:
    RowCell(ListView* view, int row, int column) : ListCell(view, row, column) {}

    bool isValid() const override {
        // The bounds are compared with the model as it is now, and a view without a model counts
        // as 0 rows and 0 columns, so its cells are invalid.
        return view_ != nullptr && row_ < row_count(*view_) && column_ < column_count(*view_);
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return index().data(Qt::AccessibleTextRole).toString();
        // The level's sign only marks a closed branch, so the depth is its absolute value plus
        // one: levels 2 and -2 both read "level 3". A model that gives no level leaves the
        // description empty.
        if (t == QAccessible::Description && level().isValid())
            return QStringLiteral("level %1").arg(std::abs(level().toInt()) + 1);
        return {};
    }
    QRect rect() const override {
        const QRect r = view_->visualRect(index());
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return view_->is_tree() ? QAccessible::TreeItem : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        // Only the row is compared, so each cell of the current row reports focus, while
        // focusChild() names the one in the current column.
        s.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
        const QRect r = view_->visualRect(index());
        // visualRect() is in viewport coordinates, so a cell scrolled fully out of view does not
        // meet the viewport's rectangle; one partly in view still counts as on screen.
        s.offscreen = !view_->viewport()->rect().intersects(r);
        s.invisible = s.offscreen;
        switch (box()) {
            case ExpandBox::CLOSED:
                s.expandable = true;
                s.collapsed = true;
                break;
            case ExpandBox::OPEN:
                s.expandable = true;
                s.expanded = true;
                break;
            case ExpandBox::NONE:
                break;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the exact base is needed: the result travels as void*, and with several base
        // classes each base may lie at a different address inside the object.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleInterface* list = parent();
        // Heading n is child n of the list only while the header is shown. With a hidden header,
        // child(column_) would be a cell of row 0 instead.
        if (list == nullptr || view_->header()->isHidden())
            return {};
        return {list->child(column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    bool isSelected() const override {
        // isValid() comes first because index() goes through the model.
        return isValid() && view_->selectionModel() != nullptr &&
               view_->selectionModel()->isSelected(index());
    }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override {
        if (!isValid())
            return {};
        switch (box()) {
            case ExpandBox::CLOSED:
                return {EXPAND};
            case ExpandBox::OPEN:
                return {COLLAPSE};
            case ExpandBox::NONE:
                break;
        }
        return {};
    }
    void doAction(const QString& name) override {
        // The name is checked against what the row offers at this moment, so "Expand" on a row
        // that is already open does nothing. Rows count from 0 here and from 1 in ask_branch(),
        // hence the + 1; KEY_NONE says that no key was pressed.
        if (actionNames().contains(name))
            view_->ask_branch(row_ + 1, name == EXPAND, KEY_NONE);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == EXPAND)
            return {QStringLiteral("Ctrl+Right")};
        if (name == COLLAPSE)
            return {QStringLiteral("Ctrl+Left")};
        return {};
    }

  private:
    // Needs a live view with a model, so callers reach it after isValid() where the cell may be
    // out of date.
    QModelIndex index() const { return view_->model()->index(row_, column_); }
    QVariant level() const { return index().data(LEVEL_ROLE); }
    ExpandBox box() const {
        // An invalid value means the model has no box to report for this cell, which is treated as
        // NONE, so no expand state or action is offered.
        const QVariant kind = index().data(EXPAND_BOX_ROLE);
        return kind.isValid() ? static_cast<ExpandBox>(kind.toInt()) : ExpandBox::NONE;
    }
};

// The list itself as readers see it: child() and indexOfChild() serve numbered access, cellAt()
// serves access by row and column, and all lookups of cells end in made(), so the same cell object
// comes back whichever way it is asked for.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit ListAccessible(ListView* view)
        : QAccessibleWidget(view, view->is_tree() ? QAccessible::Tree : QAccessible::Table) {}
    // Qt's registry holds the cells, not this object, so they must be deleted here or they would
    // outlive their list. forget_cells() does not touch the view, which may already be going away.
    ~ListAccessible() override { forget_cells(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override {
        return heading_count(*view()) + row_count(*view()) * column_count(*view());
    }
    QAccessibleInterface* child(int index) const override {
        const int headings = heading_count(*view());
        const int columns = column_count(*view());
        // Zero columns are refused before the division and remainder below.
        if (index < 0 || index >= childCount() || columns == 0)
            return nullptr;
        if (index < headings)
            return made(-1, index);
        // With 3 headings and 3 columns, child 10 gives 7 / 3 = row 2 and 7 % 3 = column 1.
        return made((index - headings) / columns, (index - headings) % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A cell is alive only while it is among the cells made (they are
        // deleted when given up), so its own place is its number.
        const auto* cell = dynamic_cast<const ListCell*>(child);
        // A null child, an interface that is not a list cell and a cell of another list all end
        // here.
        if (cell == nullptr || cell->list() != view())
            return -1;
        return cell->row() < 0 ? cell->column()
                               : accessible_child(*view(), cell->row(), cell->column());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // indexAt() expects viewport coordinates, while readers give screen ones.
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(point);
        return index.isValid() ? made(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return made(current.row(), current.column());
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Row -1 is refused here although made() accepts it, so table access never returns a
        // heading.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return made(row, column);
    }
    int columnCount() const override { return column_count(*view()); }
    int rowCount() const override { return row_count(*view()); }
    // Selection is counted in whole rows, so each selected row adds one cell per column, in step
    // with selectedCells().
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    QString columnDescription(int column) const override {
        return view()
            ->model()
            ->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole)
            .toString();
    }
    QString rowDescription(int) const override { return {}; }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column) cells.append(made(row, column));
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (view()->selectionModel() == nullptr)
            return rows;
        // Qt's selectedRows() gives one index per row whose columns are all selected, so no row is
        // listed twice.
        for (const QModelIndex& index : view()->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return view()->selectionModel() != nullptr &&
               view()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // Changed data leaves row numbers alone and cells read their text afresh, so they may
        // stay. Other changes can put a different entry under the same number.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forget_cells();
    }

  private:
    ListView* view() const { return static_cast<ListView*>(widget()); }
    // The cell of (row, column), row -1 for a heading, made once.
    QAccessibleInterface* made(int row, int column) const {
        // Catches row changes that modelChange() was not told of, such as those made while
        // accessibility was inactive, when tell_rows() returns early. It must run before the
        // lookup, or a cell from before the change could be returned.
        if (generation_ != view()->generation()) {
            forget_cells();
            generation_ = view()->generation();
        }
        // The row fills the upper 32 bits and the column the lower: row 2, column 1 gives 2 * 2^32
        // + 1. The unsigned cast keeps the column from spilling into the row's half, and headings,
        // with row -1, get keys of their own.
        const qint64 key = (static_cast<qint64>(row) << 32) | static_cast<quint32>(column);
        auto found = cells_.constFind(key);
        if (found != cells_.cend())
            return QAccessible::accessibleInterface(found.value());
        QAccessibleInterface* cell =
            row < 0 ? static_cast<QAccessibleInterface*>(new HeadingCell(view(), column))
                    : new RowCell(view(), row, column);
        // Registering hands the cell to Qt, which deletes it through its id. The hash therefore
        // keeps ids, not pointers.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // Const because made() calls it from const lookups; the hash is mutable for the same reason.
    // Pointers to these cells are dead afterwards.
    void forget_cells() const {
        for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // The cells made since the rows last changed in number.
    mutable QHash<qint64, QAccessible::Id> cells_;
    mutable unsigned generation_ = 0;
};

QAccessibleInterface* list_factory(const QString& key, QObject* object) {
    // Qt offers an object's class name and then those of its base classes in turn, so one view can
    // be asked about several times; only this name is answered. The cast below leaves item views
    // that are not a ListView to other factories.
    if (key != QLatin1String("QAbstractItemView"))
        return nullptr;
    auto* view = dynamic_cast<ListView*>(object);
    return view != nullptr ? new ListAccessible(view) : nullptr;
}

// The object path and reference that Qt's AT-SPI bridge gives an interface.
QString atspi_path(QAccessibleInterface* iface) {
    // The cell must already be registered under the id that readers know, which holds for cells
    // from made().
    return QStringLiteral("/org/a11y/atspi/accessible/") +
           QString::number(QAccessible::uniqueId(iface));
}

QDBusArgument atspi_reference(const QDBusConnection& bus, const QString& path) {
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return reference;
}

// Qt's AT-SPI bridge passes on state changes of checked, active, enabled and
// focused only, so a branch's expanded state goes to readers here: on the
// bridge's own connection ("a11y"), as the bridge sends its state changes.
void send_expanded_over_atspi(QAccessibleInterface* cell, bool open) {
    // This looks up an existing connection by name and opens none. Without the bridge's connection
    // it is not connected, and the signal is dropped.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    const QString path = atspi_path(cell);
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    // The arguments are the state's name, its new value (1 open, 0 closed), an unused 0, the
    // cell's reference wrapped as a variant, and the reference of the accessible root.
    signal << QStringLiteral("expanded") << (open ? 1 : 0) << 0
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(atspi_reference(bus, path))))
           << QVariant::fromValue(
                  atspi_reference(bus, QStringLiteral("/org/a11y/atspi/accessible/root")));
    bus.send(signal);
}

// Goes through the list's table interface, so the cell is made if needed and is registered. Null
// when the list has no table interface or the place is out of range.
QAccessibleInterface* live_cell(ListView& view, int row, int column) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    if (list == nullptr || list->tableInterface() == nullptr)
        return nullptr;
    return list->tableInterface()->cellAt(row, column);
}

}  // namespace

void tell_cell_focus(ListView& view, int row, int column) {
    // Checked first so that no interfaces or cells are made when nothing listens.
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface* cell = live_cell(view, row, column)) {
        // The event is built from the interface, as a cell has no QObject to name.
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void tell_branch_state(ListView& view, int row, bool open) {
    if (!QAccessible::isActive())
        return;
    // Column 0 stands for the whole row, so a branch change is announced once and not for each
    // column.
    QAccessibleInterface* cell = live_cell(view, row, 0);
    if (cell == nullptr)
        return;
    QAccessible::State changed;
    // These flags say which states changed, not their new values; both are set whether the branch
    // opened or closed. A receiver reads the values from the cell's state(), so the model should
    // already show the new state.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
    send_expanded_over_atspi(cell, open);
}

void install_list_accessibility() {
    // A static local is initialised once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(list_factory);
        return true;
    }();
    (void)installed;
}

void tell_rows(RowsView& view, QAccessibleTableModelChangeEvent::ModelChangeType change, int first,
               int last) {
    if (!QAccessible::isActive())
        return;
    // Besides informing readers, Qt passes this event to the list's modelChange(), which discards
    // the cells unless only data changed.
    QAccessibleTableModelChangeEvent event(&view, change);
    event.setFirstRow(first);
    event.setLastRow(last);
    QAccessible::updateAccessibility(&event);
}

}  // namespace rt::ui

#include "runtime/ui/lists/list_control.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <cmath>

#include "runtime/ui/lists/icon_list.h"
#include "runtime/ui/lists/list_model.h"
#include "runtime/ui/lists/list_state.h"
#include "runtime/ui/lists/list_view.h"
#include "runtime/ui/lists/page_scroll_bar.h"
#include "runtime/ui/lists/row_delegate.h"

namespace rt::ui {

namespace {

bool has_icons(const ListFormat& format) {
    for (const ListColumn& c : format.columns)
        if (c.icon_field >= 0)
            return true;
    return false;
}

}  // namespace

struct ListControl::Impl {
    explicit Impl(ListOptions o)
        : options(std::move(o)),
          model(options.format, icons),
          delegate(has_icons(options.format)) {}

    // Column widths come from the format, in dialog units.
    void apply_widths() {
        for (std::size_t i = 0; i < options.format.columns.size(); ++i) {
            int px = static_cast<int>(
                std::lround(options.format.columns[i].width * options.dialog_unit_x));
            view->header()->resizeSection(static_cast<int>(i), px);
        }
    }

    // After a reset the list keeps its selected row number: the row is
    // selected again once the refilled queue has that many entries.
    void reselect_after_insert() {
        if (reselect_row > 0 && view->selected_row() == 0 && reselect_row <= model.rowCount()) {
            view->select_row(reselect_row);
            reselect_row = 0;
        }
    }

    // Removing the selected entry leaves Qt's current row on its neighbour
    // without selecting it; the list shows that row selected.
    void keep_current_selected() {
        QModelIndex current = view->currentIndex();
        if (current.isValid() && !view->selectionModel()->isSelected(current))
            view->select_row(current.row() + 1);
    }

    ListOptions options;
    ListState state;
    IconList icons;
    QueueModel model;
    RowDelegate delegate;
    ListView* view = nullptr;
    PageScrollBar* bar = nullptr;
    int reselect_row = 0;
};

ListControl::ListControl(ListOptions options, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(std::move(options))) {
    Impl& d = *impl_;
    d.state.paged = d.options.paged;
    d.state.tree = d.options.format.tree();
    for (int key : d.options.alert_keys) d.state.add_alert_key(key);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d.view = new ListView(d.state, this);
    d.view->setModel(&d.model);
    d.view->setItemDelegate(&d.delegate);
    d.view->setIconSize(QSize(RowDelegate::ICON_SIZE, RowDelegate::ICON_SIZE));
    d.view->header()->setVisible(d.options.format.headings());
    d.apply_widths();
    layout->addWidget(d.view);
    if (d.options.paged) {
        d.bar = new PageScrollBar(d.state, this);
        layout->addWidget(d.bar);
    }
    setFocusProxy(d.view);
    // Ctrl+C copies the selected row, a paged list's as a tree's, instead
    // of the view's own copy of the current cell with its padding.
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] { copy_selected_row(); });
    addAction(copy);

    Impl* p = impl_.get();
    connect(&d.model, &QAbstractItemModel::modelAboutToBeReset, this, [p] {
        if (p->view->selected_row() > 0)
            p->reselect_row = p->view->selected_row();
    });
    connect(&d.model, &QAbstractItemModel::rowsInserted, this, [p] { p->reselect_after_insert(); });
    connect(&d.model, &QAbstractItemModel::rowsRemoved, this, [p] { p->keep_current_selected(); });
}

ListControl::~ListControl() {
    // The view and the bar refer to the model, delegate and state in impl_,
    // which go before the widget's children would: delete them first.
    delete impl_->view;
    delete impl_->bar;
}

void ListControl::bind(QueueBase* queue) {
    impl_->model.bind(queue);
}

void ListControl::set_event_sink(EventSink sink) {
    impl_->state.sink = std::move(sink);
}

int ListControl::selected_row() const {
    impl_->model.flush();
    return impl_->view->selected_row();
}

void ListControl::copy_selected_row() const {
    const int row = selected_row();
    if (row == 0)
        return;
    const QueueModel& model = impl_->model;
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row - 1, column).data(Qt::AccessibleTextRole).toString().simplified();
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\t')));
}

void ListControl::set_selected_row(int row) {
    impl_->model.flush();
    impl_->reselect_row = 0;
    impl_->view->select_row(row);
}

int ListControl::visible_row_count() const {
    const Impl& d = *impl_;
    int height = d.view->viewport()->height();
    if (!d.view->isVisible()) {
        // Not laid out yet: the view will fill the control, less its frame.
        height = this->height() - 2 * d.view->frameWidth();
        if (d.view->header()->isVisibleTo(d.view))
            height -= d.view->header()->sizeHint().height();
    }
    return std::max(1, height / d.delegate.row_height(d.view));
}

void ListControl::add_alert_key(int keycode) {
    impl_->state.add_alert_key(keycode);
}

void ListControl::set_icon(int index, const std::string& path) {
    impl_->icons.set(index, path);
    impl_->model.icons_changed();
}

int ListControl::expand_row() const {
    return impl_->state.expand_row;
}

void ListControl::set_expand_row(int row) {
    impl_->state.expand_row = row;
    impl_->view->watch_branch(row);
}

void ListControl::set_page_place(bool at_start, bool at_end) {
    if (impl_->bar != nullptr)
        impl_->bar->set_place(at_start, at_end);
}

void ListControl::set_row_source(RowSource* source) {
    impl_->model.set_row_source(source);
}

void ListControl::set_accessible_name(const std::string& name) {
    const QString text = QString::fromStdString(name);
    setAccessibleName(text);
    impl_->view->setAccessibleName(text);
    if (impl_->bar != nullptr)
        impl_->bar->setAccessibleName(text);
}

void ListControl::refresh() {
    // The model tells the view of every change of the queue; a run of
    // inserted rows it has not told yet is told now, then a repaint needs
    // nothing more.
    impl_->model.flush();
    impl_->view->viewport()->update();
}

}  // namespace rt::ui

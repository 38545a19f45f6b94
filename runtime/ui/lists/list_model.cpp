#include "runtime/ui/lists/list_model.h"

#include <cstdlib>
#include <string>

#include "runtime/core/values.h"
#include "runtime/ui/lists/icon_list.h"

namespace rt::ui {

namespace {

Qt::Alignment alignment_of(char align) {
    switch (align) {
        case 'C':
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case 'R':
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Offsets of the four colour fields after the first one.
constexpr int COLOR_TEXT = 0, COLOR_BACK = 1, COLOR_SEL_TEXT = 2, COLOR_SEL_BACK = 3;

}  // namespace

QColor colour_of_field(long long value) {
    if (value == -1)
        return {};
    auto v = static_cast<unsigned long long>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

QueueModel::QueueModel(const ListFormat& format, const IconList& icons, QObject* parent)
    : QAbstractItemModel(parent), format_(format), icons_(icons) {}

QueueModel::~QueueModel() {
    if (queue_)
        queue_->remove_observer(this);
}

void QueueModel::bind(QueueBase* queue) {
    const Telling telling(telling_);
    beginResetModel();
    run_count_ = 0;
    if (queue_)
        queue_->remove_observer(this);
    queue_ = queue;
    if (queue_)
        queue_->add_observer(this);
    endResetModel();
}

long long QueueModel::number(int row, int field) const {
    if (!queue_ || field < 0 || field >= queue_->field_count() || row < 0 || row >= rowCount())
        return 0;
    FieldValue v = queue_->value(entry_of(row), field);
    const long long* n = std::get_if<long long>(&v);
    return n ? *n : 0;
}

int QueueModel::level(int row) const {
    for (const ListColumn& c : format_.columns)
        if (c.level_field >= 0)
            return static_cast<int>(number(row, c.level_field));
    return 0;
}

ExpandBox QueueModel::expand_box(int row) const {
    if (!format_.tree() || row < 0 || row >= rowCount())
        return ExpandBox::NONE;
    int here = level(row);
    if (here < 0)
        return ExpandBox::CLOSED;
    if (row + 1 < rowCount() && std::abs(level(row + 1)) > here)
        return ExpandBox::OPEN;
    return ExpandBox::NONE;
}

void QueueModel::icons_changed() {
    if (rowCount() == 0)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        if (format_.columns[static_cast<std::size_t>(c)].icon_field >= 0)
            emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::DecorationRole});
    }
}

QModelIndex QueueModel::index(int row, int column, const QModelIndex& parent) const {
    // A tree view asks for every row's index each time it lays its rows out
    // again (after any insert or remove): one queue call, no more.
    if (parent.isValid() || queue_ == nullptr || row < 0 || row >= rowCount() || column < 0 ||
        static_cast<std::size_t>(column) >= format_.columns.size())
        return {};
    return createIndex(row, column);
}

QModelIndex QueueModel::parent(const QModelIndex&) const {
    return {};
}

int QueueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !queue_ ? 0 : queue_->records() - run_count_;
}

int QueueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(format_.columns.size());
}

QVariant QueueModel::colour_role(int row, const ListColumn& column, int offset) const {
    if (column.colour_field < 0)
        return {};
    QColor c = colour_of_field(number(row, column.colour_field + offset));
    return c.isValid() ? QVariant(c) : QVariant();
}

QVariant QueueModel::shown_text(int row, const ListColumn& column) const {
    if (column.field >= queue_->field_count())
        return {};
    FieldValue v = queue_->value(entry_of(row), column.field);
    std::string text = std::holds_alternative<long long>(v)
                           ? rt_format_picture(std::get<long long>(v), column.picture)
                           : rt_format_picture(std::get<std::string>(v), column.picture);
    // A fixed-length text's padding is not part of what it says, and would
    // move a centred or right-aligned text off its place.
    text.erase(text.find_last_not_of(' ') + 1);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant QueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !queue_ || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const ListColumn& column = format_.columns[static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return shown_text(row, column);
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: {
            QVariant shown = shown_text(row, column);
            return shown.isValid() ? QVariant(shown.toString().trimmed()) : shown;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment_of(column.align));
        case Qt::DecorationRole: {
            if (column.icon_field < 0)
                return {};
            QIcon icon = icons_.icon(static_cast<int>(number(row, column.icon_field)));
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        case Qt::ForegroundRole:
            return colour_role(row, column, COLOR_TEXT);
        case Qt::BackgroundRole:
            return colour_role(row, column, COLOR_BACK);
        case SELECTED_TEXT_ROLE:
            return colour_role(row, column, COLOR_SEL_TEXT);
        case SELECTED_BACKGROUND_ROLE:
            return colour_role(row, column, COLOR_SEL_BACK);
        case LEVEL_ROLE:
            if (column.level_field < 0)
                return {};
            return static_cast<int>(number(row, column.level_field));
        case EXPAND_BOX_ROLE:
            if (column.level_field < 0)
                return {};
            return static_cast<int>(expand_box(row));
        default:
            return {};
    }
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ListColumn& column = format_.columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.heading);
    if (role == Qt::AccessibleTextRole) {
        // A column without a heading is named by what it shows.
        if (!column.heading.empty())
            return QString::fromStdString(column.heading);
        const bool number =
            !column.picture.empty() && (column.picture[0] == 'n' || column.picture[0] == 'N');
        return number ? QStringLiteral("Number") : QStringLiteral("Text");
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment_of(column.align));
    return {};
}

Qt::ItemFlags QueueModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void QueueModel::before_insert(int entry) {
    const int row = entry - 1;
    if (run_count_ > 0 && row == run_first_ + run_count_)
        return;  // the run goes on
    flush();
    run_first_ = row;
    box_above_ = expand_box(row - 1);
}

void QueueModel::after_insert() {
    ++run_count_;
    if (!flush_posted_) {
        flush_posted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { flush(); }, Qt::QueuedConnection);
    }
}

bool QueueModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && queue_ != nullptr && source_ != nullptr && source_->more_rows();
}

void QueueModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // Asked while the views are being told of a change (Qt's model tester
    // fetches from its change handlers): the rows come once that is over.
    if (telling_ > 0) {
        if (!fetch_posted_) {
            fetch_posted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    fetch_posted_ = false;
                    fetchMore({});
                },
                Qt::QueuedConnection);
        }
        return;
    }
    fetch_rows(FETCH_ROWS);
}

void QueueModel::fetch_rows(int rows) {
    if (!canFetchMore({}) || telling_ > 0)
        return;
    source_->fetch_rows(rows);
    flush();
}

bool QueueModel::can_fetch_before() const {
    return queue_ != nullptr && source_ != nullptr && telling_ == 0 && source_->more_rows_before();
}

void QueueModel::fetch_before(int rows) {
    if (!can_fetch_before())
        return;
    source_->fetch_rows_before(rows);
    flush();
}

bool QueueModel::show_end(int rows) {
    if (queue_ == nullptr || source_ == nullptr || telling_ > 0 || !source_->show_end(rows))
        return false;
    flush();
    return true;
}

bool QueueModel::show_start(int rows) {
    if (queue_ == nullptr || source_ == nullptr || telling_ > 0 || !source_->show_start(rows))
        return false;
    flush();
    return true;
}

void QueueModel::flush() {
    flush_posted_ = false;
    if (run_count_ == 0)
        return;
    // The views are told while the model still shows the queue without the
    // run, and read it with the run once the insert is done.
    const Telling telling(telling_);
    beginInsertRows({}, run_first_, run_first_ + run_count_ - 1);
    run_count_ = 0;
    endInsertRows();
    changing_row_ = run_first_;
    row_above_changed();
}

void QueueModel::before_remove(int entry, int count) {
    flush();
    changing_row_ = entry - 1;
    box_above_ = expand_box(changing_row_ - 1);
    ++telling_;
    beginRemoveRows({}, changing_row_, changing_row_ + count - 1);
}

void QueueModel::after_remove() {
    endRemoveRows();
    row_above_changed();
    --telling_;
}

void QueueModel::row_above_changed() {
    // Whether a row shows an open box depends on the row below it; rows
    // inserted or removed under a row whose box stays as it was (a sibling
    // after a sibling, a closed row's branch) leave it alone, so a branch of
    // k rows signals the row above it once at most, not k times.
    int row = changing_row_ - 1;
    if (format_.tree() && row >= 0 && row < rowCount() && expand_box(row) != box_above_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueueModel::changed(int entry) {
    flush();
    const Telling telling(telling_);
    // A changed level also changes the box of the row above.
    int first = format_.tree() && entry > 1 ? entry - 2 : entry - 1;
    emit dataChanged(index(first, 0), index(entry - 1, columnCount() - 1));
}

void QueueModel::before_reset() {
    // The run is not told: the reset replaces every row anyway.
    ++telling_;
    beginResetModel();
    run_count_ = 0;
}

void QueueModel::after_reset() {
    endResetModel();
    --telling_;
}

void QueueModel::detached() {
    const Telling telling(telling_);
    beginResetModel();
    queue_ = nullptr;
    run_count_ = 0;
    endResetModel();
}

}  // namespace rt::ui

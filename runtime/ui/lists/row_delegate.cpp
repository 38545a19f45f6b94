/*
 * Draws and measures one list cell at a time, and shows a tool tip where the text had to be cut.
 * Painting picks the selected colours first, then for a tree cell fills the background, draws the
 * expand box and narrows the rectangle, and leaves icon and text to the base class. The base class
 * calls back into initStyleOption, which shortens the text to the rectangle it is given, so the
 * narrowing has to come first. The tool tip repeats the same narrowing and shortening, so it
 * judges the text as it was painted. The one state that changes is the palette cache, filled while
 * painting.
 */
#include "runtime/ui/lists/row_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cstdlib>

#include "runtime/ui/lists/list_model.h"

namespace rt::ui {

namespace {

// Without a widget the application's style stands in, so sizes can be asked for before a view is
// known.
const QStyle* style_of(const QWidget* widget) {
    return widget ? widget->style() : QApplication::style();
}

}  // namespace

RowDelegate::RowDelegate(bool icons, QObject* parent)
    : QStyledItemDelegate(parent), icons_(icons) {}

int RowDelegate::indent(const QWidget* widget) {
    return style_of(widget)->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, widget);
}

// The sign of the level plays no part in the position. With a step of 20 and a cell starting at x
// 100, levels 2 and -2 both put the box at 140 to 159, and the content then starts at 160.
QRect RowDelegate::box_rect(const QRect& cell, int level, const QWidget* widget) {
    int step = indent(widget);
    return QRect(cell.left() + std::abs(level) * step, cell.top(), step, cell.height());
}

int RowDelegate::row_height(const QWidget* widget) const {
    int text =
        widget ? widget->fontMetrics().height() : QFontMetrics(QApplication::font()).height();
    // The 4 is added after the larger of the two is chosen: a font 15 high gives rows of 20 with
    // icons and 19 without.
    return std::max(text, icons_ ? ICON_SIZE : 0) + 4;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    // With the focus state cleared, the base class draws no focus rectangle around the cell.
    opt.state &= ~QStyle::State_HasFocus;
    const bool selected = option.state & QStyle::State_Selected;
    QVariant sel_text = index.data(SELECTED_TEXT_ROLE);
    QVariant sel_back = index.data(SELECTED_BACKGROUND_ROLE);
    if (sel_text.isValid())
        opt.palette = coloured(opt.palette, Ink::SELECTED_TEXT, sel_text.value<QColor>());
    // This builds on the palette from the step above. That one came from the cache with a stable
    // key, so the pair of colours is found again for the next row too.
    if (sel_back.isValid())
        opt.palette = coloured(opt.palette, Ink::SELECTED_BACKGROUND, sel_back.value<QColor>());
    opt.decorationSize = QSize(ICON_SIZE, ICON_SIZE);

    QVariant level = index.data(LEVEL_ROLE);
    if (level.isValid()) {
        const QWidget* widget = option.widget;
        // The whole cell, indentation included, carries the row's background.
        QVariant back = index.data(Qt::BackgroundRole);
        if (selected)
            painter->fillRect(option.rect, opt.palette.brush(QPalette::Highlight));
        else if (back.isValid())
            painter->fillRect(option.rect, back.value<QColor>());
        QRect box = box_rect(option.rect, level.toInt(), widget);
        auto kind = static_cast<ExpandBox>(index.data(EXPAND_BOX_ROLE).toInt());
        if (kind != ExpandBox::NONE) {
            QStyleOption branch;
            branch.initFrom(widget);
            branch.rect = box;
            // The box takes the row's text colour, so that it shows on the
            // row's own background.
            QColor ink = selected ? opt.palette.color(QPalette::HighlightedText)
                                  : index.data(Qt::ForegroundRole).value<QColor>();
            // A row without a foreground colour gives an invalid ink, and the box then keeps the
            // palette's own colours.
            branch.palette = ink.isValid() ? coloured(opt.palette, Ink::BRANCH, ink) : opt.palette;
            branch.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
            if (kind == ExpandBox::OPEN)
                branch.state |= QStyle::State_Open;
            style_of(widget)->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, widget);
        }
        // Narrowed only now, because the background and the box are placed from the whole cell.
        opt.rect = content_rect(option.rect, index, widget);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QPalette RowDelegate::coloured(const QPalette& base, Ink ink, const QColor& colour) const {
    const qint64 key = base.cacheKey();
    const QRgb rgba = colour.rgba();
    for (const Coloured& c : coloured_) {
        if (c.base == key && c.ink == ink && c.rgba == rgba) {
            // The group the widget is in now (enabled, active) is no part of
            // the cache key; setting it keeps the palette's key.
            QPalette palette = c.palette;
            palette.setCurrentColorGroup(base.currentColorGroup());
            return palette;
        }
    }
    // A new style or palette of the list makes new bases; the old ones go.
    if (coloured_.size() >= MAX_COLOURED)
        coloured_.clear();
    QPalette palette = base;
    switch (ink) {
        case Ink::SELECTED_TEXT:
            palette.setColor(QPalette::HighlightedText, colour);
            break;
        case Ink::SELECTED_BACKGROUND:
            palette.setColor(QPalette::Highlight, colour);
            break;
        case Ink::BRANCH:
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText,
                                             QPalette::Text, QPalette::Dark, QPalette::Mid})
                palette.setColor(role, colour);
            break;
    }
    // The stored copy and the returned one share a cache key, which later hits hand out again. The
    // cache is emptied before this when full, so it never holds more than MAX_COLOURED entries.
    coloured_.push_back({key, ink, rgba, palette});
    return palette;
}

QRect RowDelegate::content_rect(const QRect& cell, const QModelIndex& index,
                                const QWidget* widget) {
    QVariant level = index.data(LEVEL_ROLE);
    if (!level.isValid())
        return cell;
    QRect content = cell;
    content.setLeft(box_rect(cell, level.toInt(), widget).right() + 1);
    return content;
}

void RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base class fills in the text, font and features that the checks below read.
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideNone;
    // A size hint asked for with an empty rectangle stops here, so it measures the whole text and
    // not a cut one.
    if (!(option->features & QStyleOptionViewItem::HasDisplay) || option->rect.width() <= 0)
        return;
    const QWidget* widget = option->widget;
    // The style keeps a margin on both sides of the text; a text that fits
    // the area with its margins is drawn as it is.
    QRect area = style_of(widget)->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    if (option->fontMetrics.horizontalAdvance(option->text) <= area.width())
        return;
    // A text wider than its cell is cut with an ellipsis, never just cut, so
    // that 99998 in a one-digit column does not read as 9. The shorter text is
    // centred, so that the ellipsis stays inside a narrow cell.
    QString elided = option->fontMetrics.elidedText(option->text, Qt::ElideRight, area.width());
    // Where not even the ellipsis fits, the elided text can come back empty; the lone ellipsis
    // still marks that something is there.
    option->text = elided.isEmpty() ? QString(QChar(0x2026)) : elided;
    option->displayAlignment =
        (option->displayAlignment & Qt::AlignVertical_Mask) | Qt::AlignHCenter;
}

bool RowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Any difference means the text was cut at the cell's present width, so widening the column
    // ends the tip.
    if (drawn_text(option, index) != index.data(Qt::DisplayRole).toString()) {
        QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view,
                           view->visualRect(index));
    } else {
        QToolTip::hideText();
    }
    return true;
}

QString RowDelegate::drawn_text(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    opt.rect = content_rect(option.rect, index, option.widget);
    initStyleOption(&opt, index);
    return opt.text;
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(row_height(option.widget));
    QVariant level = index.data(LEVEL_ROLE);
    // One step more than the level, for the box: level -2 with a step of 20 adds 60, the same
    // distance content_rect takes off. Level 0 still adds 20, whether or not the row has a box.
    if (level.isValid())
        size.rwidth() += (std::abs(level.toInt()) + 1) * indent(option.widget);
    return size;
}

}  // namespace rt::ui

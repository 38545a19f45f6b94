#include "runtime/ui/lists/row_delegate.h"

#include <QApplication>
#include <QPainter>
#include <cstdlib>

#include "runtime/ui/lists/list_model.h"

namespace rt::ui {

namespace {

const QStyle* style_of(const QWidget* widget) {
    return widget ? widget->style() : QApplication::style();
}

}  // namespace

RowDelegate::RowDelegate(bool icons, QObject* parent)
    : QStyledItemDelegate(parent), icons_(icons) {}

int RowDelegate::indent(const QWidget* widget) {
    return style_of(widget)->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, widget);
}

QRect RowDelegate::box_rect(const QRect& cell, int level, const QWidget* widget) {
    int step = indent(widget);
    return QRect(cell.left() + std::abs(level) * step, cell.top(), step, cell.height());
}

int RowDelegate::row_height(const QWidget* widget) const {
    int text =
        widget ? widget->fontMetrics().height() : QFontMetrics(QApplication::font()).height();
    return std::max(text, icons_ ? kIconSize : 0) + 4;
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    const bool selected = option.state & QStyle::State_Selected;
    QVariant sel_text = index.data(SelectedTextRole);
    QVariant sel_back = index.data(SelectedBackgroundRole);
    if (sel_text.isValid())
        opt.palette.setColor(QPalette::HighlightedText, sel_text.value<QColor>());
    if (sel_back.isValid())
        opt.palette.setColor(QPalette::Highlight, sel_back.value<QColor>());
    opt.decorationSize = QSize(kIconSize, kIconSize);

    QVariant level = index.data(LevelRole);
    if (level.isValid()) {
        const QWidget* widget = option.widget;
        // The whole cell, indentation included, carries the row's background.
        QVariant back = index.data(Qt::BackgroundRole);
        if (selected)
            painter->fillRect(option.rect, opt.palette.brush(QPalette::Highlight));
        else if (back.isValid())
            painter->fillRect(option.rect, back.value<QColor>());
        QRect box = box_rect(option.rect, level.toInt(), widget);
        auto kind = static_cast<ExpandBox>(index.data(ExpandBoxRole).toInt());
        if (kind != ExpandBox::none) {
            QStyleOption branch;
            branch.initFrom(widget);
            branch.rect = box;
            // The box takes the row's text colour, so that it shows on the
            // row's own background.
            QColor ink = selected ? opt.palette.color(QPalette::HighlightedText)
                                  : index.data(Qt::ForegroundRole).value<QColor>();
            branch.palette = opt.palette;
            if (ink.isValid()) {
                for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText,
                                                 QPalette::Text, QPalette::Dark, QPalette::Mid})
                    branch.palette.setColor(role, ink);
            }
            branch.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
            if (kind == ExpandBox::open)
                branch.state |= QStyle::State_Open;
            style_of(widget)->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, widget);
        }
        opt.rect.setLeft(box.right() + 1);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(row_height(option.widget));
    QVariant level = index.data(LevelRole);
    if (level.isValid())
        size.rwidth() += (std::abs(level.toInt()) + 1) * indent(option.widget);
    return size;
}

}  // namespace rt::ui

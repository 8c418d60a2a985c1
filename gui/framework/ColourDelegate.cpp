// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ColourDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "models/ListRoles.h"

namespace fw {
namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option) {
    // An option need not name a widget; the application's style then stands in.
    return option.widget ? option.widget->style() : QApplication::style();
}

QPalette::ColorGroup GroupOf(const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

ColourDialect DialectOf(const QModelIndex& index) {
    return static_cast<ColourDialect>(index.data(ListRoles::ColourDialect).toInt());
}

} // namespace

ColourDelegate::ColourDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect ColourDelegate::TextRect(const QStyleOptionViewItem& option) const {
    // The style keeps a margin inside the text's rectangle when it draws the text itself.
    QStyle* style = StyleOf(option);
    QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    // With a focus margin of 2 pixels, 3 go on each side: a rectangle 100 wide leaves 94 for text.
    return rect.adjusted(margin, 0, -margin, 0);
}

QList<ColouredText> ColourDelegate::Runs(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QList<ColouredText> runs =
        ColouredRuns(index.data(ListRoles::ShownBytes).toByteArray(), DialectOf(index),
                     option.palette.color(GroupOf(option), QPalette::Base));
    // On the selection's colour most of the games' colours read badly however they are moved (a
    // dark red on a mid blue can only go near black): a selected row is drawn in the
    // desktop's highlighted text, as every other selected row is.
    if (option.state & QStyle::State_Selected) {
        for (ColouredText& run : runs)
            run.colour = QColor();
    }
    return runs;
}

bool ColourDelegate::IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shown = option;
    // Fills in the model's text and font; before this call there is nothing to measure.
    initStyleOption(&shown, index);
    return shown.fontMetrics.horizontalAdvance(shown.text) > TextRect(shown).width();
}

void ColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    if (DialectOf(index) == ColourDialect::None) { // one colour: the style draws the text whole
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    QRect textRect = TextRect(shown);
    const QString plain = shown.text;

    // The style draws the row's background, selection and focus; the text comes run by run.
    shown.text.clear();
    StyleOf(shown)->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);

    const QString fitted = shown.fontMetrics.elidedText(plain, Qt::ElideRight, textRect.width());
    const bool elided = fitted != plain;
    // Counts the characters still to draw across all runs: "abcdefgh" shortened to "abc…" has 4,
    // so 3 come from the runs.
    qsizetype visible = elided ? fitted.size() - 1 : plain.size(); // less the ellipsis
    const QColor ownColour = shown.palette.color(
        GroupOf(shown),
        (shown.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->setFont(shown.font);
    int x = textRect.left();
    QColor last = ownColour;
    auto draw = [&](const QString& piece, const QColor& colour) {
        painter->setPen(colour);
        // right() is the last pixel inside the rectangle, hence the + 1 for the width.
        painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
        x += shown.fontMetrics.horizontalAdvance(piece);
    };
    for (const ColouredText& run : Runs(shown, index)) {
        if (visible <= 0)
            break;
        QString piece = run.text.left(visible);
        visible -= piece.size();
        // A run without a colour of its own takes the row's text colour.
        last = run.colour.isValid() ? run.colour : ownColour;
        draw(piece, last);
    }
    // The ellipsis continues in the colour of the last run drawn, or the row's own if none was.
    if (elided)
        draw(fitted.right(1), last);
    painter->restore();
}

bool ColourDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (IsCut(option, index)) {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        QToolTip::showText(event->globalPos(), shown.text, view->viewport(), option.rect);
    } else {
        // Removes a tooltip left over from a neighbouring cell that was cut.
        QToolTip::hideText();
    }
    return true;
}

} // namespace fw

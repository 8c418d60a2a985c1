// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ReportView.h"

#include <algorithm>
#include <utility>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include "framework/ColourDelegate.h"

ReportView::ReportView(QWidget* parent)
    : QTreeView(parent), delegate_(new fw::ColourDelegate(this)) {
    setItemDelegate(delegate_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const QModelIndex current = currentIndex();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        current.isValid()) {
        emit doubleClicked(current); // taken here, so that it presses no default button
        return;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        RightClickFromKeyboard(key == Qt::Key_Menu ? event->timestamp() : 0);
        return;
    }
    QTreeView::keyPressEvent(event);
}

// A context menu asked for from the keyboard is for the current row, wherever the pointer is.
bool ReportView::FromKeyboard(QEvent* event) {
    if (event->type() != QEvent::ContextMenu)
        return false;
    auto* menu = static_cast<QContextMenuEvent*>(event);
    if (menu->reason() != QContextMenuEvent::Keyboard)
        return false;
    RightClickFromKeyboard(menu->timestamp());
    return true;
}

bool ReportView::event(QEvent* event) {
    return FromKeyboard(event) || QTreeView::event(event);
}

bool ReportView::viewportEvent(QEvent* event) {
    return FromKeyboard(event) || QTreeView::viewportEvent(event);
}

void ReportView::RightClickFromKeyboard(unsigned long timestamp) {
    if (timestamp != 0 && std::exchange(menuKeyTime_, timestamp) == timestamp)
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QRect row = visualRect(current);
    emit customContextMenuRequested(QPoint(row.left() + row.height() / 2, row.center().y()));
}

void ReportView::FitColumnOnFirstFill(int column) {
    fitColumn_ = column;
}

void ReportView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QTreeView::rowsInserted(parent, start, end);
    if (fitColumn_ < 0 || widthsSet_)
        return;
    int column = std::exchange(fitColumn_, -1);
    // Once the handler has put in all its rows, not after the first one.
    QMetaObject::invokeMethod(
        this, [this, column] { resizeColumnToContents(column); }, Qt::QueuedConnection);
}

void ReportView::WidenColumnToFit(int column, int most) {
    // Every row, not only those in sight (which is all that sizeHintForColumn measures).
    const QAbstractItemModel* shown = model();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = header()->sectionSizeHint(column);
    for (int row = 0; shown != nullptr && row < shown->rowCount(); ++row) {
        const QModelIndex cell = shown->index(row, column);
        widest = std::max(widest, itemDelegate()->sizeHint(option, cell).width());
    }
    const int wanted = std::min(widest, most);
    if (columnWidth(column) < wanted)
        setColumnWidth(column, wanted);
}

QList<int> ReportView::ColumnWidths() const {
    QList<int> widths;
    // A hidden column has no width of its own; the file takes only widths of at least 1.
    for (int column = 0; column < header()->count(); ++column)
        widths << (isColumnHidden(column) ? header()->defaultSectionSize() : columnWidth(column));
    return widths;
}

void ReportView::SetColumnWidths(const QList<int>& widths) {
    for (int column = 0; column < header()->count() && column < widths.size(); ++column) {
        if (widths[column] > 0) {
            setColumnWidth(column, widths[column]);
            widthsSet_ = true;
        }
    }
}

void ReportView::SetSortArrow(int column, int direction) {
    header()->setSortIndicatorShown(direction != 0);
    if (direction == 0)
        return;
    header()->setSortIndicator(column, direction > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The arrow takes room from its column's title; a narrow column widens to keep it whole.
    int least = header()->sectionSizeHint(column);
    if (columnWidth(column) < least)
        setColumnWidth(column, least);
}

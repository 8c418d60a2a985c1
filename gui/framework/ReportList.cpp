#include "framework/ReportList.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "framework/ColourDelegate.h"
#include "framework/Text.h"

namespace fw {
namespace {
constexpr int kDataRole = Qt::UserRole;
constexpr int kTagRole = Qt::UserRole + 1;
} // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent), delegate_(new ColourDelegate(this)) {
    setItemDelegate(delegate_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem); // the scroll bar then counts rows
    setColumnCount(0);
    // The last column takes whatever room the list gains as its window grows.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::ColumnClick);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ReportList::OnRowsInserted);
}

void ReportList::InsertColumn(int column, const QByteArray& title, int width) {
    if (columnCount() <= column)
        setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, ToWidget(title));
    head->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(column, width);
}

int ReportList::InsertItem(int row, const QByteArray& text) {
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToWidget(text));
    item->setData(0, kDataRole, QVariant::fromValue(0L));
    insertTopLevelItem(row, item);
    return row;
}

void ReportList::SetItemText(int row, int column, const QByteArray& text) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, ToWidget(text));
}

QByteArray ReportList::GetItemText(int row, int column) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? FromWidget(item->text(column)) : QByteArray();
}

void ReportList::SetItemData(int row, long data) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, kDataRole, QVariant::fromValue(data));
}

long ReportList::GetItemData(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kDataRole).value<long>() : 0;
}

void ReportList::SetItemTag(int row, long tag) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, kTagRole, QVariant::fromValue(tag));
}

long ReportList::GetItemTag(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    QVariant tag = item ? item->data(0, kTagRole) : QVariant();
    return tag.isValid() ? tag.value<long>() : -1;
}

void ReportList::DeleteAllItems() {
    clear();
    verticalScrollBar()->setValue(0);
}

void ReportList::SortItems(const std::function<int(long, long)>& compare) {
    std::vector<QTreeWidgetItem*> rows;
    while (topLevelItemCount() > 0)
        rows.push_back(takeTopLevelItem(0));
    for (QTreeWidgetItem* row : rows)
        sorting_[row->data(0, kDataRole).value<long>()] = row;
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* left, QTreeWidgetItem* right) {
        return compare(left->data(0, kDataRole).value<long>(),
                       right->data(0, kDataRole).value<long>()) < 0;
    });
    sorting_.clear();
    for (QTreeWidgetItem* row : rows)
        addTopLevelItem(row);
}

QByteArray ReportList::ItemTextByData(long data, int column) const {
    auto found = sorting_.find(data);
    if (found != sorting_.end())
        return FromWidget(found->second->text(column));
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (GetItemData(row) == data)
            return GetItemText(row, column);
    }
    return {};
}

int ReportList::GetTopIndex() const {
    QTreeWidgetItem* top = itemAt(0, 0);
    return top ? indexOfTopLevelItem(top) : 0;
}

void ReportList::ScrollRows(int rows) {
    if (rows <= 0 || topLevelItemCount() == 0)
        return;
    executeDelayedItemsLayout(); // rows just put in count for the scroll bar's range only then
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
}

void ReportList::SetColourDialect(ColourDialect dialect) {
    if (delegate_->Dialect() == dialect)
        return;
    delegate_->SetDialect(dialect);
    viewport()->update();
}

void ReportList::SetQuakeWorldCharacters(bool on) {
    delegate_->SetQuakeWorldCharacters(on);
    viewport()->update();
}

ColourDialect ReportList::GetColourDialect() const {
    return delegate_->Dialect();
}

void ReportList::FitColumnOnFirstFill(int column) {
    fitColumn_ = column;
}

void ReportList::OnRowsInserted() {
    if (fitColumn_ < 0 || widthsSet_)
        return;
    int column = std::exchange(fitColumn_, -1);
    // Once the handler has put in all its rows, not after the first one.
    QMetaObject::invokeMethod(
        this, [this, column] { resizeColumnToContents(column); }, Qt::QueuedConnection);
}

QList<int> ReportList::ColumnWidths() const {
    QList<int> widths;
    for (int column = 0; column < columnCount(); ++column)
        widths << columnWidth(column);
    return widths;
}

void ReportList::SetColumnWidths(const QList<int>& widths) {
    for (int column = 0; column < columnCount() && column < widths.size(); ++column) {
        if (widths[column] > 0) {
            setColumnWidth(column, widths[column]);
            widthsSet_ = true;
        }
    }
}

void ReportList::SetSortArrow(int column, int direction) {
    header()->setSortIndicatorShown(direction != 0);
    if (direction == 0)
        return;
    header()->setSortIndicator(column, direction > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The arrow takes room from its column's title; a narrow column widens to keep it whole.
    int least = header()->sectionSizeHint(column);
    if (columnWidth(column) < least)
        setColumnWidth(column, least);
}

int ReportList::RowAt(QPoint point) const {
    QTreeWidgetItem* item = itemAt(point);
    return item ? indexOfTopLevelItem(item) : -1;
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        emit RightClick(RowAt(event->position().toPoint()), event->position().toPoint());
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoubleClick(RowAt(event->position().toPoint()));
}

void ReportList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && currentItem()) {
        emit DoubleClick(indexOfTopLevelItem(currentItem()));
        return;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        RightClickFromKeyboard(key == Qt::Key_Menu ? event->timestamp() : 0);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Some platforms turn the Menu key into a context-menu event as well as a key press, both with
// the key's time; the one that comes second finds the menu already done.
void ReportList::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard)
        RightClickFromKeyboard(event->timestamp());
    else
        event->ignore(); // a mouse's right button arrives through mousePressEvent
}

void ReportList::RightClickFromKeyboard(unsigned long timestamp) {
    if (timestamp != 0 && std::exchange(menuKeyTime_, timestamp) == timestamp)
        return;
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    QRect row = visualItemRect(item);
    QPoint below(row.left() + row.height() / 2, row.bottom());
    emit RightClick(indexOfTopLevelItem(item),
                    viewport()->rect().contains(below) ? below : QPoint());
}

} // namespace fw

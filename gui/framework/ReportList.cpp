#include "framework/ReportList.h"

#include <algorithm>
#include <vector>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "framework/Text.h"

namespace fw {
namespace {
constexpr int kDataRole = Qt::UserRole;
constexpr int kTagRole = Qt::UserRole + 1;
} // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem); // the scroll bar then counts rows
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::ColumnClick);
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

} // namespace fw

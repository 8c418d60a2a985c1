// A list view in report style: rows of texts in columns, an integer of item data per row, a sort
// with a comparison of item data, and the clicks the handlers act on.
#pragma once

#include <functional>
#include <unordered_map>

#include <QByteArray>
#include <QTreeWidget>

namespace fw {

class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);

    void InsertColumn(int column, const QByteArray& title, int width);
    int InsertItem(int row, const QByteArray& text);
    void SetItemText(int row, int column, const QByteArray& text);
    QByteArray GetItemText(int row, int column) const;
    void SetItemData(int row, long data);
    long GetItemData(int row) const;
    // A second integer per row, which no sort touches: what the row stands for (-1: nothing).
    void SetItemTag(int row, long tag);
    long GetItemTag(int row) const;
    int GetItemCount() const { return topLevelItemCount(); }
    void DeleteAllItems(); // and back to the top, as an empty list is

    // Orders the rows by `compare` on their item data: negative when the first goes first. While
    // it runs, ItemTextByData finds a row's text from its item data wherever the row has moved.
    void SortItems(const std::function<int(long, long)>& compare);
    QByteArray ItemTextByData(long data, int column) const;

    // The first visible row, and scrolling by whole rows, so that a refill can come back to it.
    int GetTopIndex() const;
    void ScrollRows(int rows);

signals:
    void RightClick(int row, QPoint point); // row -1 off the rows; point in viewport coordinates
    void DoubleClick(int row);
    void ColumnClick(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int RowAt(QPoint point) const;

    std::unordered_map<long, QTreeWidgetItem*> sorting_;
};

} // namespace fw

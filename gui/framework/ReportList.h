// A list view in report style: rows of texts in columns, an integer of item data per row, a sort
// with a comparison of item data, and the clicks the handlers act on. The keyboard reaches the
// clicks too: Enter on a row is its double click, the Menu key and Shift+F10 its right click.
// Texts are drawn with the games' colour codes in colour, and a cut text shows whole as a tooltip.
#pragma once

#include <functional>
#include <unordered_map>

#include <QByteArray>
#include <QList>
#include <QTreeWidget>

#include "framework/ColourText.h"

namespace fw {

class ColourDelegate;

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

    // How the texts' colour codes are read; None shows them as they are.
    void SetColourDialect(ColourDialect dialect);
    ColourDialect GetColourDialect() const;
    // QuakeWorld's gold digits and brackets drawn as characters; the rows keep the bytes.
    void SetQuakeWorldCharacters(bool on);
    ColourDelegate* Delegate() const { return delegate_; }

    // The column, once rows first arrive, becomes as wide as its widest text; widths set with
    // SetColumnWidths before then stay instead.
    void FitColumnOnFirstFill(int column);
    QList<int> ColumnWidths() const;
    void SetColumnWidths(const QList<int>& widths); // widths below 1 are left as they are

    // The header's arrow: +1 ascending, -1 descending, 0 none.
    void SetSortArrow(int column, int direction);

signals:
    void RightClick(int row, QPoint point); // row -1 off the rows; point in viewport coordinates
    void DoubleClick(int row);
    void ColumnClick(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int RowAt(QPoint point) const;
    void RightClickFromKeyboard(unsigned long timestamp);
    void OnRowsInserted();

    std::unordered_map<long, QTreeWidgetItem*> sorting_;
    ColourDelegate* delegate_;
    int fitColumn_ = -1;
    bool widthsSet_ = false;
    unsigned long menuKeyTime_ = 0; // of the Menu key that last opened the menu
};

} // namespace fw

// SPDX-License-Identifier: GPL-3.0-or-later
// A list in report style over a model: rows of cells in columns, with colour codes drawn by the
// colour delegate. The keyboard reaches what the mouse does: Enter on a row is its double click,
// the Menu key and Shift+F10 its right click (customContextMenuRequested at the row).
#pragma once

#include <QList>
#include <QTreeView>

namespace fw {
class ColourDelegate;
}

class ReportView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);

    fw::ColourDelegate* Delegate() const { return delegate_; }

    // The column becomes as wide as its widest text when rows first arrive, unless widths were
    // set with SetColumnWidths before then.
    void FitColumnOnFirstFill(int column);
    // Widens the column to its widest text, to at most `most` pixels; never narrows it.
    void WidenColumnToFit(int column, int most);
    QList<int> ColumnWidths() const;
    void SetColumnWidths(const QList<int>& widths); // widths below 1 are left as they are

    // The header's arrow: +1 ascending, -1 descending, 0 none.
    void SetSortArrow(int column, int direction);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    // Some platforms send the Menu key both as a key press and as a context-menu event, each with
    // the key's time: the one that comes second finds the menu already asked for.
    void RightClickFromKeyboard(unsigned long timestamp);
    bool FromKeyboard(QEvent* event);

    fw::ColourDelegate* delegate_;
    int fitColumn_ = -1;
    bool widthsSet_ = false;
    unsigned long menuKeyTime_ = 0; // of the Menu key that last asked for the menu
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The console's find bar, under the console: Ctrl+F shows it with the focus in its field, Enter
// and F3 find the next place, Shift+Enter and Shift+F3 the one before, Escape hides it again.
// It says so when the text is nowhere in the console.
#pragma once

#include <QWidget>

class Console;
class QLabel;
class QLineEdit;

class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(Console* console, QWidget* parent = nullptr);

    QLineEdit* Field() const { return field_; }
    // Shows the bar with the focus in its field, its text selected.
    void Open();
    void FindNext(bool backwards = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Console* console_;
    QLineEdit* field_;
    QLabel* result_;
};

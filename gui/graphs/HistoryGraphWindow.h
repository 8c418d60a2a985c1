// SPDX-License-Identifier: GPL-3.0-or-later
// The main view's server's history graph in a window of its own beside the main one, not modal,
// so that the operator keeps working while it shows.
#pragma once

#include <QByteArray>
#include <QDialog>

class HistoryGraph;
class HistoryReader;

class HistoryGraphWindow : public QDialog {
    Q_OBJECT
public:
    // The one window of `owner`, made when there is none, showing `entry` (its stored form).
    static HistoryGraphWindow* ShowFor(QWidget* owner, HistoryReader* reader,
                                       const QByteArray& entry);
    HistoryGraph* Graph() const { return graph_; }

private:
    HistoryGraphWindow(QWidget* owner, HistoryReader* reader);
    HistoryGraph* graph_;
};

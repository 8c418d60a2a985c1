// SPDX-License-Identifier: GPL-3.0-or-later
// "Players": who was seen where, from the history's file. A name, or part of one, with or without
// its colour codes, searched as it is typed over every server the history holds, or over one
// server since local midnight ("played today"): each session's server, first and last seen, how
// long, and the watched server the name is on now. It stays open beside the window (not modal);
// the reads run on the history reader's thread, so typing never waits for the file.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "base/Task.h"

class HistoryReader;
class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTimer;
class ReportView;
class SessionListModel;
class WatchedServersModel;

class PlayersDialog : public QDialog {
    Q_OBJECT
public:
    // How long typing pauses before the search runs.
    static constexpr int kTypingPauseMs = 200;

    PlayersDialog(HistoryReader& reader, const WatchedServersModel& watched, QWidget* parent);

    // The scope: every server, or `entry` (its stored form) since local midnight, named `name`.
    void ShowEverywhere();
    void ShowPlayedToday(const QByteArray& entry, const QString& name);

    // Runs the search now; ends once its rows are shown (or a newer search has taken its place).
    fw::Task<void> Search();

    const SessionListModel& Sessions() const { return *model_; }
    QString Summary() const;

signals:
    // A row was double-clicked or Enter pressed on it: open its server in the main view.
    void OpenRequested(const QByteArray& entry);

private:
    void OnActivated(const QModelIndex& index);
    // The name of the watched server whose latest round lists `name`; empty: none.
    QString ServerNow(const std::string& name) const;

    HistoryReader& reader_;
    const WatchedServersModel& watched_;
    SessionListModel* model_;
    QSortFilterProxyModel* sorted_;
    QLineEdit* name_;
    QComboBox* scope_;
    ReportView* list_;
    QLabel* summary_;
    QTimer* typing_;
    std::uint64_t searches_ = 0; // the latest search's number; an older one's rows are dropped
};

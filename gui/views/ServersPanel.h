// SPDX-License-Identifier: GPL-3.0-or-later
// The Servers tab: every watched server in one list, with a filter by text and by group, and the
// commands that edit the list. The panel only shows and asks; the watched servers (WatchedServers)
// own the list, its model and filter, and the window hands them the signals.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "kestrun/core/Alerts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ReportView;
class WatchedServersFilter;
class WatchedServersModel;

class ServersPanel : public QWidget {
    Q_OBJECT
public:
    explicit ServersPanel(QWidget* parent = nullptr);
    // The rows to show, through the filter that the panel's text and group fields set.
    void SetModel(WatchedServersModel* model, WatchedServersFilter* filter);

    ReportView* List() const { return list_; }
    WatchedServersFilter* Filter() const { return filter_; }
    // The groups the group filter offers, besides every group and none.
    void SetGroups(const QStringList& groups);
    // The entry of the row with the current index, or empty.
    QByteArray CurrentEntry() const;
    // What "Say..." and "Send Command..." act on: the selected rows, or with none selected every
    // row the filter shows (the group chosen); `towards` names which, for the operator.
    QList<QByteArray> SendTargets(QString* towards) const;
    // Each server's interval, in seconds.
    void SetInterval(int seconds);
    // Which alerts the desktop gets, as the check boxes under the list show them.
    void SetAlertSwitches(const kestrun::core::AlertSwitches& switches);
    kestrun::core::AlertSwitches Alerts() const;
    // Shows `widget` under the list, the two parted by a splitter.
    void SetBelowList(QWidget* widget);
    // "7 up, 1 down", the line under the list.
    void ShowSummary(const QString& text);

signals:
    // The row with the current index changed: its entry, or empty.
    void CurrentEntryChanged(const QByteArray& entry);
    void OpenRequested(const QByteArray& entry);
    void RemoveRequested(const QByteArray& entry);
    void RenameRequested(const QByteArray& entry);
    void GroupRequested(const QByteArray& entry);
    void ImportHistoryRequested();
    // "Say..." (`say` true) or "Send Command..." on SendTargets().
    void SendRequested(const QList<QByteArray>& entries, bool say, const QString& towards);
    void ImportFileRequested();
    void IntervalChanged(int seconds);
    void AlertSwitchesChanged();

private:
    void UpdateButtons();

    WatchedServersFilter* filter_ = nullptr;
    QLineEdit* text_;
    QComboBox* group_;
    QSpinBox* interval_;
    ReportView* list_;
    QPushButton* remove_;
    QPushButton* rename_;
    QPushButton* moveToGroup_;
    QPushButton* importHistory_;
    QPushButton* importFile_;
    QPushButton* say_;
    QPushButton* sendCommand_;
    QLabel* summary_;
    QCheckBox* alertDown_;
    QCheckBox* alertBack_;
    QCheckBox* alertFull_;
    QCheckBox* alertEmpty_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The players window's rows: one a session of a name on a server, with where that name is now.
// Names keep their colour codes for the colour delegate; sorting compares the typed values under
// SortRole.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "kestrun/core/HistoryRows.h"

class SessionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ServerColumn, FirstColumn, LastColumn, ForColumn, NowColumn, Count };
    static constexpr int SortRole = Qt::UserRole + 20;

    struct Row {
        kestrun::core::PlayerSession session;
        QString server; // the watched server's name, else its address
        QString now;    // the server the name is on now; empty: none
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Row> rows_;
};

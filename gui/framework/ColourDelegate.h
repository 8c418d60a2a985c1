// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a list's cells with the games' colour codes in colour, and shows a cell's whole text as a
// tooltip when its column cuts it. It draws from the model's bytes (ListRoles::ShownBytes), read
// by the model's dialect (ListRoles::ColourDialect); the plain text (Qt::DisplayRole) gives the
// sizes, so that they measure what is seen.
#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include "framework/ColourText.h"

namespace fw {

class ColourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ColourDelegate(QObject* parent = nullptr);

    // What the cell shows: its text in runs, coloured for the list's background; a selected row's
    // runs all take the highlighted text's colour.
    QList<ColouredText> Runs(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Whether the cell's column is too narrow for its whole text.
    bool IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QRect TextRect(const QStyleOptionViewItem& option) const;
};

} // namespace fw

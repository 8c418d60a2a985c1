// SPDX-License-Identifier: GPL-3.0-or-later
// The "Server Infos" list: the server's keys from its last status reply, or its console variables
// from "cvarlist" in their place. The model knows which of the two it holds, which server they
// came from, and keeps each key and value as the server sent them, so that an edited value goes
// back byte for byte.
#pragma once

#include <QList>

#include "kestrun/core/ColourCodes.h"
#include "models/RowsInPlace.h"
#include "models/ServerIdentity.h"

class KeyListModel : public RowsInPlace {
    Q_OBJECT
public:
    enum Column { KeyColumn, ValueColumn, ColumnCount };
    enum class Content { Nothing, Keys, ConsoleVariables };

    struct Pair {
        QByteArray key;
        QByteArray value;
    };

    using RowsInPlace::RowsInPlace;

    // Keys in the order given. A QuakeWorld server's values are drawn through its character
    // table, as the game draws them.
    void ShowKeys(const ServerIdentity& source, kestrun::core::ColourDialect dialect,
                  QList<Pair> keys);
    // Console variables in the order given; `notice`, when not empty, is a last row that says why
    // the listing is incomplete.
    void ShowConsoleVariables(const ServerIdentity& source, kestrun::core::ColourDialect dialect,
                              QList<Pair> variables, const QByteArray& notice);
    void Clear();

    Content Shows() const { return content_; }
    const ServerIdentity& Source() const { return source_; }
    // The keys or variables, without a notice row.
    int Count() const { return static_cast<int>(pairs_.size()); }
    const Pair& At(int row) const { return pairs_[row]; }
    bool IsNotice(int row) const { return row >= Count() && row < rowCount(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // What the list holds, or how much of it, has changed: its heading follows.
    void ContentChanged();

private:
    void Show(Content content, const ServerIdentity& source, kestrun::core::ColourDialect dialect,
              QList<Pair> pairs, const QByteArray& notice);
    QByteArray Shown(int row, int column) const;

    QList<Pair> pairs_;
    QList<QByteArray> shownValues_; // only for QuakeWorld, whose values read through its table
    QByteArray notice_;
    Content content_ = Content::Nothing;
    ServerIdentity source_;
    kestrun::core::ColourDialect dialect_ = kestrun::core::ColourDialect::None;
};

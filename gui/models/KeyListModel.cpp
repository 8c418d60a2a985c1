// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/KeyListModel.h"

#include "base/Text.h"
#include "kestrun/core/PlayerNames.h"
#include "models/ListRoles.h"

namespace core = kestrun::core;

void KeyListModel::ShowKeys(const ServerIdentity& source, core::ColourDialect dialect,
                            QList<Pair> keys) {
    Show(Content::Keys, source, dialect, std::move(keys), {});
}

void KeyListModel::ShowConsoleVariables(const ServerIdentity& source, core::ColourDialect dialect,
                                        QList<Pair> variables, const QByteArray& notice) {
    Show(Content::ConsoleVariables, source, dialect, std::move(variables), notice);
}

void KeyListModel::Clear() {
    Show(Content::Nothing, {}, core::ColourDialect::None, {}, {});
}

void KeyListModel::Show(Content content, const ServerIdentity& source, core::ColourDialect dialect,
                        QList<Pair> pairs, const QByteArray& notice) {
    const int rows = static_cast<int>(pairs.size()) + (notice.isEmpty() ? 0 : 1);
    QList<QByteArray> shownValues;
    if (core::usesQuakeCharacterTable(source.type)) {
        shownValues.reserve(pairs.size());
        for (const Pair& pair : pairs)
            shownValues << fw::Bytes(core::quakeWorldText(fw::View(pair.value)));
    }
    auto differs = [&](int row, int column) {
        if (dialect != dialect_ || row >= Count() || row >= pairs.size())
            return true; // a notice row, or one that becomes one or stops being one
        if (column == KeyColumn)
            return pairs_[row].key != pairs[row].key;
        return pairs_[row].value != pairs[row].value || source.type != source_.type;
    };
    ReplaceRows(rowCount(), rows, differs, [&] {
        pairs_ = std::move(pairs);
        shownValues_ = std::move(shownValues);
        notice_ = notice;
        content_ = content;
        source_ = source;
        dialect_ = dialect;
    });
    emit ContentChanged();
}

int KeyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count() + (notice_.isEmpty() ? 0 : 1);
}

int KeyListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QByteArray KeyListModel::Shown(int row, int column) const {
    if (IsNotice(row))
        return column == KeyColumn ? notice_ : QByteArray();
    if (column == KeyColumn)
        return pairs_[row].key;
    return shownValues_.isEmpty() ? pairs_[row].value : shownValues_[row];
}

QVariant KeyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // A notice is the program's own text, never the server's: no codes to read in it.
    const core::ColourDialect dialect =
        IsNotice(index.row()) ? core::ColourDialect::None : dialect_;
    switch (role) {
    case Qt::DisplayRole:
        return fw::ToWidget(fw::Bytes(
            core::withoutColourCodes(fw::View(Shown(index.row(), index.column())), dialect)));
    case ListRoles::ShownBytes:
        return Shown(index.row(), index.column());
    case ListRoles::ColourDialect:
        return int(dialect);
    case ListRoles::Notice:
        return IsNotice(index.row());
    case ListRoles::RowKey:
        return IsNotice(index.row()) ? QByteArray() : pairs_[index.row()].key;
    default:
        return {};
    }
}

QVariant KeyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case KeyColumn:
        return QStringLiteral("Key");
    case ValueColumn:
        return QStringLiteral("Value");
    default:
        return {};
    }
}

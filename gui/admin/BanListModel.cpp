// SPDX-License-Identifier: GPL-3.0-or-later
#include "BanListModel.h"

#include <cmath>
#include <utility>

#include <QStringList>

#include "base/Text.h"

void BanListModel::Set(std::vector<kestrun::core::Ban> bans) {
    beginResetModel();
    bans_ = std::move(bans);
    endResetModel();
}

int BanListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int BanListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BanListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const kestrun::core::Ban& ban = At(index.row());
    switch (index.column()) {
    case Target:
        return fw::ToWidget(fw::Bytes(ban.target));
    case TimeLeft:
        return ban.secondsLeft ? TimeLeftText(*ban.secondsLeft) : QString();
    case Number:
        return ban.number ? QString::number(*ban.number) : QString();
    default:
        return {};
    }
}

QVariant BanListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Target:
        return QStringLiteral("Address");
    case TimeLeft:
        return QStringLiteral("Time Left");
    case Number:
        return QStringLiteral("Number");
    default:
        return {};
    }
}

QString TimeLeftText(double seconds) {
    struct Unit {
        long long seconds;
        const char* name;
    };
    static constexpr Unit kUnits[] = {{86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}};
    long long left = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    QStringList parts;
    for (const Unit& unit : kUnits) {
        const long long count = left / unit.seconds;
        left %= unit.seconds;
        if (count > 0 || (!parts.isEmpty() && parts.size() < 2))
            parts << QStringLiteral("%1 %2").arg(count).arg(QLatin1String(unit.name));
        if (parts.size() == 2)
            break;
    }
    if (parts.isEmpty())
        return QStringLiteral("0 s");
    return parts.join(QLatin1Char(' '));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A history as the window keeps its servers and commands: newest first, at most a fixed number of
// entries, and an entry used again comes back to the top instead of filling the list. As a list
// model it is what the address and command boxes show; a server entry shows without its password.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Shows { Whole, WithoutPassword };

    HistoryModel(int limit, Shows shows, QObject* parent = nullptr)
        : QAbstractListModel(parent), limit_(limit), shows_(shows) {}

    // Takes out the first entry that begins with `key`, letters compared without regard to case,
    // puts `entry` on top and keeps at most Limit() entries.
    void Remember(const QByteArray& key, const QByteArray& entry);

    // The entries up to the first empty one, at most Limit().
    void Load(const QByteArray* entries, int count);

    const QList<QByteArray>& Entries() const { return entries_; }
    int Limit() const { return limit_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int limit_;
    Shows shows_;
    QList<QByteArray> entries_;
};

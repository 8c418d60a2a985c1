// SPDX-License-Identifier: GPL-3.0-or-later
// "Bans": the bans one server holds, as it lists them, with their addition, removal and, where
// the list lasts only until saved, its saving. Every command goes through the window's one
// console, in its turn; after each change the list is read again, so that what it shows is what
// the server holds. It stays open beside the window (not modal) and speaks only of its server.
#pragma once

#include <QDialog>
#include <QString>

#include "base/Task.h"
#include "kestrun/core/Administration.h"
#include "models/ServerIdentity.h"

class BanListModel;
class QLabel;
class QPushButton;
class QTableView;
class RemoteConsole;

class BansDialog : public QDialog {
    Q_OBJECT
public:
    // `server` with its game known.
    BansDialog(RemoteConsole& console, ServerIdentity server, QWidget* parent);

    const ServerIdentity& Server() const { return server_; }

    // The buttons' handlers: each ends when the server has answered and the list is read again.
    fw::Task<void> OnRefresh();
    fw::Task<void> OnAdd();
    fw::Task<void> OnRemove();
    fw::Task<void> OnSave();

private:
    // Asks before a command that affects players, naming the server and the command.
    bool Confirm(const QString& question, const QByteArray& command, const QString& yes);
    fw::Task<bool> Change(const QByteArray& command);
    void SetBusy(bool busy);
    void UpdateButtons();

    RemoteConsole& console_;
    ServerIdentity server_;
    kestrun::core::AdminAbilities abilities_;
    BanListModel* model_;
    QTableView* view_;
    QLabel* state_; // how many bans, or why there is no list
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* refresh_;
    QPushButton* save_;
    int busy_ = 0;
};

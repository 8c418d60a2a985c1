// SPDX-License-Identifier: GPL-3.0-or-later
// "Maps": the maps one server lists, filtered as the operator types, and "Change Map" to the one
// chosen or typed, with the choice of keeping the players connected where the engine has it.
// Where rcon cannot list the maps, it says so and takes a typed name. Not modal; it speaks only of
// its server.
#pragma once

#include <QDialog>
#include <QString>

#include "base/Task.h"
#include "models/ServerIdentity.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QStringListModel;
class RemoteConsole;

class MapsDialog : public QDialog {
    Q_OBJECT
public:
    // `server` with its game known.
    MapsDialog(RemoteConsole& console, ServerIdentity server, QWidget* parent);

    const ServerIdentity& Server() const { return server_; }

    fw::Task<void> OnRefresh();
    // Ends after the command and the window's refresh that follows it.
    fw::Task<void> OnChangeMap();

private:
    // The map a change goes to: the chosen row, else the name typed.
    QString ChosenMap() const;
    void SetBusy(bool busy);
    void ShowCount();

    RemoteConsole& console_;
    ServerIdentity server_;
    bool listsMaps_;
    QStringListModel* maps_;
    QSortFilterProxyModel* filter_;
    QLineEdit* name_;
    QListView* list_;
    QLabel* note_;
    QRadioButton* keepPlayers_ = nullptr;
    QPushButton* change_;
    QPushButton* refresh_;
    int busy_ = 0;
};

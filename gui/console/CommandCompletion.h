// SPDX-License-Identifier: GPL-3.0-or-later
// Tab in the command field completes the word before the cursor from the server's own names: its
// console variables and, where the engine prints one, its command list. Both are read once per
// server, on the first Tab for it, through the console's Ask (in turn, never shown), and kept
// until the controls name another server. One name completes the word; several complete their
// common beginning and show the candidates.
#pragma once

#include <optional>

#include <QObject>
#include <QStringList>
#include <QStringListModel>

#include "base/Task.h"
#include "console/ConsoleHost.h"
#include "models/ServerIdentity.h"

class QCompleter;
class QComboBox;
class RemoteConsole;
class ServerSession;

class CommandCompletion : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "commandCompletion";

    // `commandBox`'s field gets the completion; `parent` owns it.
    CommandCompletion(QObject* parent, QComboBox* commandBox, RemoteConsole& console,
                      ServerSession& session, ConsoleHost& host);

    // The controls name `named` now: names read from another server go.
    void ForgetOtherServer(const ServerIdentity& named);
    // The candidates' list, shown when a Tab leaves several.
    QCompleter* Completer() const { return completer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    fw::Task<void> Complete();
    // The names of the server the controls name, read when not held yet; false when they could
    // not be read (the operator has been told why).
    fw::Task<bool> ReadNames();
    // Where the word before the cursor begins.
    int WordStart() const;
    void ReplaceWord(const QString& with);

    QComboBox* box_;
    RemoteConsole& console_;
    ServerSession& session_;
    ConsoleHost& host_;
    QStringListModel names_;
    QCompleter* completer_;
    std::optional<ServerIdentity> namesOf_; // whose names names_ holds
    bool reading_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window, started as the program starts it, around a settings file in a temporary
// folder and an in-memory secret store; message boxes are answered and recorded. Controls are
// found by their object names (resource.h).
#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CRemoteApp.h"
#include "CRemoteDlg.h"
#include "MessageBoxRecorder.h"
#include "SecretStore.h"
#include "base/Task.h"
#include "resources/resource.h"

class KeyListModel;
class PlayerListModel;
class QAbstractItemView;
class RemoteConsole;
class ReportView;
class ServerSession;
class ServerWatcher;
class WatchedServers;

// How long a test waits for a handler at most: longer than any exchange's time-outs together.
inline constexpr int kHandlerLimitMs = 20000;

// Runs the event loop until a handler has ended (bounded) and returns its result.
template <typename T>
T Await(fw::Task<T> task) {
    // Shared with the continuation, which may outlive a test that gave up waiting.
    struct State {
        bool done = false;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    };
    auto state = std::make_shared<State>();
    if constexpr (std::is_void_v<T>) {
        static_cast<void>(task.then([state] { state->done = true; }));
    } else {
        static_cast<void>(task.then([state](T value) {
            state->result = std::move(value);
            state->done = true;
        }));
    }
    if (!QTest::qWaitFor([&] { return state->done; }, kHandlerLimitMs))
        QTest::qFail("the handler did not end", __FILE__, __LINE__);
    if constexpr (!std::is_void_v<T>)
        return state->result.value_or(T{});
}

// The texts of one column of a list, top to bottom as shown, as the server sent them (colour
// codes included).
QList<QByteArray> ListColumn(const QAbstractItemView* list, int column);

struct WindowFixture {
    // Opens the window on `settings` with these histories; the handle waits `replySeconds` for a
    // reply (the program's 2 seconds would only slow down the cases where nobody answers).
    void Open(const QList<QByteArray>& servers = {}, const QList<QByteArray>& commands = {},
              int autoUpdateTime = 15, unsigned replySeconds = 1);

    // Runs the event loop until no handler waits for the network any more (bounded), calls that
    // were queued first included.
    void WaitIdle() const;
    // Whether the window is busy as it tells itself (its "busy" property): an exchange runs, or
    // console commands wait for their turn.
    bool Busy() const;
    // The auto-update's timer, found by its object name.
    QTimer* AutoUpdateTimer() const;

    // The control with this object name; fails the test when there is none.
    QWidget* Widget(const char* name) const;
    template <typename W>
    W* Find(const char* name) const {
        return qobject_cast<W*>(Widget(name));
    }

    // A list by its object name, and the models its proxy shows.
    ReportView* List(const char* name) const;
    KeyListModel& KeyModel() const;
    PlayerListModel& PlayerModel() const;
    // The window's server, its histories and its exchanges, found by their object name.
    ServerSession& Session() const;

    // The watched servers the window attaches to its Servers tab, found by their object name, and
    // the watcher that runs their rounds.
    WatchedServers* Watched() const;
    ServerWatcher& Watcher() const;
    // The remote console's owner (its transcript, history and waiting commands), found by its
    // object name.
    RemoteConsole* Console() const;

    // Clicks a button as the program would, then waits until what it started has ended.
    void Click(const char* name) const;
    // The text a control shows: a field's, a label's, a button's, the console's (CR LF lines).
    QByteArray Text(const char* name) const;
    // Puts a text into a field as the program does (not as typed).
    void SetText(const char* name, const QByteArray& text) const;
    // Replaces a field's text by typing, key by key, as a user does.
    void Type(const char* name, const QByteArray& text) const;
    bool Checked(const char* name) const;
    // Checks or clears a check box or radio button without a click.
    void Check(const char* name, bool checked) const;
    bool Enabled(const char* name) const;

    // The rows of a list as shown, sorted and filtered.
    int Rows(const char* list) const;
    QList<QByteArray> Column(const char* list, int column) const;
    // A right click, a double click on a shown row; a click on a column's header.
    void RightClickRow(const char* list, int row) const;
    void DoubleClickRow(const char* list, int row) const;
    void ClickColumn(const char* list, int column) const;

    // Chooses the history's entry at `index` from the address list, as a click in it does.
    void ChooseServer(int index) const;
    // The history lists' whole entries, passwords included.
    QList<QByteArray> AddressItems() const;
    QList<QByteArray> CommandItems() const;

    QTemporaryDir dir;
    MemorySecretStore secrets;
    CRemoteApp app{dir.filePath(QStringLiteral("Kestrun.INI")), secrets};
    // What Open hands to the application for the window to take; what the window hands back is
    // app.GetSettings().
    Settings settings;
    // $XDG_DATA_HOME for the window (the history's file): a folder in `dir` unless set.
    QString dataHome;
    MessageBoxRecorder boxes;
    CRemoteDlg* dlg = nullptr;
};

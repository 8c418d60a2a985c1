// SPDX-License-Identifier: GPL-3.0-or-later
// The window's server, without widgets: the one CQServer handle, the server and command histories,
// and the operations on the handle. Every network step (name resolution, detection, status, rcon)
// runs on one worker thread, one at a time; co_await what the step functions return, and the
// awaiting handler continues on the window's thread with a plain result. The handle's tables and
// settings are read on the window's thread only while no step runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>

#include "base/Worker.h"
#include "kestrun/CQServer.h"
#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/GameType.h"
#include "kestrun/core/Histories.h"
#include "kestrun/core/RequestPacing.h"
#include "kestrun/core/ServerAddress.h"
#include "models/HistoryModel.h"
#include "models/PlayerLine.h"

// A child of the window, found by its object name: the window's tests reach the server through it.
class ServerSession : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "session";

    struct Settings {
        kestrun::core::ServerAddress server; // a type Unknown leaves the handle's as it is
        QByteArray password;                 // beside the server: no part of which server it is
    };
    struct Reply {
        bool answered = false; // a reply with at least one character came
        QByteArray text;       // what the server's console printed: the reply without its head
        bool cut = false;      // the reply was longer than the handle gathers, and cut there
    };
    struct Listing {
        std::vector<kestrun::core::ConsoleVariable> variables;
        bool cut = false; // as Reply::cut: the variables after the cut are missing
        // The server's refusal of the password (core::isRconRefusal), as its console printed it;
        // then there are no variables. Empty when it listed them.
        QByteArray refusal;
    };
    using Variables = std::optional<Listing>;

    // One player line of a status reply, whole; the players list holds it as it is.
    using Player = PlayerLine;
    struct Key {
        QByteArray key;
        QByteArray value;
    };
    // Everything a status reply said, whole: the handle's tables keep 31 keys and 64 players, cut
    // to their fields, and its complete view lasts only until its next exchange.
    struct Status {
        QList<Key> keys;       // by key, case ignored (reply order among equal keys)
        QList<Player> players; // in reply order
        // How its texts are coloured: by the reply itself, which tells a DarkPlaces server
        // queried as Quake 3.
        kestrun::core::ColourDialect colours = kestrun::core::ColourDialect::None;
    };

    explicit ServerSession(QObject* parent = nullptr);

    // Address (a host name is resolved here), port, password, and the type when it is known. An
    // address that cannot be resolved leaves the handle unable to reach anyone, so the query that
    // follows gets no reply. Result: set_address's.
    auto Apply(Settings settings) {
        return worker_.Run([this, settings] { return ApplyNow(settings); });
    }
    // Probes the server, leaves the handle set to the game found (Unknown: type 0) and, when one
    // answered, its tables filled from that reply.
    auto DetectType() {
        return worker_.Run([this] { return DetectTypeNow(); });
    }
    // Fills both tables and LastStatus() from one status reply; false when none came, and both
    // left as they were. Right after a detection that found the game, its reply is that status:
    // no further request goes out. A DarkPlaces or Quake 3 server is asked no sooner than its
    // rate limit allows (core::RequestPacing; the step waits for it on the worker), and so is an
    // rcon to it.
    auto QueryStatus() {
        return worker_.Run([this] { return QueryStatusNow(); });
    }
    auto Rcon(QByteArray command) {
        return worker_.Run([this, command] { return RconNow(command); });
    }
    // "cvarlist", read as the variables it lists, the whole reply (a DarkPlaces listing is about
    // 190 KB), or the server's refusal of the password; nothing when the server did not answer.
    auto ListConsoleVariables() {
        return worker_.Run([this] { return ListConsoleVariablesNow(); });
    }

    // How long an automatic refresh of `requests` requests to the server last set up should wait
    // so that it breaks no rate limit and leaves the operator's next command its room
    // (core::RequestPacing::beforeTick). Read on the window's thread while no step runs.
    std::chrono::milliseconds BeforeTick(int requests) const;
    // Forgets the requests sent, so that the next one waits for no rate limit: for a benchmark of
    // the window's own share of a refresh. Between steps only.
    void ForgetPacing() { pacing_ = {}; }
    // A request that went to `server` from elsewhere in Kestrun (a command sent to many): the
    // session's own requests to it count it against its engine's limit too. Any thread.
    void SentElsewhere(const kestrun::core::ServerAddress& server);

    // Why the last step got no reply, in one line for the status line: "Cannot resolve
    // no.such.host", "No reply from 127.0.0.1:27961 within 2 s". Read on the window's thread
    // after a step that failed.
    QByteArray WhyNoReply();
    // Whether the last failed exchange met plain silence, not a refusal or an address or send
    // that failed.
    bool MetSilence();

    // The window has closed: a step that finishes from now on ends its handler there.
    void Stop() { worker_.Stop(); }
    // The reply time-out, in seconds (the library's 2 unless a test needs less).
    void SetReplyTimeout(unsigned seconds) { server_.set_timeout(seconds); }

    // Read on the window's thread only while no step runs.
    CQServer& Server() { return server_; }
    kestrun::core::GameType Type();
    // How the current server's texts are coloured: by its last status reply, when that came from
    // this server, else by the handle's type. Valid between exchanges, as LastStatus() is.
    kestrun::core::ColourDialect Colours();
    const Status& LastStatus() const { return status_; }
    // The status shown belongs to another server now.
    void ForgetStatus() { status_ = {}; }
    // The server's player limit from LastStatus(): the key of its game, empty when the reply had
    // none, "0" for no game.
    QByteArray PlayerLimit();

    HistoryModel servers{kestrun::core::kServerHistorySize, HistoryModel::Shows::WithoutPassword};
    HistoryModel commands{kestrun::core::kCommandHistorySize, HistoryModel::Shows::Whole};

private:
    int ApplyNow(const Settings& settings);
    kestrun::core::GameType DetectTypeNow();
    bool QueryStatusNow();
    Reply RconNow(const QByteArray& command);
    Variables ListConsoleVariablesNow();

    void KeepStatus();
    // Waits, on the worker, until the server takes the request without dropping it.
    void PaceStatus();
    void PaceRcon();

    CQServer server_;
    Status status_;
    bool detectionReply_ = false; // the tables hold the reply of the detection just made
    std::string serverKey_;       // address and port, as the last Apply gave them
    Settings applied_;            // what the last Apply gave
    int addressError_ = 0;        // why its address named no server (get_last_error); 0: it did
    std::string statusServer_;    // serverKey_ when status_ was kept
    // Counts what SentElsewhere told since; on the worker, or between steps.
    void TakeSentElsewhere() const;
    mutable kestrun::core::RequestPacing pacing_;
    struct Elsewhere {
        std::string server;
        kestrun::core::GameType type;
    };
    mutable std::mutex elsewhereMutex_;
    mutable std::vector<Elsewhere> elsewhere_;
    fw::Worker worker_; // after the handle: it goes first, waiting for the step that uses it
};

// SPDX-License-Identifier: GPL-3.0-or-later
// What became of one command sent to many servers: a row a server (which, its result, the first
// line of its reply) filled in as each answers, refuses or stays silent, and a line counting them.
// It stays open beside the window, so that the operator goes on working while the servers reply.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include "session/FleetCommand.h"

class QLabel;
class QTreeWidget;

class SendSummary : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "sendSummary";
    static constexpr const char* kRowsName = "sendResults";
    enum Column { ServerColumn, ResultColumn, ReplyColumn };

    struct Server {
        QByteArray entry;
        QString shown; // "name (address)"
    };
    SendSummary(int send, const QByteArray& command, const QList<Server>& servers, QWidget* parent);

    int Send() const { return send_; }
    void Show(const FleetOutcome& outcome);
    // Every server has its result.
    void Finish();
    // "answered", "refused the password", ...: the result column's words.
    static QString Words(FleetOutcome::Result result);

private:
    void Count();

    int send_;
    QByteArray command_;
    QList<QByteArray> entries_;
    QList<FleetOutcome::Result> results_; // as known so far
    QList<bool> known_;
    QLabel* line_;
    QTreeWidget* rows_;
};

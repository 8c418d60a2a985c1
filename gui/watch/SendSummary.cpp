// SPDX-License-Identifier: GPL-3.0-or-later
#include "watch/SendSummary.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Text.h"

using Result = FleetOutcome::Result;

SendSummary::SendSummary(int send, const QByteArray& command, const QList<Server>& servers,
                         QWidget* parent)
    : QDialog(parent), send_(send), command_(command) {
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kestrun: Sent to Servers"));
    line_ = new QLabel(this);
    line_->setObjectName(QStringLiteral("sendCounts"));
    line_->setTextFormat(Qt::PlainText);
    rows_ = new QTreeWidget(this);
    rows_->setObjectName(QLatin1String(kRowsName));
    rows_->setAccessibleName(QStringLiteral("Results"));
    rows_->setRootIsDecorated(false);
    rows_->setHeaderLabels(
        {QStringLiteral("Server"), QStringLiteral("Result"), QStringLiteral("Reply")});
    for (const Server& server : servers) {
        auto* item = new QTreeWidgetItem(rows_);
        item->setText(ServerColumn, server.shown);
        item->setText(ResultColumn, QStringLiteral("sending"));
        entries_.append(server.entry);
        results_.append(Result::Silent);
        known_.append(false);
    }
    rows_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_);
    layout->addWidget(rows_, 1);
    layout->addWidget(buttons);
    resize(640, 320);
    Count();
}

QString SendSummary::Words(Result result) {
    switch (result) {
    case Result::Answered:
        return QStringLiteral("answered");
    case Result::Refused:
        return QStringLiteral("refused the password");
    case Result::Silent:
        return QStringLiteral("no answer");
    case Result::NoPassword:
        return QStringLiteral("no password");
    case Result::NotSent:
        return QStringLiteral("not sent");
    }
    return {};
}

void SendSummary::Show(const FleetOutcome& outcome) {
    const qsizetype at = entries_.indexOf(outcome.entry);
    if (at < 0)
        return;
    QTreeWidgetItem* item = rows_->topLevelItem(static_cast<int>(at));
    item->setText(ResultColumn, Words(outcome.result));
    item->setText(ReplyColumn, fw::ToWidget(outcome.firstLine));
    results_[at] = outcome.result;
    known_[at] = true;
    Count();
}

void SendSummary::Finish() {
    Count();
}

void SendSummary::Count() {
    int answered = 0, refused = 0, silent = 0, unsent = 0, waiting = 0;
    for (qsizetype i = 0; i < results_.size(); ++i) {
        if (!known_[i]) {
            ++waiting;
            continue;
        }
        switch (results_[i]) {
        case Result::Answered:
            ++answered;
            break;
        case Result::Refused:
            ++refused;
            break;
        case Result::Silent:
            ++silent;
            break;
        case Result::NoPassword:
        case Result::NotSent:
            ++unsent;
            break;
        }
    }
    QString line = QStringLiteral("“%1”: %2 answered, %3 refused, %4 silent")
                       .arg(fw::ToWidget(command_))
                       .arg(answered)
                       .arg(refused)
                       .arg(silent);
    if (unsent > 0)
        line += QStringLiteral(", %1 not sent").arg(unsent);
    if (waiting > 0)
        line += QStringLiteral(", %1 waiting").arg(waiting);
    line_->setText(line + QLatin1Char('.'));
}

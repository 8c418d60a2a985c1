// SPDX-License-Identifier: GPL-3.0-or-later
#include "BansDialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/AddBanDialog.h"
#include "admin/AdminNames.h"
#include "admin/BanListModel.h"
#include "admin/DialogButton.h"
#include "base/Text.h"
#include "console/RemoteConsole.h"
#include "framework/MessageBox.h"
#include "framework/ModalDialog.h"
#include "kestrun/core/AdminReplies.h"

namespace core = kestrun::core;

namespace {

QString Caption() {
    return QStringLiteral("Bans");
}

} // namespace

BansDialog::BansDialog(RemoteConsole& console, ServerIdentity server, QWidget* parent)
    : QDialog(parent), console_(console), server_(std::move(server)),
      abilities_(core::adminAbilities(server_.type)) {
    setObjectName(QLatin1String(admin::kBansDialog));
    setWindowTitle(QStringLiteral("Bans on %1").arg(QString::fromStdString(server_.hostPort())));
    setAccessibleName(windowTitle());

    model_ = new BanListModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QLatin1String(admin::kBanList));
    view_->setAccessibleName(QStringLiteral("Bans"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnHidden(BanListModel::TimeLeft, !abilities_.temporaryBans);
    view_->setColumnHidden(BanListModel::Number, !abilities_.unbanByNumber);

    state_ = new QLabel(this);
    state_->setObjectName(QLatin1String(admin::kBansState));
    state_->setWordWrap(true);
    auto* note = new QLabel(
        QStringLiteral("This server keeps its bans in memory until they are saved."), this);
    note->setObjectName(QLatin1String(admin::kBansNote));
    note->setWordWrap(true);
    note->setVisible(abilities_.bansKeptInMemory);

    add_ = admin::DialogButton(QStringLiteral("&Add..."), admin::kAddBan, this);
    remove_ = admin::DialogButton(QStringLiteral("&Remove"), admin::kRemoveBan, this);
    refresh_ = admin::DialogButton(QStringLiteral("R&efresh"), admin::kRefreshBans, this);
    save_ = admin::DialogButton(QStringLiteral("&Save"), admin::kSaveBans, this);
    save_->setVisible(abilities_.bansKeptInMemory);
    QPushButton* close = admin::DialogButton(QStringLiteral("&Close"), admin::kCloseBans, this);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add_, remove_, refresh_, save_})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(state_);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(440, 320);

    connect(add_, &QPushButton::clicked, this, [this] { static_cast<void>(OnAdd()); });
    connect(remove_, &QPushButton::clicked, this, [this] { static_cast<void>(OnRemove()); });
    connect(refresh_, &QPushButton::clicked, this, [this] { static_cast<void>(OnRefresh()); });
    connect(save_, &QPushButton::clicked, this, [this] { static_cast<void>(OnSave()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BansDialog::UpdateButtons);
    UpdateButtons();
}

fw::Task<void> BansDialog::OnRefresh() {
    const core::AdminCommand command = core::listBansCommand(server_.type);
    if (!command) {
        state_->setText(fw::ToWidget(fw::Bytes(command.refusal)));
        co_return;
    }
    QPointer<BansDialog> self(this);
    SetBusy(true);
    std::optional<ServerSession::Reply> reply =
        co_await console_.Ask(fw::Bytes(command.command), RemoteConsole::Shown::NotShown);
    if (!self)
        co_return;
    SetBusy(false);
    if (!reply) {
        state_->setText(QStringLiteral("The list of bans could not be read."));
        co_return;
    }
    if (core::isRconRefusal(fw::View(reply->text), server_.type)) {
        model_->Set({});
        state_->setText(fw::ToWidget(reply->text.trimmed()));
        co_return;
    }
    model_->Set(core::parseBans(fw::View(reply->text), server_.type));
    const int count = model_->Count();
    state_->setText(count == 0   ? QStringLiteral("No bans.")
                    : count == 1 ? QStringLiteral("1 ban.")
                                 : QStringLiteral("%1 bans.").arg(count));
    UpdateButtons();
}

fw::Task<void> BansDialog::OnAdd() {
    QString target;
    std::optional<core::BanDuration> duration;
    QString durationText;
    {
        AddBanDialog dialog(server_.type, this);
        if (fw::RunModal(dialog) != QDialog::Accepted)
            co_return;
        target = dialog.Target();
        duration = dialog.Duration();
        durationText = dialog.DurationText();
    }
    if (!duration) {
        fw::MessageBox(this,
                       QStringLiteral("\"%1\" is no duration: choose one, or type 10m, 1h, 1d, 2w "
                                      "or a number of seconds.")
                           .arg(durationText),
                       Caption(), fw::MessageIcon::Warning);
        co_return;
    }
    const core::AdminCommand command =
        core::banCommand(fw::View(fw::FromWidget(target)), *duration, server_.type);
    if (!command) {
        fw::MessageBox(this, fw::ToWidget(fw::Bytes(command.refusal)), Caption(),
                       fw::MessageIcon::Warning);
        co_return;
    }
    const QString question =
        QStringLiteral("Ban %1 (%2) on %3?")
            .arg(target, fw::ToWidget(fw::Bytes(core::describeBanDuration(*duration))),
                 QString::fromStdString(server_.hostPort()));
    if (!Confirm(question, fw::Bytes(command.command), QStringLiteral("Ban")))
        co_return;
    co_await Change(fw::Bytes(command.command));
}

fw::Task<void> BansDialog::OnRemove() {
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        co_return;
    const core::Ban ban = model_->At(selected.first().row());
    const std::string targetOrNumber =
        abilities_.unbanByNumber && ban.number ? std::to_string(*ban.number) : ban.target;
    const core::AdminCommand command = core::unbanCommand(targetOrNumber, server_.type);
    if (!command) {
        fw::MessageBox(this, fw::ToWidget(fw::Bytes(command.refusal)), Caption(),
                       fw::MessageIcon::Warning);
        co_return;
    }
    const QString question =
        QStringLiteral("Remove the ban of %1 on %2?")
            .arg(fw::ToWidget(fw::Bytes(ban.target)), QString::fromStdString(server_.hostPort()));
    if (!Confirm(question, fw::Bytes(command.command), QStringLiteral("Remove")))
        co_return;
    co_await Change(fw::Bytes(command.command));
}

fw::Task<void> BansDialog::OnSave() {
    const core::AdminCommand command = core::saveBansCommand(server_.type);
    if (!command) {
        fw::MessageBox(this, fw::ToWidget(fw::Bytes(command.refusal)), Caption(),
                       fw::MessageIcon::Warning);
        co_return;
    }
    // Saving changes no ban, so it needs no question.
    co_await Change(fw::Bytes(command.command));
}

bool BansDialog::Confirm(const QString& question, const QByteArray& command, const QString& yes) {
    return fw::Question(this, question + QStringLiteral("\n\nCommand: ") + fw::ToWidget(command),
                        Caption(), yes, QStringLiteral("Cancel"));
}

// The change shows in the console as any command does; the list is read again after it, whatever
// the reply said, since the reply is no proof of what the server now holds.
fw::Task<bool> BansDialog::Change(const QByteArray& command) {
    QPointer<BansDialog> self(this);
    SetBusy(true);
    std::optional<ServerSession::Reply> reply =
        co_await console_.Ask(command, RemoteConsole::Shown::InConsole);
    if (!self)
        co_return false;
    SetBusy(false);
    if (!reply)
        co_return false;
    co_await OnRefresh();
    co_return true;
}

void BansDialog::SetBusy(bool busy) {
    busy_ += busy ? 1 : -1;
    UpdateButtons();
}

void BansDialog::UpdateButtons() {
    const bool free = busy_ == 0;
    add_->setEnabled(free);
    refresh_->setEnabled(free);
    save_->setEnabled(free);
    remove_->setEnabled(free && view_->selectionModel()->hasSelection());
}

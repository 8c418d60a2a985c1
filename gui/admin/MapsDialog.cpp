// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapsDialog.h"

#include <utility>

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include "admin/AdminNames.h"
#include "admin/DialogButton.h"
#include "base/Text.h"
#include "console/RemoteConsole.h"
#include "framework/MessageBox.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/Administration.h"

namespace core = kestrun::core;

namespace {

QString Caption() {
    return QStringLiteral("Maps");
}

} // namespace

MapsDialog::MapsDialog(RemoteConsole& console, ServerIdentity server, QWidget* parent)
    : QDialog(parent), console_(console), server_(std::move(server)),
      listsMaps_(core::listMapsCommand(server_.type)) {
    setObjectName(QLatin1String(admin::kMapsDialog));
    setWindowTitle(QStringLiteral("Maps on %1").arg(QString::fromStdString(server_.hostPort())));
    setAccessibleName(windowTitle());

    maps_ = new QStringListModel(this);
    filter_ = new QSortFilterProxyModel(this);
    filter_->setSourceModel(maps_);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    name_ = new QLineEdit(this);
    name_->setObjectName(QLatin1String(admin::kMapName));
    name_->setAccessibleName(QStringLiteral("Map"));
    name_->setClearButtonEnabled(true);
    list_ = new QListView(this);
    list_->setObjectName(QLatin1String(admin::kMapList));
    list_->setAccessibleName(QStringLiteral("Maps"));
    list_->setModel(filter_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVisible(listsMaps_);
    note_ = new QLabel(this);
    note_->setObjectName(QLatin1String(admin::kMapsNote));
    note_->setWordWrap(true);
    if (!listsMaps_) {
        note_->setText(fw::ToWidget(fw::Bytes(core::listMapsCommand(server_.type).refusal)));
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Map:"), name_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(list_);
    layout->addWidget(note_);
    // Which command: the one that keeps the players connected, or the one that reconnects them.
    if (core::canChangeMapKeepingPlayers(server_.type)) {
        const QByteArray keep =
            fw::Bytes(core::changeMapCommand("NAME", true, server_.type).command);
        const QByteArray again =
            fw::Bytes(core::changeMapCommand("NAME", false, server_.type).command);
        keepPlayers_ = new QRadioButton(
            QStringLiteral("&Keep players connected (%1)").arg(fw::ToWidget(keep.split(' ')[0])),
            this);
        keepPlayers_->setObjectName(QLatin1String(admin::kKeepPlayers));
        auto* reconnect = new QRadioButton(
            QStringLiteral("Reconnect &everyone (%1)").arg(fw::ToWidget(again.split(' ')[0])),
            this);
        reconnect->setObjectName(QLatin1String(admin::kReconnectPlayers));
        for (QRadioButton* button : {keepPlayers_, reconnect})
            button->setAccessibleName(button->text().remove(QLatin1Char('&')));
        auto* group = new QButtonGroup(this);
        group->addButton(keepPlayers_);
        group->addButton(reconnect);
        keepPlayers_->setChecked(true);
        layout->addWidget(keepPlayers_);
        layout->addWidget(reconnect);
    }

    change_ = admin::DialogButton(QStringLiteral("C&hange Map"), admin::kChangeMap, this);
    refresh_ = admin::DialogButton(QStringLiteral("&Refresh"), admin::kRefreshMaps, this);
    refresh_->setVisible(listsMaps_);
    QPushButton* close = admin::DialogButton(QStringLiteral("&Close"), admin::kCloseMaps, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(change_);
    buttons->addWidget(refresh_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(360, 420);

    // As the operator types, the list keeps only the maps whose names hold the text.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        filter_->setFilterFixedString(text);
        list_->clearSelection();
        if (maps_->rowCount() > 0)
            ShowCount();
    });
    connect(list_, &QListView::doubleClicked, this, [this] { static_cast<void>(OnChangeMap()); });
    connect(change_, &QPushButton::clicked, this, [this] { static_cast<void>(OnChangeMap()); });
    connect(refresh_, &QPushButton::clicked, this, [this] { static_cast<void>(OnRefresh()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    name_->setFocus();
}

fw::Task<void> MapsDialog::OnRefresh() {
    if (!listsMaps_)
        co_return;
    const core::AdminCommand command = core::listMapsCommand(server_.type);
    QPointer<MapsDialog> self(this);
    SetBusy(true);
    std::optional<ServerSession::Reply> reply =
        co_await console_.Ask(fw::Bytes(command.command), RemoteConsole::Shown::NotShown);
    if (!self)
        co_return;
    SetBusy(false);
    if (!reply) {
        note_->setText(QStringLiteral("The list of maps could not be read."));
        co_return;
    }
    if (core::isRconRefusal(fw::View(reply->text), server_.type)) {
        maps_->setStringList({});
        note_->setText(fw::ToWidget(reply->text.trimmed()));
        co_return;
    }
    QStringList names;
    for (const std::string& map : core::parseMaps(fw::View(reply->text), server_.type))
        names << fw::ToWidget(fw::Bytes(map));
    maps_->setStringList(names);
    ShowCount();
}

// How many maps the server has, and how many of them the filter leaves.
void MapsDialog::ShowCount() {
    const int all = maps_->rowCount();
    const int shown = filter_->rowCount();
    QString count = all == 1 ? QStringLiteral("1 map.") : QStringLiteral("%1 maps.").arg(all);
    if (shown != all)
        count = QStringLiteral("%1 of %2").arg(shown).arg(count);
    note_->setText(count);
}

QString MapsDialog::ChosenMap() const {
    const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
    if (!chosen.isEmpty())
        return chosen.first().data().toString();
    return name_->text().trimmed();
}

fw::Task<void> MapsDialog::OnChangeMap() {
    if (busy_ > 0)
        co_return;
    const QString map = ChosenMap();
    if (map.isEmpty()) {
        fw::MessageBox(this, QStringLiteral("Choose a map or type its name."), Caption(),
                       fw::MessageIcon::Warning);
        co_return;
    }
    const bool keep = keepPlayers_ != nullptr && keepPlayers_->isChecked();
    const core::AdminCommand command =
        core::changeMapCommand(fw::View(fw::FromWidget(map)), keep, server_.type);
    if (!command) {
        fw::MessageBox(this, fw::ToWidget(fw::Bytes(command.refusal)), Caption(),
                       fw::MessageIcon::Warning);
        co_return;
    }
    const QString question = QStringLiteral("Change the map of %1 to %2? %3\n\nCommand: %4")
                                 .arg(QString::fromStdString(server_.hostPort()), map,
                                      keep ? QStringLiteral("The players stay connected.")
                                           : QStringLiteral("Every player reconnects."),
                                      fw::ToWidget(fw::Bytes(command.command)));
    if (!fw::Question(this, question, Caption(), QStringLiteral("Change Map"),
                      QStringLiteral("Cancel")))
        co_return;
    QPointer<MapsDialog> self(this);
    SetBusy(true);
    // As any command: in the console and its history, and the window's refresh after it shows
    // the new map.
    co_await console_.Send(fw::Bytes(command.command), RemoteConsole::AfterSend::Refresh);
    if (self)
        SetBusy(false);
}

void MapsDialog::SetBusy(bool busy) {
    busy_ += busy ? 1 : -1;
    change_->setEnabled(busy_ == 0);
    refresh_->setEnabled(busy_ == 0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "seen/PlayersDialog.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Text.h"
#include "history/HistoryReader.h"
#include "kestrun/core/HistoryQueries.h"
#include "models/ListRoles.h"
#include "models/WatchedServersModel.h"
#include "seen/HistoryTarget.h"
#include "seen/SeenNames.h"
#include "seen/SeenText.h"
#include "seen/SessionListModel.h"
#include "views/ReportView.h"

namespace core = kestrun::core;

PlayersDialog::PlayersDialog(HistoryReader& reader, const WatchedServersModel& watched,
                             QWidget* parent)
    : QDialog(parent), reader_(reader), watched_(watched), model_(new SessionListModel(this)),
      sorted_(new QSortFilterProxyModel(this)), typing_(new QTimer(this)) {
    setObjectName(QLatin1String(seen::kPlayersDialog));
    setWindowTitle(QStringLiteral("Players"));
    setAccessibleName(windowTitle());

    name_ = new QLineEdit(this);
    name_->setObjectName(QLatin1String(seen::kPlayersName));
    name_->setAccessibleName(QStringLiteral("Player name"));
    name_->setPlaceholderText(QStringLiteral("a name or part of one"));
    name_->setClearButtonEnabled(true);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    nameLabel->setBuddy(name_);
    scope_ = new QComboBox(this);
    scope_->setObjectName(QLatin1String(seen::kPlayersScope));
    scope_->setAccessibleName(QStringLiteral("Where"));
    scope_->addItem(QStringLiteral("on every server"));
    auto* scopeLabel = new QLabel(QStringLiteral("&Where:"), this);
    scopeLabel->setBuddy(scope_);

    sorted_->setSourceModel(model_);
    sorted_->setSortRole(SessionListModel::SortRole);
    list_ = new ReportView(this);
    list_->setObjectName(QLatin1String(seen::kPlayersList));
    list_->setAccessibleName(QStringLiteral("Sessions"));
    list_->setModel(sorted_);
    list_->setSortingEnabled(true);
    list_->sortByColumn(SessionListModel::LastColumn, Qt::DescendingOrder);
    list_->FitColumnOnFirstFill(SessionListModel::NameColumn);
    // Wide enough for a whole date and time from the start: cut, the minutes were what went.
    const int timeWidth =
        list_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) +
        3 * list_->style()->pixelMetric(QStyle::PM_HeaderMargin) +
        list_->style()->pixelMetric(QStyle::PM_HeaderMarkSize);
    list_->setColumnWidth(SessionListModel::FirstColumn, timeWidth);
    list_->setColumnWidth(SessionListModel::LastColumn, timeWidth);
    summary_ = new QLabel(this);
    summary_->setObjectName(QLatin1String(seen::kPlayersSummary));
    summary_->setWordWrap(true);

    auto* fields = new QHBoxLayout;
    fields->addWidget(nameLabel);
    fields->addWidget(name_, 1);
    fields->addWidget(scopeLabel);
    fields->addWidget(scope_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(list_, 1);
    layout->addWidget(summary_);
    setTabOrder(name_, scope_);
    setTabOrder(scope_, list_);
    resize(720, 380);

    typing_->setSingleShot(true);
    typing_->setInterval(kTypingPauseMs);
    connect(typing_, &QTimer::timeout, this, [this] { static_cast<void>(Search()); });
    connect(name_, &QLineEdit::textEdited, typing_, qOverload<>(&QTimer::start));
    connect(name_, &QLineEdit::returnPressed, this, [this] { static_cast<void>(Search()); });
    connect(scope_, &QComboBox::activated, this, [this] { static_cast<void>(Search()); });
    connect(list_, &QAbstractItemView::activated, this, &PlayersDialog::OnActivated);
}

void PlayersDialog::ShowEverywhere() {
    scope_->setCurrentIndex(0);
}

void PlayersDialog::ShowPlayedToday(const QByteArray& entry, const QString& name) {
    while (scope_->count() > 1)
        scope_->removeItem(1);
    scope_->addItem(QStringLiteral("on %1 today").arg(name), entry);
    scope_->setCurrentIndex(1);
}

QString PlayersDialog::Summary() const {
    return summary_->text();
}

fw::Task<void> PlayersDialog::Search() {
    typing_->stop();
    const std::uint64_t search = ++searches_;
    const std::string query = fw::FromWidget(name_->text()).toStdString();
    const QByteArray today = scope_->currentData().toByteArray();
    QPointer<PlayersDialog> self(this);
    HistoryRead<std::vector<core::PlayerSession>> read;
    if (today.isEmpty()) {
        read = co_await reader_.Sessions(query);
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        const std::int64_t midnight = now.date().startOfDay().toSecsSinceEpoch();
        read = co_await reader_.PlayedOn(today.toStdString(), midnight, now.toSecsSinceEpoch() + 1);
        std::erase_if(read.rows, [&query](const core::PlayerSession& session) {
            return !core::nameMatches(session.name, query);
        });
    }
    if (!self || search != searches_)
        co_return;
    std::vector<SessionListModel::Row> rows;
    rows.reserve(read.rows.size());
    for (core::PlayerSession& session : read.rows) {
        SessionListModel::Row row{std::move(session), {}, {}};
        row.server = historyServerName(watched_, QByteArray::fromStdString(row.session.server));
        row.now = ServerNow(row.session.name);
        rows.push_back(std::move(row));
    }
    std::vector<core::PlayerSession> sessions;
    for (const SessionListModel::Row& row : rows)
        sessions.push_back(row.session);
    model_->SetRows(std::move(rows));
    summary_->setText(read.error.isEmpty() ? sessionsLine(sessions) : read.error);
}

QString PlayersDialog::ServerNow(const std::string& name) const {
    for (int row = 0; row < watched_.Count(); ++row) {
        const std::optional<WatchedStatus>& last = watched_.At(row).last;
        if (!last || !last->Answered())
            continue;
        const bool listed =
            std::any_of(last->players.begin(), last->players.end(),
                        [&name](const core::HistoryPlayer& player) { return player.name == name; });
        if (listed)
            return watched_.DisplayName(row);
    }
    return {};
}

void PlayersDialog::OnActivated(const QModelIndex& index) {
    if (index.isValid())
        emit OpenRequested(index.data(ListRoles::Entry).toByteArray());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ServersPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "models/ListRoles.h"
#include "models/WatchedServersFilter.h"
#include "models/WatchedServersModel.h"
#include "resources/resource.h"
#include "views/ReportView.h"
#include "views/SelectionFollowsRow.h"

namespace {

template <typename Widget>
Widget* Named(Widget* widget, const char* objectName, const QString& accessibleName = {}) {
    widget->setObjectName(QLatin1String(objectName));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace

ServersPanel::ServersPanel(QWidget* parent) : QWidget(parent) {
    Named(this, IDC_SERVERS_PANEL, QStringLiteral("Servers"));

    text_ = Named(new QLineEdit(this), IDC_SERVERS_FILTER, QStringLiteral("Filter servers"));
    text_->setPlaceholderText(QStringLiteral("Filter"));
    group_ = Named(new QComboBox(this), IDC_SERVERS_GROUP, QStringLiteral("Group"));
    SetGroups({});
    auto* groupLabel = new QLabel(QStringLiteral("&Group:"), this);
    groupLabel->setBuddy(group_);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(text_, 2);
    filterRow->addWidget(groupLabel);
    filterRow->addWidget(group_, 1);
    // How often each server is asked.
    interval_ = Named(new QSpinBox(this), IDC_SERVERS_INTERVAL, QStringLiteral("Ask every"));
    interval_->setRange(2, 3600);
    interval_->setSuffix(QStringLiteral(" s"));
    interval_->setAccessibleDescription(QStringLiteral("seconds"));
    auto* intervalLabel = new QLabel(QStringLiteral("Ask &every"), this);
    intervalLabel->setBuddy(interval_);
    filterRow->addWidget(intervalLabel);
    filterRow->addWidget(interval_);

    list_ = Named(new ReportView(this), IDC_SERVERS_LIST, QStringLiteral("Watched servers"));
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Several servers at once for what goes to many.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    remove_ = Named(new QPushButton(QStringLiteral("&Remove"), this), IDC_SERVERS_REMOVE);
    rename_ = Named(new QPushButton(QStringLiteral("Re&name..."), this), IDC_SERVERS_RENAME);
    moveToGroup_ =
        Named(new QPushButton(QStringLiteral("Move to gro&up..."), this), IDC_SERVERS_MOVE);
    importHistory_ =
        Named(new QPushButton(QStringLiteral("Import H&istory"), this), IDC_SERVERS_IMPORT_HISTORY);
    importFile_ =
        Named(new QPushButton(QStringLiteral("Import &File..."), this), IDC_SERVERS_IMPORT_FILE);
    say_ = Named(new QPushButton(QStringLiteral("Sa&y..."), this), IDC_SERVERS_SAY,
                 QStringLiteral("Say to servers"));
    sendCommand_ = Named(new QPushButton(QStringLiteral("Send C&ommand..."), this),
                         IDC_SERVERS_SEND, QStringLiteral("Send a command to servers"));
    for (QPushButton* button :
         {remove_, rename_, moveToGroup_, importHistory_, importFile_, say_, sendCommand_})
        button->setAutoDefault(false);
    summary_ = Named(new QLabel(this), IDC_SERVERS_SUMMARY);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(remove_);
    buttonRow->addWidget(rename_);
    buttonRow->addWidget(moveToGroup_);
    buttonRow->addWidget(say_);
    buttonRow->addWidget(sendCommand_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(summary_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(importHistory_);
    buttonRow->addWidget(importFile_);

    // Which alerts reach the desktop.
    auto alertBox = [this](const char* name, const QString& text, const QString& accessible) {
        auto* box = Named(new QCheckBox(text, this), name, accessible);
        connect(box, &QCheckBox::toggled, this, &ServersPanel::AlertSwitchesChanged);
        return box;
    };
    alertDown_ = alertBox(IDC_ALERT_DOWN, QStringLiteral("goes &down"),
                          QStringLiteral("Notify when a server goes down"));
    alertBack_ = alertBox(IDC_ALERT_BACK, QStringLiteral("comes &back"),
                          QStringLiteral("Notify when a server comes back"));
    alertFull_ = alertBox(IDC_ALERT_FULL, QStringLiteral("becomes fu&ll"),
                          QStringLiteral("Notify when a server becomes full"));
    alertEmpty_ = alertBox(IDC_ALERT_EMPTY, QStringLiteral("becomes em&pty"),
                           QStringLiteral("Notify when a server becomes empty"));
    auto* alertRow = new QHBoxLayout;
    alertRow->addWidget(new QLabel(QStringLiteral("Notify when a server"), this));
    for (QCheckBox* box : {alertDown_, alertBack_, alertFull_, alertEmpty_})
        alertRow->addWidget(box);
    alertRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(list_, 1);
    layout->addLayout(buttonRow);
    layout->addLayout(alertRow);

    auto entryAt = [this](const QModelIndex& index) {
        return index.data(ListRoles::Entry).toByteArray();
    };
    // Enter is a double click in a report view.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this, entryAt](const QModelIndex& at) {
        if (at.isValid())
            emit OpenRequested(entryAt(at));
    });
    connect(remove_, &QPushButton::clicked, this, [this] { emit RemoveRequested(CurrentEntry()); });
    connect(rename_, &QPushButton::clicked, this, [this] { emit RenameRequested(CurrentEntry()); });
    connect(moveToGroup_, &QPushButton::clicked, this,
            [this] { emit GroupRequested(CurrentEntry()); });
    auto send = [this](bool say) {
        QString towards;
        const QList<QByteArray> entries = SendTargets(&towards);
        if (!entries.isEmpty())
            emit SendRequested(entries, say, towards);
    };
    connect(say_, &QPushButton::clicked, this, [send] { send(true); });
    connect(sendCommand_, &QPushButton::clicked, this, [send] { send(false); });
    connect(importHistory_, &QPushButton::clicked, this, &ServersPanel::ImportHistoryRequested);
    connect(importFile_, &QPushButton::clicked, this, &ServersPanel::ImportFileRequested);
    connect(interval_, &QSpinBox::valueChanged, this, &ServersPanel::IntervalChanged);
    UpdateButtons();

    setTabOrder(text_, group_);
    setTabOrder(group_, interval_);
    setTabOrder(interval_, list_);
    setTabOrder(list_, remove_);
    setTabOrder(remove_, rename_);
    setTabOrder(rename_, moveToGroup_);
    setTabOrder(moveToGroup_, say_);
    setTabOrder(say_, sendCommand_);
    setTabOrder(sendCommand_, importHistory_);
    setTabOrder(importHistory_, importFile_);
    setTabOrder(importFile_, alertDown_);
    setTabOrder(alertDown_, alertBack_);
    setTabOrder(alertBack_, alertFull_);
    setTabOrder(alertFull_, alertEmpty_);
}

void ServersPanel::SetModel(WatchedServersModel* model, WatchedServersFilter* filter) {
    filter_ = filter;
    list_->setModel(filter_);
    list_->setSortingEnabled(true);
    list_->sortByColumn(WatchedServersModel::NameColumn, Qt::AscendingOrder);
    filter_->setFilterFixedString(text_->text());
    filter_->SetGroup(group_->currentData().toString());
    connect(text_, &QLineEdit::textChanged, filter_, &QSortFilterProxyModel::setFilterFixedString);
    connect(group_, &QComboBox::currentIndexChanged, this,
            [this] { filter_->SetGroup(group_->currentData().toString()); });
    // The view's selection model comes with its model.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ServersPanel::UpdateButtons);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { emit CurrentEntryChanged(CurrentEntry()); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ServersPanel::UpdateButtons);
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &ServersPanel::UpdateButtons);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &ServersPanel::UpdateButtons);
    connect(filter_, &QAbstractItemModel::modelReset, this, &ServersPanel::UpdateButtons);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &ServersPanel::UpdateButtons);
    SelectionFollowsRow(list_, model);
    // Room for what each column holds at its longest in common use, in characters ("12/16 (10
    // bots)" among the players).
    const int widths[WatchedServersModel::ColumnCount] = {27, 20, 18, 12, 15, 11, 21, 10, 12};
    const int character = fontMetrics().averageCharWidth();
    for (int column = 0; column < WatchedServersModel::ColumnCount; ++column)
        list_->setColumnWidth(column, widths[column] * character);
    // The servers' own names are the longest texts: theirs is the room the other columns leave.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(WatchedServersModel::NameColumn, QHeaderView::Stretch);
    UpdateButtons();
}

void ServersPanel::SetGroups(const QStringList& groups) {
    const QString chosen = group_->currentData().toString();
    const bool wasAll = group_->currentIndex() <= 0;
    QSignalBlocker quiet(group_);
    group_->clear();
    group_->addItem(QStringLiteral("All groups"), QString());
    group_->addItem(QStringLiteral("No group"), QStringLiteral(""));
    for (const QString& group : groups) {
        if (!group.isEmpty())
            group_->addItem(group, group);
    }
    const int again = wasAll ? 0 : group_->findData(chosen);
    group_->setCurrentIndex(again < 0 ? 0 : again);
    if (filter_ != nullptr)
        filter_->SetGroup(group_->currentData().toString());
}

void ServersPanel::SetInterval(int seconds) {
    QSignalBlocker quiet(interval_);
    interval_->setValue(seconds);
}

void ServersPanel::SetAlertSwitches(const kestrun::core::AlertSwitches& switches) {
    const std::pair<QCheckBox*, bool> boxes[] = {{alertDown_, switches.wentDown},
                                                 {alertBack_, switches.cameBack},
                                                 {alertFull_, switches.becameFull},
                                                 {alertEmpty_, switches.becameEmpty}};
    for (const auto& [box, on] : boxes) {
        QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

kestrun::core::AlertSwitches ServersPanel::Alerts() const {
    return {alertDown_->isChecked(), alertBack_->isChecked(), alertFull_->isChecked(),
            alertEmpty_->isChecked()};
}

void ServersPanel::SetBelowList(QWidget* widget) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    const int at = layout->indexOf(list_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("serversSplitter"));
    splitter->setChildrenCollapsible(false);
    layout->insertWidget(at, splitter, 1);
    splitter->addWidget(list_);
    splitter->addWidget(widget);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
}

QByteArray ServersPanel::CurrentEntry() const {
    return list_->currentIndex().data(ListRoles::Entry).toByteArray();
}

QList<QByteArray> ServersPanel::SendTargets(QString* towards) const {
    QList<QByteArray> entries;
    if (list_->selectionModel() == nullptr || filter_ == nullptr)
        return entries;
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        for (const QModelIndex& at : selected)
            entries.append(at.data(ListRoles::Entry).toByteArray());
        *towards = entries.size() == 1
                       ? QStringLiteral("the selected server")
                       : QStringLiteral("the %1 selected servers").arg(entries.size());
        return entries;
    }
    for (int row = 0; row < filter_->rowCount(); ++row)
        entries.append(filter_->index(row, 0).data(ListRoles::Entry).toByteArray());
    const QString servers = entries.size() == 1
                                ? QStringLiteral("the server")
                                : QStringLiteral("the %1 servers").arg(entries.size());
    const bool filtered = !text_->text().isEmpty();
    if (group_->currentIndex() <= 0)
        *towards = servers + (filtered ? QStringLiteral(" the filter shows")
                                       : QStringLiteral(" watched (none selected)"));
    else if (group_->currentIndex() == 1)
        *towards = servers + QStringLiteral(" without a group") +
                   (filtered ? QStringLiteral(" the filter shows") : QString());
    else
        *towards = servers + QStringLiteral(" of the group “%1”").arg(group_->currentText()) +
                   (filtered ? QStringLiteral(" the filter shows") : QString());
    return entries;
}

void ServersPanel::ShowSummary(const QString& text) {
    summary_->setText(text);
}

void ServersPanel::UpdateButtons() {
    const bool chosen = list_->currentIndex().isValid();
    remove_->setEnabled(chosen);
    rename_->setEnabled(chosen);
    moveToGroup_->setEnabled(chosen);
    const bool any = filter_ != nullptr && filter_->rowCount() > 0;
    say_->setEnabled(any);
    sendCommand_->setEnabled(any);
}

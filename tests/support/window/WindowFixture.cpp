// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>

#include "base/Text.h"
#include "console/RemoteConsole.h"
#include "framework/FirstFrame.h"
#include "models/KeyListModel.h"
#include "models/ListRoles.h"
#include "models/PlayerListModel.h"
#include "session/ServerSession.h"
#include "session/ServerWatcher.h"
#include "views/Console.h"
#include "views/ReportView.h"
#include "views/StepField.h"
#include "watch/WatchedServers.h"

namespace {

QLineEdit* FieldOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    if (auto* step = qobject_cast<StepField*>(widget))
        return step->Edit();
    return nullptr;
}

// The model behind a list's sorting or filtering proxy.
template <typename M>
M& SourceOf(const QAbstractItemView* list) {
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(list->model());
    auto* model = proxy ? qobject_cast<M*>(proxy->sourceModel()) : nullptr;
    if (!model)
        qFatal("the list shows no model of that kind");
    return *model;
}

} // namespace

void WindowFixture::Open(const QList<QByteArray>& servers, const QList<QByteArray>& commands,
                         int autoUpdateTime, unsigned replySeconds) {
    std::ranges::copy(servers, settings.histories.servers.begin());
    std::ranges::copy(commands, settings.histories.commands.begin());
    settings.histories.autoUpdateTime = autoUpdateTime;
    // The command log of the window's tests stays in the test's folder, not the user's.
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    // And so does the history of the watched rounds, where the test has not chosen its place.
    qputenv("XDG_DATA_HOME",
            (dataHome.isEmpty() ? dir.filePath(QStringLiteral("data")) : dataHome).toLocal8Bit());
    app.SetSettings(settings);
    dlg = app.CreateMainWindow();
    Session().SetReplyTimeout(replySeconds);
    dlg->Initialize();
    dlg->show();
    // Focus changes reach the controls only in the active window.
    if (!QTest::qWaitForWindowActive(dlg))
        qWarning("the main window did not become active");
    // The tray and the notifier come once the window has drawn its first frame.
    if (!QTest::qWaitFor([this] { return fw::FirstFrameDone(*dlg); }))
        qWarning("what waits for the window's first frame did not run");
}

void WindowFixture::WaitIdle() const {
    QCoreApplication::processEvents(); // a command queued to come after a menu, say
    if (!QTest::qWaitFor([this] { return !Busy(); }, kHandlerLimitMs))
        QTest::qFail("the window stayed busy", __FILE__, __LINE__);
}

bool WindowFixture::Busy() const {
    return dlg->property("busy").toBool();
}

QTimer* WindowFixture::AutoUpdateTimer() const {
    auto* timer = dlg->findChild<QTimer*>(QStringLiteral("autoUpdateTimer"));
    if (!timer)
        QTest::qFail("no timer named autoUpdateTimer", __FILE__, __LINE__);
    return timer;
}

QWidget* WindowFixture::Widget(const char* name) const {
    auto* widget = dlg->findChild<QWidget*>(QLatin1String(name));
    if (!widget)
        QTest::qFail(qPrintable(QStringLiteral("no control named ") + QLatin1String(name)),
                     __FILE__, __LINE__);
    return widget;
}

ReportView* WindowFixture::List(const char* name) const {
    return Find<ReportView>(name);
}

KeyListModel& WindowFixture::KeyModel() const {
    return SourceOf<KeyListModel>(List(IDC_SERVER_INFOS));
}

PlayerListModel& WindowFixture::PlayerModel() const {
    return SourceOf<PlayerListModel>(List(IDC_PLAYERS));
}

ServerSession& WindowFixture::Session() const {
    auto* session = dlg->findChild<ServerSession*>(QLatin1String(ServerSession::kObjectName));
    if (!session)
        qFatal("the window has no session");
    return *session;
}

WatchedServers* WindowFixture::Watched() const {
    auto* watched = dlg->findChild<WatchedServers*>(QLatin1String(WatchedServers::kObjectName));
    if (!watched)
        QTest::qFail("the window has no watched servers", __FILE__, __LINE__);
    return watched;
}

ServerWatcher& WindowFixture::Watcher() const {
    return *Watched()->findChild<ServerWatcher*>();
}

RemoteConsole* WindowFixture::Console() const {
    auto* console = dlg->findChild<RemoteConsole*>(QLatin1String(RemoteConsole::kObjectName));
    if (!console)
        QTest::qFail("the window has no remote console", __FILE__, __LINE__);
    return console;
}

void WindowFixture::Click(const char* name) const {
    Find<QAbstractButton>(name)->click();
    WaitIdle();
}

QByteArray WindowFixture::Text(const char* name) const {
    QWidget* widget = Widget(name);
    if (auto* console = qobject_cast<::Console*>(widget))
        return console->Text();
    if (QLineEdit* field = FieldOf(widget))
        return fw::FromWidget(field->text());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return fw::FromWidget(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return fw::FromWidget(button->text());
    return {};
}

void WindowFixture::SetText(const char* name, const QByteArray& text) const {
    if (QLineEdit* field = FieldOf(Widget(name)))
        field->setText(fw::ToWidget(text));
}

void WindowFixture::Type(const char* name, const QByteArray& text) const {
    QWidget* widget = Widget(name);
    QLineEdit* field = FieldOf(widget);
    widget->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, fw::ToWidget(text));
}

bool WindowFixture::Checked(const char* name) const {
    auto* button = Find<QAbstractButton>(name);
    return button && button->isChecked();
}

void WindowFixture::Check(const char* name, bool checked) const {
    Find<QAbstractButton>(name)->setChecked(checked);
}

bool WindowFixture::Enabled(const char* name) const {
    return Widget(name)->isEnabled();
}

int WindowFixture::Rows(const char* list) const {
    return Find<QAbstractItemView>(list)->model()->rowCount();
}

QList<QByteArray> WindowFixture::Column(const char* list, int column) const {
    return ListColumn(Find<QAbstractItemView>(list), column);
}

QList<QByteArray> ListColumn(const QAbstractItemView* list, int column) {
    QList<QByteArray> texts;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data(ListRoles::ShownBytes).toByteArray();
    return texts;
}

void WindowFixture::RightClickRow(const char* list, int row) const {
    auto* view = Find<QAbstractItemView>(list);
    QPoint point(2, -1000); // off the rows
    if (row >= 0) {
        QModelIndex index = view->model()->index(row, 0);
        view->setCurrentIndex(index);
        view->scrollTo(index);
        point = view->visualRect(index).center();
    }
    emit view->customContextMenuRequested(point);
}

void WindowFixture::DoubleClickRow(const char* list, int row) const {
    auto* view = Find<QAbstractItemView>(list);
    emit view->doubleClicked(view->model()->index(row, 0));
}

void WindowFixture::ClickColumn(const char* list, int column) const {
    auto* view = Find<QAbstractItemView>(list);
    if (auto* tree = qobject_cast<QTreeView*>(view))
        emit tree->header()->sectionClicked(column);
}

namespace {

QList<QByteArray> Entries(const QComboBox* box) {
    QList<QByteArray> items;
    for (int row = 0; row < box->count(); ++row)
        items << box->model()->index(row, 0).data(ListRoles::Entry).toByteArray();
    return items;
}

} // namespace

void WindowFixture::ChooseServer(int index) const {
    auto* box = Find<QComboBox>(IDC_SERVER_ADDRESS);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QList<QByteArray> WindowFixture::AddressItems() const {
    return Entries(Find<QComboBox>(IDC_SERVER_ADDRESS));
}

QList<QByteArray> WindowFixture::CommandItems() const {
    return Entries(Find<QComboBox>(IDC_RCON_COMMAND));
}

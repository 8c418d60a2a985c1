#include "WindowFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "framework/ComboBox.h"
#include "framework/ReportList.h"

void WindowFixture::Open(const QList<QByteArray>& servers, const QList<QByteArray>& commands,
                         int autoUpdateTime, unsigned replySeconds) {
    for (int i = 0; i < servers.size(); ++i)
        app.m_servers[i] = servers[i];
    for (int i = 0; i < commands.size(); ++i)
        app.m_commands[i] = commands[i];
    app.m_autoUpdateTime = autoUpdateTime;
    dlg = app.CreateMainWindow();
    dlg->m_session.SetReplyTimeout(replySeconds);
    dlg->Initialize();
    dlg->show();
    // Focus changes reach the controls only in the active window.
    if (!QTest::qWaitForWindowActive(dlg))
        qWarning("the main window did not become active");
}

void WindowFixture::WaitIdle() const {
    QCoreApplication::processEvents(); // a command queued to come after a menu, say
    if (!QTest::qWaitFor([this] { return !dlg->m_session.Busy(); }, kHandlerLimitMs))
        QTest::qFail("the window stayed busy", __FILE__, __LINE__);
}

void WindowFixture::Click(int id) const {
    dlg->Item<QAbstractButton>(id)->click();
    WaitIdle();
}

bool WindowFixture::Enabled(int id) const {
    return dlg->GetDlgItem(id)->isEnabled();
}

QList<QByteArray> WindowFixture::AddressItems() const {
    QList<QByteArray> items;
    for (int i = 0; i < dlg->m_addressBox->GetCount(); ++i)
        items << dlg->m_addressBox->GetLBText(i);
    return items;
}

QList<QByteArray> WindowFixture::CommandItems() const {
    QList<QByteArray> items;
    for (int i = 0; i < dlg->m_commandBox->GetCount(); ++i)
        items << dlg->m_commandBox->GetLBText(i);
    return items;
}

QList<QByteArray> ListColumn(fw::ReportList* list, int column) {
    QList<QByteArray> texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts << list->GetItemText(row, column);
    return texts;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Which server the controls name, without a window: a typed whole entry, the type buttons, the
// password's owner, and the signal each change of the controls gives.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "binding/ServerBinding.h"
#include "kestrun/core/GameType.h"

using kestrun::core::GameType;

class ServerBindingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void namesWhatTheControlsHold();
    void aWholeEntryNamesItsOwnServer();
    void everyChangeOfTheControlsSaysWhatTheyName();
    void aTypedPasswordIsForTheNamedServerUntilAnotherPort();

private:
    QWidget* window_ = nullptr;
    QComboBox* address_ = nullptr;
    QLineEdit* port_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QLineEdit* password_ = nullptr;
    ServerBinding* binding_ = nullptr;
};

void ServerBindingTest::init() {
    window_ = new QWidget;
    address_ = new QComboBox(window_);
    address_->setEditable(true);
    port_ = new QLineEdit(window_);
    types_ = new QButtonGroup(window_);
    for (GameType type : {GameType::QuakeWorld, GameType::Quake2, GameType::Quake3,
                          GameType::DarkPlaces, GameType::Unknown})
        types_->addButton(new QRadioButton(window_), int(type));
    types_->button(int(GameType::Unknown))->setChecked(true);
    password_ = new QLineEdit(window_);
    binding_ = new ServerBinding({address_, port_, types_, password_}, window_);
}

void ServerBindingTest::cleanup() {
    delete window_;
}

void ServerBindingTest::namesWhatTheControlsHold() {
    address_->setEditText(QStringLiteral("127.0.0.1"));
    port_->setText(QStringLiteral("27960"));
    types_->button(int(GameType::Quake3))->setChecked(true);
    const ServerIdentity named = binding_->Named();
    QCOMPARE(named.address, std::string("127.0.0.1"));
    QCOMPARE(named.port, 27960);
    QCOMPARE(named.type, GameType::Quake3);
    QVERIFY(binding_->StillNamed({"127.0.0.1", 27960, GameType::Quake3}));
    QVERIFY(!binding_->StillNamed({"127.0.0.1", 27961, GameType::Quake3}));
}

void ServerBindingTest::aWholeEntryNamesItsOwnServer() {
    port_->setText(QStringLiteral("27500"));
    const ServerIdentity entry{"10.0.0.7", 26000, GameType::DarkPlaces};
    address_->setEditText(QString::fromStdString(entry.storedForm()));
    QCOMPARE(binding_->Named().port, 26000);
    QCOMPARE(binding_->Named().type, GameType::DarkPlaces);
    QVERIFY(binding_->StillNamed(entry));
}

void ServerBindingTest::everyChangeOfTheControlsSaysWhatTheyName() {
    QSignalSpy named(binding_, &ServerBinding::NamedChanged);
    address_->setEditText(QStringLiteral("127.0.0.1"));
    port_->setText(QStringLiteral("27910"));
    QCOMPARE(named.size(), 2);
    QCOMPARE(named.last().at(0).value<ServerIdentity>().port, 27910);
    types_->button(int(GameType::Quake2))->setChecked(true);
    QVERIFY(named.size() > 2); // the button unchecked and the button checked
    QCOMPARE(named.last().at(0).value<ServerIdentity>().type, GameType::Quake2);
}

void ServerBindingTest::aTypedPasswordIsForTheNamedServerUntilAnotherPort() {
    address_->setEditText(QStringLiteral("127.0.0.1"));
    port_->setText(QStringLiteral("27960"));
    QTest::keyClicks(password_, QStringLiteral("secret"));
    QVERIFY(binding_->OwnsPassword());
    connect(binding_, &ServerBinding::NamedChanged, binding_, &ServerBinding::ForgetOtherPassword);
    types_->button(int(GameType::Quake3))->setChecked(true); // the same address and port
    QCOMPARE(password_->text(), QStringLiteral("secret"));
    port_->setText(QStringLiteral("27961"));
    QVERIFY(password_->text().isEmpty());
    QVERIFY(!binding_->OwnsPassword());
}

QTEST_MAIN(ServerBindingTest)
#include "ServerBindingTest.moc"

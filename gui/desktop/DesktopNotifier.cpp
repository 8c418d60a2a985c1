// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <string>
#include <string_view>

#include "kestrun/core/ColourCodes.h"
#include "kestrun/core/PlayerNames.h"

namespace {

namespace core = kestrun::core;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The desktop entry's name: the desktop finds the program's icon and name by it.
const QString kDesktopEntry = QStringLiteral("org.kestrun.Kestrun");

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// As the Servers tab's players cell names them.
QString BotsBeside(int bots) {
    if (bots <= 0)
        return {};
    return bots == 1 ? QStringLiteral(" (1 bot)") : QStringLiteral(" (%1 bots)").arg(bots);
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {
    if (m_bus.isConnected())
        m_bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                      SLOT(OnActionInvoked(uint, QString)));
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    // The signal goes to every client of the service: only our own notifications count.
    if (action != QLatin1String("default"))
        return;
    for (auto at = m_onScreen.cbegin(); at != m_onScreen.cend(); ++at) {
        if (at.value() == id) {
            emit OpenRequested(at.key());
            return;
        }
    }
}

QString DesktopNotifier::ServerTitle(const QString& displayName, const QByteArray& ownName,
                                     core::GameType type, const QString& address) {
    if (!displayName.trimmed().isEmpty())
        return displayName;
    const std::string_view own(ownName.constData(), std::size_t(ownName.size()));
    // Server names are bytes, read one byte to one Latin-1 character as everywhere in the window.
    QString plain = core::usesQuakeCharacterTable(type)
                        ? Latin1(core::quakeWorldText(own))
                        : Latin1(core::withoutColourCodes(own, core::colourDialectOf(type)));
    plain = plain.simplified();
    return plain.isEmpty() ? address : plain;
}

QString DesktopNotifier::Summary(const ServerAlert& alert) {
    switch (alert.kind) {
    case core::Alert::WentDown:
        return QStringLiteral("Server down: %1").arg(alert.server);
    case core::Alert::CameBack:
        return QStringLiteral("Server back: %1").arg(alert.server);
    case core::Alert::BecameFull:
        return QStringLiteral("Server full: %1").arg(alert.server);
    case core::Alert::BecameEmpty:
        return QStringLiteral("Server empty: %1").arg(alert.server);
    }
    return alert.server;
}

QString DesktopNotifier::Body(const ServerAlert& alert) {
    switch (alert.kind) {
    case core::Alert::WentDown:
        if (alert.refused && !alert.lastSeen.isValid())
            return QStringLiteral("%1 refuses requests: nothing listens on that port")
                .arg(alert.address);
        if (alert.refused)
            return QStringLiteral("%1 has refused requests since %2: nothing listens on that port")
                .arg(alert.address, alert.lastSeen.toString(QStringLiteral("HH:mm:ss")));
        if (!alert.lastSeen.isValid())
            return QStringLiteral("%1 does not answer").arg(alert.address);
        return QStringLiteral("%1 has not answered since %2")
            .arg(alert.address, alert.lastSeen.toString(QStringLiteral("HH:mm:ss")));
    case core::Alert::CameBack:
        return QStringLiteral("%1 answers again").arg(alert.address);
    case core::Alert::BecameFull:
        return QStringLiteral("%1 has %2 of %3 players")
                   .arg(alert.address)
                   .arg(alert.players)
                   .arg(alert.maxPlayers) +
               BotsBeside(alert.bots);
    case core::Alert::BecameEmpty:
        // Bots may stay on a server that no human plays on any more.
        if (alert.bots > 0)
            return QStringLiteral("%1 has no human players left").arg(alert.address) +
                   BotsBeside(alert.bots);
        return QStringLiteral("%1 has no players left").arg(alert.address);
    }
    return alert.address;
}

void DesktopNotifier::Notify(const ServerAlert& alert) {
    if (!m_bus.isConnected()) {
        // Queued like an answer, so that a caller never meets the signal inside its own call.
        QString why = m_bus.lastError().isValid() ? m_bus.lastError().message()
                                                  : QStringLiteral("no session bus");
        QMetaObject::invokeMethod(
            this, [this, why] { emit NotShown(why); }, Qt::QueuedConnection);
        return;
    }

    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1))); // normal
    hints.insert(QStringLiteral("category"),
                 alert.kind == core::Alert::WentDown   ? QStringLiteral("network.disconnected")
                 : alert.kind == core::Alert::CameBack ? QStringLiteral("network.connected")
                                                       : QStringLiteral("network"));
    call << QStringLiteral("Kestrun") << m_onScreen.value(alert.address, 0u) << kDesktopEntry
         << Summary(alert)
         << Body(alert)
         // "default": what a click on the notification does, which needs no button of its own.
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << -1;

    // Never a blocking call: the service may be slow to start, or hang, and the window goes on.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const QString address = alert.address;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, address](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    emit NotShown(reply.error().message());
                    return;
                }
                m_onScreen.insert(address, reply.value());
                emit Shown(reply.value());
            });
}

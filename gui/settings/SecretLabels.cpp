// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretLabels.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#endif

#include <string>

#include "kestrun/core/GameType.h"

namespace core = kestrun::core;

QString RconPasswordLabel(const QByteArray& storedForm) {
    // The stored form is "address:port:TYPE": the type is behind the last colon.
    const qsizetype colon = storedForm.lastIndexOf(':');
    // Only the last colon splits, so the colons of an IPv6 address stay with the server:
    // "[::1]:26000:Q3" gives "[::1]:26000" and "Q3". A form without a colon is all server, with an
    // empty code.
    const QByteArray server = colon < 0 ? storedForm : storedForm.left(colon);
    const QByteArray code = colon < 0 ? QByteArray() : storedForm.mid(colon + 1);
    QString label = QStringLiteral("Kestrun rcon password for %1").arg(QString::fromLatin1(server));
    const core::GameType type =
        core::gameTypeFromSettingsCode(std::string_view(code.constData(), size_t(code.size())));
    if (type != core::GameType::Unknown) {
        const std::string_view game = core::displayName(type);
        // Filled in apart from the text above: a second arg() on the whole label would also
        // replace a "%1" that came in with the server.
        label +=
            QStringLiteral(" (%1)").arg(QString::fromLatin1(game.data(), qsizetype(game.size())));
    }
    return label;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// The time left as a D-Bus call timeout, held to 1 to 60000 ms: 0 left gives 1, 90000 gives 60000.
// A negative timeout would make QtDBus use its own default, and the upper limit keeps the cast to
// int in range.
int MillisecondsLeft(const QDeadlineTimer& deadline) {
    return int(qBound(qint64(1), deadline.remainingTime(), qint64(60000)));
}

} // namespace

void LabelSecretServiceItems(const QString& service,
                             const QList<std::pair<QByteArray, QString>>& labels,
                             std::chrono::milliseconds bound) {
    // Empty when a save only deleted secrets or the store has no labeler; the bus is then left
    // alone.
    if (labels.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The attributes go as a{ss}, a type QtDBus marshals once it is told of it.
    static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(attributesType);
    // One deadline for all names: with a bound of 5 s, a first search that takes 2 s leaves 3 s
    // for everything after it.
    const QDeadlineTimer deadline(bound);
    for (const auto& [name, label] : labels) {
        if (deadline.hasExpired())
            return;
        // The attributes QtKeychain files an item with: its key and its service.
        QMap<QString, QString> attributes;
        attributes.insert(QStringLiteral("server"), service);
        // Must be decoded as JobBatch::Add decodes the key, or a name with bytes above 127 would
        // not be found.
        attributes.insert(QStringLiteral("user"), QString::fromLatin1(name));
        QDBusMessage search = QDBusMessage::createMethodCall(
            kSecrets, QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
        search << QVariant::fromValue(attributes);
        const QDBusMessage found = bus.call(search, QDBus::Block, MillisecondsLeft(deadline));
        // An error or a timeout costs this name its label only; the next one is still tried while
        // time is left.
        if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
            continue;
        // The first list holds the unlocked items: a locked one could only be relabelled after
        // an unlock prompt, and the password itself was filed without one.
        const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
        for (const QDBusObjectPath& item : unlocked) {
            if (deadline.hasExpired())
                return;
            QDBusMessage set = QDBusMessage::createMethodCall(
                kSecrets, item.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Set"));
            // Set takes its value as a D-Bus variant, so the string is wrapped; a bare string
            // would not match the method's signature.
            set << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Label")
                << QVariant::fromValue(QDBusVariant(label));
            bus.call(set, QDBus::Block, MillisecondsLeft(deadline));
        }
    }
}

#else

// Lets callers save without a platform check of their own.
void LabelSecretServiceItems(const QString&, const QList<std::pair<QByteArray, QString>>&,
                             std::chrono::milliseconds) {}

#endif

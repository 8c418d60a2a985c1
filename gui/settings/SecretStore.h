// SPDX-License-Identifier: GPL-3.0-or-later
// Where the rcon passwords of remembered servers are kept, away from the settings file: the
// per-user secret store of the desktop, or memory for the tests.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <utility>

class SecretStore {
public:
    virtual ~SecretStore();

    // The secrets of those names that have one; a name without an entry is absent from the result
    // and is no error. On a failure the names not answered are absent too and LastError() says
    // why.
    virtual QHash<QByteArray, QByteArray> ReadAll(const QList<QByteArray>& names) = 0;

    // Files a secret under a name. An empty secret deletes the entry; deleting a missing entry
    // succeeds.
    virtual bool Write(const QByteArray& name, const QByteArray& secret) = 0;

    // Several writes in the order given, every one tried even after another failed; false when
    // any failed. When a name comes twice, its first secret is filed.
    virtual bool WriteAll(const QList<std::pair<QByteArray, QByteArray>>& entries);

    // Asks, without waiting, whether the store answers at all, and calls `done` on `context`'s
    // thread with an empty text when it does and with the reason when it does not; never once
    // `context` is gone. It reads no entry and opens no prompt, so that a program with nothing
    // to read yet can still say early that passwords will not be kept.
    using Answer = std::function<void(const QString& error)>;
    virtual void CheckReachable(QObject* context, Answer done) = 0;

    // One line on why the last call failed; empty when it succeeded.
    QString LastError() const { return m_lastError; }

protected:
    void SetLastError(QString error) { m_lastError = std::move(error); }

private:
    QString m_lastError;
};

// The desktop's secret store through QtKeychain: each secret filed under the service name with the
// entry's name as its key, as the text its Latin-1 bytes stand for. Secrets filed by earlier
// versions as base64 still read. A call waits in a local event loop, so it needs a
// QCoreApplication, and it waits at most `timeout`: a locked store may open an unlock prompt that
// nobody answers. With a `label`, each secret written is then given the label it makes of the
// entry's name, where the store is a Secret Service (SecretLabels.h); without one, the desktop
// shows the service name.
class KeychainSecretStore : public SecretStore {
public:
    using Labeler = std::function<QString(const QByteArray& name)>;

    explicit KeychainSecretStore(QString service = QStringLiteral("Kestrun"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                 Labeler label = {});

    QHash<QByteArray, QByteArray> ReadAll(const QList<QByteArray>& names) override;
    bool Write(const QByteArray& name, const QByteArray& secret) override;
    bool WriteAll(const QList<std::pair<QByteArray, QByteArray>>& entries) override;
    void CheckReachable(QObject* context, Answer done) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
    Labeler m_label;
};

class MemorySecretStore : public SecretStore {
public:
    QHash<QByteArray, QByteArray> ReadAll(const QList<QByteArray>& names) override;
    bool Write(const QByteArray& name, const QByteArray& secret) override;
    void CheckReachable(QObject* context, Answer done) override;

    // Makes every call fail, as a store that cannot be reached does.
    void SetFailing(bool failing) { m_failing = failing; }
    const QHash<QByteArray, QByteArray>& Entries() const { return m_entries; }

private:
    QHash<QByteArray, QByteArray> m_entries;
    bool m_failing = false;
};

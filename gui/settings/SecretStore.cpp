// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <vector>

#include "SecretLabels.h"

namespace {

QList<QByteArray> Distinct(const QList<QByteArray>& names) {
    QList<QByteArray> distinct;
    QSet<QByteArray> seen;
    for (const QByteArray& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            distinct.append(name);
        }
    }
    return distinct;
}

QList<std::pair<QByteArray, QByteArray>>
FirstOfEachName(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QList<std::pair<QByteArray, QByteArray>> distinct;
    QSet<QByteArray> seen;
    for (const auto& entry : entries) {
        if (!seen.contains(entry.first)) {
            seen.insert(entry.first);
            distinct.append(entry);
        }
    }
    return distinct;
}

// A secret is bytes, Latin-1 text as the password field gives it, and is filed as that text, so
// that the desktop's password manager shows what was typed: the keychain keeps its UTF-8.
void SetSecret(QKeychain::WritePasswordJob& job, const QByteArray& secret) {
    QString text = QString::fromLatin1(secret);
    // The Secret Service takes a secret as a C string and would cut it at a NUL; QtKeychain's
    // binary form carries it as base64, and a read gives back the same UTF-8 bytes.
    if (secret.contains('\0'))
        job.setBinaryData(text.toUtf8());
    else
        job.setTextData(text);
}

// The secret in the bytes a read gives back. Versions before this one filed the raw bytes in
// QtKeychain's binary form, and a read finds either form without saying which. Text is the UTF-8
// of characters up to U+00FF, so bytes that decode that way are taken as text and all others as
// raw bytes. ASCII is the same bytes in both, so an ASCII secret reads right either way. An old
// raw secret reads wrong only when all its bytes above 0x7F come in pairs that are such UTF-8, a
// byte 0xC2 or 0xC3 followed by one from 0x80 to 0xBF: the Latin-1 letters A-circumflex or
// A-tilde before a symbol or a C1 control, rare in a password. 0xC3 0xA9 then reads as 0xE9.
QByteArray SecretFrom(const QByteArray& data) {
    // An initial byte-order mark is kept as a character above U+00FF, which makes the bytes raw.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        return data;
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return data;
    }
    return text.toLatin1();
}

QString NoAnswerWithin(std::chrono::milliseconds timeout) {
    return QStringLiteral("no answer from the secret service within %1 s")
        .arg(double(timeout.count()) / 1000.0);
}

// The jobs of one call, started together and awaited together within one bound. QtKeychain runs
// its jobs one after another, so a single bound for the batch keeps the whole call within it.
class JobBatch {
public:
    explicit JobBatch(std::chrono::milliseconds timeout) : m_timeout(timeout) {}
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    ~JobBatch() {
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            if (m_finished[i])
                delete m_jobs[i];
            else
                m_jobs[i]->setAutoDelete(true); // its backend may still call back into it
        }
    }

    template <class JobType>
    JobType* Add(const QString& service, const QByteArray& name) {
        auto* job = new JobType(service);
        job->setAutoDelete(false);
        job->setInsecureFallback(false); // never a plain-text file instead of the store
        job->setKey(QString::fromLatin1(name));
        m_jobs.push_back(job);
        m_finished.push_back(false);
        return job;
    }

    // Starts every job and returns when all have finished or the time is up; true when all did.
    bool Run() {
        QEventLoop loop;
        size_t pending = m_jobs.size();
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            QObject::connect(m_jobs[i], &QKeychain::Job::finished, &loop, [&, i] {
                m_finished[i] = true;
                if (--pending == 0)
                    loop.quit();
            });
            m_jobs[i]->start();
        }
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(m_timeout);
        if (pending > 0)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return pending == 0;
    }

    bool Finished(size_t i) const { return m_finished[i]; }

    // The first error among the finished jobs that `accepted` does not excuse, else the timeout
    // when a job did not finish, else nothing.
    template <class Accepted>
    QString Error(Accepted accepted) const {
        bool unanswered = false;
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            if (!m_finished[i]) {
                unanswered = true;
                continue;
            }
            QKeychain::Error code = m_jobs[i]->error();
            if (code == QKeychain::NoError || accepted(code))
                continue;
            QString text = m_jobs[i]->errorString().simplified();
            return text.isEmpty()
                       ? QStringLiteral("the secret service failed with error %1").arg(int(code))
                       : text;
        }
        if (unanswered)
            return NoAnswerWithin(m_timeout);
        return {};
    }

private:
    std::chrono::milliseconds m_timeout;
    std::vector<QKeychain::Job*> m_jobs;
    std::vector<bool> m_finished;
};

} // namespace

SecretStore::~SecretStore() = default;

bool SecretStore::WriteAll(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QString firstError;
    for (const auto& [name, secret] : FirstOfEachName(entries)) {
        if (!Write(name, secret) && firstError.isEmpty())
            firstError =
                LastError().isEmpty() ? QStringLiteral("secret store failure") : LastError();
    }
    SetLastError(firstError);
    return firstError.isEmpty();
}

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds timeout,
                                         Labeler label)
    : m_service(std::move(service)), m_timeout(timeout), m_label(std::move(label)) {}

QHash<QByteArray, QByteArray> KeychainSecretStore::ReadAll(const QList<QByteArray>& names) {
    SetLastError({});
    QHash<QByteArray, QByteArray> secrets;
    const QList<QByteArray> distinct = Distinct(names);
    if (distinct.isEmpty())
        return secrets;

    JobBatch batch(m_timeout);
    std::vector<QKeychain::ReadPasswordJob*> reads;
    for (const QByteArray& name : distinct)
        reads.push_back(batch.Add<QKeychain::ReadPasswordJob>(m_service, name));
    batch.Run();
    for (size_t i = 0; i < reads.size(); ++i) {
        if (batch.Finished(i) && reads[i]->error() == QKeychain::NoError)
            secrets.insert(distinct[qsizetype(i)], SecretFrom(reads[i]->binaryData()));
    }
    SetLastError(
        batch.Error([](QKeychain::Error code) { return code == QKeychain::EntryNotFound; }));
    return secrets;
}

bool KeychainSecretStore::Write(const QByteArray& name, const QByteArray& secret) {
    return WriteAll({{name, secret}});
}

bool KeychainSecretStore::WriteAll(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    SetLastError({});
    const QList<std::pair<QByteArray, QByteArray>> distinct = FirstOfEachName(entries);
    if (distinct.isEmpty())
        return true;

    QElapsedTimer clock;
    clock.start();
    // QtKeychain runs the jobs in the order they start. A write goes behind a delete of its name:
    // the text and the binary form are two entries in the Secret Service, and a write of one
    // leaves the other, while a delete takes both.
    JobBatch batch(m_timeout);
    QList<std::pair<QByteArray, QString>> labels;
    for (const auto& [name, secret] : distinct) {
        batch.Add<QKeychain::DeletePasswordJob>(m_service, name);
        if (!secret.isEmpty()) {
            SetSecret(*batch.Add<QKeychain::WritePasswordJob>(m_service, name), secret);
            if (m_label)
                labels.append({name, m_label(name)});
        }
    }
    batch.Run();
    // Only deletes can meet a missing entry, and a missing entry is what a delete wants.
    SetLastError(
        batch.Error([](QKeychain::Error code) { return code == QKeychain::EntryNotFound; }));
    if (!LastError().isEmpty())
        return false;
    // Within what is left of the call's one bound.
    LabelSecretServiceItems(m_service, labels,
                            m_timeout - std::chrono::milliseconds(clock.elapsed()));
    return true;
}

void KeychainSecretStore::CheckReachable(QObject* context, Answer done) {
    // A read of a name no entry has: a store that answers says "not found", and with nothing
    // found nothing needs unlocking, so no prompt opens.
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true); // also when it finishes after the bound, or never
    job->setInsecureFallback(false);
    job->setKey(QStringLiteral("(is the secret service there?)"));
    auto answered = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, answered, done] {
        if (std::exchange(*answered, true))
            return;
        const QKeychain::Error code = job->error();
        if (code == QKeychain::NoError || code == QKeychain::EntryNotFound)
            done({});
        else if (const QString text = job->errorString().simplified(); !text.isEmpty())
            done(text);
        else
            done(QStringLiteral("the secret service failed with error %1").arg(int(code)));
    });
    QTimer::singleShot(m_timeout, context, [answered, done, timeout = m_timeout] {
        if (!std::exchange(*answered, true))
            done(NoAnswerWithin(timeout));
    });
    job->start();
}

QHash<QByteArray, QByteArray> MemorySecretStore::ReadAll(const QList<QByteArray>& names) {
    if (m_failing) {
        SetLastError(QStringLiteral("secret store unavailable"));
        return {};
    }
    SetLastError({});
    QHash<QByteArray, QByteArray> secrets;
    for (const QByteArray& name : names) {
        auto found = m_entries.constFind(name);
        if (found != m_entries.constEnd())
            secrets.insert(name, *found);
    }
    return secrets;
}

bool MemorySecretStore::Write(const QByteArray& name, const QByteArray& secret) {
    if (m_failing) {
        SetLastError(QStringLiteral("secret store unavailable"));
        return false;
    }
    SetLastError({});
    if (secret.isEmpty())
        m_entries.remove(name);
    else
        m_entries.insert(name, secret);
    return true;
}

void MemorySecretStore::CheckReachable(QObject* context, Answer done) {
    const QString error = m_failing ? QStringLiteral("secret store unavailable") : QString();
    QTimer::singleShot(0, context, [done, error] { done(error); });
}

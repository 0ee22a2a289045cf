/*
 * Implements the credential store with QtKeychain jobs. Each call builds a job keyed by the user
 * name under serviceName, starts it, and handles the outcome when the job's finished signal fires.
 * Only a read passes a result back; the outcomes of saving and removing are only logged.
 */
#include "signin/keychaincredentialstore.h"

#include "signin/signinlogging.h"

#include <qt5keychain/keychain.h>

const QString KeychainCredentialStore::serviceName = QStringLiteral("xuanpian.signin");

namespace
{
template <typename JobType> JobType *prepared(const QString &userName)
{
    auto *job = new JobType(KeychainCredentialStore::serviceName);
    // With auto-delete on, the job frees itself after finishing, so no caller keeps or deletes it.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(userName);
    return job;
}

void logRefusal(const char *operation, QKeychain::Job *job)
{
    // A missing entry, as for a user who never ticked the box, is an ordinary answer and is not
    // logged.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCWarning(lcSignin) << "credential store refused to" << operation << ":" << job->errorString();
}
} // namespace

void KeychainCredentialStore::readPassword(const QString &userName, QObject *context, PasswordReady ready)
{
    auto *job = prepared<QKeychain::ReadPasswordJob>(userName);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, ready](QKeychain::Job *) {
        logRefusal("read", job);
        ready(job->error() == QKeychain::NoError ? job->textData() : QString());
    });
    job->start();
}

void KeychainCredentialStore::writePassword(const QString &userName, const QString &password)
{
    auto *job = prepared<QKeychain::WritePasswordJob>(userName);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, job, [job] { logRefusal("save", job); });
    job->start();
}

void KeychainCredentialStore::removePassword(const QString &userName)
{
    auto *job = prepared<QKeychain::DeletePasswordJob>(userName);
    QObject::connect(job, &QKeychain::Job::finished, job, [job] { logRefusal("remove", job); });
    job->start();
}

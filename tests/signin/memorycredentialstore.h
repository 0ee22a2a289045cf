#pragma once

#include "signin/credentialstore.h"

#include <QMap>

// Keeps remembered passwords in memory and answers at once; a refusing store answers nothing.
class MemoryCredentialStore : public CredentialStore
{
public:
    void readPassword(const QString &userName, QObject *, PasswordReady ready) override
    {
        ready(refusing ? QString() : passwords.value(userName));
    }
    void writePassword(const QString &userName, const QString &password) override
    {
        if (!refusing)
            passwords.insert(userName, password);
    }
    void removePassword(const QString &userName) override
    {
        if (!refusing)
            passwords.remove(userName);
    }

    QMap<QString, QString> passwords;
    bool refusing = false;
};

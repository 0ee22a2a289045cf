#pragma once

#include "signin/credentialstore.h"

// The login keychain on macOS, the Secret Service elsewhere, through QtKeychain. The library's
// plain-text fallback stays off: without a credential store nothing is remembered.
class KeychainCredentialStore : public CredentialStore
{
public:
    static const QString serviceName;

    void readPassword(const QString &userName, QObject *context, PasswordReady ready) override;
    void writePassword(const QString &userName, const QString &password) override;
    void removePassword(const QString &userName) override;
};

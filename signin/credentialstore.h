#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

// Where the password of a ticked "记住密码" lives: the operating system's credential store, keyed by
// the user name, never a file of ours. Tests put an in-memory store in its place.
class CredentialStore
{
public:
    using PasswordReady = std::function<void(const QString &password)>;

    virtual ~CredentialStore();

    // Answers with the stored password, or an empty text when there is none or the store refuses.
    // The answer may come later; it is dropped when context is destroyed first.
    virtual void readPassword(const QString &userName, QObject *context, PasswordReady ready) = 0;
    // Replaces an earlier entry of the user. A refusal is logged, never reported to the user.
    virtual void writePassword(const QString &userName, const QString &password) = 0;
    virtual void removePassword(const QString &userName) = 0;

    // The store the program uses: the system's unless a test put another in place.
    static CredentialStore *current();
    // Takes the store over; an empty pointer puts the system's store back.
    static void setCurrent(std::unique_ptr<CredentialStore> store);
};

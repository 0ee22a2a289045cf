#pragma once

#include <QString>

// The remembered sign-in on the Desktop: a data stream (version 10, big-endian) holding the user
// name, and in files of older versions also the Base64 text of the password.
class AccountFile
{
public:
    struct Content {
        QString userName;
        QString legacyPassword; // decoded; empty unless an old file carried one
    };

    static QString path();
    // A missing, empty, unreadable or cut-short file gives what it holds, the rest empty.
    static Content read(const QString &path);
    // Writes the user name alone; the file is replaced whole or not at all.
    static bool write(const QString &path, const QString &userName);
};

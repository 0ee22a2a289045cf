#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Whether a selection result whose answer never came is on the server, read off what the server
// says afterwards. Only keys the server is known to send decide; a reply without them tells nothing.
class StoredResult
{
public:
    enum class Verdict {
        Stored,
        NotStored,
        Unknown, // the server's reply cannot tell: ask again before the result may go
    };

    // The server locks an order when it stores its result. The lock of an order shows only in its
    // row of the order search, so an order that was open is looked up there, by its number.
    static QByteArray lockSearchBody();
    static Verdict fromSearch(const QJsonObject &search, const QString &orderPhotoId);
    // The counts, the amounts and the selector of the order detail against those of the result
    // post `sent`: the same values say it is stored, other values that it is not.
    static Verdict fromDetail(const QJsonObject &detail, const QByteArray &sent);
    // An order locked before says nothing by its lock: its detail alone decides. For an order that
    // was open, the lock says the result went in only when the detail holds what was sent: another
    // desk may have locked it meanwhile, and a lock without those values cannot tell.
    static Verdict fromLockAndDetail(const QJsonObject &detail, const QByteArray &sent);
};

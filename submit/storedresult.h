#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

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
    // The counts, the amounts and the selector an order detail holds, as the window reads them
    // when it fills its form: what the server held before a result was sent.
    static QJsonObject heldValues(const QJsonObject &detail);
    // What the sending window knew, kept with a result whose answer was lost so that a window
    // opened again judges the lookup as the sender would: whether the order was locked, and the
    // values the detail held before the send.
    static QVariant seen(bool locked, const QJsonObject &heldBefore);
    static bool lockedWhenSent(const QVariant &seen);
    static QJsonObject heldWhenSent(const QVariant &seen);
    // The counts, the amounts and the selector of the order detail against those of the result
    // post `sent`: other values say it is not stored. The same values say it is stored only where
    // one of them moved there from what the detail held before (`heldBefore`): values the server
    // already held are no evidence that the post arrived, and such a detail cannot tell.
    static Verdict fromDetail(
        const QJsonObject &detail, const QByteArray &sent, const QJsonObject &heldBefore);
    // An order locked before says nothing by its lock: its detail alone decides. For an order that
    // was open, the lock says the result went in only when the detail holds what was sent: another
    // desk may have locked it meanwhile, and a lock without those values cannot tell.
    static Verdict fromLockAndDetail(
        const QJsonObject &detail, const QByteArray &sent, const QJsonObject &heldBefore);
};

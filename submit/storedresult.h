#pragma once

#include "submit/submissionform.h"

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
    // An order locked before says nothing by its lock: there the counts, the amounts and the
    // selector of the order detail must be those that were sent.
    static Verdict fromDetail(const QJsonObject &detail, const SubmissionForm &sent);
};

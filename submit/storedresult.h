#pragma once

#include "submit/submissionform.h"

#include <QJsonObject>

// Whether a selection result whose answer never came is on the server, read off the order detail
// the server gives afterwards.
class StoredResult
{
public:
    // The server locks the order when it stores a result, so for an order that was open the lock
    // tells. An order locked before says nothing by its lock: there the counts, the amounts and the
    // selector the detail holds must be those that were sent.
    static bool holds(const QJsonObject &detail, const SubmissionForm &sent);
};

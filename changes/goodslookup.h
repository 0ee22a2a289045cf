#pragma once

#include "core/formpost.h"

#include <QtGlobal>

class QNetworkAccessManager;
class QNetworkReply;

// The order's goods read after a change whose answer was lost. The read takes its stamp as it goes
// out, on the manager made for it, so that its reply says whether it went out after the change:
// only such a read may settle it.
namespace GoodsLookup
{
quint64 stamp(QNetworkAccessManager *manager);
// The stamp the reply's read took; 0 for a reply of a read that took none.
quint64 stampOf(QNetworkReply *reply);
// The lists a read decides on: an accepted reply that carries them tells what the server holds;
// refused, garbled, lost, or without them, it cannot tell.
bool listsPackage(const FormPost::Reply &answer);
bool listsAdded(const FormPost::Reply &answer);
// Both: a goods change touches a package line or an added one.
bool listsGoods(const FormPost::Reply &answer);
} // namespace GoodsLookup

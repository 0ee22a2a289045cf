#include "changes/goodslookup.h"

#include "core/unconfirmedchanges.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace
{
const char *const stampProperty = "goodsLookupStamp";
}

quint64 GoodsLookup::stamp(QNetworkAccessManager *manager)
{
    const quint64 taken = UnconfirmedChanges::lookupStamp();
    manager->setProperty(stampProperty, taken);
    return taken;
}

quint64 GoodsLookup::stampOf(QNetworkReply *reply)
{
    const QNetworkAccessManager *manager = reply ? reply->manager() : nullptr;
    return manager ? manager->property(stampProperty).toULongLong() : 0;
}

bool GoodsLookup::listsPackage(const FormPost::Reply &answer)
{
    return answer.listAt({ QStringLiteral("order"), QStringLiteral("ordergoods0") }).has_value();
}

bool GoodsLookup::listsAdded(const FormPost::Reply &answer)
{
    return answer.listAt({ QStringLiteral("order"), QStringLiteral("ordergoods2") }).has_value();
}

bool GoodsLookup::listsGoods(const FormPost::Reply &answer)
{
    return listsPackage(answer) && listsAdded(answer);
}

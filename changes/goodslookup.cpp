/*
 * Tells whether a goods read carries the package list, the added list, or both, under its "order"
 * object.
 */
#include "changes/goodslookup.h"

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

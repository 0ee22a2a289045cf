/*
 * Turns a sign-in reply into the user's shops: each entry of its "shop_data" array becomes one
 * Shops of that entry's "name" and "id" text, in reply order.
 */
#include "signin/shops.h"

#include "core/formpost.h"

#include <QJsonArray>

QList<Shops> Shops::listFromReply(const QJsonObject &reply)
{
    QList<Shops> shops;
    const QJsonArray rows = reply.value(QStringLiteral("shop_data")).toArray();
    for (const QJsonValue &row : rows) {
        const QJsonObject shop = row.toObject();
        shops.append(
            { FormPost::text(shop, QStringLiteral("name")), FormPost::text(shop, QStringLiteral("id")) });
    }
    return shops;
}

#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One shop the signed-in user may work in.
struct Shops {
    QString name;
    QString id;

    // The shops of a sign-in reply's "shop_data", in reply order.
    static QList<Shops> listFromReply(const QJsonObject &reply);
};

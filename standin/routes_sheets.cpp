/*
 * Serves the picture and print-data routes of the printed sheets. The barcode and payment code are
 * files under the data directory's pictures folder, sent with raw replies whose form the "sheets"
 * document can alter per order. printems assembles one reply from the "orders" array, the order's
 * ordergoods3 list, its delivery addresses and the per-order extras under sheets/express.
 * readyProductionSheet reads sheets/serverpages and is called from the selection routes'
 * getorderpic.
 */
#include "standin/standinserver.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

// Routes of the printed sheets: the order's barcode and the shop's payment code as pictures, and
// the express print data. The marks of the order's photos come with the selection's photo
// information, which also carries a production sheet the server has ready.
namespace
{
QByteArray picture(const StandinData &data, const QString &name)
{
    // A missing or unreadable file gives an empty body rather than a failure.
    QFile file(data.dataDir + QStringLiteral("/pictures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StandinReply pictureReply(const QByteArray &bytes, const QByteArray &type)
{
    StandinReply reply;
    reply.body = bytes;
    reply.contentType = type;
    return reply;
}

QJsonObject orderRecord(const StandinData &data, const QString &orderId)
{
    for (const QJsonValue &order : data.array(QStringLiteral("orders"))) {
        if (order.toObject().value(QStringLiteral("order_photo_id")).toString() == orderId)
            return order.toObject();
    }
    return QJsonObject();
}

// Demo dates are written relative to the day the server runs ("today+14").
QString dayFrom(const QString &value)
{
    // Matches "today", "today+14" or "today-3". With no offset the capture is empty and toInt
    // gives 0, so "today" is the current day. For example, "today+14" gives the date fourteen days
    // ahead as yyyy-MM-dd; any other text is returned unchanged.
    static const QRegularExpression relative(QStringLiteral("^today([+-]\\d+)?$"));
    const QRegularExpressionMatch match = relative.match(value);
    if (!match.hasMatch())
        return value;
    return QDate::currentDate().addDays(match.captured(1).toInt()).toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

QString readyProductionSheet(const StandinData &data, const QString &orderId)
{
    // An order without a ready sheet gives an empty string.
    return data.object(QStringLiteral("sheets"))
        .value(QStringLiteral("serverpages"))
        .toObject()
        .value(orderId)
        .toString();
}

void registerSheetsRoutes(StandinServer &server)
{
    // The barcode is fetched with GET, its fields and the token in the address. Some demo orders
    // answer without a length or with a server error.
    server.rawRoute(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("getbarcodegen"),
        [](const StandinRequest &request, StandinData &data) {
            // The order comes from the query string, since this route is fetched with GET.
            const QString order = request.query.queryItemValue(QStringLiteral("order_photo_id"));
            const QString kind = data.object(QStringLiteral("sheets"))
                                     .value(QStringLiteral("barcodes"))
                                     .toObject()
                                     .value(order)
                                     .toString();
            // An entry of "error" answers status 500 with plain text, and "chunked" sends the
            // picture without a length. Any other entry, or none, sends the picture normally.
            if (kind == QLatin1String("error")) {
                StandinReply reply = pictureReply("barcode service unavailable", "text/plain");
                reply.status = 500;
                return reply;
            }
            StandinReply reply = pictureReply(picture(data, QStringLiteral("barcode.jpg")), "image/jpeg");
            reply.chunked = kind == QLatin1String("chunked");
            return reply;
        });

    server.rawRoute(
        QStringLiteral("QvzplusKmo"), QStringLiteral("shop"), QStringLiteral("paycode"),
        [](const StandinRequest &, StandinData &data) {
            // Passing TokenNotChecked registers this route so that it does not check the token.
            return pictureReply(picture(data, QStringLiteral("paycode.png")), "image/png");
        },
        StandinServer::TokenNotChecked);

    // The express goods of the order with their pick-up date, the customer and the order's
    // default delivery address.
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("ordernew"), QStringLiteral("printems"),
        [](const StandinRequest &request, StandinData &data) {
            const QString orderId = request.field(QStringLiteral("order_photo_id"));
            const QJsonObject order = orderRecord(data, orderId);
            if (order.isEmpty())
                return StandinServer::failure(QStringLiteral("订单不存在"));
            // The pick-up date is worked out once and shared by every express line.
            const QString pickup = dayFrom(order.value(QStringLiteral("fetchdate")).toString());
            QJsonArray goods;
            const QJsonArray lines = data.object(QStringLiteral("ordergoods"))
                                         .value(orderId)
                                         .toObject()
                                         .value(QStringLiteral("ordergoods3"))
                                         .toArray();
            for (const QJsonValue &value : lines) {
                const QJsonObject line = value.toObject();
                // Only ordergoods3 lines whose isems is "1" are printed, which is what updateisems
                // stores for typeid "1".
                if (line.value(QStringLiteral("isems")).toString() != QLatin1String("1"))
                    continue;
                goods.append(QJsonObject { { QStringLiteral("id"), line.value(QStringLiteral("id")) },
                    { QStringLiteral("goodname"), line.value(QStringLiteral("goodname")) },
                    { QStringLiteral("getgooddate"), pickup } });
            }
            QJsonObject address;
            const QJsonArray addresses = data.object(QStringLiteral("delivery"))
                                             .value(QStringLiteral("addresses"))
                                             .toObject()
                                             .value(orderId)
                                             .toArray();
            // The loop does not stop, so the last address marked ison "1" wins. With none, the
            // address stays an empty object.
            for (const QJsonValue &value : addresses) {
                const QJsonObject entry = value.toObject();
                if (entry.value(QStringLiteral("ison")).toString() != QLatin1String("1"))
                    continue;
                // The stored province, city and county are renamed to provincename, cityname and
                // countyname.
                address = { { QStringLiteral("postcode"), entry.value(QStringLiteral("postcode")) },
                    { QStringLiteral("address"), entry.value(QStringLiteral("address")) },
                    { QStringLiteral("provincename"), entry.value(QStringLiteral("province")) },
                    { QStringLiteral("cityname"), entry.value(QStringLiteral("city")) },
                    { QStringLiteral("countyname"), entry.value(QStringLiteral("county")) } };
            }
            const QJsonObject express = data.object(QStringLiteral("sheets"))
                                            .value(QStringLiteral("express"))
                                            .toObject()
                                            .value(orderId)
                                            .toObject();
            // count is the number of express lines collected, and comboname carries the order's
            // comboid value.
            QJsonObject reply {
                { QStringLiteral("count"), goods.size() },
                { QStringLiteral("ordergoods"), goods },
                { QStringLiteral("orderaddress"), address },
                { QStringLiteral("order"),
                    QJsonObject { { QStringLiteral("wname"), order.value(QStringLiteral("wname")) },
                        { QStringLiteral("mname"), order.value(QStringLiteral("mname")) },
                        { QStringLiteral("wphone"), order.value(QStringLiteral("wphone")) },
                        { QStringLiteral("mphone"), order.value(QStringLiteral("mphone")) },
                        { QStringLiteral("orderpayforkey"), order.value(QStringLiteral("orderpayforkey")) },
                        { QStringLiteral("comboname"), order.value(QStringLiteral("comboid")) },
                        { QStringLiteral("servicetimes"), order.value(QStringLiteral("servicetimes")) } } },
            };
            // The express extras are inserted last, so a key they share with the reply, such as
            // count, replaces the computed value.
            for (auto it = express.constBegin(); it != express.constEnd(); ++it)
                reply.insert(it.key(), it.value());
            return StandinServer::success(reply);
        });
}

#include "standin/standinserver.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

// Routes of the printed sheets: the marks of an order's photos (or a ready production sheet),
// the order's barcode and the shop's payment code as pictures, and the express print data.
namespace
{
QByteArray picture(const StandinData &data, const QString &name)
{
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
    static const QRegularExpression relative(QStringLiteral("^today([+-]\\d+)?$"));
    const QRegularExpressionMatch match = relative.match(value);
    if (!match.hasMatch())
        return value;
    return QDate::currentDate().addDays(match.captured(1).toInt()).toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

void registerSheetsRoutes(StandinServer &server)
{
    // Marks per photo name come from the viewer's marks; an order may have a ready page instead.
    server.route(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("getorderpic"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = request.field(QStringLiteral("order_photo_id"));
            if (order.isEmpty() || request.field(QStringLiteral("imgpath")).isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单或图片路径参数"));
            const QJsonObject marks = data.object(QStringLiteral("marks")).value(order).toObject();
            QJsonArray described;
            for (auto it = marks.constBegin(); it != marks.constEnd(); ++it)
                described.append(QJsonObject {
                    { QStringLiteral("picname"), it.key() }, { QStringLiteral("mark"), it.value() } });
            const QJsonObject sheets = data.object(QStringLiteral("sheets"));
            const QString page
                = sheets.value(QStringLiteral("serverpages")).toObject().value(order).toString();
            return StandinServer::success(
                { { QStringLiteral("orderpicdescr"), described }, { QStringLiteral("html"), page } });
        });

    // The barcode is fetched with GET, its fields and the token in the address. Some demo orders
    // answer without a length or with a server error.
    server.rawRoute(QStringLiteral("QvzplusKmo"), QStringLiteral("order"), QStringLiteral("getbarcodegen"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = request.query.queryItemValue(QStringLiteral("order_photo_id"));
            const QString kind = data.object(QStringLiteral("sheets"))
                                     .value(QStringLiteral("barcodes"))
                                     .toObject()
                                     .value(order)
                                     .toString();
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
            const QString pickup = dayFrom(order.value(QStringLiteral("fetchdate")).toString());
            QJsonArray goods;
            const QJsonArray lines = data.object(QStringLiteral("ordergoods"))
                                         .value(orderId)
                                         .toObject()
                                         .value(QStringLiteral("ordergoods3"))
                                         .toArray();
            for (const QJsonValue &value : lines) {
                const QJsonObject line = value.toObject();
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
            for (const QJsonValue &value : addresses) {
                const QJsonObject entry = value.toObject();
                if (entry.value(QStringLiteral("ison")).toString() != QLatin1String("1"))
                    continue;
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
            for (auto it = express.constBegin(); it != express.constEnd(); ++it)
                reply.insert(it.key(), it.value());
            return StandinServer::success(reply);
        });
}

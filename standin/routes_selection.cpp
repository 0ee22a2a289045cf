#include "standin/standinserver.h"

// The selection window of one order: its photo information, folder and remark, and the shop's
// template and music folders. Its goods are the delivery routes' (one goods list per order).
namespace
{
const QString api = QStringLiteral("QvzplusKmo");
const QString document = QStringLiteral("selection");

QJsonObject orderData(const StandinData &data, const QString &orderId)
{
    return data.object(document).value(QStringLiteral("orders")).toObject().value(orderId).toObject();
}

void storeOrderData(StandinData &data, const QString &orderId, const QJsonObject &order)
{
    QJsonObject selection = data.object(document);
    QJsonObject orders = selection.value(QStringLiteral("orders")).toObject();
    orders.insert(orderId, order);
    selection.insert(QStringLiteral("orders"), orders);
    data.set(document, selection);
}

QString orderId(const StandinRequest &request)
{
    return request.field(QStringLiteral("order_photo_id"));
}

QJsonObject orderRow(const StandinData &data, const QString &id)
{
    const QJsonArray rows = data.array(QStringLiteral("orders"));
    for (const QJsonValue &row : rows) {
        if (row.toObject().value(QStringLiteral("order_photo_id")).toString() == id)
            return row.toObject();
    }
    return QJsonObject();
}
} // namespace

void registerSelectionRoutes(StandinServer &server)
{
    server.route(api, QStringLiteral("order"), QStringLiteral("getorderpic"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject order = orderData(data, orderId(request));
            return StandinServer::success({
                { QStringLiteral("shipai"), order.value(QStringLiteral("shipai")).toArray() },
                { QStringLiteral("jingxiu"), order.value(QStringLiteral("jingxiu")).toArray() },
                { QStringLiteral("orderpicdescr"), order.value(QStringLiteral("orderpicdescr")).toArray() },
                // The production sheet asks the same route: an order may have its sheet ready.
                { QStringLiteral("html"), readyProductionSheet(data, orderId(request)) },
            });
        });

    // One photo's crop and requirement text; its marks stay as they were.
    server.route(api, QStringLiteral("order"), QStringLiteral("updateorderpic"),
        [](const StandinRequest &request, StandinData &data) {
            const QString name = request.field(QStringLiteral("picname"));
            if (name.isEmpty())
                return StandinServer::failure(QStringLiteral("照片名不能为空"));
            QJsonObject order = orderData(data, orderId(request));
            QJsonArray records = order.value(QStringLiteral("orderpicdescr")).toArray();
            int found = -1;
            for (int i = 0; i < records.size(); ++i) {
                if (records.at(i).toObject().value(QStringLiteral("picname")).toString() == name)
                    found = i;
            }
            QJsonObject record = found >= 0 ? records.at(found).toObject() : QJsonObject();
            for (const char *key : { "picname", "descr", "pictype", "picx", "picy", "picwidth", "picheight" })
                record.insert(QLatin1String(key), request.field(QLatin1String(key)));
            if (!record.contains(QStringLiteral("mark")))
                record.insert(QStringLiteral("mark"), QJsonArray());
            if (found >= 0)
                records.replace(found, record);
            else
                records.append(record);
            order.insert(QStringLiteral("orderpicdescr"), records);
            storeOrderData(data, orderId(request), order);
            return StandinServer::success();
        });

    // The move log of photos rejected ("type" 1) and recovered ("type" 2), kept in the order received.
    server.route(api, QStringLiteral("order"), QStringLiteral("putMoveImg"),
        [](const StandinRequest &request, StandinData &data) {
            if (request.field(QStringLiteral("order_photo_id")).isEmpty())
                return StandinServer::failure(QStringLiteral("订单不存在"));
            data.appendFields(QStringLiteral("photo_moves"), request);
            return StandinServer::success();
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("getpicpath"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject row = orderRow(data, orderId(request));
            if (row.isEmpty())
                return StandinServer::failure(QStringLiteral("订单不存在"));
            return StandinServer::success(
                { { QStringLiteral("picpath"), row.value(QStringLiteral("picpath")) } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("getorderdescr"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject order = orderData(data, orderId(request));
            return StandinServer::success(
                { { QStringLiteral("orderdescr"), order.value(QStringLiteral("orderdescr")).toString() } });
        });

    // The product panel's 总体制作要求.
    server.route(api, QStringLiteral("order"), QStringLiteral("updateorderdescr"),
        [](const StandinRequest &request, StandinData &data) {
            if (orderId(request).isEmpty() || !request.hasField(QStringLiteral("orderdescr")))
                return StandinServer::failure(QStringLiteral("缺少订单或制作要求参数"));
            QJsonObject order = orderData(data, orderId(request));
            order.insert(QStringLiteral("orderdescr"), request.field(QStringLiteral("orderdescr")));
            storeOrderData(data, orderId(request), order);
            return StandinServer::success();
        });
}

QJsonObject standinShopFolders(const StandinData &data, const QString &shopId)
{
    const QJsonObject shops = data.object(document).value(QStringLiteral("shops")).toObject();
    return shops.contains(shopId) ? shops.value(shopId).toObject()
                                  : shops.value(QStringLiteral("*")).toObject();
}

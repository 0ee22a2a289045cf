/*
 * Keeps each order's selection data under "orders"/<order id> in the selection document: its photo
 * lists, its requirement text and the orderpicdescr list of photo records keyed by picname. Reads
 * go through orderData. Writes read the whole order, change it and save it back through
 * storeOrderData, which rewrites the document. getpicpath instead reads the separate "orders"
 * array. standinShopFolders, outside the anonymous namespace, answers a shop's folders from
 * "shops", with "*" as the fallback.
 */
#include "standin/standinserver.h"

#include <QJsonDocument>

// The selection window of one order: its photo information, folder and remark, and the shop's
// template and music folders. Its goods are the delivery routes' (one goods list per order).
namespace
{
const QString api = QStringLiteral("QvzplusKmo");
const QString document = QStringLiteral("selection");

QJsonObject orderData(const StandinData &data, const QString &orderId)
{
    // A missing order reads as an empty object, so the get routes answer with empty arrays and
    // text rather than failing.
    return data.object(document).value(QStringLiteral("orders")).toObject().value(orderId).toObject();
}

// The stored order replaces the old one entirely, so callers start from orderData to keep its
// other keys.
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

// The index of a photo's information record in the order's list, or -1.
int recordIndex(const QJsonArray &records, const QString &name)
{
    // The first record with this picname wins.
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).toObject().value(QStringLiteral("picname")).toString() == name)
            return i;
    }
    return -1;
}

// A photo's information record, or a new one without crop and marks.
QJsonObject recordOf(const QJsonArray &records, const QString &name)
{
    const int found = recordIndex(records, name);
    if (found >= 0)
        return records.at(found).toObject();
    // A new record has crop values of "0", type "0", an empty descr and no marks.
    return { { QStringLiteral("picname"), name }, { QStringLiteral("descr"), QString() },
        { QStringLiteral("pictype"), QStringLiteral("0") }, { QStringLiteral("picx"), QStringLiteral("0") },
        { QStringLiteral("picy"), QStringLiteral("0") }, { QStringLiteral("picwidth"), QStringLiteral("0") },
        { QStringLiteral("picheight"), QStringLiteral("0") }, { QStringLiteral("mark"), QJsonArray() } };
}

void storeRecord(StandinData &data, const QString &orderId, const QJsonObject &record)
{
    QJsonObject order = orderData(data, orderId);
    QJsonArray records = order.value(QStringLiteral("orderpicdescr")).toArray();
    // A record replaces the one with the same picname or is appended, so each name keeps one
    // record.
    const int found = recordIndex(records, record.value(QStringLiteral("picname")).toString());
    if (found >= 0)
        records.replace(found, record);
    else
        records.append(record);
    order.insert(QStringLiteral("orderpicdescr"), records);
    storeOrderData(data, orderId, order);
}

// The information record of the photo a request names ("picname"), or a new one.
QJsonObject requestedRecord(const StandinData &data, const StandinRequest &request)
{
    const QJsonArray records
        = orderData(data, orderId(request)).value(QStringLiteral("orderpicdescr")).toArray();
    return recordOf(records, request.field(QStringLiteral("picname")));
}

QJsonObject orderRow(const StandinData &data, const QString &id)
{
    // These rows come from the "orders" array, not from the selection document.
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
            // No order id check: an unknown or empty id gets empty lists.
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
            // Starting from the stored record keeps its marks, since "mark" is not among the keys
            // written below.
            QJsonObject record = requestedRecord(data, request);
            for (const char *key : { "picname", "descr", "pictype", "picx", "picy", "picwidth", "picheight" })
                record.insert(QLatin1String(key), request.field(QLatin1String(key)));
            storeRecord(data, orderId(request), record);
            return StandinServer::success();
        });

    // A photo's marks live in its information record, so the album panel, the production sheet and
    // the annotation editor all read the marks last saved. Both routes carry the token in the
    // address and nothing of it in the body.
    server.route(api, QStringLiteral("order"), QStringLiteral("getorderpicmark"),
        [](const StandinRequest &request, StandinData &data) {
            const QString name = request.field(QStringLiteral("picname"));
            // Unlike getorderpic, both the order and the photo must be named.
            if (orderId(request).isEmpty() || name.isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单或照片参数"));
            return StandinServer::success({ { QStringLiteral("mark"),
                requestedRecord(data, request).value(QStringLiteral("mark")).toArray() } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("updateorderpicmark"),
        [](const StandinRequest &request, StandinData &data) {
            const QString name = request.field(QStringLiteral("picname"));
            if (orderId(request).isEmpty() || name.isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单或照片参数"));
            // mark arrives as JSON text and must be an array of strings only; for example,
            // ["a","b"] is taken and ["a",1] is refused. "[]" is accepted and clears the marks.
            const QJsonDocument sent
                = QJsonDocument::fromJson(request.field(QStringLiteral("mark")).toUtf8());
            if (!sent.isArray())
                return StandinServer::failure(QStringLiteral("标注格式错误"));
            for (const QJsonValue &mark : sent.array()) {
                if (!mark.isString())
                    return StandinServer::failure(QStringLiteral("标注格式错误"));
            }
            QJsonObject record = requestedRecord(data, request);
            // The posted array replaces all earlier marks of the photo.
            record.insert(QStringLiteral("mark"), sent.array());
            storeRecord(data, orderId(request), record);
            return StandinServer::success();
        });

    // The move log of photos rejected ("type" 1) and recovered ("type" 2), kept in the order received.
    server.route(api, QStringLiteral("order"), QStringLiteral("putMoveImg"),
        [](const StandinRequest &request, StandinData &data) {
            // Only a non-empty id is required; the order is not looked up before the request's
            // fields are appended to the log.
            if (request.field(QStringLiteral("order_photo_id")).isEmpty())
                return StandinServer::failure(QStringLiteral("订单不存在"));
            data.appendFields(QStringLiteral("photo_moves"), request);
            return StandinServer::success();
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("getpicpath"),
        [](const StandinRequest &request, StandinData &data) {
            // An order missing from the "orders" array is refused, unlike the selection reads
            // above.
            const QJsonObject row = orderRow(data, orderId(request));
            if (row.isEmpty())
                return StandinServer::failure(QStringLiteral("订单不存在"));
            return StandinServer::success(
                { { QStringLiteral("picpath"), row.value(QStringLiteral("picpath")) } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("getorderdescr"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject order = orderData(data, orderId(request));
            // A missing requirement reads as an empty string.
            return StandinServer::success(
                { { QStringLiteral("orderdescr"), order.value(QStringLiteral("orderdescr")).toString() } });
        });

    // The product panel's 总体制作要求.
    server.route(api, QStringLiteral("order"), QStringLiteral("updateorderdescr"),
        [](const StandinRequest &request, StandinData &data) {
            // hasField allows an empty text, which clears the requirement.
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
    // An unknown shop gets the "*" entry, and with no "*" entry either, an empty object.
    return shops.contains(shopId) ? shops.value(shopId).toObject()
                                  : shops.value(QStringLiteral("*")).toObject();
}

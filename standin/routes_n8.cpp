/*
 * Serves the order's N8 folder and records an N8 layout sync. getpath answers with the order's
 * entry under "orders" in the n8 document. syncgoods requires that entry to exist, reads the
 * layout from the post, and stores four raw post fields under "synced". It then writes each
 * product's photo names onto the matching goods lines of the selection document's four goods
 * lists.
 */
#include "standin/standinserver.h"

#include <QJsonDocument>

// The order's N8 folder and the goods sync from an N8 layout.
namespace
{
const QString api = QStringLiteral("QvzplusKmo");
const QString Document = QStringLiteral("n8");

// {"orders": {order_photo_id: {"n8path_path": ..., "goods": [...]}}} in n8.json.
QJsonObject orderFolder(const StandinData &data, const QString &orderId)
{
    // Any missing level yields an empty object, and both routes treat an empty object as an order
    // without a folder.
    return data.object(Document).value(QStringLiteral("orders")).toObject().value(orderId).toObject();
}

// The layout as the client posts it: the converted product list, or N8's own result text, which
// the stand-in N8 program writes in the same shape.
QJsonArray layout(const StandinRequest &request)
{
    // n8resultdata is used when it parses as a JSON array. Otherwise comments is parsed, and if
    // that is not an array either, QJsonDocument::array gives an empty one.
    const QJsonDocument result
        = QJsonDocument::fromJson(request.field(QStringLiteral("n8resultdata")).toUtf8());
    if (result.isArray())
        return result.array();
    return QJsonDocument::fromJson(request.field(QStringLiteral("comments")).toUtf8()).array();
}

// A goods line named by the layout takes its photos, wherever the order's goods lists hold it.
bool assignPhotos(QJsonArray &lines, const QString &lineId, const QString &picpath)
{
    // The search does not stop at the first hit. Every line with this id, at any depth of
    // son_good, takes the picpath, and found reports whether any did.
    bool found = false;
    for (int i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        if (line.value(QStringLiteral("id")).toString() == lineId) {
            line.insert(QStringLiteral("picpath"), picpath);
            found = true;
        }
        // A line without parts gives an empty array, so the recursion returns false and son_good
        // is not added to it.
        QJsonArray parts = line.value(QStringLiteral("son_good")).toArray();
        if (assignPhotos(parts, lineId, picpath)) {
            line.insert(QStringLiteral("son_good"), parts);
            found = true;
        }
        // Each line is written back, because the object read at i is a copy.
        lines.replace(i, line);
    }
    return found;
}

void applyToGoods(StandinData &data, const QString &orderId, const QJsonArray &products)
{
    QJsonObject selection = data.object(QStringLiteral("selection"));
    QJsonObject orders = selection.value(QStringLiteral("orders")).toObject();
    // Orders missing from the selection document are left alone; no goods lists are created for
    // them.
    if (!orders.contains(orderId))
        return;
    QJsonObject order = orders.value(orderId).toObject();
    for (const QJsonValue &value : products) {
        const QJsonObject product = value.toObject();
        const QString lineId = product.value(QStringLiteral("ordergoodid")).toString();
        // Products without an ordergoodid have no line to name and are skipped.
        if (lineId.isEmpty())
            continue;
        QStringList names;
        const QJsonArray picnames = product.value(QStringLiteral("picnames")).toArray();
        for (const QJsonValue &name : picnames)
            names.append(name.toString());
        // The lists are ordergoods0 through ordergoods3. A line id present in several lists is
        // updated in each.
        for (int list = 0; list < 4; ++list) {
            const QString key = QStringLiteral("ordergoods%1").arg(list);
            QJsonArray lines = order.value(key).toArray();
            // For example, picnames ["a.jpg","b.jpg"] become "a.jpg|b.jpg". An empty picnames list
            // writes an empty picpath over the old one.
            if (assignPhotos(lines, lineId, names.join(QLatin1Char('|'))))
                order.insert(key, lines);
        }
    }
    orders.insert(orderId, order);
    selection.insert(QStringLiteral("orders"), orders);
    data.set(QStringLiteral("selection"), selection);
}
} // namespace

void registerN8Routes(StandinServer &server)
{
    server.route(api, QStringLiteral("order"), QStringLiteral("getpath"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonObject folder = orderFolder(data, request.field(QStringLiteral("order_photo_id")));
            if (folder.isEmpty())
                return StandinServer::failure(QStringLiteral("该订单没有N8选版文件夹"));
            return StandinServer::success(folder);
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("syncgoods"),
        [](const StandinRequest &request, StandinData &data) {
            const QString orderId = request.field(QStringLiteral("order_photo_id"));
            if (orderFolder(data, orderId).isEmpty())
                return StandinServer::failure(QStringLiteral("该订单没有N8选版文件夹"));
            const QJsonArray products = layout(request);
            // An empty layout is refused only when yqnumber is "0". With any other yqnumber the
            // sync succeeds, records the post and changes no goods.
            if (products.isEmpty() && request.field(QStringLiteral("yqnumber")) == QLatin1String("0"))
                return StandinServer::failure(QStringLiteral("N8选版结果为空"));
            QJsonObject document = data.object(Document);
            QJsonObject synced = document.value(QStringLiteral("synced")).toObject();
            // Each sync replaces the stored post of the same order.
            QJsonObject post;
            for (const QString &key : { QStringLiteral("comments"), QStringLiteral("yqnumber"),
                     QStringLiteral("remark"), QStringLiteral("n8resultdata") })
                post.insert(key, request.field(key));
            synced.insert(orderId, post);
            document.insert(QStringLiteral("synced"), synced);
            data.set(Document, document);
            // This runs after the n8 document is saved and reads and writes only the selection
            // document.
            applyToGoods(data, orderId, products);
            return StandinServer::success({ { QStringLiteral("message"), QStringLiteral("同步成功") } });
        });
}

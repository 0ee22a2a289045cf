/*
 * Serves the product panel's writes to one goods line, the express flag, the stock check and the
 * per-order consumption statement. Line edits go through standinChangeGoodsLine on the
 * "ordergoods" document and leave lines that have a factory send time unchanged, reporting that as
 * a failure. The stock check walks the order's ordergoods3 list and its son_good parts. Statements
 * are plain strings under the order id in the "consumption" document.
 */
#include "standin/standinserver.h"

#include <QStringList>

// Routes of the product panel and its windows: a goods line's counts, requirement, photos and
// express flag (kept in the order's goods lists that the goods query answers from), the stock
// update and check, and the order's consumption statement.
namespace
{
const QString api = QStringLiteral("QvzplusKmo");
// {"<order_photo_id>": "<statement>"}; posts replace an order's text in memory.
const QString statements = QStringLiteral("consumption");
const QString goodsDocument = QStringLiteral("ordergoods");

// A missing or non-string value reads as an empty string.
QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// An empty sendtofactorytime or "0" means not sent; any other text counts as sent.
bool isSent(const QJsonObject &line)
{
    const QString sent = text(line, QStringLiteral("sendtofactorytime"));
    return !sent.isEmpty() && sent != QLatin1String("0");
}

// Stores the posted value of `field` under `key` of the order's goods line "id". A line that has
// gone to the factory keeps what it had.
StandinServer::Handler lineValue(const char *field, const char *key)
{
    // field names the request field and key names the line key; for example, lineValue("number",
    // "goodamount") stores the posted number as the line's goodamount. Both are string literals
    // given at registration.
    return [field, key](const StandinRequest &request, StandinData &data) {
        const QString name = QLatin1String(field);
        // The field only has to be present, so an empty value is stored. The order id is not
        // checked here.
        if (!request.hasField(name) || request.field(QStringLiteral("id")).isEmpty())
            return StandinServer::failure(QStringLiteral("缺少产品参数"));
        const QString value = request.field(name);
        bool sent = false;
        // sent is ORed, so it stays true if any call of the callback saw a sent line.
        const bool found = standinChangeGoodsLine(data, request.field(QStringLiteral("order_photo_id")),
            request.field(QStringLiteral("id")), [&](QJsonObject &line) {
                sent = sent || isSent(line);
                if (!isSent(line))
                    line.insert(QLatin1String(key), value);
            });
        // Not found is reported before sent.
        if (!found)
            return StandinServer::failure(QStringLiteral("未找到该产品"));
        if (sent)
            return StandinServer::failure(QStringLiteral("产品已发往工厂，不能修改"));
        return StandinServer::success();
    };
}

// The express flag names only the goods line: the order is the one that holds it.
QJsonObject expressFlag(const StandinRequest &request, StandinData &data)
{
    // typeid "1" stores isems "1" and typeid "2" stores isems "0"; any other typeid is refused
    // before any search.
    const QString kind = request.field(QStringLiteral("typeid"));
    if (kind != QLatin1String("1") && kind != QLatin1String("2"))
        return StandinServer::failure(QStringLiteral("快递类型错误"));
    const QString id = request.field(QStringLiteral("ordergoodid"));
    // Only the line id is posted, so every order key of the goods document is tried in turn, and
    // the first order holding the line decides the reply.
    const QStringList orders = data.object(goodsDocument).keys();
    for (const QString &order : orders) {
        bool sent = false;
        const bool found = standinChangeGoodsLine(data, order, id, [&](QJsonObject &line) {
            sent = sent || isSent(line);
            if (!isSent(line))
                line.insert(QStringLiteral("isems"),
                    kind == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
        });
        if (found) {
            return sent ? StandinServer::failure(QStringLiteral("产品已发往工厂，不能修改取件方式"))
                        : StandinServer::success();
        }
    }
    return StandinServer::failure(QStringLiteral("未找到该产品"));
}

// Refuses when a line (or sub-item) of the order asks for more than the stock holds.
QString shortage(const QJsonArray &lines)
{
    // A line is checked only when both goodamount and stock parse as integers. For example,
    // goodamount "5" with stock "3" gives a message naming stock 3 and need 5, while an empty
    // stock skips the line. The first shortage found depth-first is returned.
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        bool amountRead = false;
        bool stockRead = false;
        const int amount = text(line, QStringLiteral("goodamount")).toInt(&amountRead);
        const int stock = text(line, QStringLiteral("stock")).toInt(&stockRead);
        if (amountRead && stockRead && amount > stock) {
            return QStringLiteral("库存不足：") + text(line, QStringLiteral("goodname"))
                + QStringLiteral("（库存") + QString::number(stock) + QStringLiteral("，需要")
                + QString::number(amount) + QStringLiteral("）");
        }
        const QString inside = shortage(line.value(QStringLiteral("son_good")).toArray());
        if (!inside.isEmpty())
            return inside;
    }
    return QString();
}

QJsonObject checkStock(const StandinRequest &request, StandinData &data)
{
    const QString order = request.field(QStringLiteral("order_photo_id"));
    if (order.isEmpty())
        return StandinServer::failure(QStringLiteral("缺少订单参数"));
    // Only the ordergoods3 list of the order is checked; an unknown order gives an empty list and
    // passes.
    const QJsonArray lines
        = data.object(goodsDocument).value(order).toObject().value(QStringLiteral("ordergoods3")).toArray();
    const QString missing = shortage(lines);
    // An empty message means no shortage.
    return missing.isEmpty() ? StandinServer::success() : StandinServer::failure(missing);
}
} // namespace

void registerProductsRoutes(StandinServer &server)
{
    const QString order = QStringLiteral("order");
    server.route(api, order, QStringLiteral("updateordergoodnumber"), lineValue("number", "goodamount"));
    server.route(api, order, QStringLiteral("updateordergoodpnumber"), lineValue("pnumber", "goodpnumber"));
    // This route reads the same pnumber field as updateordergoodpnumber but stores it under p_num.
    server.route(api, order, QStringLiteral("updateordergoodpnumber2"), lineValue("pnumber", "p_num"));
    server.route(api, order, QStringLiteral("updateordergoodpage"), lineValue("page", "goodpagenumber"));
    server.route(api, order, QStringLiteral("updategooddescr"), lineValue("descr", "descr"));
    server.route(api, order, QStringLiteral("updategoodpicpath"), lineValue("picpath", "picpath"));
    server.route(api, QStringLiteral("ordernew"), QStringLiteral("updateisems"), expressFlag);
    // The stock is counted by the server itself; the update only asks it to count again.
    server.route(api, order, QStringLiteral("updatestock"), [](const StandinRequest &request, StandinData &) {
        // Nothing is recounted here; the route only checks that an order was named.
        return request.field(QStringLiteral("order_photo_id")).isEmpty()
            ? StandinServer::failure(QStringLiteral("缺少订单参数"))
            : StandinServer::success();
    });
    server.route(api, order, QStringLiteral("checkstock"), checkStock);

    server.route(api, order, QStringLiteral("getconsumption_statement"),
        [](const StandinRequest &request, StandinData &data) {
            const QString orderId = request.field(QStringLiteral("order_photo_id"));
            if (orderId.isEmpty())
                return StandinServer::failure(QStringLiteral("缺少订单参数"));
            // An order without a statement answers with an empty string and still succeeds.
            return StandinServer::success({ { QStringLiteral("consumption_statement"),
                data.object(statements).value(orderId).toString() } });
        });

    server.route(api, order, QStringLiteral("update_consumption_statement"),
        [](const StandinRequest &request, StandinData &data) {
            const QString orderId = request.field(QStringLiteral("order_photo_id"));
            // hasField allows an empty statement, which clears the stored text.
            if (orderId.isEmpty() || !request.hasField(QStringLiteral("consumption_statement")))
                return StandinServer::failure(QStringLiteral("缺少订单或消费说明参数"));
            QJsonObject stored = data.object(statements);
            stored.insert(orderId, request.field(QStringLiteral("consumption_statement")));
            data.set(statements, stored);
            return StandinServer::success();
        });
}

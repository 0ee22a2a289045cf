/*
 * Serves the delivery actions of an order API from two shared in-memory documents. The "delivery"
 * document holds the region lists, the members, each order's address list and the address id
 * counter, and the "ordergoods" document holds each order's goods lists. Each route copies out the
 * part it needs, changes the copy and writes the whole document back with data.set, so a change
 * lasts only once it is stored. Address edits and deletions pass through changeFreeAddress, which
 * refuses addresses that addressInUse finds on express goods lines. Goods changes pass through
 * changeGoods, which refuses lines already sent to the factory and stores nothing unless every
 * requested id was found.
 */
#include "standin/standinserver.h"

#include <QStringList>

#include <functional>

// Delivery: the order's goods with their way of delivery, the order's address book, the region
// lists and the customer lookup by phone. Addresses and goods changes are kept in memory.
namespace
{
const QString api = QStringLiteral("QvzplusKmo");
// Despite the name, this document also holds the per-order address lists, the members keyed by
// phone and the next_address_id counter.
const QString regions = QStringLiteral("delivery");
const QString goodsDocument = QStringLiteral("ordergoods");

// A missing key or a non-string value reads as an empty string, so ids and flags such as "1" must
// be stored as strings for the comparisons below to match.
QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

QString orderOf(const StandinRequest &request)
{
    // The same order key indexes both the address lists and the goods document.
    return request.field(QStringLiteral("order_photo_id"));
}

QJsonArray addressesOf(const StandinData &data, const QString &order)
{
    // Any missing level yields an empty array, so an unknown order reads as having no addresses.
    return data.object(regions).value(QStringLiteral("addresses")).toObject().value(order).toArray();
}

void storeAddresses(StandinData &data, const QString &order, const QJsonArray &list)
{
    // Qt JSON values are copies, so the write rebuilds from the inside out: the list goes into
    // "addresses", that goes into the document, and the document goes back into data.
    QJsonObject document = data.object(regions);
    QJsonObject all = document.value(QStringLiteral("addresses")).toObject();
    all.insert(order, list);
    document.insert(QStringLiteral("addresses"), all);
    data.set(regions, document);
}

QJsonObject goodsOf(const StandinData &data, const QString &order)
{
    // Only the returned copy gains the missing lists as empty arrays, so clients always see all
    // four keys. They reach storage only when changeGoods writes this copy back.
    QJsonObject lists = data.object(goodsDocument).value(order).toObject();
    for (const char *key : { "ordergoods0", "ordergoods1", "ordergoods2", "ordergoods3" }) {
        if (!lists.contains(QLatin1String(key)))
            lists.insert(QLatin1String(key), QJsonArray());
    }
    return lists;
}

// Walks the goods lines and their sub-items; returns how many the change touched.
int changeLines(QJsonArray &lines, const QStringList &ids, const std::function<void(QJsonObject &)> &change)
{
    // Each line is copied, changed, has its son_good array recursed and reinserted, then is put
    // back with replace, since array elements are copies and an unreplaced edit would be lost.
    // Every match counts, so an id found on both a line and one of its sons adds 2.
    int touched = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        if (ids.contains(text(line, QStringLiteral("id")))) {
            change(line);
            ++touched;
        }
        QJsonArray sons = line.value(QStringLiteral("son_good")).toArray();
        if (!sons.isEmpty()) {
            touched += changeLines(sons, ids, change);
            line.insert(QStringLiteral("son_good"), sons);
        }
        lines.replace(i, line);
    }
    return touched;
}

// Depth-first search that tests a line before its sons and stops at the first match.
bool anyLine(const QJsonArray &lines, const std::function<bool(const QJsonObject &)> &test)
{
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        if (test(line) || anyLine(line.value(QStringLiteral("son_good")).toArray(), test))
            return true;
    }
    return false;
}

// An address goes by express with some goods line: it may then be neither changed nor deleted.
bool addressInUse(const StandinData &data, const QString &order, const QString &addressId)
{
    // Only the "ordergoods3" list is searched, sub-items included. The flag must be the string "1"
    // and the nested orderaddress id must match.
    return anyLine(goodsOf(data, order).value(QStringLiteral("ordergoods3")).toArray(),
        [&addressId](const QJsonObject &line) {
            return text(line, QStringLiteral("isems")) == QLatin1String("1")
                && text(line.value(QStringLiteral("orderaddress")).toObject(), QStringLiteral("id"))
                == addressId;
        });
}

// Returns the first position whose id matches, or -1, which callers turn into a not-found failure.
int indexOfAddress(const QJsonArray &list, const QString &id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (text(list.at(i).toObject(), QStringLiteral("id")) == id)
            return i;
    }
    return -1;
}

// An id missing from the list gives an empty name rather than a failure.
QString regionName(const QJsonArray &items, const QString &id)
{
    for (const QJsonValue &item : items) {
        if (text(item.toObject(), QStringLiteral("id")) == id)
            return text(item.toObject(), QStringLiteral("areaname"));
    }
    return QString();
}

// Per the callers, "cities" is keyed by province id and "districts" by city id.
QJsonArray regionList(const StandinData &data, const QString &kind, const QString &parentId)
{
    return data.object(regions).value(kind).toObject().value(parentId).toArray();
}

// Copies the posted fields into a record, with the region names looked up from the ids.
QJsonObject filledAddress(QJsonObject record, const StandinRequest &request, const StandinData &data)
{
    // For an edit, record is the stored one, so its id, order_photo_id and ison survive while
    // these seven fields and the three names are overwritten.
    for (const char *key : { "name", "phone", "postcode", "address", "provinceid", "cityid", "countyid" })
        record.insert(QLatin1String(key), request.field(QLatin1String(key)));
    const QString province = request.field(QStringLiteral("provinceid"));
    const QString city = request.field(QStringLiteral("cityid"));
    // The lookups chain: the province comes from the top list, the city from the posted province's
    // cities and the county from the posted city's districts. A city id outside that province
    // therefore gets an empty city name.
    record.insert(QStringLiteral("province"),
        regionName(data.object(regions).value(QStringLiteral("provinces")).toArray(), province));
    record.insert(
        QStringLiteral("city"), regionName(regionList(data, QStringLiteral("cities"), province), city));
    record.insert(QStringLiteral("county"),
        regionName(
            regionList(data, QStringLiteral("districts"), city), request.field(QStringLiteral("countyid"))));
    return record;
}

// Edits or deletes one address of the order; refused while a goods line goes there by express.
QJsonObject changeFreeAddress(const StandinRequest &request, StandinData &data, const QString &verb,
    const std::function<void(QJsonArray &, int)> &change, const QString &done)
{
    // The checks run in order, not-found first and then in-use. The stored list is untouched on
    // either failure because change runs only on the local copy after both pass.
    const QString order = orderOf(request);
    const QString id = request.field(QStringLiteral("id"));
    QJsonArray list = addressesOf(data, order);
    const int index = indexOfAddress(list, id);
    if (index < 0)
        return StandinServer::failure(QStringLiteral("快递信息不存在"));
    if (addressInUse(data, order, id))
        return StandinServer::failure(QStringLiteral("该地址已有产品使用，不能") + verb);
    change(list, index);
    storeAddresses(data, order, list);
    return StandinServer::success({ { QStringLiteral("message"), done } });
}

QStringList goodsIds(const StandinRequest &request)
{
    // Empty pieces are dropped, so "3,,5," gives ["3","5"] and an empty field gives no ids, which
    // changeGoods refuses.
    return request.field(QStringLiteral("ordergoodsids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QJsonObject changeGoods(StandinData &data, const StandinRequest &request,
    const std::function<void(QJsonObject &)> &change, const QString &done)
{
    const QStringList ids = goodsIds(request);
    if (ids.isEmpty())
        return StandinServer::failure(QStringLiteral("请选择产品"));
    const QString order = orderOf(request);
    QJsonObject lists = goodsOf(data, order);
    QJsonArray lines = lists.value(QStringLiteral("ordergoods3")).toArray();
    // The whole tree is checked before anything changes, so one sent line blocks the whole batch.
    // A line without "sendtofactorytime" reads as empty, which is not "0", so it counts as sent.
    const bool sent = anyLine(lines, [&ids](const QJsonObject &line) {
        return ids.contains(text(line, QStringLiteral("id")))
            && text(line, QStringLiteral("sendtofactorytime")) != QLatin1String("0");
    });
    if (sent)
        return StandinServer::failure(QStringLiteral("产品已发往工厂，不能修改取件方式"));
    if (changeLines(lines, ids, change) != ids.size())
        return StandinServer::failure(QStringLiteral("产品不存在"));
    // Storing these lists also stores any empty lists that goodsOf filled in.
    lists.insert(QStringLiteral("ordergoods3"), lines);
    QJsonObject document = data.object(goodsDocument);
    document.insert(order, lists);
    data.set(goodsDocument, document);
    return StandinServer::success({ { QStringLiteral("message"), done } });
}
} // namespace

void registerDeliveryRoutes(StandinServer &server)
{
    server.route(api, QStringLiteral("order"), QStringLiteral("ordergoods"),
        [](const StandinRequest &request, StandinData &data) {
            // Returns all four goods lists, with absent ones as empty arrays.
            return StandinServer::success({ { QStringLiteral("order"), goodsOf(data, orderOf(request)) } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("getorderaddress"),
        [](const StandinRequest &request, StandinData &data) {
            // The is_use flag is added to the answer only and never stored.
            const QString order = orderOf(request);
            QJsonArray list;
            QJsonObject chosen;
            const QJsonArray stored = addressesOf(data, order);
            for (const QJsonValue &value : stored) {
                QJsonObject record = value.toObject();
                record.insert(QStringLiteral("is_use"),
                    addressInUse(data, order, text(record, QStringLiteral("id"))) ? 1 : 0);
                // The first record is chosen, then replaced by each record with ison "1", so the
                // last default wins. With no default the first record is used, and an empty list
                // gives an empty object.
                if (chosen.isEmpty() || text(record, QStringLiteral("ison")) == QLatin1String("1"))
                    chosen = record;
                list.append(record);
            }
            return StandinServer::success({ { QStringLiteral("provinces"),
                                                data.object(regions).value(QStringLiteral("provinces")) },
                { QStringLiteral("orderaddress_list"), list }, { QStringLiteral("orderaddress"), chosen } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("get_citys"),
        [](const StandinRequest &request, StandinData &data) {
            // An unknown province gives an empty array with a success answer.
            return StandinServer::success({ { QStringLiteral("data"),
                regionList(data, QStringLiteral("cities"), request.field(QStringLiteral("provinceid"))) } });
        });
    server.route(api, QStringLiteral("order"), QStringLiteral("get_citys2"),
        [](const StandinRequest &request, StandinData &data) {
            return StandinServer::success({ { QStringLiteral("data"),
                regionList(data, QStringLiteral("districts"), request.field(QStringLiteral("cityid"))) } });
        });

    server.route(api, QStringLiteral("order"), QStringLiteral("xpselect_member"),
        [](const StandinRequest &request, StandinData &data) {
            // Members are keyed by phone. The answer adds the city and district lists for the
            // member's stored province and city so the client can fill its pickers.
            const QJsonObject member = data.object(regions)
                                           .value(QStringLiteral("members"))
                                           .toObject()
                                           .value(request.field(QStringLiteral("phone")))
                                           .toObject();
            if (member.isEmpty())
                return StandinServer::failure(QStringLiteral("没有找到该客户"));
            return StandinServer::success({ { QStringLiteral("result"),
                QJsonObject { { QStringLiteral("memberdata"), member },
                    { QStringLiteral("citys"),
                        regionList(
                            data, QStringLiteral("cities"), text(member, QStringLiteral("provinceid"))) },
                    { QStringLiteral("areaid"),
                        regionList(data, QStringLiteral("districts"),
                            text(member, QStringLiteral("cityid"))) } } } });
        });

    server.route(api, QStringLiteral("Order"), QStringLiteral("add_orderaddress_post"),
        [](const StandinRequest &request, StandinData &data) {
            // Name and phone are required; the other fields may be empty.
            if (request.field(QStringLiteral("name")).isEmpty()
                || request.field(QStringLiteral("phone")).isEmpty())
                return StandinServer::failure(QStringLiteral("收件人和电话不能为空"));
            const QString order = orderOf(request);
            QJsonArray list = addressesOf(data, order);
            QJsonObject document = data.object(regions);
            // The counter starts at 1 when absent and is advanced and stored before the record is
            // built, so ids are not reused after deletions. An absent counter gives id "1" and
            // stores 2. The id is kept as a string so text() comparisons match.
            const int next = document.value(QStringLiteral("next_address_id")).toInt(1);
            document.insert(QStringLiteral("next_address_id"), next + 1);
            data.set(regions, document);
            QJsonObject record { { QStringLiteral("id"), QString::number(next) },
                { QStringLiteral("order_photo_id"), order },
                { QStringLiteral("ison"), list.isEmpty() ? QStringLiteral("1") : QStringLiteral("0") } };
            list.append(filledAddress(record, request, data));
            storeAddresses(data, order, list);
            return StandinServer::success({ { QStringLiteral("message"), QStringLiteral("添加成功") } });
        });

    server.route(api, QStringLiteral("Order"), QStringLiteral("edit_orderaddress_post"),
        [](const StandinRequest &request, StandinData &data) {
            return changeFreeAddress(
                request, data, QStringLiteral("修改"),
                [&](QJsonArray &list, int index) {
                    // Passing the stored record keeps its id, order and ison flag.
                    list.replace(index, filledAddress(list.at(index).toObject(), request, data));
                },
                QStringLiteral("修改成功"));
        });

    server.route(api, QStringLiteral("Order"), QStringLiteral("set_orderaddress_ison"),
        [](const StandinRequest &request, StandinData &data) {
            const QString order = orderOf(request);
            const QString id = request.field(QStringLiteral("id"));
            QJsonArray list = addressesOf(data, order);
            // The id is checked first, so an unknown id leaves every flag as it was.
            if (indexOfAddress(list, id) < 0)
                return StandinServer::failure(QStringLiteral("快递信息不存在"));
            // Exactly the chosen record gets "1" and every other record gets "0".
            for (int i = 0; i < list.size(); ++i) {
                QJsonObject record = list.at(i).toObject();
                record.insert(QStringLiteral("ison"),
                    text(record, QStringLiteral("id")) == id ? QStringLiteral("1") : QStringLiteral("0"));
                list.replace(i, record);
            }
            storeAddresses(data, order, list);
            return StandinServer::success(
                { { QStringLiteral("message"), QStringLiteral("设置默认地址成功") } });
        });

    server.route(api, QStringLiteral("Order"), QStringLiteral("del_orderaddress"),
        [](const StandinRequest &request, StandinData &data) {
            // Deleting the default leaves no record with ison "1", and getorderaddress then falls
            // back to the first record.
            return changeFreeAddress(
                request, data, QStringLiteral("删除"),
                [](QJsonArray &list, int index) { list.removeAt(index); }, QStringLiteral("删除成功"));
        });

    server.route(api, QStringLiteral("Order"), QStringLiteral("add_ordergoods_address"),
        [](const StandinRequest &request, StandinData &data) {
            const QJsonArray list = addressesOf(data, orderOf(request));
            const int index = indexOfAddress(list, request.field(QStringLiteral("order_address_id")));
            if (index < 0)
                return StandinServer::failure(QStringLiteral("快递信息不存在"));
            // The goods lines keep a copy of the address. Editing or deleting that address is
            // refused while an express line holds it, so the copy stays current.
            QJsonObject address;
            const QJsonObject record = list.at(index).toObject();
            for (const char *key : { "id", "name", "phone", "postcode", "address", "provinceid", "province",
                     "cityid", "city", "countyid", "county" })
                address.insert(QLatin1String(key), record.value(QLatin1String(key)));
            return changeGoods(
                data, request,
                [&address](QJsonObject &line) {
                    // This flag together with the copied id is what addressInUse looks for.
                    line.insert(QStringLiteral("isems"), QStringLiteral("1"));
                    line.insert(QStringLiteral("orderaddress"), address);
                },
                QStringLiteral("设置快递地址成功"));
        });

    server.route(api, QStringLiteral("Order"), QStringLiteral("set_order_goods_ems"),
        [](const StandinRequest &request, StandinData &data) {
            return changeGoods(
                data, request,
                [](QJsonObject &line) { line.insert(QStringLiteral("isems"), QStringLiteral("0")); },
                QStringLiteral("已设为自取"));
        });
}

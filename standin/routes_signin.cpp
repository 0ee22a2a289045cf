/*
 * Answers the sign-in, update check, shop switch, order search, order lock and three per-shop list
 * requests from the JSON documents held in StandinData. Each handler reads request fields, looks
 * rows up in data arrays by a string key, and returns StandinServer::success or
 * StandinServer::failure. Within this file only changeLock writes anything back, and it does so by
 * replacing the whole "orders" array through data.set. Access to settings and to the lists goes
 * through the user's "shops" array, so a uid absent from "users" is refused every shop.
 * registerSigninRoutes binds each handler to an api, module and action triple on the server.
 */
#include "standin/standinserver.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

// Sign-in, per-user settings, order search and lock, and the N8 lists.
namespace
{
const QString api = QStringLiteral("QvzplusKmo");

// A missing key or a non-string value comes back as an empty QString, so callers compare text
// rather than checking types.
QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// Takes the row by value, passes each top-level string member through StandinServer::resolvedDate
// and returns the changed copy. Numbers, arrays and nested objects are left as they are, so a date
// nested deeper is not resolved.
QJsonObject resolvedRow(QJsonObject row)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value().isString())
            it.value() = StandinServer::resolvedDate(it.value().toString());
    }
    return row;
}

// A linear scan that returns the first row whose text under key equals value. With no match it
// returns an empty object, which callers test with isEmpty.
QJsonObject findById(const QJsonArray &rows, const QString &key, const QString &value)
{
    for (const QJsonValue &row : rows) {
        if (text(row.toObject(), key) == value)
            return row.toObject();
    }
    return QJsonObject();
}

QJsonObject userByUid(const StandinData &data, const QString &uid)
{
    return findById(data.array(QStringLiteral("users")), QStringLiteral("uid"), uid);
}

// True only when the user found by uid lists shopId in its "shops" array. An unknown uid gives an
// empty object and therefore no shops.
bool userMayUseShop(const StandinData &data, const QString &uid, const QString &shopId)
{
    return userByUid(data, uid).value(QStringLiteral("shops")).toArray().contains(shopId);
}

// Compares dotted versions part by part as integers, padding the shorter one with 0 and reading
// non-numeric parts as 0. It returns the first nonzero difference, so only the sign carries
// meaning. For example, "1.2.10" against "1.2.9" gives 10 - 9 = 1, and "1.2" against "1.2.0" gives
// 0.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int difference = left.value(i).toInt() - right.value(i).toInt();
        if (difference != 0)
            return difference;
    }
    return 0;
}

// The request's "type" picks one search, and any other type, including none, matches nothing.
// Types 1, 6 and 7 search the "orderpayforkey" field as a case-insensitive substring across one or
// more row keys. Types 2 to 5 match rows whose date text starts with the requested day, so a
// yyyy-MM-dd day also matches a row stamp that has a time appended.
bool orderMatches(const QJsonObject &row, const StandinRequest &request)
{
    const QString type = request.field(QStringLiteral("type"));
    const auto contains = [&row](const QStringList &keys, const QString &value) {
        // An empty search never matches, so a blank field returns no orders rather than all of
        // them.
        if (value.isEmpty())
            return false;
        for (const QString &key : keys) {
            if (text(row, key).contains(value, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    const auto sameDay = [&row](const QString &key, const QString &date) {
        return !date.isEmpty() && text(row, key).startsWith(date);
    };
    const QString searched = request.field(QStringLiteral("orderpayforkey"));
    const QString date = request.field(QStringLiteral("selectphotodate"));
    if (type == QLatin1String("1"))
        return contains({ QStringLiteral("orderpayforkey") }, searched);
    // Type 2 reads its day from "photodate", not from "selectphotodate" like types 3 to 5.
    if (type == QLatin1String("2"))
        return sameDay(QStringLiteral("shotdate"), request.field(QStringLiteral("photodate")));
    if (type == QLatin1String("3"))
        return sameDay(QStringLiteral("sampledate"), date);
    if (type == QLatin1String("4"))
        return sameDay(QStringLiteral("imagebooktime"), date);
    if (type == QLatin1String("5"))
        return sameDay(QStringLiteral("fetchdate"), date);
    if (type == QLatin1String("6"))
        return contains(
            { QStringLiteral("bname"), QStringLiteral("wname"), QStringLiteral("mname") }, searched);
    if (type == QLatin1String("7"))
        return contains({ QStringLiteral("mphone"), QStringLiteral("wphone") }, searched);
    return false;
}

// Finds the user by username and compares the stored password text with the request's; an unknown
// name and a wrong password give the same failure. On success the reply holds the uid and, for
// each shop id the user lists, that id with the shop's name. The name is empty when the shop is
// missing from "shops".
QJsonObject signIn(const StandinRequest &request, StandinData &data)
{
    const QJsonObject user = findById(data.array(QStringLiteral("users")), QStringLiteral("username"),
        request.field(QStringLiteral("username")));
    if (user.isEmpty() || text(user, QStringLiteral("password")) != request.field(QStringLiteral("password")))
        return StandinServer::failure(QStringLiteral("用户名或密码错误"));
    QJsonArray shopData;
    const QJsonArray shops = data.array(QStringLiteral("shops"));
    for (const QJsonValue &id : user.value(QStringLiteral("shops")).toArray()) {
        const QJsonObject shop = findById(shops, QStringLiteral("id"), id.toString());
        shopData.append(QJsonObject { { QStringLiteral("name"), text(shop, QStringLiteral("name")) },
            { QStringLiteral("id"), id.toString() } });
    }
    return StandinServer::success({ { QStringLiteral("uid"), text(user, QStringLiteral("uid")) },
        { QStringLiteral("shop_data"), shopData } });
}

QJsonObject checkUpdate(const StandinRequest &request, StandinData &data)
{
    const QJsonObject version = data.object(QStringLiteral("version"));
    // Fails when the client's "number" is at or above "latest" by compareVersions, so a client
    // newer than latest also gets the up-to-date answer; otherwise the reply carries the version
    // object's "data".
    if (compareVersions(request.field(QStringLiteral("number")), text(version, QStringLiteral("latest")))
        >= 0)
        return StandinServer::failure(QStringLiteral("已是最新版本"));
    return StandinServer::success({ { QStringLiteral("data"), version.value(QStringLiteral("data")) } });
}

QJsonObject personSettings(const StandinRequest &request, StandinData &data)
{
    const QString uid = request.field(QStringLiteral("uid"));
    const QString shopId = request.field(QStringLiteral("shopid"));
    if (!userMayUseShop(data, uid, shopId))
        return StandinServer::failure(QStringLiteral("没有该门店的权限"));
    // An entry for the exact shop wins and stops the scan. Otherwise the last "*" entry seen for
    // this uid is kept as the fallback.
    QJsonObject chosen;
    for (const QJsonValue &value : data.array(QStringLiteral("settings"))) {
        const QJsonObject entry = value.toObject();
        if (text(entry, QStringLiteral("uid")) != uid)
            continue;
        if (text(entry, QStringLiteral("shopid")) == shopId) {
            chosen = entry;
            break;
        }
        if (text(entry, QStringLiteral("shopid")) == QLatin1String("*"))
            chosen = entry;
    }
    if (chosen.isEmpty())
        return StandinServer::failure(QStringLiteral("没有该员工的设置"));
    // The matching keys are removed so the reply holds only the settings themselves.
    chosen.remove(QStringLiteral("uid"));
    chosen.remove(QStringLiteral("shopid"));
    QJsonObject user = chosen.value(QStringLiteral("user")).toObject();
    // pay_code is rewritten through request.withOwnAddress only when present. The user object is
    // then put back into chosen, because value() handed back a copy.
    if (user.contains(QStringLiteral("pay_code"))) {
        user.insert(
            QStringLiteral("pay_code"), request.withOwnAddress(text(user, QStringLiteral("pay_code"))));
        chosen.insert(QStringLiteral("user"), user);
    }
    return StandinServer::success(chosen);
}

QJsonObject searchOrders(const StandinRequest &request, StandinData &data)
{
    const QString shopId = request.field(QStringLiteral("shopid"));
    const QJsonObject shop = findById(data.array(QStringLiteral("shops")), QStringLiteral("id"), shopId);
    // Only the shop's existence is checked here, not the user's access to it.
    if (shop.isEmpty())
        return StandinServer::failure(QStringLiteral("门店不存在"));
    QJsonArray found;
    for (const QJsonValue &value : data.array(QStringLiteral("orders"))) {
        // Rows are date-resolved before matching, so the date searches compare against resolved
        // dates and the reply carries them.
        const QJsonObject row = resolvedRow(value.toObject());
        if (text(row, QStringLiteral("shopid")) == shopId && orderMatches(row, request))
            found.append(row);
    }
    // The reply starts from the shop's "switches" object. The three top-level shop keys are added
    // after it, so they replace any switch of the same name.
    QJsonObject reply = shop.value(QStringLiteral("switches")).toObject();
    for (const char *key : { "photo_sort", "iscomboname", "iscomboprice" })
        reply.insert(QLatin1String(key), shop.value(QLatin1String(key)));
    reply.insert(QStringLiteral("order"), found);
    return StandinServer::success(reply);
}

QJsonObject changeLock(const StandinRequest &request, StandinData &data)
{
    QJsonArray orders = data.array(QStringLiteral("orders"));
    for (int i = 0; i < orders.size(); ++i) {
        QJsonObject row = orders.at(i).toObject();
        // A row must match on both order_photo_id and shopid. islock is validated only after a
        // match, so an unknown order reports not-found even when islock is invalid.
        if (text(row, QStringLiteral("order_photo_id")) != request.field(QStringLiteral("order_photo_id"))
            || text(row, QStringLiteral("shopid")) != request.field(QStringLiteral("shopid")))
            continue;
        const QString lock = request.field(QStringLiteral("islock"));
        if (lock != QLatin1String("0") && lock != QLatin1String("1"))
            return StandinServer::failure(QStringLiteral("锁定状态错误"));
        row.insert(QStringLiteral("islock"), lock);
        // The row and the array are copies, so both are replaced and the whole array is stored
        // back with data.set.
        orders.replace(i, row);
        data.set(QStringLiteral("orders"), orders);
        return StandinServer::success({ { QStringLiteral("message"), QStringLiteral("修改成功") } });
    }
    return StandinServer::failure(QStringLiteral("订单不存在"));
}

// The N8 lists are kept per shop: {"stores": {shopid: [...]}, "persons": {...}, "goods": {...}}.
StandinServer::Handler n8List(const QString &list)
{
    // The list name is captured by value, so one function serves all three routes. After the
    // access check the handler reads n8[list][shopId]; when that is missing or not an array, the
    // reply carries an empty array under the list name.
    return [list](const StandinRequest &request, StandinData &data) {
        const QString shopId = request.field(QStringLiteral("shopid"));
        if (!userMayUseShop(data, request.field(QStringLiteral("uid")), shopId))
            return StandinServer::failure(QStringLiteral("没有该门店的权限"));
        const QJsonValue rows = data.object(QStringLiteral("n8")).value(list).toObject().value(shopId);
        return StandinServer::success({ { list, rows.isArray() ? rows : QJsonArray() } });
    };
}
} // namespace

void registerSigninRoutes(StandinServer &server)
{
    server.route(api, QStringLiteral("loginnew"), QStringLiteral("do_login"), signIn);
    // check_update is the one route here that sits under "Publicapi" rather than under api.
    server.route(
        QStringLiteral("Publicapi"), QStringLiteral("Version"), QStringLiteral("check_update"), checkUpdate);
    server.route(api, QStringLiteral("loginnew"), QStringLiteral("switch_shop"), personSettings);
    server.route(api, QStringLiteral("order"), QStringLiteral("ordermessage"), searchOrders);
    server.route(api, QStringLiteral("order"), QStringLiteral("lockchange"), changeLock);
    server.route(api, QStringLiteral("n8"), QStringLiteral("getn8set"), n8List(QStringLiteral("stores")));
    server.route(api, QStringLiteral("n8"), QStringLiteral("getpersons"), n8List(QStringLiteral("persons")));
    server.route(api, QStringLiteral("n8"), QStringLiteral("getgoods"), n8List(QStringLiteral("goods")));
}

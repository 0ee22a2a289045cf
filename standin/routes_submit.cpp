/*
 * Builds the order detail reply, stores a selection result and logs deleted rejected photos,
 * working on the "orders", "orderdetail", "ordergoods" and "schedules" documents in StandinData.
 * orderDetail layers its data in order: fields copied and renamed from the order row, then the
 * stored detail values overriding them, then the urgent slot from "ordergoods", derived fields and
 * empty placeholder objects. The result is cut down to a fixed key list and its date strings are
 * resolved. selectionResult writes what orderDetail later reads back: it stores request fields
 * into details[orderId].order and locks the row, so a detail fetched after submission shows the
 * new values. Each handler first finds the order by order_photo_id and shopid and fails when none
 * matches.
 */
#include "standin/standinserver.h"

#include <QDate>
#include <QDateTime>

// The submission: the order detail, the selection result and the record of deleted rejected photos.
// The demo details live in "orderdetail": per shop the selectors and switches, per order the stored
// values; what the order list knows of an order (names, staff, dates) comes from its row.
namespace
{
const QString api = QStringLiteral("QvzplusKmo");

QString text(const QJsonObject &object, const QString &key)
{
    // A missing key or a non-string value gives an empty QString.
    return object.value(key).toString();
}

// Relative demo dates in every string, and the bounds of the retouch-viewing day as Unix seconds.
QJsonObject resolved(const QJsonObject &reply)
{
    QJsonObject result = StandinServer::resolvedDates(reply).toObject();
    QJsonObject order = result.value(QStringLiteral("order")).toObject();
    for (const char *key : { "min_kjxts", "max_kjxts" }) {
        // Only string bounds are converted, so a bound that is already a number, or is absent,
        // stays as it is.
        if (!order.value(QLatin1String(key)).isString())
            continue;
        const QDate day = QDate::fromString(text(order, QLatin1String(key)), QStringLiteral("yyyy-MM-dd"));
        // Stores the local-time midnight of that day as a JSON number of seconds.
        order.insert(QLatin1String(key), double(day.startOfDay().toSecsSinceEpoch()));
    }
    result.insert(QStringLiteral("order"), order);
    return result;
}

// Returns the index of the first row matching both the request's order_photo_id and shopid, or -1.
// Callers that write use this index to replace the row in place.
int orderIndex(const QJsonArray &orders, const StandinRequest &request)
{
    for (int i = 0; i < orders.size(); ++i) {
        const QJsonObject row = orders.at(i).toObject();
        if (text(row, QStringLiteral("order_photo_id")) == request.field(QStringLiteral("order_photo_id"))
            && text(row, QStringLiteral("shopid")) == request.field(QStringLiteral("shopid")))
            return i;
    }
    return -1;
}

// What the order list already knows of an order, in the detail's own keys. The selector's id is
// the one the shop's selector list gives the row's selector.
QJsonObject fromOrderRow(const QJsonObject &row, const QJsonArray &selectors)
{
    QJsonObject order;
    const char *same[] = { "bname", "wname", "mname", "wphone", "mphone", "order_price", "role1", "role2",
        "phototype", "selectphotodate" };
    // Inserting the undefined value that a missing row key gives removes the key, so absent fields
    // never appear here as null.
    for (const char *key : same)
        order.insert(QLatin1String(key), row.value(QLatin1String(key)));
    const struct {
        const char *detail;
        const char *row;
    } renamed[] = { { "s2_name", "comboid" }, { "shopname", "storesname" }, { "mssid", "storesname" },
        { "servershopid", "storesname" }, { "photodate", "shotdate" }, { "selectphoto", "role12" },
        { "selectphotoname", "role12" }, { "booktime", "imagebooktime" }, { "babyname", "bname" },
        { "momname", "wname" }, { "dadname", "mname" }, { "momtel", "wphone" }, { "dadtel", "mphone" },
        { "orderprice", "order_price" }, { "tiaose", "role7" }, { "tiaoxiu", "role8" },
        { "role9name", "role9" }, { "sheji", "role10" }, { "sampledate_timearea", "sampletime" } };
    // Several detail keys read the same row key: "storesname" fills shopname, mssid and
    // servershopid, and "role12" fills both selectphoto and selectphotoname. "role12" itself is
    // overwritten below with an id.
    for (const auto &key : renamed)
        order.insert(QLatin1String(key.detail), row.value(QLatin1String(key.row)));
    QString selectorId;
    // The last selector whose name equals the row's role12 supplies the id. With no match, role12
    // becomes an empty string.
    for (const QJsonValue &selector : selectors) {
        if (text(selector.toObject(), QStringLiteral("name")) == text(row, QStringLiteral("role12")))
            selectorId = text(selector.toObject(), QStringLiteral("id"));
    }
    order.insert(QStringLiteral("role12"), selectorId);
    return order;
}

// What follows from the stored values: the pick-up day and express choice under the names the
// thumbnail sheet's path reads, and the service times the reply also gives at its top level.
void addDerived(QJsonObject *order, const QJsonArray &serviceTimes)
{
    // getphotodate mirrors pickuptime and disappears when pickuptime is absent. A pickuptype of
    // "1" or "2" gives isems "2"; any other value, or none, gives "0".
    order->insert(QStringLiteral("getphotodate"), order->value(QStringLiteral("pickuptime")));
    const QString pickup = text(*order, QStringLiteral("pickuptype"));
    const bool express = pickup == QLatin1String("1") || pickup == QLatin1String("2");
    order->insert(QStringLiteral("isems"), express ? QStringLiteral("2") : QStringLiteral("0"));
    order->insert(QStringLiteral("servicetime"), serviceTimes);
}

// A period or a region the order has none of is still an object with its texts, empty.
void giveObjectsTheirTexts(QJsonObject *order)
{
    const struct {
        const char *key;
        QStringList texts;
    } objects[] = { { "kanjinxiuarea", { QStringLiteral("timeTxt"), QStringLiteral("timeId") } },
        { "kanbanarea", { QStringLiteral("timeTxt"), QStringLiteral("timeId") } },
        { "getphotoarea", { QStringLiteral("timeTxt"), QStringLiteral("timeId") } },
        { "urgentdatearea", { QStringLiteral("timeTxt"), QStringLiteral("timeId") } },
        { "provinceid", { QStringLiteral("areaname") } }, { "cityid", { QStringLiteral("areaname") } },
        { "areaid", { QStringLiteral("areaname") } } };
    // A missing or non-object value becomes an object whose listed texts are empty strings, while
    // texts already present are kept. orderDetail runs this after every merge, so only the final
    // values are filled.
    for (const auto &object : objects) {
        const QString key = QLatin1String(object.key);
        QJsonObject value = order->value(key).toObject();
        for (const QString &name : object.texts) {
            if (!value.contains(name))
                value.insert(name, QString());
        }
        order->insert(key, value);
    }
}

// The keys of the detail's "order" the client reads: the submission form's, the production and
// thumbnail sheets' and the urgency window's. The studio's server sends no others the client may
// rely on, so neither does the stand-in (its order row's lock above all: the detail has none).
QJsonObject specifiedKeysOnly(const QJsonObject &order)
{
    static const char *const keys[] = { "role12", "min_kjxts", "max_kjxts", "kjx_msg", "checktruing",
        "kanjinxiuarea", "isurgenttime", "urgentdatearea", "comparedate", "kanbanarea", "t_movie_time",
        "activenumber", "freephotonumber1", "freephotonumber2", "freephotonumber3", "designnum", "buynumber",
        "yqnumber", "one_price", "two_price", "twosales", "totaltwosales", "pickuptime", "getphotoarea",
        "morephotonumber", "isurgentphoto", "kjxway", "islook_effect", "good_type", "pickuptype", "type",
        "goodpnumber", "yx_number", "bname", "wname", "mname", "bsex", "birthday", "consumption_statement",
        "wphone", "mphone", "wmail", "mmail", "phototype", "mssid", "servershopid", "wxname", "tuiguangname",
        "count", "dept", "booktime", "s2_name", "terms_of_service", "booksuccess", "tiaose", "tiaoxiu",
        "role9name", "role6name", "sheji", "role1", "role2", "role3", "role4", "selectphoto",
        "selectphotoname", "role16", "role17", "shopname", "order_price", "photodate", "selectphotodate",
        "sampledate_timearea", "getphotodate_html", "pickuptime_timearea", "kanjingxiu_timearea",
        "kanban_timearea", "pay_type", "vipphotonumber", "provinceid", "cityid", "areaid", "address",
        "sjrname", "sjrphone", "babyname", "dadname", "dadtel", "dademail", "dadqq", "dadwx", "momname",
        "momtel", "momemail", "momqq", "momwx", "orderprice", "sale_payfor", "getphotodate", "isems",
        "servicetime" };
    QJsonObject kept;
    // Copies only the listed keys the order actually has, so absent keys stay absent. Any other
    // key is dropped, including the row's islock.
    for (const char *key : keys) {
        const QString name = QLatin1String(key);
        if (order.contains(name))
            kept.insert(name, order.value(name));
    }
    return kept;
}

// A period of one of the capacity schedules the calendar offers ("pickup", "kanban", "kanjingxiu"),
// as the order detail shows it.
QJsonObject periodOf(const StandinData &data, const QString &schedule, const QString &id)
{
    // Looks up schedules[schedule].periods, matching on id. An unknown schedule or id gives an
    // empty object, which giveObjectsTheirTexts later fills with empty texts.
    const QJsonArray periods = data.object(QStringLiteral("schedules"))
                                   .value(schedule)
                                   .toObject()
                                   .value(QStringLiteral("periods"))
                                   .toArray();
    for (const QJsonValue &period : periods) {
        if (text(period.toObject(), QStringLiteral("id")) == id)
            return { { QStringLiteral("timeId"), id },
                { QStringLiteral("timeTxt"), period.toObject().value(QStringLiteral("levelName")) } };
    }
    return QJsonObject();
}

// The order's goods lines and their sub-items by urgency, as the production sheet groups them
// per service time. The goods are those of the "ordergoods" document the goods query answers from.
void sortByUrgency(const QJsonArray &lines, QJsonArray *normal, QJsonArray *urgent)
{
    // Walks each line and then, recursively, its "son_good" sub-lines, depth first. Each one
    // appends only {id}: to urgent when isurgent is "1", otherwise to normal. A parent line and
    // its children can therefore land in different lists.
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const QJsonObject id { { QStringLiteral("id"), line.value(QStringLiteral("id")) } };
        (text(line, QStringLiteral("isurgent")) == QLatin1String("1") ? urgent : normal)->append(id);
        sortByUrgency(line.value(QStringLiteral("son_good")).toArray(), normal, urgent);
    }
}

QJsonArray serviceTimes(const StandinData &data, const QString &orderId, const QString &selector)
{
    QJsonArray normal;
    QJsonArray urgent;
    sortByUrgency(data.object(QStringLiteral("ordergoods"))
                      .value(orderId)
                      .toObject()
                      .value(QStringLiteral("ordergoods3"))
                      .toArray(),
        &normal, &urgent);
    // A single service-time entry holds all of the order's goods along with the selector's name,
    // which matches the count of "1" that orderDetail puts in its reply.
    return QJsonArray { QJsonObject { { QStringLiteral("goods"), normal },
        { QStringLiteral("urgentgoods"), urgent },
        { QStringLiteral("order_sample_infoservicetimes"), QStringLiteral("1") },
        { QStringLiteral("role12name"), selector } } };
}

QJsonObject orderDetail(const StandinRequest &request, StandinData &data)
{
    const QJsonArray orders = data.array(QStringLiteral("orders"));
    const int index = orderIndex(orders, request);
    if (index < 0)
        return StandinServer::failure(QStringLiteral("订单不存在"));
    const QJsonObject row = orders.at(index).toObject();
    const QString shopId = text(row, QStringLiteral("shopid"));
    const QJsonObject demo = data.object(QStringLiteral("orderdetail"));
    const QString orderId = text(row, QStringLiteral("order_photo_id"));
    // stored is empty for an order with no saved detail, and then the order fields come from the
    // row alone.
    const QJsonObject stored = demo.value(QStringLiteral("details")).toObject().value(orderId).toObject();

    const QJsonArray selectors = demo.value(QStringLiteral("selectors")).toObject().value(shopId).toArray();
    QJsonObject order = fromOrderRow(row, selectors);
    const QJsonObject storedOrder = stored.value(QStringLiteral("order")).toObject();
    // The stored values override the row-derived ones key by key, so a submitted value wins over
    // the order list's.
    for (auto it = storedOrder.begin(); it != storedOrder.end(); ++it)
        order.insert(it.key(), it.value());
    // The urgent pick-up slot is what the urgency window last stored with the goods.
    const QJsonObject goods = data.object(QStringLiteral("ordergoods")).value(orderId).toObject();
    // isurgenttime is always present, as an empty string when the goods have no urgentdate.
    // urgentdatearea starts as an empty object and is given its texts below.
    order.insert(QStringLiteral("isurgenttime"), goods.value(QStringLiteral("urgentdate")).toString());
    order.insert(QStringLiteral("urgentdatearea"), goods.value(QStringLiteral("urgentdatearea")).toObject());
    // The row's role12 is still the selector's name; only the copy that fromOrderRow built holds
    // the id.
    const QJsonArray times = serviceTimes(data, orderId, text(row, QStringLiteral("role12")));
    addDerived(&order, times);
    giveObjectsTheirTexts(&order);
    // When stored lacks them, or holds the wrong type, the edit flags default to 1, isprintdelwarn
    // to "0" and isxps to "1".
    QJsonObject reply {
        { QStringLiteral("editfahuo"), stored.value(QStringLiteral("editfahuo")).toInt(1) },
        { QStringLiteral("editkanban"), stored.value(QStringLiteral("editkanban")).toInt(1) },
        { QStringLiteral("editkanjingxiu"), stored.value(QStringLiteral("editkanjingxiu")).toInt(1) },
        { QStringLiteral("isprintdelwarn"), stored.value(QStringLiteral("isprintdelwarn")).toString("0") },
        { QStringLiteral("isxps"), stored.value(QStringLiteral("isxps")).toString("1") },
        { QStringLiteral("role12data"), selectors },
        { QStringLiteral("shop_set"), demo.value(QStringLiteral("shop_set")).toObject().value(shopId) },
        { QStringLiteral("order"), specifiedKeysOnly(order) },
        { QStringLiteral("servicetime"), times },
        { QStringLiteral("count_order_sample_infoservicetimes"), QStringLiteral("1") },
    };
    // resolved runs over the whole reply, so dates are resolved everywhere, including in
    // servicetime and shop_set.
    return StandinServer::success(resolved(reply));
}

// Keeps what the selection result carries as the order's stored values and locks the order.
QJsonObject selectionResult(const StandinRequest &request, StandinData &data)
{
    QJsonArray orders = data.array(QStringLiteral("orders"));
    const int index = orderIndex(orders, request);
    if (index < 0)
        return StandinServer::failure(QStringLiteral("订单不存在"));
    // twosales may be empty, but when given it must parse as a number. The check comes before any
    // write, so a bad amount leaves the stored data unchanged.
    bool amount = false;
    const QString twosales = request.field(QStringLiteral("twosales"));
    twosales.toDouble(&amount);
    if (!twosales.isEmpty() && !amount)
        return StandinServer::failure(QStringLiteral("本次选片金额格式错误"));

    QJsonObject row = orders.at(index).toObject();
    const QString orderId = text(row, QStringLiteral("order_photo_id"));
    QJsonObject demo = data.object(QStringLiteral("orderdetail"));
    QJsonObject details = demo.value(QStringLiteral("details")).toObject();
    QJsonObject detail = details.value(orderId).toObject();
    QJsonObject order = detail.value(QStringLiteral("order")).toObject();
    const char *same[] = { "morephotonumber", "activenumber", "freephotonumber1", "freephotonumber2",
        "freephotonumber3", "buynumber", "yqnumber", "designnum", "t_movie_time", "isurgentphoto",
        "good_type", "islook_effect", "kjxway", "twosales", "one_price", "two_price", "role12", "type" };
    // Only the fields the request carries overwrite stored values, so a partial submission keeps
    // the rest. The new values are stored as strings.
    for (const char *key : same) {
        if (request.hasField(QLatin1String(key)))
            order.insert(QLatin1String(key), request.field(QLatin1String(key)));
    }
    // A field of "0" is stored as an empty string, and so is a field that is not sent at all.
    const auto dateField = [&request](const char *name) {
        const QString value = request.field(QLatin1String(name));
        return value == QLatin1String("0") ? QString() : value;
    };
    // pickuptime changes only when getphotodate is sent, while comparedate and checktruing are
    // overwritten on every submission.
    if (request.hasField(QStringLiteral("getphotodate")))
        order.insert(QStringLiteral("pickuptime"), dateField("getphotodate"));
    order.insert(QStringLiteral("comparedate"), dateField("CompareDate"));
    order.insert(QStringLiteral("checktruing"), dateField("checktruing"));
    // All three periods are replaced on each submission. An id that is missing or unknown stores
    // an empty object.
    order.insert(QStringLiteral("getphotoarea"),
        periodOf(data, QStringLiteral("pickup"), request.field(QStringLiteral("getphotoareaid"))));
    order.insert(QStringLiteral("kanbanarea"),
        periodOf(data, QStringLiteral("kanban"), request.field(QStringLiteral("kanbanareaid"))));
    order.insert(QStringLiteral("kanjinxiuarea"),
        periodOf(data, QStringLiteral("kanjingxiu"), request.field(QStringLiteral("kanjingxiuareaid"))));
    // This is the reverse of addDerived: isems "2" stores pickuptype "1", which addDerived turns
    // back into isems "2". Any other isems stores "0".
    order.insert(QStringLiteral("pickuptype"),
        request.field(QStringLiteral("isems")) == QLatin1String("2") ? QStringLiteral("1")
                                                                     : QStringLiteral("0"));
    // The selection day is today's local date, which replaces the row's selectphotodate in the
    // next detail because the stored values override the row.
    order.insert(
        QStringLiteral("selectphotodate"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Each level is a copy, so order, detail, details and demo are each written back into their
    // parent before data.set; skipping a level would lose the change.
    detail.insert(QStringLiteral("order"), order);
    details.insert(orderId, detail);
    demo.insert(QStringLiteral("details"), details);
    data.set(QStringLiteral("orderdetail"), demo);

    // The lock is set only after the values are stored, and the row is written back into the
    // copied orders array.
    row.insert(QStringLiteral("islock"), QStringLiteral("1"));
    orders.replace(index, row);
    data.set(QStringLiteral("orders"), orders);
    return StandinServer::success({ { QStringLiteral("samepleresulthtml"), QString() } });
}

QJsonObject deletionRecord(const StandinRequest &request, StandinData &data)
{
    // Unknown orders are refused. Otherwise every request field except token is logged with the
    // current local time in ISO form, and each submission appends a new entry, repeats included.
    if (orderIndex(data.array(QStringLiteral("orders")), request) < 0)
        return StandinServer::failure(QStringLiteral("订单不存在"));
    QJsonObject entry;
    for (const auto &field : request.fields) {
        if (field.first != QLatin1String("token"))
            entry.insert(field.first, field.second);
    }
    entry.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODate));
    QJsonArray log = data.array(QStringLiteral("rejected_deletions"));
    log.append(entry);
    data.set(QStringLiteral("rejected_deletions"), log);
    return StandinServer::success();
}
} // namespace

void registerSubmitRoutes(StandinServer &server)
{
    // Each route is registered under this file's api name and the "order" module.
    server.route(api, QStringLiteral("order"), QStringLiteral("orderdetail"), orderDetail);
    server.route(api, QStringLiteral("order"), QStringLiteral("updategetphotodate2"), selectionResult);
    server.route(api, QStringLiteral("order"), QStringLiteral("postrecord"), deletionRecord);
}

/*
 * Serves the order goods changes, the payment panel, urgency and the capacity calendars for
 * StandinServer. All state lives in StandinData documents: "ordergoods" keyed by order id with
 * four lists, "catalogue", "schedules", "schedule_bookings", "next_line_id" and "orderinfo". A
 * handler that changes state takes a copy of a document, edits it and writes it back with
 * data.set, answering with StandinServer::success or failure. standinChangeGoodsLine gives other
 * areas the same line change used here.
 */
#include "standin/standinserver.h"

#include <QDate>
#include <QJsonDocument>

#include <functional>

// Goods changes of an order (take out, put back, delete, replace, add from the catalogue,
// service counts, remarks), the order's payment panel, urgency and the capacity schedules.
namespace
{
// Group name of every route here; the time-field route adds "g" to it.
const QString api = QStringLiteral("QvzplusKmo");

// A value that is not a JSON string, such as a number, reads as an empty string.
QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// The order's goods lists, shared with the other areas: the package ("ordergoods0"), the package
// lines taken out ("ordergoods1"), the added lines ("ordergoods2") and the lines the product panel
// works on ("ordergoods3"). A change is made in every list that holds the line.
const QString goodsDocument = QStringLiteral("ordergoods");
// goodsOf, changeEverywhere and goodsReply all go through lists in this order.
const char *const goodsLists[] = { "ordergoods0", "ordergoods1", "ordergoods2", "ordergoods3" };

QJsonObject goodsOf(const StandinData &data, const QString &orderId)
{
    // A copy: an unknown order gives an object with four empty lists, and nothing reaches the data
    // until storeGoods.
    QJsonObject goods = data.object(goodsDocument).value(orderId).toObject();
    for (const char *list : goodsLists) {
        if (!goods.contains(QLatin1String(list)))
            goods.insert(QLatin1String(list), QJsonArray());
    }
    return goods;
}

void storeGoods(StandinData &data, const QString &orderId, const QJsonObject &goods)
{
    // Rewrites the whole "ordergoods" document with this order's entry replaced or added.
    QJsonObject all = data.object(goodsDocument);
    all.insert(orderId, goods);
    data.set(goodsDocument, all);
}

QString nextLineId(StandinData &data)
{
    // With no counter stored the first id is 80001, then 80002; the counter is stored at once,
    // even if the caller later fails.
    const int next = data.documents.value(QStringLiteral("next_line_id")).toInt(80000) + 1;
    data.set(QStringLiteral("next_line_id"), next);
    return QString::number(next);
}

int indexOfLine(const QJsonArray &lines, const QString &id)
{
    // Looks at top-level lines only and gives the first match.
    for (int i = 0; i < lines.size(); ++i) {
        if (text(lines.at(i).toObject(), QStringLiteral("id")) == id)
            return i;
    }
    return -1;
}

bool isSent(const QJsonObject &line)
{
    // An empty time or "0" means not sent; any other text counts as sent.
    const QString sent = text(line, QStringLiteral("sendtofactorytime"));
    return !sent.isEmpty() && sent != QLatin1String("0");
}

// Takes the top-level line out of the named list; an empty object when it is not there.
QJsonObject takeLine(QJsonObject &goods, const char *listName, const QString &id)
{
    // Only top-level lines are taken; sub-items under "son_good" are not searched.
    QJsonArray lines = goods.value(QLatin1String(listName)).toArray();
    const int index = indexOfLine(lines, id);
    if (index < 0)
        return QJsonObject();
    const QJsonObject line = lines.takeAt(index).toObject();
    goods.insert(QLatin1String(listName), lines);
    return line;
}

void appendLine(QJsonObject &goods, const char *listName, const QJsonObject &line)
{
    // Appended at the end, whether or not the id is already in the list.
    QJsonArray lines = goods.value(QLatin1String(listName)).toArray();
    lines.append(line);
    goods.insert(QLatin1String(listName), lines);
}

// Applies the change to the line with the id, or to the sub-item with it, in the list.
bool changeLine(QJsonArray &lines, const QString &id, const std::function<void(QJsonObject &)> &change)
{
    // Every matching line in the array changes, not just the first; a sub-item match is searched
    // at any depth through "son_good".
    bool found = false;
    for (int i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        QJsonArray sons = line.value(QStringLiteral("son_good")).toArray();
        // When the line itself matches, its sub-items are not searched.
        if (text(line, QStringLiteral("id")) == id) {
            change(line);
            found = true;
        } else if (changeLine(sons, id, change)) {
            line.insert(QStringLiteral("son_good"), sons);
            found = true;
        } else {
            continue;
        }
        // The line and the array are copies, so the change exists only once the line is put back.
        lines.replace(i, line);
    }
    return found;
}

// The same change in every list that holds the line; false when none does.
bool changeEverywhere(QJsonObject &goods, const QString &id, const std::function<void(QJsonObject &)> &change)
{
    // A list is written back only when something in it changed.
    bool found = false;
    for (const char *listName : goodsLists) {
        QJsonArray lines = goods.value(QLatin1String(listName)).toArray();
        if (changeLine(lines, id, change)) {
            goods.insert(QLatin1String(listName), lines);
            found = true;
        }
    }
    return found;
}

QJsonObject goodsReply(const QJsonObject &goods)
{
    // ordergoods3 is not sent here.
    QJsonObject order;
    for (const char *list : { "ordergoods0", "ordergoods1", "ordergoods2" })
        order.insert(QLatin1String(list), goods.value(QLatin1String(list)));
    QJsonArray visits;
    // Each service time becomes its own entry: ["A","B"] gives
    // [{"servicetimes":"A"},{"servicetimes":"B"}].
    for (const QJsonValue &times : goods.value(QStringLiteral("servicetimes")).toArray())
        visits.append(QJsonObject { { QStringLiteral("servicetimes"), times } });
    order.insert(QStringLiteral("order_photo_array"), visits);
    return StandinServer::success({ { QStringLiteral("order"), order } });
}

QJsonObject moveLine(const StandinRequest &request, StandinData &data)
{
    const QString orderId = request.field(QStringLiteral("order_photo_id"));
    const QString id = request.field(QStringLiteral("ordergoodsid"));
    // Type "1" takes a line from the package into the taken-out list; "2" puts one back; any other
    // type fails.
    const bool takeOut = request.field(QStringLiteral("type")) == QLatin1String("1");
    if (!takeOut && request.field(QStringLiteral("type")) != QLatin1String("2"))
        return StandinServer::failure(QStringLiteral("操作类型错误"));
    QJsonObject goods = goodsOf(data, orderId);
    const QJsonObject line = takeLine(goods, takeOut ? "ordergoods0" : "ordergoods1", id);
    if (line.isEmpty())
        return StandinServer::failure(QStringLiteral("未找到该产品"));
    // The take above changed only the copy, so a failure here leaves the stored goods untouched.
    if (takeOut && isSent(line))
        return StandinServer::failure(QStringLiteral("该产品已发往工厂，不能去掉"));
    if (takeOut) {
        appendLine(goods, "ordergoods1", line);
        // A line taken out also leaves the product panel.
        takeLine(goods, "ordergoods3", id);
    } else {
        appendLine(goods, "ordergoods0", line);
        // A line put back goes to the end of the package and of the panel list, not to its old
        // place.
        appendLine(goods, "ordergoods3", line);
    }
    storeGoods(data, orderId, goods);
    return StandinServer::success();
}

QJsonObject deleteAddedLine(const StandinRequest &request, StandinData &data)
{
    const QString orderId = request.field(QStringLiteral("order_photo_id"));
    const QString id = request.field(QStringLiteral("ordergoodsid"));
    QJsonObject goods = goodsOf(data, orderId);
    // Only added lines can be deleted; package lines are taken out instead.
    if (takeLine(goods, "ordergoods2", id).isEmpty())
        return StandinServer::failure(QStringLiteral("未找到该产品"));
    takeLine(goods, "ordergoods3", id);
    storeGoods(data, orderId, goods);
    return StandinServer::success();
}

StandinServer::Handler lineValueSetter(const char *field, const char *key)
{
    // field is the request field holding the value and key the line field it goes into; both are
    // string literals captured as pointers. The line is found by the request's "id" in every list,
    // sub-items included.
    return [field, key](const StandinRequest &request, StandinData &data) {
        const QString orderId = request.field(QStringLiteral("order_photo_id"));
        const QString value = request.field(QLatin1String(field));
        QJsonObject goods = goodsOf(data, orderId);
        if (!changeEverywhere(goods, request.field(QStringLiteral("id")),
                [key, &value](QJsonObject &line) { line.insert(QLatin1String(key), value); }))
            return StandinServer::failure(QStringLiteral("未找到该产品"));
        storeGoods(data, orderId, goods);
        return StandinServer::success();
    };
}

// A catalogue item, or a sub-item of a catalogue package.
QJsonObject catalogueItem(const StandinData &data, const QString &goodId)
{
    // Searches top-level items and one level of their "son_good"; an empty object when nothing
    // matches.
    for (const QJsonValue &value :
        data.object(QStringLiteral("catalogue")).value(QStringLiteral("goods")).toArray()) {
        const QJsonObject item = value.toObject();
        if (text(item, QStringLiteral("id")) == goodId)
            return item;
        for (const QJsonValue &son : item.value(QStringLiteral("son_good")).toArray()) {
            if (text(son.toObject(), QStringLiteral("id")) == goodId)
                return son.toObject();
        }
    }
    return QJsonObject();
}

QJsonObject searchCatalogue(const StandinRequest &request, StandinData &data)
{
    const QJsonObject catalogue = data.object(QStringLiteral("catalogue"));
    const QString type = request.field(QStringLiteral("goodtypeid"));
    const QString keyword = request.field(QStringLiteral("keyword")).trimmed();
    // Search type "2" matches the goods number; anything else matches the name, as a
    // case-insensitive substring.
    const QString searched = request.field(QStringLiteral("searchtype")) == QLatin1String("2")
        ? QStringLiteral("goodnumber")
        : QStringLiteral("goodname");
    QJsonArray found;
    for (const QJsonValue &value : catalogue.value(QStringLiteral("goods")).toArray()) {
        const QJsonObject item = value.toObject();
        if (!type.isEmpty() && text(item, QStringLiteral("goodtypeid")) != type)
            continue;
        if (!keyword.isEmpty() && !text(item, searched).contains(keyword, Qt::CaseInsensitive))
            continue;
        found.append(item);
    }
    // The replace dialog sends no page: it gets every match.
    const bool paged = request.hasField(QStringLiteral("page"));
    // The page and page size are at least 1: with 25 matches, page_number 10 and page 3, matches
    // 20 to 24 are shown and total_page is 3.
    const int pageSize = qMax(1, request.field(QStringLiteral("page_number")).toInt());
    const int page = qMax(1, request.field(QStringLiteral("page")).toInt());
    QJsonArray shown;
    // Without a page every match is shown, yet total_page still divides by page_number, which is 1
    // when absent, giving the match count.
    for (int i = paged ? (page - 1) * pageSize : 0; i < found.size() && (!paged || i < page * pageSize); ++i)
        shown.append(found.at(i));
    return StandinServer::success({ { QStringLiteral("isstock"), catalogue.value(QStringLiteral("isstock")) },
        { QStringLiteral("total_page"), (found.size() + pageSize - 1) / pageSize },
        { QStringLiteral("goodtype"), catalogue.value(QStringLiteral("goodtype")) },
        { QStringLiteral("goods"), shown } });
}

// A goods line of the order made from a catalogue item.
QJsonObject lineFromItem(
    StandinData &data, const QJsonObject &item, const QString &serviceTime, const QString &parentId)
{
    // The new line's id is drawn before its sub-items', so a package with two sub-items gets 80001
    // and its sub-items 80002 and 80003. A new line is one of, not urgent and not sent.
    QJsonObject line { { QStringLiteral("id"), nextLineId(data) },
        { QStringLiteral("goodid"), item.value("id") },
        { QStringLiteral("number"), item.value("goodnumber") },
        { QStringLiteral("goodname"), item.value("goodname") },
        { QStringLiteral("goodtype"), item.value("goodtype") },
        { QStringLiteral("goodtypeid"), item.value("goodtypeid") },
        { QStringLiteral("goodsizename"), item.value("goodsizename") },
        { QStringLiteral("factoryname"), item.value("factoryname") },
        { QStringLiteral("factorykeyx"), item.value("factorykeyx") },
        { QStringLiteral("servicetime"), serviceTime }, { QStringLiteral("goodamount"), QStringLiteral("1") },
        { QStringLiteral("isurgent"), QStringLiteral("0") },
        { QStringLiteral("sendtofactorytime"), QStringLiteral("0") },
        { QStringLiteral("remarks"), QString() }, { QStringLiteral("picpath"), QString() },
        { QStringLiteral("parentid"), parentId }, { QStringLiteral("isexist"), item.value("isexist") } };
    QJsonArray sons;
    for (const QJsonValue &son : item.value(QStringLiteral("son_good")).toArray())
        sons.append(lineFromItem(data, son.toObject(), serviceTime, text(line, QStringLiteral("id"))));
    if (!sons.isEmpty())
        line.insert(QStringLiteral("son_good"), sons);
    return line;
}

QJsonObject addFromCatalogue(const StandinRequest &request, StandinData &data)
{
    const QString orderId = request.field(QStringLiteral("order_photo_id"));
    const QJsonArray ids = QJsonDocument::fromJson(request.field(QStringLiteral("ids")).toUtf8()).array();
    // An empty or unparsable "ids" array is refused.
    if (ids.isEmpty())
        return StandinServer::failure(QStringLiteral("请选择产品"));
    QJsonObject catalogue = data.object(QStringLiteral("catalogue"));
    const bool countsStock = text(catalogue, QStringLiteral("isstock")) == QLatin1String("1");
    QJsonObject goods = goodsOf(data, orderId);
    // The order's first service time, or an empty string when it has none.
    const QString serviceTime = goods.value(QStringLiteral("servicetimes")).toArray().at(0).toString();
    QJsonArray items = catalogue.value(QStringLiteral("goods")).toArray();
    for (const QJsonValue &id : ids) {
        const QJsonObject item = catalogueItem(data, id.toString());
        // The catalogue and goods are stored only after the loop, so a bad id leaves nothing of
        // this request stored, though line ids already drawn stay used.
        if (item.isEmpty())
            return StandinServer::failure(QStringLiteral("产品不存在"));
        const int stock = text(item, QStringLiteral("stock")).toInt();
        // Stock blocks an item only when the catalogue's "isstock" is "1".
        if (countsStock && stock <= 0)
            return StandinServer::failure(QStringLiteral("库存不足"));
        QJsonObject line = lineFromItem(data, item, serviceTime, QStringLiteral("0"));
        appendLine(goods, "ordergoods2", line);
        // On the product panel an added line is a selection product.
        line.insert(QStringLiteral("type"), QStringLiteral("4"));
        appendLine(goods, "ordergoods3", line);
        const int index = indexOfLine(items, id.toString());
        // Sub-items of catalogue packages are found above but are not top-level here, so their
        // stock is left as it is.
        if (index < 0)
            continue;
        QJsonObject counted = items.at(index).toObject();
        // The count goes down by one whether or not stock is counted.
        counted.insert(QStringLiteral("stock"), QString::number(stock - 1));
        items.replace(index, counted);
    }
    catalogue.insert(QStringLiteral("goods"), items);
    data.set(QStringLiteral("catalogue"), catalogue);
    storeGoods(data, orderId, goods);
    return StandinServer::success();
}

QJsonObject replaceLine(const StandinRequest &request, StandinData &data)
{
    const QString orderId = request.field(QStringLiteral("order_photo_id"));
    const QJsonObject item = catalogueItem(data, request.field(QStringLiteral("goodid")));
    if (item.isEmpty())
        return StandinServer::failure(QStringLiteral("产品不存在"));
    QJsonObject goods = goodsOf(data, orderId);
    const QString id = request.field(QStringLiteral("oid"));
    bool sent = false;
    bool listed = false;
    // The line must be top-level in the package or the added list, and being sent in either blocks
    // the swap.
    for (const char *listName : { "ordergoods0", "ordergoods2" }) {
        const QJsonArray lines = goods.value(QLatin1String(listName)).toArray();
        const int index = indexOfLine(lines, id);
        listed = listed || index >= 0;
        sent = sent || (index >= 0 && isSent(lines.at(index).toObject()));
    }
    if (!listed)
        return StandinServer::failure(QStringLiteral("未找到要替换的产品"));
    if (sent)
        return StandinServer::failure(QStringLiteral("该产品已发往工厂，不能替换"));
    // The line keeps its id, amount, service time and remarks; the old name goes into
    // "source_remarks" and its sub-items are dropped.
    changeEverywhere(goods, id, [&item](QJsonObject &line) {
        line.insert(QStringLiteral("source_remarks"),
            QStringLiteral("替换前：") + text(line, QStringLiteral("goodname")));
        line.insert(QStringLiteral("goodid"), item.value(QStringLiteral("id")));
        line.insert(QStringLiteral("number"), item.value(QStringLiteral("goodnumber")));
        for (const char *key :
            { "goodname", "goodtype", "goodtypeid", "goodsizename", "factoryname", "factorykeyx" })
            line.insert(QLatin1String(key), item.value(QLatin1String(key)));
        line.remove(QStringLiteral("son_good"));
        line.insert(QStringLiteral("isexist"), QStringLiteral("0"));
    });
    storeGoods(data, orderId, goods);
    return StandinServer::success();
}

QJsonObject orderPayInfo(const StandinRequest &request, StandinData &data)
{
    const QJsonObject all = data.object(QStringLiteral("orderinfo"));
    const QString orderId = request.field(QStringLiteral("order_photo_id"));
    // An order without its own entry gets the "default" entry.
    const QJsonValue info = all.value(all.contains(orderId) ? orderId : QStringLiteral("default"));
    // The entry goes through StandinServer::resolvedDates before it is sent.
    return StandinServer::success(StandinServer::resolvedDates(info).toObject());
}

// --- capacity schedules -------------------------------------------------------------------

struct Schedule {
    QString name; // key in schedules.json
    QString bookings; // which bookings count against it
};

QJsonObject schedules(const StandinData &data)
{
    return data.object(QStringLiteral("schedules"));
}

bool isOpen(const StandinData &data, const QDate &day)
{
    // QDate weekdays run 1 (Monday) to 7 (Sunday); with no "closedWeekday" the value is 0, so
    // every day is open.
    return day.dayOfWeek() != schedules(data).value(QStringLiteral("closedWeekday")).toInt();
}

int bookings(const StandinData &data, const QString &key)
{
    // Keys are "bookings|yyyy-MM-dd|period id"; an unknown key counts 0.
    return data.object(QStringLiteral("schedule_bookings")).value(key).toInt();
}

void book(StandinData &data, const QString &key)
{
    QJsonObject all = data.object(QStringLiteral("schedule_bookings"));
    // Counts one more booking for the key, starting from 0.
    all.insert(key, all.value(key).toInt() + 1);
    data.set(QStringLiteral("schedule_bookings"), all);
}

// Bookings made elsewhere: a steady number per day, so the demo calendar is never empty.
int demoBookings(const QDate &day, int salt, int capacity)
{
    // Always from 0 to capacity: day 5 of month 3 with salt 0 and capacity 4 gives (185 + 33 + 0)
    // % 5 = 3.
    return capacity <= 0 ? 0 : (day.day() * 37 + day.month() * 11 + salt * 7) % (capacity + 1);
}

QString dayKey(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The periods of a schedule on one day, each with its capacity ("number") and its bookings ("num");
// none on a closed day. The month calendar adds these up, so a day and its periods always agree.
QJsonArray periodsOfDay(const StandinData &data, const Schedule &schedule, const QDate &day)
{
    const QJsonObject kind = schedules(data).value(schedule.name).toObject();
    const QJsonArray periods = kind.value(QStringLiteral("periods")).toArray();
    QJsonArray duty;
    // An invalid date, as from an unparsable "day" field, gives no periods.
    if (!day.isValid() || !isOpen(data, day))
        return duty;
    // Integer division: a capacity of 10 over 3 periods gives 3 each; qMax keeps a schedule with
    // no periods from dividing by zero.
    const int perPeriod = kind.value(QStringLiteral("capacity")).toInt() / qMax(1, periods.size());
    for (int i = 0; i < periods.size(); ++i) {
        QJsonObject period = periods.at(i).toObject();
        const QString key = schedule.bookings + QLatin1Char('|') + dayKey(day) + QLatin1Char('|')
            + text(period, QStringLiteral("id"));
        // The made-up part stays below perPeriod, leaving at least one free place before real
        // bookings, and the sum is capped at perPeriod.
        const int booked = qMin(perPeriod, demoBookings(day, i, perPeriod - 1) + bookings(data, key));
        period.insert(QStringLiteral("number"), QString::number(perPeriod));
        period.insert(QStringLiteral("num"), QString::number(booked));
        duty.append(period);
    }
    return duty;
}

StandinServer::Handler monthCounts(const Schedule &schedule)
{
    return [schedule](const StandinRequest &request, StandinData &data) {
        // "month" is read as year-month, such as "2025-3"; anything that makes no valid first day
        // lists no days.
        const QStringList month = request.field(QStringLiteral("month")).split(QLatin1Char('-'));
        const QDate first(month.value(0).toInt(), month.value(1).toInt(), 1);
        const QDate today = QDate::currentDate();
        // The window runs from today for "days" days: 30 gives today and the 29 days after; with
        // no "days" it ends yesterday and no day is listed.
        const QDate last = today.addDays(schedules(data).value(QStringLiteral("days")).toInt() - 1);
        QJsonArray days;
        for (QDate day = first; first.isValid() && day.month() == first.month(); day = day.addDays(1)) {
            // Days of the month before today or beyond the window are left out rather than sent as
            // zero.
            if (day < today || day > last)
                continue;
            int total = 0;
            int booked = 0;
            for (const QJsonValue &period : periodsOfDay(data, schedule, day)) {
                total += text(period.toObject(), QStringLiteral("number")).toInt();
                booked += text(period.toObject(), QStringLiteral("num")).toInt();
            }
            days.append(QJsonObject { { QStringLiteral("date"), dayKey(day) },
                { QStringLiteral("total"), total }, { QStringLiteral("num"), booked } });
        }
        QJsonObject reply = StandinServer::success({ { QStringLiteral("android"), days } });
        // The request's "timestamp" is echoed back in the reply.
        reply.insert(QStringLiteral("timestamp"), request.field(QStringLiteral("timestamp")));
        return reply;
    };
}

StandinServer::Handler dayPeriods(const Schedule &schedule)
{
    return [schedule](const StandinRequest &request, StandinData &data) {
        // The day must be in yyyy-MM-dd form; anything else gives an empty "levelDuty".
        const QDate day
            = QDate::fromString(request.field(QStringLiteral("day")), QStringLiteral("yyyy-MM-dd"));
        return StandinServer::success({ { QStringLiteral("levelDuty"), periodsOfDay(data, schedule, day) } });
    };
}

QJsonObject shopTimeFields(const StandinRequest &, StandinData &data)
{
    QJsonArray fields;
    // The shop's time fields are the pick-up periods, sent as "timeTxt" and "timeId".
    const QJsonArray periods = schedules(data)
                                   .value(QStringLiteral("pickup"))
                                   .toObject()
                                   .value(QStringLiteral("periods"))
                                   .toArray();
    for (const QJsonValue &period : periods)
        fields.append(
            QJsonObject { { QStringLiteral("timeTxt"), period.toObject().value(QStringLiteral("levelName")) },
                { QStringLiteral("timeId"), period.toObject().value(QStringLiteral("id")) } });
    return StandinServer::success({ { QStringLiteral("getphotoarea"), fields } });
}

// --- urgency ------------------------------------------------------------------------------

QString periodText(const StandinData &data, const QString &periodId)
{
    // An unknown period id gives an empty name.
    const QJsonArray periods = schedules(data)
                                   .value(QStringLiteral("pickup"))
                                   .toObject()
                                   .value(QStringLiteral("periods"))
                                   .toArray();
    for (const QJsonValue &period : periods) {
        if (text(period.toObject(), QStringLiteral("id")) == periodId)
            return text(period.toObject(), QStringLiteral("levelName"));
    }
    return QString();
}

QJsonObject storeUrgency(const StandinRequest &request, StandinData &data)
{
    const QString orderId = request.field(QStringLiteral("order_photo_id"));
    // With "isall" as "1" every package line becomes urgent; otherwise only those named in "ids".
    const bool all = request.field(QStringLiteral("isall")) == QLatin1String("1");
    // Empty parts are skipped: "a,,b," gives a and b.
    const QStringList ids = request.field(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString date = request.field(QStringLiteral("urgentdate"));
    const QString periodId = request.field(QStringLiteral("urgentdateareaid"));
    // Date and period are demanded only when ids are named, so "isall" alone may store an empty
    // date.
    if (!ids.isEmpty() && (date.isEmpty() || periodId.isEmpty()))
        return StandinServer::failure(QStringLiteral("请选择加急日期和时间段"));
    QJsonObject goods = goodsOf(data, orderId);
    const QJsonArray package = goods.value(QStringLiteral("ordergoods0")).toArray();
    for (const QJsonValue &value : package) {
        const QString id = text(value.toObject(), QStringLiteral("id"));
        // Each package line is set to "1" or "0", so lines left out of "ids" lose their urgency;
        // lines only in the added list are not touched.
        const QString urgent = all || ids.contains(id) ? QStringLiteral("1") : QStringLiteral("0");
        changeEverywhere(
            goods, id, [&urgent](QJsonObject &line) { line.insert(QStringLiteral("isurgent"), urgent); });
    }
    const bool anyUrgent = all || !ids.isEmpty();
    // With nothing urgent, the order's urgent date and period are cleared.
    goods.insert(QStringLiteral("urgentdate"), anyUrgent ? date : QString());
    goods.insert(QStringLiteral("urgentdatearea"),
        QJsonObject { { QStringLiteral("timeTxt"), anyUrgent ? periodText(data, periodId) : QString() },
            { QStringLiteral("timeId"), anyUrgent ? periodId : QString() } });
    storeGoods(data, orderId, goods);
    if (anyUrgent) {
        // The key matches the one periodsOfDay builds for the pick-up schedule, so each urgent
        // request adds one booking to that day's period when the date is in yyyy-MM-dd form.
        book(data, QStringLiteral("pickup|") + date + QLatin1Char('|') + periodId);
    }
    return StandinServer::success();
}

} // namespace

void registerChangesRoutes(StandinServer &server)
{
    const QString order = QStringLiteral("order");
    // The goods query of the product panel and the urgency window ("ordergoods") is the delivery area's;
    // the order detail, with the urgent date kept here, is the submission area's.
    server.route(
        api, order, QStringLiteral("ordergoods2"), [](const StandinRequest &request, StandinData &data) {
            // The goods query changes nothing; an unknown order gets empty lists.
            return goodsReply(goodsOf(data, request.field(QStringLiteral("order_photo_id"))));
        });
    server.route(api, order, QStringLiteral("changegoods"), moveLine);
    server.route(api, order, QStringLiteral("delgoods"), deleteAddedLine);
    server.route(
        api, order, QStringLiteral("update_good_servicetime"), lineValueSetter("servicetime", "servicetime"));
    server.route(api, order, QStringLiteral("updategoodremarks"), lineValueSetter("remarks", "remarks"));
    server.route(api, order, QStringLiteral("order_info"), orderPayInfo);
    server.route(api, order, QStringLiteral("searchgood"), searchCatalogue);
    server.route(api, order, QStringLiteral("addgoods_post"), addFromCatalogue);
    server.route(api, order, QStringLiteral("replacegood"), replaceLine);
    server.route(api, order, QStringLiteral("updategoodstatus2"), storeUrgency);

    const QString schedule = QStringLiteral("Getphoto");
    // Each schedule here counts the bookings stored under its own name.
    const Schedule pickup { QStringLiteral("pickup"), QStringLiteral("pickup") };
    const Schedule kanban { QStringLiteral("kanban"), QStringLiteral("kanban") };
    const Schedule kanjingxiu { QStringLiteral("kanjingxiu"), QStringLiteral("kanjingxiu") };
    // The urgent calendar offers the pick-up periods (its day route is theirs), so its month counts are
    // theirs too.
    server.route(api, schedule, QStringLiteral("getDateDutyGetPhoto"), monthCounts(pickup));
    // Both month route spellings give the same pick-up counts.
    server.route(api, schedule, QStringLiteral("getDateDutyGetPhotos"), monthCounts(pickup));
    server.route(api, schedule, QStringLiteral("getDateDutyGetPhotoarea"), dayPeriods(pickup));
    server.route(api, schedule, QStringLiteral("get_kanban_month"), monthCounts(kanban));
    server.route(api, schedule, QStringLiteral("get_kanban_day"), dayPeriods(kanban));
    server.route(api, schedule, QStringLiteral("get_kanjinxiu_month"), monthCounts(kanjingxiu));
    server.route(api, schedule, QStringLiteral("get_kanjinxiu_day"), dayPeriods(kanjingxiu));
    // The server's time-field route is spelled with its group followed by "g".
    server.route(api + QLatin1Char('g'), order, QStringLiteral("getGetphotoArea"), shopTimeFields);
}

bool standinChangeGoodsLine(StandinData &data, const QString &orderId, const QString &lineId,
    const std::function<void(QJsonObject &)> &change)
{
    QJsonObject goods = goodsOf(data, orderId);
    // An empty line id, or one in no list, gives false with nothing stored.
    if (lineId.isEmpty() || !changeEverywhere(goods, lineId, change))
        return false;
    storeGoods(data, orderId, goods);
    return true;
}
